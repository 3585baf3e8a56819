// The look the programs set up at start: Qt's own texts in Russian whatever the locale, and faces that do
// not depend on what else the machine has installed. The shell test program sets it up as every program
// does and runs on the test's own X server.
#include "ApplicationLook.h"
#include "Printers.h"
#include "ShellProgram.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QFontInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QStringList run(const QString &mode, QStringList environment = {})
{
    ShellPrograms programs;
    environment << QStringLiteral("SHELL_TEST_MODE=") + mode << QStringLiteral("QT_QPA_PLATFORM=xcb");
    ShellPrograms::Program &program = programs.start({}, environment);
    EXPECT_TRUE(program.waitForExit()) << mode.toStdString();
    EXPECT_EQ(program.process().exitCode(), 0) << mode.toStdString();
    return program.lines();
}

TEST(ApplicationLook, QtsOwnDialogsAndMenusSpeakRussianUnderTheCLocale)
{
    const QStringList lines = run(QStringLiteral("qt-texts"), {QStringLiteral("LANG=C"), QStringLiteral("LC_ALL=C"),
                                                               QStringLiteral("LANGUAGE=")});
    EXPECT_EQ(lines, (QStringList{
                         "message-box Отмена|&Да|&Нет",
                         "message-box OK",
                         "open-dialog Перейти к:|&Имя файла:|Типы файлов:|&Открыть|Отмена",
                         "save-dialog Перейти к:|&Имя файла:|Типы файлов:|&Сохранить|Отмена",
                         "folder-dialog Перейти к:|Каталог:|Типы файлов:|&Выбрать|Отмена",
                         "colour-dialog Выбор цвета",
                         "edit-menu &Отменить действие|&Повторить действие|&Вырезать|&Копировать|В&ставить|Удалить|Выделить всё",
                     }));
}

TEST(ApplicationLook, EveryFaceTheSuiteNamesIsInstalled)
{
    // The test main has set the look up as the programs do; a second time adds nothing.
    EXPECT_EQ(ApplicationLook::InstallFaces(), QStringList());
    for (const ApplicationLook::Face &face : ApplicationLook::Faces()) {
        const QString given = face.standIn.isEmpty() ? face.family : face.standIn;
        EXPECT_EQ(QFontInfo(QFont(face.family)).family(), given) << face.family.toStdString();
    }
    EXPECT_EQ(QFontInfo(QApplication::font()).family(), QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(QApplication::font().pointSize(), 8);
}

// Another installed package may claim the names the suite asks for (Ghostscript's faces make fontconfig
// answer "Arial" with Nimbus Sans). Here every name is claimed by DejaVu Serif: the faces and the
// pictures must stay what they are without the claim.
TEST(ApplicationLook, FacesAndPicturesStayTheSameWhenOtherFacesClaimTheirNames)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString base = qEnvironmentVariableIsSet("FONTCONFIG_FILE") ? qEnvironmentVariable("FONTCONFIG_FILE")
                                                                      : QStringLiteral("/etc/fonts/fonts.conf");
    QString claims;
    for (const char *family : {"Arial", "Tahoma", "MS Sans Serif", "Courier New", "Times New Roman"}) {
        claims += QStringLiteral("  <alias binding=\"strong\"><family>%1</family><prefer><family>DejaVu Serif</family></prefer></alias>\n")
                      .arg(QLatin1String(family));
    }
    QFile config(dir.filePath(QStringLiteral("fonts.conf")));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                                "<fontconfig>\n  <include ignore_missing=\"no\">%1</include>\n%2</fontconfig>\n")
                     .arg(base, claims)
                     .toUtf8());
    config.close();

    const QStringList plain = run(QStringLiteral("faces"));
    EXPECT_EQ(plain.mid(0, 5), (QStringList{"face Arial: Liberation Sans", "face Tahoma: Tahoma",
                                            "face MS Sans Serif: MS Sans Serif", "face Courier New: Liberation Mono",
                                            "face Times New Roman: Liberation Serif"}));
    ASSERT_EQ(plain.size(), 8);
    const QStringList claimed = run(QStringLiteral("faces"), {QStringLiteral("FONTCONFIG_FILE=") + config.fileName()});
    EXPECT_EQ(claimed, plain);
}

} // namespace
