#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

// The one way the programs ask for a file name to open or to save under: an owner, a title, a
// suggested name, the filter list in the class library's form ("Description (*.ext)|*.ext|..."), the
// default extension; the chosen name and the chosen filter's index out. Tests put an answerer of their
// own in place (tests/support/FakeFileDialog.h), so they read the request and answer it without a modal
// loop.
namespace FileDialog {

enum class Kind { Open, Save };

struct Request
{
    QPointer<QWidget> owner;
    Kind kind = Kind::Open;
    QString title;
    // The suggested name (a bare name or a path).
    QString fileName;
    QString filter;
    // Without the dot; added to a typed name without an extension.
    QString defaultExtension;
    int filterIndex = 0;
};

struct Result
{
    bool accepted = false;
    QString fileName;
    // Index of the chosen filter, counted from 0.
    int filterIndex = 0;
};

// Shows a modal dialog over the owner's window and waits for the answer. Saving asks nothing about an
// existing file: the caller decides what an existing file means.
Result Show(const Request &request);

// The filter list as the platform dialog's name filters: one "Description (patterns)" per pair.
QStringList NameFilters(const QString &filter);

// Who answers. Returns the answerer it replaces; an empty one restores the real dialog.
using Answerer = std::function<Result(const Request &request)>;
Answerer SetAnswerer(Answerer answerer);

} // namespace FileDialog
