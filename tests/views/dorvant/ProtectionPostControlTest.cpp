/*
 * Renders the guard post panel into images and checks its pixels while a fake server drives it
 * through connecting, login, card events and disconnection. The pure state functions are checked
 * first as tables, then a fixture keeps one panel per test, configured from an .id file but not
 * yet connected. A test logs in, lets the script send a card event for the panel's control point,
 * waits until the panel holds it and only then grabs a picture. The last test builds a panel
 * through the factory function inside a plain container instead.
 */
#include "dorvant/DorvantClientControl.h"
#include "dorvant/GuardPostSupport.h"
#include "dorvant/ProtectionPostControl.h"
#include "Printers.h"

#include <QApplication>
#include <QFocusEvent>
#include <QImage>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace {

// Frames, lines and the empty photo area are compared with these values exactly, so they must
// equal the painted colours. Text and photos are compared with a tolerance.
const QColor kLime(0, 255, 0);
const QColor kRed(255, 0, 0);
const QColor kYellow(255, 255, 0);
const QColor kAqua(0, 255, 255);
// Not Qt::gray, which is (160, 160, 164).
const QColor kGrey(128, 128, 128);
const QColor kWhite(255, 255, 255);
const QColor kBlack(0, 0, 0);

// Pixels of the picture inside the rectangle that are (nearly) of the colour; text is anti-aliased,
// so its strokes hold pure pixels among blended ones.
int countNear(const QImage &image, const QRect &area, const QColor &color, int tolerance = 40)
{
    int count = 0;
    // Keeps pixelColor within the image. An area wholly outside gives an empty rectangle, the
    // loops do not run and the count is 0.
    const QRect clipped = area & image.rect();
    // QRect's bottom() and right() are the last row and column inside it, hence <= in both loops.
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            if (NearColor(image.pixelColor(x, y), color, tolerance))
                ++count;
        }
    }
    return count;
}

// The smallest rectangle around all pixels near the colour. Matches at (10,5) and (20,8) give a
// rectangle at (10,5) of 11 x 4.
QRect boundsOf(const QImage &image, const QColor &color)
{
    // Starts null, and uniting a null rectangle with another yields the other one. With no match
    // it stays empty, which callers test before using its centre.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (NearColor(image.pixelColor(x, y), color, 40))
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

// The first argument outranks the second: without a connection the login flag makes no difference.
// The verdict is matched as a whole and by case, and anything unknown, a trailing space included,
// gives red with no text.
TEST(PostPanelState, PictureAndStatusTables)
{
    EXPECT_EQ(PostPictureFor(false, false), PostPicture::NoConnection);
    EXPECT_EQ(PostPictureFor(false, true), PostPicture::NoConnection);
    EXPECT_EQ(PostPictureFor(true, false), PostPicture::LoginFailed);
    EXPECT_EQ(PostPictureFor(true, true), PostPicture::CardLayout);

    struct Row
    {
        const char *access;
        QColor color;
        QString text;
    };
    const Row rows[] = {
        {"Allowed", kLime, QString::fromUtf8("Доступ разрешен")},
        {"Denied", kRed, QString::fromUtf8("Доступ запрещен")},
        {"Confirm", kYellow, QString::fromUtf8("Требуется подтверждение")},
        {"allowed", kRed, QString()},
        {"ALLOWED", kRed, QString()},
        {"Allowed ", kRed, QString()},
        {"", kRed, QString()},
    };
    for (const Row &row : rows) {
        const PostStatus status = PostStatusFor(QString::fromLatin1(row.access));
        EXPECT_EQ(status.color, row.color) << row.access;
        EXPECT_EQ(status.text, row.text) << row.access;
    }
}

// Adds the panel to the server fixture. As a member of the derived class it is destroyed before
// the base's clock and server, which it works with.
class GuardPostPanel : public GuardPostServerTest
{
protected:
    void SetUp() override
    {
        // Has to come first: writeIdFile() puts the server's port into the file, and the port is
        // known only once the server listens.
        GuardPostServerTest::SetUp();
        panel = std::make_unique<TProtectionPostControl>(nullptr, clock, timings);
        // Every pixel position in the fixture tests assumes this size.
        panel->resize(640, 480);
        // Loading does not connect, so a test can still change how the server behaves before it
        // calls Connect().
        panel->Post().LoadFromFile(writeIdFile());
    }

    // grab() also renders a widget that was never shown, so most tests do without show(). RGB32
    // has no alpha channel, which keeps the exact colour comparisons about red, green and blue
    // only.
    QImage grab() { return panel->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    void logIn()
    {
        panel->Post().Connect();
        ASSERT_TRUE(waitFor([&] { return panel->Post().LoggedIn(); }));
    }

    // Sends an event for control point 5, the default in writeIdFile(), and waits for both the
    // number and the verdict. The condition already holds if the panel shows that very pair, so
    // successive calls need to differ in one of them.
    void showCard(const QString &card, const QString &access)
    {
        // Kept only for the failure message, to tell which card was there before.
        const QString before = panel->Card().CardNumber;
        script.sendCard(card, QStringLiteral("5"), access);
        ASSERT_TRUE(waitFor([&] { return panel->Card().CardNumber == card && panel->Post().Access() == access; }))
            << card.toStdString() << " " << before.toStdString();
    }

    // The layout's fixed parts: frames, the grey or photo area, the white lines.
    void expectCardLayout(const QImage &image, const std::function<bool(QColor)> &photoArea)
    {
        // The outer frame runs from (20,20) to (279,359) inclusive, so (280,360) is the first
        // point beyond it.
        EXPECT_EQ(image.pixelColor(20, 20), kWhite);
        EXPECT_EQ(image.pixelColor(279, 359), kWhite);
        EXPECT_EQ(image.pixelColor(280, 360), kBlack);
        EXPECT_EQ(image.pixelColor(25, 25), kBlack);
        // Both points lie inside the photo area, so the caller's predicate can ask for the empty
        // grey or for a photo's colour.
        EXPECT_TRUE(photoArea(image.pixelColor(150, 60)));
        EXPECT_TRUE(photoArea(image.pixelColor(260, 40)));
        // Each separator spans x 300 to 599, and the black pixel just above it shows that the line
        // begins at y and not earlier.
        for (int y : {120, 240, 360}) {
            EXPECT_EQ(image.pixelColor(300, y), kWhite) << y;
            EXPECT_EQ(image.pixelColor(599, y), kWhite) << y;
            EXPECT_EQ(image.pixelColor(600, y), kBlack) << y;
            EXPECT_EQ(image.pixelColor(450, y - 1), kBlack) << y;
        }
        // The three areas lie between the separators, so the white lines stay out of the counts.
        // They must hold text even with no card, as StateTable checks the layout right after
        // login.
        EXPECT_GT(countNear(image, QRect(300, 140, 300, 90), kYellow), 20);
        EXPECT_GT(countNear(image, QRect(300, 260, 300, 90), kLime), 20);
        EXPECT_GT(countNear(image, QRect(300, 380, 300, 50), kAqua), 20);
    }

    std::unique_ptr<TProtectionPostControl> panel;
};

// Takes one panel through all its pictures in sequence. Each step starts from the state the
// previous one left, and the width of the red text is reused for comparison with the yellow one.
TEST_F(GuardPostPanel, StateTable)
{
    // Not connected: red text with the server's address, centred.
    QImage image = grab();
    // isVisible() would be false for any child here, as the panel itself is not shown.
    // isVisibleTo() tells whether the button would appear if it were.
    EXPECT_FALSE(panel->PassButton()->isVisibleTo(panel.get()));
    QRect red = boundsOf(image, kRed);
    ASSERT_FALSE(red.isEmpty());
    EXPECT_NEAR(red.center().x(), 320, 4);
    EXPECT_NEAR(red.center().y(), 240, 6);
    EXPECT_EQ(countNear(image, image.rect(), kYellow), 0);

    // Connected, no login yet: yellow.
    server.setSendHello(false);
    // With the server's hello held back, the client gets as far as Connected() and stays there,
    // which makes the state before login observable.
    panel->Post().Connect();
    ASSERT_TRUE(waitFor([&] { return panel->Post().Connected(); }));
    image = grab();
    EXPECT_FALSE(panel->PassButton()->isVisibleTo(panel.get()));
    const QRect yellow = boundsOf(image, kYellow);
    ASSERT_FALSE(yellow.isEmpty());
    EXPECT_NEAR(yellow.center().x(), 320, 4);
    EXPECT_GT(yellow.width(), red.width()) << "the login text is the longer one";
    EXPECT_EQ(countNear(image, image.rect(), kRed), 0);

    // Logged in: the card layout and the button.
    server.sendMessage({{"Response", "Hello"}, {"MD5", "3f1c2ab0"}});
    // The hello just sent by hand is what lets the waiting client log in.
    ASSERT_TRUE(waitFor([&] { return panel->Post().LoggedIn(); }));
    EXPECT_TRUE(panel->PassButton()->isVisibleTo(panel.get()));
    expectCardLayout(grab(), [](QColor c) { return c == kGrey; });
    // Gives the disconnection below something to clear.
    showCard("1001", "Allowed");

    // The server closes: red again, no button, the card gone.
    server.closeConnections();
    ASSERT_TRUE(waitFor([&] { return !panel->Post().Connected(); }));
    EXPECT_FALSE(panel->PassButton()->isVisibleTo(panel.get()));
    EXPECT_TRUE(panel->Card().CardNumber.isEmpty());
    EXPECT_EQ(panel->Photo().Width(), 0);
    EXPECT_TRUE(panel->Post().Access().isEmpty());
    image = grab();
    EXPECT_GT(countNear(image, QRect(0, 200, 640, 80), kRed), 20);
    // The card layout has lime text even without a card, so no lime at all means the layout is
    // gone.
    EXPECT_EQ(countNear(image, image.rect(), kLime), 0);
}

// A connection lost through a client-side error must end in the same picture as one closed by the
// server.
TEST_F(GuardPostPanel, AnErrorShowsRedWithoutTheButton)
{
    logIn();
    showCard("1001", "Allowed");
    ASSERT_TRUE(panel->PassButton()->isVisibleTo(panel.get()));
    // The socket fails on the next read: a message beyond the client's bound.
    server.sendRaw("Event: flood\r\nX: " + QByteArray(VktpMessageSplitter::DefaultMaxMessageBytes + 16, 'x'));
    // The data sent has no blank line to end the message, so the client has to give up on its size
    // alone.
    ASSERT_TRUE(waitFor([&] { return !panel->Post().Connected(); }));
    EXPECT_FALSE(panel->PassButton()->isVisibleTo(panel.get()));
    EXPECT_TRUE(panel->Card().CardNumber.isEmpty());
    EXPECT_GT(countNear(grab(), QRect(0, 200, 640, 80), kRed), 20);
}

TEST_F(GuardPostPanel, RefusedLoginShowsYellow)
{
    server.setLoginReply(FakeVktpServer::LoginReply::Deny);
    panel->Post().Connect();
    // The login's arrival at the server says nothing yet about its reply. Waiting for a later ping
    // as well gives the exchange more time before the picture is taken.
    ASSERT_TRUE(waitFor([&] { return requestsOf("Login") == 1 && panel->Post().Connected(); }));
    settle(panel->Post().Client());
    const QImage image = grab();
    EXPECT_GT(countNear(image, QRect(0, 200, 640, 80), kYellow), 20);
    EXPECT_FALSE(panel->PassButton()->isVisibleTo(panel.get()));
}

TEST_F(GuardPostPanel, CardWithPhotoAndStatusColours)
{
    logIn();
    struct Row
    {
        const char *card;
        const char *access;
        QColor status;
    };
    // The last row repeats card 1001 with a lower-case verdict: the photo is that of the first
    // row, the status colour is not.
    const Row rows[] = {
        {"1001", "Allowed", kLime},
        {"1002", "Denied", kRed},
        {"1003", "Confirm", kYellow},
        {"1001", "allowed", kRed},
    };
    for (const Row &row : rows) {
        showCard(row.card, row.access);
        const QImage image = grab();
        // Sample cards are numbered from 1001, so 1003 gives index 2.
        const int index = QByteArray(row.card).toInt() - 1001;
        const QColor photo = FakeDorvantScript::sampleColor(index);
        // Photos pass through JPEG, which is lossy, so their colour is compared with a tolerance.
        expectCardLayout(image, [&](QColor c) { return NearColor(c, photo); });
        // The photo fills (30,30)-(270,350), drawn over the grey frame's edge.
        EXPECT_TRUE(NearColor(image.pixelColor(30, 30), photo)) << row.access;
        // The photo is 240 pixels wide from x = 30, which makes 269 its last column and 270 the
        // first one outside.
        EXPECT_TRUE(NearColor(image.pixelColor(269, 120), photo)) << row.access;
        EXPECT_EQ(image.pixelColor(270, 120), kBlack) << "between the photo and the outer frame";
        EXPECT_EQ(image.pixelColor(279, 120), kWhite) << "the outer frame";

        // Ends at y = 109, above the first separator, so the yellow, lime and aqua text further
        // down is not counted as status.
        const QRect statusRows(300, 20, 340, 90);
        EXPECT_GT(countNear(image, statusRows, row.status), 20) << row.access;
        for (const QColor &other : {kLime, kRed, kYellow}) {
            if (other != row.status) {
                EXPECT_EQ(countNear(image, statusRows, other, 20), 0) << row.access;
            }
        }
    }
    // The lower-case verdict shows an empty status: its line is only the caption.
    const QImage lowerCase = grab();
    // The picture just taken still shows the lower-case verdict. Denied is red too, so the two
    // status lines can be measured with the same colour.
    showCard("1002", "Denied");
    const QImage denied = grab();
    const QRect statusLine(300, 50, 340, 25);
    // Only widths are compared, as copy() restarts the coordinates at 0. The line with a status
    // text must be more than 20 pixels wider than the caption alone.
    EXPECT_LT(boundsOf(lowerCase.copy(statusLine), kRed).width() + 20,
              boundsOf(denied.copy(statusLine), kRed).width());
}

TEST_F(GuardPostPanel, RedFocusFrame)
{
    logIn();
    panel->show();
    // Sent directly, so the result does not depend on whether the window system activates the
    // window.
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(panel.get(), &in);
    EXPECT_TRUE(panel->Focused());
    QImage image = grab();
    for (const QPoint &p : {QPoint(0, 0), QPoint(639, 479), QPoint(320, 0), QPoint(0, 240), QPoint(639, 240)})
        EXPECT_EQ(image.pixelColor(p), kRed) << p.x() << "," << p.y();
    // One pixel further in is black again, so the frame is a single pixel wide.
    EXPECT_EQ(image.pixelColor(1, 1), kBlack);

    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(panel.get(), &out);
    EXPECT_FALSE(panel->Focused());
    image = grab();
    EXPECT_EQ(image.pixelColor(0, 0), kBlack);
    EXPECT_EQ(image.pixelColor(639, 479), kBlack);

    EXPECT_EQ(panel->focusPolicy(), Qt::StrongFocus) << "the panel takes part in the tab order";
}

// A click must open the door of the panel's own control point and clear card, photo and verdict,
// while the session and the button stay.
TEST_F(GuardPostPanel, TheButtonOpensThePointsDoorAndClearsTheCard)
{
    logIn();
    QPushButton *button = panel->findChild<QPushButton *>(QStringLiteral("PassButton"));
    ASSERT_EQ(button, panel->PassButton());
    EXPECT_EQ(button->text(), QString::fromUtf8("Пропустить"));
    // Shares its left edge and width with the photo's outer frame and starts 20 pixels below it.
    EXPECT_EQ(button->geometry(), QRect(20, 380, 260, 50));
    EXPECT_TRUE(button->font().bold());
    EXPECT_EQ(button->font().pointSize(), 12);

    showCard("1001", "Allowed");
    // Needed for isVisible() below, which is true only when the ancestors are shown too.
    panel->show();
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return requestsOf("OpenDoor") == 1; }));
    EXPECT_EQ(server.receivedActions("OpenDoor").value(0).value("DoorID"), "5");
    EXPECT_EQ(panel->Card(), TCardInfo());
    EXPECT_EQ(panel->Photo().Width(), 0);
    EXPECT_TRUE(panel->Post().Access().isEmpty());
    EXPECT_TRUE(button->isVisible());

    // The cleared layout: empty labels, an empty red status, the grey photo frame.
    const QImage image = grab();
    expectCardLayout(image, [](QColor c) { return c == kGrey; });
    // An empty verdict counts as unknown, so the status caption is drawn in red.
    EXPECT_GT(countNear(image, QRect(300, 20, 340, 90), kRed), 20);
}

TEST_F(GuardPostPanel, DestroyingAConnectedPanelIsSafe)
{
    logIn();
    showCard("1001", "Allowed");
    panel.reset(); // the sanitizers see any use of the panel after its members are gone
    // The logoff must still reach the server although the panel that caused it no longer exists.
    ASSERT_TRUE(waitFor([&] { return requestsOf("Logoff") == 1; }));
}

// Uses no fixture, since the factory takes only a parent and a file and builds the panel itself.
// The server and the cards are therefore set up here by hand.
TEST(DorvantClientControl, AContainerHostsALivePanel)
{
    TempExeDir exeDir;
    ASSERT_TRUE(InitJpegCodec());
    FakeVktpServer server;
    ASSERT_TRUE(server.listen());
    FakeDorvantScript script(server);
    for (const FakeCardHolder &holder : FakeDorvantScript::sampleCards())
        script.addCard(holder);
    const QString idFile = exeDir.write("cfg/Dorvant/gate.id", IdFileText(QString::number(server.port()), "1", "2"));

    // Declared after the server, so it is destroyed first and takes the child panel with it while
    // the server still exists.
    QWidget container;
    container.resize(700, 480);
    // The test never calls Connect(): the login awaited below has to be started by this function.
    TProtectionPostControl *panel = CreateDorvantClientControl(&container, idFile);
    container.show();
    EXPECT_EQ(panel->parentWidget(), &container);
    EXPECT_EQ(panel->geometry(), container.rect());
    // The panel must follow later size changes of its container, not just take over the first
    // size.
    container.resize(800, 500);
    EXPECT_EQ(panel->geometry(), QRect(0, 0, 800, 500));

    ASSERT_TRUE(waitFor([&] { return panel->Post().LoggedIn(); }));
    // The file has MD5=1, so the login has to carry the digest, not the password.
    EXPECT_EQ(server.receivedActions("Login").value(0).value("Secret"), server.expectedDigestSecret());
    ASSERT_TRUE(waitFor([&] { return panel->PassButton()->isVisible(); }));

    script.sendCard("1002", "2", "Allowed");
    ASSERT_TRUE(waitFor([&] { return panel->Card().CardNumber == "1002"; }));
    const QImage image = container.grab().toImage();
    // The panel sits at the container's origin, so the layout's coordinates hold in this picture
    // too. Card 1002 has sample index 1.
    EXPECT_TRUE(NearColor(image.pixelColor(150, 60), FakeDorvantScript::sampleColor(1)));
    EXPECT_GT(countNear(image, QRect(300, 20, 340, 90), kLime), 20);

    QTest::mouseClick(panel->PassButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return server.receivedActions("OpenDoor").size() == 1; }));
    EXPECT_EQ(server.receivedActions("OpenDoor").value(0).value("DoorID"), "2");
    EXPECT_TRUE(panel->Card().CardNumber.isEmpty());
    InitJpegCodec();
}

} // namespace
