/*
 * Tests TSingleRun within one process, where several objects with the same name play the part of
 * separate program starts. An object for which ActivatePrevInstance answers false has become the
 * first instance, and true means that the request went to an earlier one. Register then ties a
 * RecordingForm to the first, and requests reach it through the event loop, which is why the tests
 * wait before they compare. Some tests write raw bytes to the socket or leave a dead socket file
 * instead of using a second object.
 */
#include "Printers.h"
#include "SingleRunSupport.h"
#include "WaitFor.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QUuid>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Builds a request as it goes over the socket: 4 bytes of magic, the message and the block's
// length as little-endian 32-bit numbers, then the block. The header is thus 12 bytes, and a
// 3-byte block makes 15 in all. A declaredBytes of 0 or more replaces the true length, so that a
// test can send a header that lies.
QByteArray request(quint32 message, const QByteArray &block, qsizetype declaredBytes = -1)
{
    QByteArray bytes("SRN1", 4);
    bytes.append(8, '\0');
    qToLittleEndian(message, bytes.data() + 4);
    qToLittleEndian(quint32(declaredBytes < 0 ? block.size() : declaredBytes), bytes.data() + 8);
    return bytes + block;
}

// Connects to the first instance and sends raw bytes, as a peer of our own would.
std::unique_ptr<QLocalSocket> rawPeer(const QString &path, const QByteArray &bytes)
{
    auto socket = std::make_unique<QLocalSocket>();
    socket->connectToServer(path);
    EXPECT_TRUE(socket->waitForConnected(5000));
    if (!bytes.isEmpty()) {
        socket->write(bytes);
        socket->flush();
    }
    return socket;
}

class SingleRunTest : public ::testing::Test
{
protected:
    // The folder must be declared before m_env, whose initialiser reads its path. Members are
    // built in the order of declaration.
    QTemporaryDir m_runtime;
    ScopedEnv m_env{"XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path())};
};

} // namespace

TEST_F(SingleRunTest, ClaimOnFirstStartAndHandOverToIt)
{
    TSingleRun first(QStringLiteral("Reelwatcher"));
    EXPECT_FALSE(first.ActivatePrevInstance(0, QString()));
    EXPECT_EQ(first.SocketPath(), m_runtime.path() + QStringLiteral("/Reelwatcher.instance"));
    EXPECT_TRUE(QFileInfo::exists(first.SocketPath())) << "listens at once, before registering";
    RecordingForm form;
    first.Register(&form);
    EXPECT_TRUE(first.Registered());

    // The second object finds the name taken, hands its path over and stays unregistered.
    TSingleRun second(QStringLiteral("Reelwatcher"));
    EXPECT_TRUE(second.ActivatePrevInstance(0, QStringLiteral("/archive/Камера 1/10-00-00 (000).dat")));
    ASSERT_TRUE(waitFor([&] { return !form.received.isEmpty(); }));
    EXPECT_EQ(form.received, QStringList{QStringLiteral("drop /archive/Камера 1/10-00-00 (000).dat")});
    EXPECT_FALSE(second.Registered());

    // Another name is another program.
    TSingleRun other(QStringLiteral("Orbisentry"));
    // The answer is false although "Reelwatcher" is still claimed, since the name is part of the
    // socket's path.
    EXPECT_FALSE(other.ActivatePrevInstance(0, QString()));
}

TEST_F(SingleRunTest, RequestsBeforeRegisteringWaitForTheMainForm)
{
    TSingleRun first(QStringLiteral("Reelwatcher"));
    ASSERT_FALSE(first.ActivatePrevInstance(0, QString()));
    // Both senders are temporaries and gone at the end of their statements, so the requests must
    // be kept by the first instance alone.
    EXPECT_TRUE(TSingleRun(QStringLiteral("Reelwatcher")).ActivatePrevInstance(0, QStringLiteral("/a.dat")));
    EXPECT_TRUE(TSingleRun(QStringLiteral("Reelwatcher")).ActivatePrevInstance(5, QString()));
    // The first instance takes requests in only while the event loop runs. Both must be waiting
    // before Register, or the test would not cover the queue.
    ASSERT_TRUE(waitFor([&] { return first.WaitingRequests() == 2; }));

    RecordingForm form;
    first.Register(&form);
    EXPECT_TRUE(form.received.isEmpty()) << "delivered from the event loop, not inside Register";
    ASSERT_TRUE(waitFor([&] { return form.received.size() == 2; }));
    // The order of sending is kept, and the queue is empty afterwards.
    EXPECT_EQ(form.received, (QStringList{QStringLiteral("drop /a.dat"), QStringLiteral("message 5")}));
    EXPECT_EQ(first.WaitingRequests(), 0);
}

TEST_F(SingleRunTest, RelativeArgumentIsMadeAbsoluteAndAWideNameSurvives)
{
    TSingleRun first(QStringLiteral("Reelwatcher"));
    ASSERT_FALSE(first.ActivatePrevInstance(0, QString()));
    RecordingForm form;
    first.Register(&form);
    // The path is expected in absolute form, because a first instance in another process may have
    // a different current folder. Here both sides share one process and thus one folder.
    EXPECT_TRUE(TSingleRun(QStringLiteral("Reelwatcher")).ActivatePrevInstance(0, QStringLiteral("scene.dat")));
    EXPECT_TRUE(TSingleRun(QStringLiteral("Reelwatcher")).ActivatePrevInstance(0, QStringLiteral("/日本/a.dat")));
    ASSERT_TRUE(waitFor([&] { return form.received.size() == 2; }));
    EXPECT_EQ(form.received[0], QStringLiteral("drop ") + QDir::current().absoluteFilePath(QStringLiteral("scene.dat")));
    EXPECT_EQ(form.received[1], QStringLiteral("drop /日本/a.dat"));
}

TEST_F(SingleRunTest, MinimisedMainFormIsShownAndActivated)
{
    TSingleRun first(QStringLiteral("Reelwatcher"));
    ASSERT_FALSE(first.ActivatePrevInstance(0, QString()));
    RecordingForm form;
    // The form starts minimised and another window is made active first, so its activation below
    // can only come from the hand-over.
    form.showMinimized();
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == &other; }));
    first.Register(&form);
    EXPECT_TRUE(TSingleRun(QStringLiteral("Reelwatcher")).ActivatePrevInstance(0, QString()));
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == &form; }));
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.received.isEmpty()) << "nothing handed over without an argument";
}

TEST_F(SingleRunTest, BadRequestsAreDroppedAndTheFirstInstanceGoesOn)
{
    TSingleRun first(QStringLiteral("Reelwatcher"));
    ASSERT_FALSE(first.ActivatePrevInstance(0, QString()));
    RecordingForm form;
    first.Register(&form);
    const QString path = first.SocketPath();
    // The block starts with the offset of its names. Writing 500 there points far past the end of
    // a block that holds only "x".
    QByteArray badOffset = MakeDropFiles({QStringLiteral("x")}).value();
    qToLittleEndian(quint32(500), badOffset.data());

    // Each row breaks one rule of the format. 70000 is more than the 65536 bytes allowed, "extra"
    // follows a declared length of 0, and chopped(2) cuts off the last two bytes, which end the
    // list of names. In the last row the block itself is sound, but only message 0 may carry one.
    const struct
    {
        const char *what;
        QByteArray bytes;
    } rows[] = {
        {"declared beyond 64 KiB", request(0, QByteArray(), 70000)},
        {"more than declared", request(3, QByteArray()) + "extra"},
        {"wrong magic", QByteArray("XXXX\0\0\0\0\0\0\0\0", 12)},
        {"offset beyond the block", request(0, badOffset)},
        {"names without terminator", request(0, MakeDropFiles({QStringLiteral("x")}).value().chopped(2))},
        {"block with a message other than 0", request(4, MakeDropFiles({QStringLiteral("x")}).value())},
    };
    for (const auto &row : rows) {
        // The peer is kept alive until the first instance closes the connection, so the disconnect
        // seen here comes from the other side.
        const std::unique_ptr<QLocalSocket> peer = rawPeer(path, row.bytes);
        EXPECT_TRUE(waitFor([&] { return peer->state() == QLocalSocket::UnconnectedState; })) << row.what;
    }
    // Requests are handled in order, so once this one is in, none of the bad ones got through.
    EXPECT_TRUE(TSingleRun(QStringLiteral("Reelwatcher")).ActivatePrevInstance(9, QString()));
    // The list holds message 9 alone, so neither 3 nor 4 from the rows above reached the form.
    ASSERT_TRUE(waitFor([&] { return !form.received.isEmpty(); }));
    EXPECT_EQ(form.received, QStringList{QStringLiteral("message 9")});
}

TEST_F(SingleRunTest, SilentPeerIsDroppedWithoutHoldingUpOthers)
{
    TSingleRun first(QStringLiteral("Reelwatcher"));
    ASSERT_FALSE(first.ActivatePrevInstance(0, QString()));
    RecordingForm form;
    first.Register(&form);
    // One peer sends nothing at all. The other sends 14 of its 15 bytes, the header and two of
    // three block bytes, so its request never becomes complete.
    const std::unique_ptr<QLocalSocket> silent = rawPeer(first.SocketPath(), QByteArray());
    const std::unique_ptr<QLocalSocket> partial = rawPeer(first.SocketPath(), request(0, QByteArray("abc"), 3).left(14));

    // Both peers are still held open by this test when a proper request is sent, and it must get
    // through all the same.
    EXPECT_TRUE(TSingleRun(QStringLiteral("Reelwatcher")).ActivatePrevInstance(0, QStringLiteral("/b.dat")));
    ASSERT_TRUE(waitFor([&] { return !form.received.isEmpty(); }));
    EXPECT_EQ(form.received, QStringList{QStringLiteral("drop /b.dat")});
    // Neither peer closes its own end, so both states can change only when the first instance
    // gives them up.
    EXPECT_TRUE(waitFor([&] {
        return silent->state() == QLocalSocket::UnconnectedState && partial->state() == QLocalSocket::UnconnectedState;
    }));
}

TEST_F(SingleRunTest, UnregisterFreesTheName)
{
    auto first = std::make_unique<TSingleRun>(QStringLiteral("Reelwatcher"));
    ASSERT_FALSE(first->ActivatePrevInstance(0, QString()));
    RecordingForm form;
    first->Register(&form);
    // Giving up the name also removes the socket file, while the object itself lives on.
    first->Unregister();
    EXPECT_FALSE(first->Registered());
    EXPECT_FALSE(QFileInfo::exists(first->SocketPath()));

    TSingleRun next(QStringLiteral("Reelwatcher"));
    EXPECT_FALSE(next.ActivatePrevInstance(0, QString()));
    // The old object is destroyed only after the name has a new owner. Both use the same path, so
    // removing the file by path at this point would cut off the new instance.
    first.reset();
    EXPECT_TRUE(QFileInfo::exists(next.SocketPath())) << "the old object's end leaves the new claim alone";
    EXPECT_TRUE(TSingleRun(QStringLiteral("Reelwatcher")).ActivatePrevInstance(0, QString()));
}

TEST_F(SingleRunTest, RegisterWithoutAskingFirstClaimsTheNameOnlyWhenFree)
{
    TSingleRun first(QStringLiteral("Reelwatcher"));
    RecordingForm form;
    // Register is called without ActivatePrevInstance before it, so it has to claim the name
    // itself.
    first.Register(&form);
    EXPECT_TRUE(first.Registered());

    TSingleRun second(QStringLiteral("Reelwatcher"));
    RecordingForm secondForm;
    second.Register(&secondForm);
    EXPECT_FALSE(second.Registered()) << "a living first instance keeps its name";
    EXPECT_TRUE(TSingleRun(QStringLiteral("Reelwatcher")).ActivatePrevInstance(2, QString()));
    // The message reaches the form of the instance that holds the name, and the form of the failed
    // Register gets nothing.
    ASSERT_TRUE(waitFor([&] { return !form.received.isEmpty(); }));
    EXPECT_TRUE(secondForm.received.isEmpty());
}

TEST_F(SingleRunTest, StaleSocketIsTakenOver)
{
    // What a killed process leaves: a socket file that nobody listens on any more.
    const QString path = TSingleRun(QStringLiteral("Reelwatcher")).SocketPath();
    // A plain socket is used because bind creates the file and close leaves it in place. The path
    // must not exist yet, or bind would fail.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(path);
    // Strictly less than the array's size, so that the zeroed structure still ends the path with a
    // zero byte.
    ASSERT_LT(size_t(encoded.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ::close(fd);
    ASSERT_TRUE(QFileInfo::exists(path));

    TSingleRun first(QStringLiteral("Reelwatcher"));
    EXPECT_FALSE(first.ActivatePrevInstance(0, QString()));
    // The second object must reach the first, which shows that a working socket has replaced the
    // dead one.
    EXPECT_TRUE(TSingleRun(QStringLiteral("Reelwatcher")).ActivatePrevInstance(0, QString()));
}

TEST(SingleRunFolder, FallsBackToAPrivateFolderInTheTemporaryFolder)
{
    // The temporary folder is the test's own, so nothing is left in /tmp. The name is short: the socket's
    // path must stay within the system's bound below it.
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const ScopedEnv tmpdir("TMPDIR", QFile::encodeName(temp.path()));
    // "S" and eight hex digits make a name of nine characters that differs from run to run.
    const QString name = QStringLiteral("S") + QUuid::createUuid().toString(QUuid::Id128).left(8);
    // The folder's name joins the program's name and the effective user id, so users who share a
    // temporary folder do not meet. User 1000 would get a folder ending in "-1000".
    const QString fallback = temp.filePath(QStringLiteral("%1-%2").arg(name).arg(::geteuid()));

    {
        ScopedEnv unset("XDG_RUNTIME_DIR", QByteArray());
        TSingleRun run(name);
        EXPECT_EQ(run.SocketPath(), fallback + QLatin1Char('/') + name + QStringLiteral(".instance"));
        struct stat st {};
        // lstat does not follow links, so this checks the folder itself and not something a link
        // points to.
        ASSERT_EQ(::lstat(QFile::encodeName(fallback).constData(), &st), 0);
        // The mask drops the file type bits. 0700 leaves access to the owner alone.
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_FALSE(run.ActivatePrevInstance(0, QString()));
        EXPECT_TRUE(TSingleRun(name).ActivatePrevInstance(0, QString()));
        // The lock that guards the claim is the user's alone.
        const QStringList locks = QDir(fallback).entryList({QStringLiteral("*.lock")}, QDir::Files);
        ASSERT_EQ(locks.size(), 1);
        ASSERT_EQ(::lstat(QFile::encodeName(fallback + QLatin1Char('/') + locks.first()).constData(), &st), 0);
        // The wider mask also covers the setuid, setgid and sticky bits, none of which may be set.
        EXPECT_EQ(st.st_mode & 07777, 0600u);
    }
    {
        // A runtime folder that is missing, a file, or relative cannot take the socket.
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("file")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The three values are a path that does not exist, a plain file and a relative path. Each
        // must lead to the same fallback folder as before.
        for (const QString &runtime : {dir.filePath(QStringLiteral("missing")), file.fileName(), QStringLiteral("run")}) {
            ScopedEnv unusable("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
            EXPECT_TRUE(TSingleRun(name).SocketPath().startsWith(fallback + QLatin1Char('/'))) << qPrintable(runtime);
        }
    }
    {
        // A folder others may enter could be a trap: no socket there, the program runs as the first.
        ScopedEnv unset("XDG_RUNTIME_DIR", QByteArray());
        // This block comes last because it needs the folder made above and leaves it open to
        // others. 0755 lets everyone read and enter it.
        ASSERT_EQ(::chmod(QFile::encodeName(fallback).constData(), 0755), 0);
        TSingleRun run(name);
        EXPECT_EQ(run.SocketPath(), QString());
        EXPECT_FALSE(run.ActivatePrevInstance(0, QString()));
        // Without a socket no start can find another, so both objects answer false and each would
        // run as a first instance.
        EXPECT_FALSE(TSingleRun(name).ActivatePrevInstance(0, QString()));
        RecordingForm form;
        run.Register(&form);
        // Register does not claim the name here either.
        EXPECT_FALSE(run.Registered());
    }
}
