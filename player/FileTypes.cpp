/*
 * Builds the desktop entry, the MIME package and two PNG icons in memory, then brings the copies
 * under the data folder in line with them. Register drives it all: each content goes through
 * writeIfChanged, whose flags decide which cache tool runs afterwards. The builders touch no
 * files, so their output can be compared byte for byte with what is on disk. Both texts and the
 * icon file names take the icon's name from iconName, which keeps the references and the files
 * matching.
 */
#include "FileTypes.h"

#include "AtomicFile.h"
#include "RegularFile.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QStandardPaths>

namespace FileTypes {

namespace {

// The drawing in DocumentIcon uses fixed coordinates up to 42 x 46, so another side needs a new
// drawing as well; the icon folder follows by itself.
constexpr int kIconSide = 48;
constexpr int kToolTimeoutMs = 30000;

// An icon name cannot hold the slash of a MIME type, as it becomes a file name: "application/x-a"
// gives "application-x-a".
QString iconName(const char *type)
{
    return QString::fromLatin1(type).replace(QLatin1Char('/'), QLatin1Char('-'));
}

// Sets *written only after a successful write and never clears it, so several calls can share one
// flag. A file that cannot be read counts as changed and is written anew.
bool writeIfChanged(const QString &path, const QByteArray &content, bool *written)
{
    QByteArray current;
    if (ReadRegularFile(path, 4 * 1024 * 1024, &current) && current == content)
        return true;
    if (!QDir().mkpath(QFileInfo(path).path()) || !WriteFileAtomically(path, content))
        return false;
    *written = true;
    return true;
}

// Blocks the caller until the tool ends. A missing tool or a failed run is not reported, so it
// leaves Register's result as it is.
void runTool(const char *name, const QStringList &arguments)
{
    const QString tool = QStandardPaths::findExecutable(QString::fromLatin1(name));
    if (tool.isEmpty())
        return;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(tool, arguments);
    if (process.waitForStarted() && !process.waitForFinished(kToolTimeoutMs))
        process.kill();
    // After a kill this waits for the process to be gone before the QProcess is destroyed; if it
    // has already ended or never started, this returns at once.
    process.waitForFinished();
}

} // namespace

QByteArray DesktopEntry(const QString &programPath)
{
    const QString exec = DesktopExecArgument(programPath);
    if (exec.isEmpty())
        return {};
    // All values go in through one arg call, so a "%2" inside the program's path is not taken for
    // a place marker. "%f" has no digit and stays for the desktop to replace with the opened file.
    const QString text = QStringLiteral(
                             "[Desktop Entry]\n"
                             "Type=Application\n"
                             "Name=Reelwatcher\n"
                             "GenericName=Проигрыватель видеоархива\n"
                             "Comment=Архив видеонаблюдения\n"
                             "Exec=%1 %f\n"
                             "Icon=%2\n"
                             "Terminal=false\n"
                             "NoDisplay=true\n"
                             "Categories=AudioVideo;Video;Player;\n"
                             "MimeType=%3;%4;\n")
                             .arg(exec, iconName(kSceneType), QLatin1String(kSceneType), QLatin1String(kIndexType));
    return text.toUtf8();
}

QByteArray MimePackage()
{
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
               "  <mime-type type=\"%1\">\n"
               "    <comment>Архив видеонаблюдения</comment>\n"
               "    <icon name=\"%2\"/>\n"
               "    <magic priority=\"50\">\n"
               "      <match type=\"big32\" offset=\"0\" value=\"0xffd8fffe\"/>\n"
               "    </magic>\n"
               "    <glob pattern=\"*.dat\"/>\n"
               "  </mime-type>\n"
               "  <mime-type type=\"%3\">\n"
               "    <comment>Индексный файл архива видеонаблюдения</comment>\n"
               "    <icon name=\"%4\"/>\n"
               "    <glob pattern=\"*.idx\"/>\n"
               "  </mime-type>\n"
               "</mime-info>\n")
        .arg(QLatin1String(kSceneType), iconName(kSceneType), QLatin1String(kIndexType), iconName(kIndexType))
        .toUtf8();
}

QByteArray DocumentIcon(bool index)
{
    QImage image(kIconSide, kIconSide, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is saved.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // A sheet with a folded corner.
        QPainterPath sheet;
        sheet.moveTo(8, 2);
        sheet.lineTo(32, 2);
        sheet.lineTo(42, 12);
        sheet.lineTo(42, 46);
        sheet.lineTo(8, 46);
        sheet.closeSubpath();
        painter.setPen(QPen(QColor(70, 70, 70), 1.5));
        painter.setBrush(Qt::white);
        painter.drawPath(sheet);
        painter.drawPolyline(QPolygonF({QPointF(32, 2), QPointF(32, 12), QPointF(42, 12)}));
        if (index) {
            // Lines of a list.
            painter.setPen(QPen(QColor(40, 90, 170), 2.5));
            // Four lines, at y = 18, 24, 30 and 36.
            for (int y = 18; y <= 40; y += 6)
                painter.drawLine(QPointF(13, y), QPointF(37, y));
        } else {
            // A strip of film with three pictures.
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(40, 40, 40));
            painter.drawRect(QRectF(12, 16, 26, 26));
            const QColor frames[] = {QColor(0, 120, 215), QColor(0, 170, 90), QColor(230, 160, 0)};
            for (int i = 0; i < 3; ++i) {
                painter.setBrush(frames[i]);
                // Tops at 18, 26 and 34 leave gaps of 2; the last picture ends at 40, inside the
                // strip's 16 to 42.
                painter.drawRect(QRectF(16, 18 + i * 8, 18, 6));
            }
        }
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

Outcome Register(const QString &programPath, const QString &dataHome)
{
    Outcome outcome;
    const QByteArray entry = DesktopEntry(programPath);
    // Nothing is written without a data folder or a usable program path, and ok stays false.
    if (dataHome.isEmpty() || entry.isEmpty())
        return outcome;
    const QDir home(dataHome);
    bool mimeChanged = false, entryChanged = false;
    const QString iconFolder = QStringLiteral("icons/hicolor/%1x%1/mimetypes/").arg(kIconSide);
    // In this and the next calls the write stands before "&& ok", so one failure does not keep the
    // remaining files from being written.
    bool ok = writeIfChanged(home.filePath(QStringLiteral("mime/packages/") + QLatin1String(kMimePackageFile)),
                             MimePackage(), &mimeChanged);
    ok = writeIfChanged(home.filePath(iconFolder + iconName(kSceneType) + QStringLiteral(".png")), DocumentIcon(false),
                        &outcome.written) && ok;
    ok = writeIfChanged(home.filePath(iconFolder + iconName(kIndexType) + QStringLiteral(".png")), DocumentIcon(true),
                        &outcome.written) && ok;
    ok = writeIfChanged(home.filePath(QStringLiteral("applications/") + QLatin1String(kDesktopFile)), entry,
                        &entryChanged) && ok;
    // The tools read the folders just written, so they run after all the writes, each only for its
    // own kind of file. A changed icon alone starts neither.
    if (mimeChanged)
        runTool("update-mime-database", {home.filePath(QStringLiteral("mime"))});
    if (entryChanged)
        runTool("update-desktop-database", {home.filePath(QStringLiteral("applications"))});
    outcome.written = outcome.written || mimeChanged || entryChanged;
    outcome.ok = ok;
    return outcome;
}

} // namespace FileTypes
