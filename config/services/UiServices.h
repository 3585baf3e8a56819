#pragma once

#include "ini/TextFont.h"
#include "MessageBox.h"

#include <QColor>
#include <QString>

#include <optional>

class QWidget;

// Everything the configurator's forms ask of the desktop, behind one seam: message boxes, file and folder
// dialogs, font and colour dialogs, opening a document or a web address. The forms pass texts exactly as
// they stand ("\n\r" included); tests put a scripted stand-in in place (tests/support/FakeUiServices.h)
// and read every request without a modal loop.
class UiServices
{
public:
    struct FileDialog
    {
        QString title;
        QString filter;  // "Точечный рисунок|*.bmp": description and pattern pairs split by "|"
        QString folder;  // where the dialog starts
        QString fileName;
    };

    virtual ~UiServices() = default;

    // A modal message box over the owner (none: over the active window); the answer.
    virtual MessageBox::Answer Message(QWidget *owner, const QString &text, const QString &title,
                                       MessageBox::Icon icon, MessageBox::Buttons buttons = MessageBox::Buttons::Ok) = 0;
    // The chosen file's full path; empty when cancelled. The save dialog asks nothing before an existing
    // file is replaced.
    virtual QString OpenFileName(QWidget *owner, const FileDialog &dialog) = 0;
    virtual QString SaveFileName(QWidget *owner, const FileDialog &dialog) = 0;
    // A folder chosen in a folder dialog with the given title; empty when cancelled.
    virtual QString SelectFolder(QWidget *owner, const QString &title) = 0;
    // The font (with its colour and character set) or the colour chosen; nothing when cancelled.
    virtual std::optional<TextFont> ChooseFont(QWidget *owner, const TextFont &initial) = 0;
    virtual std::optional<QColor> ChooseColor(QWidget *owner, const QColor &initial) = 0;
    // Opens a document with the desktop's program for it, or a web address (through the Opener).
    virtual void OpenDocument(const QString &path) = 0;
    virtual void OpenAddress(const QString &address) = 0;

    // The services in use: the desktop's unless a test set others.
    static UiServices &current();
    // nullptr returns to the desktop's. The caller keeps ownership.
    static void setCurrent(UiServices *services);
};

// The desktop's file, folder and colour dialogs, the suite's message box and font dialog, and the Opener.
class DesktopUiServices final : public UiServices
{
public:
    MessageBox::Answer Message(QWidget *owner, const QString &text, const QString &title, MessageBox::Icon icon,
                               MessageBox::Buttons buttons = MessageBox::Buttons::Ok) override;
    QString OpenFileName(QWidget *owner, const FileDialog &dialog) override;
    QString SaveFileName(QWidget *owner, const FileDialog &dialog) override;
    QString SelectFolder(QWidget *owner, const QString &title) override;
    std::optional<TextFont> ChooseFont(QWidget *owner, const TextFont &initial) override;
    std::optional<QColor> ChooseColor(QWidget *owner, const QColor &initial) override;
    void OpenDocument(const QString &path) override;
    void OpenAddress(const QString &address) override;

    // "Точечный рисунок|*.bmp|Все|*.bmp;*.jpg" as Qt writes filters: "Точечный рисунок (*.bmp);;Все (*.bmp *.jpg)",
    // through the file dialogs' one reading of such a filter.
    static QString QtFilter(const QString &filter);
};

// The folder picker the camera editor's record folder uses: the chosen folder, or empty.
QString SelectFolder(QWidget *owner, const QString &title);
