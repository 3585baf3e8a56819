// Fuzz target for the camera's text templates: the caption with its tokens and its date pattern, and
// the record folder's name pattern with the camera name. The input holds a caption, a date pattern, a
// folder-name pattern and a camera name, separated by 0x01 bytes. A caption without a token stays as it
// is, and whatever the pattern and the name, a scene's files lie in folders below the camera's own
// folder, which lies right below the record folder: no "." or ".." step, no empty step.
#include "archive/ScenePath.h"
#include "control/CaptionTemplate.h"

#include <QStringList>

#include <cstddef>
#include <cstdint>

namespace {

const QString kRecordDir = QStringLiteral("/rec");

void checkBelow(const QString &path, const QString &cameraFolder)
{
    if (!path.startsWith(cameraFolder))
        __builtin_trap();
    for (const QString &step : path.mid(kRecordDir.size() + 1).split(QLatin1Char('/'))) {
        if (step == u"." || step == u"..")
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList fields = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)).split(QChar(1));
    const QString caption = fields.value(0);
    const QLocale locale(QLocale::Russian, QLocale::Russia);
    const QDateTime now(QDate(2024, 2, 29), QTime(23, 59, 58, 7));

    CaptionValues values;
    values.host = fields.value(3);
    values.userName = caption.left(8);
    values.now = now;
    values.lastMotionTime = now.addSecs(-3);
    values.lastErrorText = fields.value(2);
    const QString expanded = ExpandTemplate(caption, values, locale);
    if (!caption.contains(QLatin1Char('{')) && expanded != caption)
        __builtin_trap();
    const CaptionParts parts{true, caption, true, fields.value(1), true};
    (void)CaptionLine(parts, 12.5, now, locale);

    const QString cameraName = fields.value(3);
    const QString cameraFolder = CameraRecordFolder(kRecordDir, cameraName);
    if (!cameraFolder.startsWith(kRecordDir + QLatin1Char('/')) || !cameraFolder.endsWith(QLatin1Char('/'))
        || cameraFolder.count(QLatin1Char('/')) != 3)
        __builtin_trap();
    checkBelow(cameraFolder, cameraFolder);
    const SceneFiles files = SceneFilesFor(kRecordDir, cameraName, fields.value(2), now, locale);
    checkBelow(files.folder, cameraFolder);
    checkBelow(files.dataFileName, cameraFolder);
    checkBelow(files.indexFileName, cameraFolder);
    if (files.folder.contains(QStringLiteral("//")) || !files.dataFileName.startsWith(files.folder)
        || files.dataFileName.mid(files.folder.size()).contains(QLatin1Char('/')))
        __builtin_trap();
    return 0;
}
