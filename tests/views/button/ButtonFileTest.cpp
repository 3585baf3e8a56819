#include "button/ButtonFile.h"
#include "Printers.h"
#include "TempExeDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray setSection(int n, const QByteArray &password, const QByteArray &proxyPassword)
{
    const QByteArray s = QByteArray::number(n);
    return "[Command" + s + "]\r\n"
           "Host" + s + "=192.168.0.20\r\n"
           "Port" + s + "=80\r\n"
           "Path" + s + "=/\r\n"
           "User" + s + "=admin\r\n"
           "Password" + s + "=" + password + "\r\n"
           "CommandMethod" + s + "=GET\r\n"
           "BasicAuthorization" + s + "=1\r\n"
           "UseProxy" + s + "=0\r\n"
           "ProxyHost" + s + "=127.0.0.1\r\n"
           "ProxyPort" + s + "=3128\r\n"
           "ProxyBasicAuthorization" + s + "=0\r\n"
           "ProxyUserName" + s + "=proxyuser\r\n"
           "ProxyPassword" + s + "=" + proxyPassword + "\r\n"
           "HTTPVersion" + s + "=1.0\r\n";
}

TEST(ButtonFile, NewButtonIsWrittenKeyByKeyWithProtectedPasswords)
{
    TempExeDir exeDir;
    const QString path = exeDir.filePath(QStringLiteral("cfg/CommandButtons/Ворота.btn"));
    ASSERT_TRUE(ButtonFile::Write(path, TButtonSettings::Initial()));
    // "kelvomat" and "trindelux" XORed with the installation's default key, as hexadecimal text.
    EXPECT_EQ(readBytes(path),
              "[General]\r\nwidth=75\r\nheight=25\r\nGlyphFileName=\r\nCaption=Button\r\nRepeatInterval=1000\r\n"
              "RepeatCommand=0\r\n"
                  + setSection(1, "{hx}5e245d3556285143", "{hx}4133582d5d205c423a")
                  + setSection(2, "{hx}5e245d3556285143", "{hx}4133582d5d205c423a"));
}

TEST(ButtonFile, MissingKeysAndBadValuesGiveTheInitialValues)
{
    TempExeDir exeDir;
    const QString path = exeDir.write(QStringLiteral("b.btn"),
                                      "[general]\r\nWIDTH=abc\r\nheight=40\r\nRepeatInterval=1e3\r\nRepeatCommand=-1\r\n"
                                      "[Command1]\r\nport1=8o\r\nBasicAuthorization1=no\r\nUseProxy1=2\r\n"
                                      "ProxyBasicAuthorization1=0\r\nProxyPort1=$10\r\n"
                                      "[Command2]\r\nHost2=cam\r\nBasicAuthorization2=0\r\nUseProxy2= 7 \r\n");
    TButtonSettings read;
    read.Caption = QStringLiteral("before");
    ASSERT_TRUE(ButtonFile::Read(path, &read));

    TButtonSettings expected = TButtonSettings::Initial();
    expected.Height = 40;
    expected.RepeatCommand = true;     // any non-zero integer
    expected.Set1.UseProxy = true;
    expected.Set1.ProxyPort = 16;      // the INI class's hexadecimal form
    expected.Set2.Host = QStringLiteral("cam");
    expected.Set2.BasicAuthorization = false;
    expected.Set2.UseProxy = true;
    EXPECT_EQ(read, expected);
    EXPECT_EQ(read.Caption, QStringLiteral("Button"));
    EXPECT_EQ(read.Set1.Password, QStringLiteral("kelvomat"));
}

TEST(ButtonFile, InitialPasswordsComeFromTheInstallationSettings)
{
    TempExeDir exeDir;
    exeDir.write(QStringLiteral("installation.ini"),
                 "[CommandButton]\r\nPassword=site-pass\r\nProxyPassword=site-proxy\r\n");
    const QString path = exeDir.write(QStringLiteral("b.btn"), "[General]\r\nCaption=x\r\n");
    TButtonSettings read;
    ASSERT_TRUE(ButtonFile::Read(path, &read));
    EXPECT_EQ(read.Set1.Password, QStringLiteral("site-pass"));
    EXPECT_EQ(read.Set2.ProxyPassword, QStringLiteral("site-proxy"));
}

TEST(ButtonFile, RoundTripKeepsEveryValueAndUnknownKeys)
{
    TempExeDir exeDir;
    const QString path = exeDir.write(QStringLiteral("b.btn"),
                                      "; made by hand\r\n[General]\r\nOwner=ops\r\n[Extra]\r\nNote=kept\r\n");
    TButtonSettings settings = TButtonSettings::Initial();
    settings.Width = 120;
    settings.Height = 30;
    settings.GlyphFileName = QStringLiteral("/opt/orbsen/Icons/Влево.bmp");
    settings.Caption = QStringLiteral("Влево");
    settings.RepeatInterval = 250;
    settings.RepeatCommand = true;
    settings.Set1.Path = QStringLiteral("/ptz.cgi?move=left");
    settings.Set1.Password = QStringLiteral("Пароль");
    settings.Set1.CommandMethod = QStringLiteral("POST");
    settings.Set2.UseProxy = true;
    settings.Set2.ProxyBasicAuthorization = true;
    settings.Set2.ProxyPassword = QString();
    settings.Set2.Port = 65536;   // stored as it stands; the sender refuses it

    ASSERT_TRUE(ButtonFile::Write(path, settings));
    const QByteArray first = readBytes(path);
    TButtonSettings read;
    ASSERT_TRUE(ButtonFile::Read(path, &read));
    EXPECT_EQ(read, settings);
    ASSERT_TRUE(ButtonFile::Write(path, read));
    EXPECT_EQ(readBytes(path), first);

    EXPECT_TRUE(first.startsWith("; made by hand\r\n[General]\r\nOwner=ops\r\nwidth=120\r\n"));
    EXPECT_TRUE(first.contains("[Extra]\r\nNote=kept\r\n"));
    EXPECT_TRUE(first.contains("Caption=\xc2\xeb\xe5\xe2\xee\r\n"));   // Windows-1251
    EXPECT_TRUE(first.contains("Password1={hx}faa1c1add2b9\r\n"));
    EXPECT_TRUE(first.contains("ProxyPassword2={hx}\r\n"));
    for (const QByteArray &clear : {QByteArray("kelvomat"), QByteArray("trindelux"), QByteArray("\xcf\xe0\xf0\xee\xeb\xfc")})
        EXPECT_FALSE(first.contains(clear)) << clear.toStdString();
}

TEST(ButtonFile, PasswordsAreReadProtectedOrInTheClear)
{
    TempExeDir exeDir;
    const QString path = exeDir.write(QStringLiteral("b.btn"),
                                      "[Command1]\r\nPassword1={hx}462452315c31\r\nProxyPassword1=plain\r\n"
                                      "[Command2]\r\nPassword2={hx}46245\r\nProxyPassword2={hx}zz\r\n");
    TButtonSettings read;
    ASSERT_TRUE(ButtonFile::Read(path, &read));
    EXPECT_EQ(read.Set1.Password, QStringLiteral("secret"));
    EXPECT_EQ(read.Set1.ProxyPassword, QStringLiteral("plain"));
    // Not the protected form (odd length, not hexadecimal): a password kept in the clear.
    EXPECT_EQ(read.Set2.Password, QStringLiteral("{hx}46245"));
    EXPECT_EQ(read.Set2.ProxyPassword, QStringLiteral("{hx}zz"));

    // Saving turns clear passwords into the protected form.
    ASSERT_TRUE(ButtonFile::Write(path, read));
    const QByteArray saved = readBytes(path);
    EXPECT_FALSE(saved.contains("=plain"));
    TButtonSettings again;
    ASSERT_TRUE(ButtonFile::Read(path, &again));
    EXPECT_EQ(again, read);
}

TEST(ButtonFile, WhatIsNoButtonFileIsNotRead)
{
    TempExeDir exeDir;
    const TButtonSettings before = [] {
        TButtonSettings s = TButtonSettings::Initial();
        s.Caption = QStringLiteral("unchanged");
        return s;
    }();
    const QString fifo = exeDir.filePath(QStringLiteral("pipe.btn"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString big = exeDir.write(QStringLiteral("big.btn"),
                                     "[General]\r\nCaption=big\r\n" + QByteArray(ButtonFile::kMaxFileBytes, ';'));
    for (const QString &path : {exeDir.filePath(QStringLiteral("missing.btn")), exeDir.path(), fifo, big, QString()}) {
        TButtonSettings settings = before;
        EXPECT_FALSE(ButtonFile::Read(path, &settings)) << path.toStdString();
        EXPECT_EQ(settings, before) << path.toStdString();
    }
    // Nor is one written over.
    EXPECT_FALSE(ButtonFile::Write(fifo, before));
    EXPECT_FALSE(ButtonFile::Write(exeDir.path(), before));
    EXPECT_FALSE(ButtonFile::Write(QString(), before));
}

TEST(ButtonFile, WriterMakesTheFolderAndAFailedWriteKeepsWhatWasThere)
{
    TempExeDir exeDir;
    const QString deep = exeDir.filePath(QStringLiteral("cfg/CommandButtons/a/b.btn"));
    EXPECT_TRUE(ButtonFile::Write(deep, TButtonSettings::Initial()));
    EXPECT_TRUE(QFile::exists(deep));

    // The folder replaced by a regular file: it cannot be made, and the file standing there is untouched.
    const QString blocker = exeDir.write(QStringLiteral("cfg/Blocked"), "not a folder");
    EXPECT_FALSE(ButtonFile::Write(blocker + QStringLiteral("/b.btn"), TButtonSettings::Initial()));
    EXPECT_EQ(readBytes(blocker), "not a folder");

    // A write that fails part-way (the file size limit; permissions do not stop root): the previous file
    // stays whole and no temporary file is left beside it.
    const QString path = exeDir.filePath(QStringLiteral("cfg/CommandButtons/a/b.btn"));
    const QByteArray previous = readBytes(path);
    TButtonSettings bigger = TButtonSettings::Initial();
    bigger.Caption = QString(4000, QLatin1Char('x'));
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old;
    limited.rlim_cur = rlim_t(previous.size() + 100);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    const bool written = ButtonFile::Write(path, bigger);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(written);
    EXPECT_EQ(readBytes(path), previous);
    EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::Files), QStringList{QStringLiteral("b.btn")});
}

} // namespace
