// The message-box seam: the real box shows exactly what it was given and answers with the button
// pressed; the scripted fake answers in its place.
#include "MessageBox.h"

#include "FakeMessageBox.h"
#include "Printers.h"
#include "WaitFor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs the action on the box once it is shown (the box waits in its own modal loop meanwhile).
void OnBox(std::function<void(QMessageBox *)> action)
{
    // Call this before MessageBox::Show, which does not return until the box closes; the timer
    // fires inside the box's own loop. It has no parent and deletes itself once it has found a
    // box.
    auto *timer = new QTimer;
    timer->setInterval(5);
    // The action is captured by value because OnBox returns before it runs. What the action itself
    // captures by reference must live until Show returns.
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action] {
        // Until a message box is the active modal widget the cast gives null, and the next tick
        // looks again.
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            // Stopped before the action, so that events handled during it cannot run it a second
            // time. The timer is inside its own signal here, hence deleteLater rather than delete.
            timer->stop();
            timer->deleteLater();
            action(box);
        }
    });
    timer->start();
}

QStringList buttonTexts(QMessageBox *box)
{
    QStringList texts;
    // Takes the numeric StandardButton values, which do not depend on the language of the
    // captions.
    for (QAbstractButton *button : box->buttons())
        texts << QString::number(int(box->standardButton(button)));
    return texts;
}

} // namespace

TEST(MessageBox, TheRealBoxShowsTheTextAndAnswersTheButtonPressed)
{
    QWidget owner;
    owner.show();
    struct Case
    {
        // Each case names the buttons asked for, the one to press, the answer it must give and the
        // button that must be the default.
        MessageBox::Buttons buttons;
        QMessageBox::StandardButton press;
        MessageBox::Answer expected;
        QMessageBox::StandardButton defaultButton;
    } const cases[] = {
        {MessageBox::Buttons::YesNo, QMessageBox::Yes, MessageBox::Answer::Yes, QMessageBox::Yes},
        {MessageBox::Buttons::YesNo, QMessageBox::No, MessageBox::Answer::No, QMessageBox::Yes},
        {MessageBox::Buttons::OkCancel, QMessageBox::Cancel, MessageBox::Answer::Cancel, QMessageBox::Ok},
        {MessageBox::Buttons::YesNoCancel, QMessageBox::Cancel, MessageBox::Answer::Cancel, QMessageBox::Yes},
        {MessageBox::Buttons::RetryCancel, QMessageBox::Retry, MessageBox::Answer::Retry, QMessageBox::Retry},
        {MessageBox::Buttons::AbortRetryIgnore, QMessageBox::Ignore, MessageBox::Answer::Ignore, QMessageBox::Abort},
        {MessageBox::Buttons::Ok, QMessageBox::Ok, MessageBox::Answer::Ok, QMessageBox::Ok},
    };
    for (const Case &c : cases) {
        // The starting values differ from the expected ones, so a value that was never read from
        // the box fails its check.
        QString text, title;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QWidget *parent = nullptr;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
        // Everything is copied out while the box is still up, since the checks run only after Show
        // has returned. The click comes last because it closes the box.
        OnBox([&](QMessageBox *box) {
            text = box->text();
            title = box->windowTitle();
            icon = box->icon();
            parent = box->parentWidget();
            defaultButton = box->standardButton(box->defaultButton());
            box->button(c.press)->click();
        });
        // The line break and the tag must come back from text() exactly as passed.
        const MessageBox::Answer answer = MessageBox::Show(&owner, QStringLiteral("Удалить контейнер?\n<b>x</b>"),
                                                           QStringLiteral("Подтверждение удаления"),
                                                           MessageBox::Icon::Question, c.buttons);
        EXPECT_EQ(answer, c.expected) << int(c.buttons);
        EXPECT_EQ(text, QStringLiteral("Удалить контейнер?\n<b>x</b>"));
        EXPECT_EQ(title, QStringLiteral("Подтверждение удаления"));
        EXPECT_EQ(icon, QMessageBox::Question);
        EXPECT_EQ(parent, &owner);
        EXPECT_EQ(defaultButton, c.defaultButton) << "the first button is the default";
    }
}

TEST(MessageBox, EscapeAnswersCancelOrNo)
{
    struct Case
    {
        // Escape takes Cancel where there is one, No for a Yes/No box, and Ok when that is the
        // only button.
        MessageBox::Buttons buttons;
        MessageBox::Answer expected;
        QStringList standardButtons;
    } const cases[] = {
        {MessageBox::Buttons::YesNo, MessageBox::Answer::No, {}},
        {MessageBox::Buttons::YesNoCancel, MessageBox::Answer::Cancel, {}},
        {MessageBox::Buttons::Ok, MessageBox::Answer::Ok, {}},
    };
    for (const Case &c : cases) {
        QStringList shown;
        OnBox([&](QMessageBox *box) {
            shown = buttonTexts(box);
            // The key goes straight to the box, so the test does not depend on which window has
            // the keyboard focus.
            QTest::keyClick(box, Qt::Key_Escape);
        });
        EXPECT_EQ(MessageBox::Show(nullptr, QStringLiteral("?"), QStringLiteral("t"), MessageBox::Icon::Warning, c.buttons),
                  c.expected);
        // An empty list would mean that the action never saw a box, and that the answer did not
        // come from Escape.
        EXPECT_FALSE(shown.isEmpty());
    }
}

TEST(MessageBox, TheFakeAnswersInOrderAndRestoresTheRealBox)
{
    QWidget owner;
    {
        // The inner block limits the fake's life: the real box is back once it is destroyed, which
        // the last part of the test relies on.
        FakeMessageBox boxes;
        // Answers are queued before any box is asked for and handed out in the same order: No to
        // "a", Yes to "b".
        boxes.Answer(MessageBox::Answer::No);
        boxes.Answer(MessageBox::Answer::Yes);
        EXPECT_EQ(MessageBox::Show(&owner, QStringLiteral("a"), QStringLiteral("A"), MessageBox::Icon::Error,
                                   MessageBox::Buttons::YesNo),
                  MessageBox::Answer::No);
        // The box offers only Ok, yet the scripted Yes comes back: the fake does not match answers
        // to buttons.
        EXPECT_EQ(MessageBox::Show(nullptr, QStringLiteral("b"), QStringLiteral("B"), MessageBox::Icon::None,
                                   MessageBox::Buttons::Ok),
                  MessageBox::Answer::Yes);
        // Stops the test here if a request is missing, as the lines below index both.
        ASSERT_EQ(boxes.Count(), 2);
        EXPECT_EQ(boxes.Requests()[0].owner, &owner);
        EXPECT_EQ(boxes.Requests()[0].text, QStringLiteral("a"));
        EXPECT_EQ(boxes.Requests()[0].title, QStringLiteral("A"));
        EXPECT_EQ(boxes.Requests()[0].icon, MessageBox::Icon::Error);
        EXPECT_EQ(boxes.Requests()[1].buttons, MessageBox::Buttons::Ok);
        // Both queued answers have been taken by now.
        EXPECT_TRUE(boxes.ScriptUsed());
    }
    // The real box again.
    bool shown = false;
    OnBox([&](QMessageBox *box) {
        shown = true;
        box->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(MessageBox::Show(nullptr, QStringLiteral("c"), QStringLiteral("C"), MessageBox::Icon::Information,
                               MessageBox::Buttons::Ok),
              MessageBox::Answer::Ok);
    // The Ok answer alone would not prove that a real box appeared; the flag set from inside it
    // does.
    EXPECT_TRUE(shown);
}
