#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

// The one way the programs ask the operator something in a message box: an owner, the exact text and
// title, an icon and a set of buttons in, the answer out. Tests put an answerer of their own in place
// (tests/support/FakeMessageBox.h), so they read the box's text and answer it without a modal loop.
namespace MessageBox {

enum class Icon { None, Error, Warning, Information, Question };
// The button sets of the platform's message box, left to right.
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
// None: the box was not shown (no application object, or an answerer gave no answer).
enum class Answer { None, Ok, Cancel, Yes, No, Abort, Retry, Ignore };

struct Request
{
    QPointer<QWidget> owner;
    QString text;
    QString title;
    Icon icon = Icon::None;
    Buttons buttons = Buttons::Ok;
};

// Shows a modal box over the owner's window (no owner: the active window) and waits for the answer. The
// first button is the default one; Escape or closing the box answers Cancel where the box has it, else No,
// else Ok; a Yes/No box without Cancel answers No.
Answer Show(QWidget *owner, const QString &text, const QString &title, Icon icon, Buttons buttons);

// Who answers the boxes. Returns the answerer it replaces; an empty one restores the real box.
using Answerer = std::function<Answer(const Request &request)>;
Answerer SetAnswerer(Answerer answerer);

} // namespace MessageBox
