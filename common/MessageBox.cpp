/*
 * Turns a request for a message box into one Answer, either through a replaceable answerer or
 * through a real QMessageBox. Show packs its arguments into a Request and passes it to the
 * answerer if one is set, otherwise to showReal. That function maps the icon and button set to
 * Qt's values, runs the box, and finds the answer by comparing the clicked button with those it
 * added.
 */
#include "MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <utility>
#include <vector>

namespace MessageBox {

namespace {

Answerer &answerer()
{
    static Answerer current;
    return current;
}

// The order matters: showReal makes the first answer the default button. The list is never empty,
// even for a value outside the enum, so made.front() there is valid.
std::vector<Answer> buttonsOf(Buttons buttons)
{
    switch (buttons) {
    case Buttons::Ok:
        return {Answer::Ok};
    case Buttons::OkCancel:
        return {Answer::Ok, Answer::Cancel};
    case Buttons::YesNo:
        return {Answer::Yes, Answer::No};
    case Buttons::YesNoCancel:
        return {Answer::Yes, Answer::No, Answer::Cancel};
    case Buttons::RetryCancel:
        return {Answer::Retry, Answer::Cancel};
    case Buttons::AbortRetryIgnore:
        return {Answer::Abort, Answer::Retry, Answer::Ignore};
    }
    return {Answer::Ok};
}

QMessageBox::StandardButton standardButton(Answer answer)
{
    switch (answer) {
    case Answer::Ok:
        return QMessageBox::Ok;
    case Answer::Cancel:
        return QMessageBox::Cancel;
    case Answer::Yes:
        return QMessageBox::Yes;
    case Answer::No:
        return QMessageBox::No;
    case Answer::Abort:
        return QMessageBox::Abort;
    case Answer::Retry:
        return QMessageBox::Retry;
    case Answer::Ignore:
        return QMessageBox::Ignore;
    case Answer::None:
        break;
    }
    return QMessageBox::NoButton;
}

QMessageBox::Icon standardIcon(Icon icon)
{
    switch (icon) {
    case Icon::Error:
        return QMessageBox::Critical;
    case Icon::Warning:
        return QMessageBox::Warning;
    case Icon::Information:
        return QMessageBox::Information;
    case Icon::Question:
        return QMessageBox::Question;
    case Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// The outer loop runs over the preferences, so Cancel beats No wherever they stand in the set.
// AbortRetryIgnore has none of the three and gives None; showReal then sets no escape button and
// leaves that choice to QMessageBox.
Answer escapeAnswer(const std::vector<Answer> &answers)
{
    for (Answer wanted : {Answer::Cancel, Answer::No, Answer::Ok}) {
        for (Answer answer : answers) {
            if (answer == wanted)
                return answer;
        }
    }
    return Answer::None;
}

Answer showReal(const Request &request)
{
    // A plain QCoreApplication or QGuiApplication cannot show widgets, so the cast rejects those
    // as well as a missing application object.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return Answer::None;
    QWidget *owner = request.owner ? request.owner->window() : QApplication::activeWindow();
    QMessageBox box(standardIcon(request.icon), request.title, request.text, QMessageBox::NoButton, owner);
    // By default Qt guesses the format, and text that looks like HTML would lose its tags on
    // screen.
    box.setTextFormat(Qt::PlainText);
    const std::vector<Answer> answers = buttonsOf(request.buttons);
    std::vector<std::pair<QPushButton *, Answer>> made;
    for (Answer answer : answers)
        made.emplace_back(box.addButton(standardButton(answer)), answer);
    box.setDefaultButton(made.front().first);
    const Answer onEscape = escapeAnswer(answers);
    for (const auto &[button, answer] : made) {
        if (answer == onEscape)
            box.setEscapeButton(button);
    }
    box.exec();
    for (const auto &[button, answer] : made) {
        if (box.clickedButton() == button)
            return answer;
    }
    return onEscape;
}

} // namespace

Answer Show(QWidget *owner, const QString &text, const QString &title, Icon icon, Buttons buttons)
{
    const Request request{owner, text, title, icon, buttons};
    // A copy: the answerer may replace itself while it answers.
    const Answerer current = answerer();
    return current ? current(request) : showReal(request);
}

Answerer SetAnswerer(Answerer replacement)
{
    return std::exchange(answerer(), std::move(replacement));
}

} // namespace MessageBox
