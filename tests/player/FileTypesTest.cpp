/*
 * Registers the player's file types in a temporary data directory and checks the result with the
 * desktop's own tools and Qt's MIME database. One test shows that an unusable program path leaves
 * nothing behind. The other follows a registration from the desktop entry through caches and icons
 * to the recognition of a freshly written scene.
 */
#include "FileTypes.h"
#include "PlayerScenes.h"
#include "Printers.h"
#include "ScopedEnv.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMimeDatabase>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(FileTypes, AProgramPathTheEntryCannotHoldRegistersNothing)
{
    // A line break would end the Exec line inside the entry, so no text is produced and Register
    // must fail before creating anything.
    EXPECT_TRUE(FileTypes::DesktopEntry(QStringLiteral("/bad\npath")).isEmpty());
    QTemporaryDir home;
    EXPECT_FALSE(FileTypes::Register(QStringLiteral("/bad\npath"), home.path()).ok);
    EXPECT_TRUE(QDir(home.path()).isEmpty());
}

TEST(FileTypes, RegisteredForTheUserAndRecognisedByTheDesktop)
{
    QTemporaryDir home;
    // Has to be set before Register, which gets no directory here, and stay set while
    // QMimeDatabase looks types up.
    const ScopedEnv dataHome("XDG_DATA_HOME", QFile::encodeName(home.path()));
    EXPECT_EQ(XdgDataHome(), home.path());
    const QString program = QStringLiteral("/opt/Kestrol Vane/100% player/player");
    const FileTypes::Outcome first = FileTypes::Register(program);
    EXPECT_TRUE(first.ok);
    EXPECT_TRUE(first.written);

    const QString entry = home.filePath(QStringLiteral("applications/kestrolvane-reelwatcher.desktop"));
    const QByteArray text = playertest::ReadAll(entry);
    // The space in the path requires the quotes, and a percent sign is doubled because a single
    // one starts a field code such as %f.
    EXPECT_TRUE(text.contains("\nExec=\"/opt/Kestrol Vane/100%% player/player\" %f\n")) << text.constData();
    EXPECT_TRUE(text.contains("\nMimeType=application/x-kestrolvane-scene;application/x-kestrolvane-scene-index;\n"));
    QProcess validate;
    validate.setProcessChannelMode(QProcess::MergedChannels);
    validate.start(QStringLiteral("desktop-file-validate"), {entry});
    ASSERT_TRUE(validate.waitForFinished(60000));
    EXPECT_EQ(validate.exitCode(), 0);
    // Both output streams are merged, so a mere warning fails the test even with exit code 0.
    EXPECT_EQ(validate.readAll(), QByteArray());

    // The caches were brought up to date, and the icons are in place.
    EXPECT_TRUE(QFileInfo(home.filePath(QStringLiteral("mime/mime.cache"))).isFile());
    EXPECT_TRUE(playertest::ReadAll(home.filePath(QStringLiteral("applications/mimeinfo.cache"))).contains("kestrolvane-reelwatcher.desktop"));
    // A null image means the icon is missing or cannot be decoded.
    for (const char *icon : {"application-x-kestrolvane-scene.png", "application-x-kestrolvane-scene-index.png"})
        EXPECT_FALSE(QImage(home.filePath(QStringLiteral("icons/hicolor/48x48/mimetypes/") + QLatin1String(icon))).isNull()) << icon;

    // Nothing changed: nothing is written again.
    const FileTypes::Outcome second = FileTypes::Register(program);
    EXPECT_TRUE(second.ok);
    // The same program path again must succeed while reporting that no file was written.
    EXPECT_FALSE(second.written);

    // A recorded scene resolves to the player's types.
    ASSERT_TRUE(playertest::EnsureCodec());
    QTemporaryDir scenes;
    const QString dat = playertest::WriteScene(scenes.path(), QStringLiteral("10-00-00 (000)"), {{1, 0}, {2, 40}});
    QMimeDatabase mime;
    EXPECT_EQ(mime.mimeTypeForFile(dat).name(), QLatin1String(FileTypes::kSceneType));
    // The index lies beside the scene under the same base name and must get its own type.
    EXPECT_EQ(mime.mimeTypeForFile(scenes.filePath(QStringLiteral("10-00-00 (000).idx"))).name(),
              QLatin1String(FileTypes::kIndexType));
    EXPECT_EQ(mime.mimeTypeForName(QLatin1String(FileTypes::kSceneType)).comment(), QStringLiteral("Архив видеонаблюдения"));
}

} // namespace
