/*
 * Writes a complete sample configuration into a folder: one camera file per port, a view that lays
 * the cameras out in a grid, a screen that shows the view, and an ini file. WriteSampleConfig
 * checks the settings before it writes anything, then goes in the order of the references: the
 * camera files' paths go into the view, and the view's name and size into the screen. The first
 * failure ends the run with a reason, and files written before it stay.
 */
#include "SampleConfig.h"

#include "AtomicFile.h"
#include "CameraRig.h"
#include "Cp1251.h"
#include "screen/ScreenFile.h"
#include "SystemError.h"
#include "view/ViewFile.h"

#include <QDir>
#include <QRect>

#include <cmath>

namespace {

// Always returns false, so a caller can set the reason and leave in one statement. The error
// pointer may be null.
bool fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

// A requested count is capped at the number of cameras: 8 columns for 5 ports become 5. Zero or
// less picks a nearly square grid: 5 ports give ceil(2.24) = 3 columns. The result is at least 1,
// so SampleGrid can divide by it.
int columnsOf(const SampleConfig &config)
{
    const int count = int(config.ports.size());
    if (config.columns > 0)
        return qMin(config.columns, qMax(1, count));
    return qMax(1, int(std::ceil(std::sqrt(double(count)))));
}

} // namespace

QString SampleCameraName(int index)
{
    return QStringLiteral("Камера %1").arg(index + 1);
}

QString SampleViewName()
{
    return QStringLiteral("Образец");
}

QString SampleScreenName()
{
    return QStringLiteral("Образец");
}

QList<QRect> SampleGrid(const SampleConfig &config)
{
    const int columns = columnsOf(config);
    QList<QRect> grid;
    // Cells fill row by row. With 3 columns of 640 x 480, index 4 is column 1, row 1, at (640,
    // 480).
    for (int i = 0; i < config.ports.size(); ++i)
        grid.append(QRect(QPoint(i % columns * config.containerSize.width(), i / columns * config.containerSize.height()),
                          config.containerSize));
    return grid;
}

bool WriteSampleConfig(const SampleConfig &config, QString *error)
{
    if (config.folder.isEmpty())
        return fail(error, QStringLiteral("no folder given"));
    if (config.ports.isEmpty() || config.ports.size() > kMaxSampleCameras)
        return fail(error, QStringLiteral("1 to %1 cameras").arg(kMaxSampleCameras));
    for (const quint16 port : config.ports) {
        if (port == 0)
            return fail(error, QStringLiteral("port 0 is no camera"));
    }
    const QSize size = config.containerSize;
    if (size.width() < kMinContainerSide || size.height() < kMinContainerSide || size.width() > kMaxContainerSide
        || size.height() > kMaxContainerSide)
        return fail(error, QStringLiteral("a container is %1 to %2 pixels a side").arg(kMinContainerSide).arg(kMaxContainerSide));
    // A character outside that code page is lost on the way there and back, which is how the check
    // below finds it. The path is made absolute first, so the whole of it is tested.
    const QString folder = QDir(config.folder).absolutePath();
    // A view names its cameras' files by full path, in Windows-1251.
    if (fromCp1251(toCp1251(folder)) != folder)
        return fail(error, QStringLiteral("the folder's path has characters a view file cannot hold: ") + folder);
    const QList<QRect> grid = SampleGrid(config);
    // Starting from a null rectangle, the union grows to cover the grid, including a last row that
    // is not full: 5 cells of 640 x 480 in 3 columns give 1920 x 960.
    QRect extent;
    for (const QRect &rect : grid)
        extent |= rect;
    // The right edge of a QRect is left + width - 1, so a view exactly kMaxCoordinate wide still
    // passes. The same holds for its height.
    if (extent.right() >= ViewFile::kMaxCoordinate || extent.bottom() >= ViewFile::kMaxCoordinate)
        return fail(error, QStringLiteral("the view would be larger than a window can be"));

    const QDir root(folder);
    CameraRig::Settings cameras;
    cameras.folder = root.filePath(QStringLiteral("cfg/IPCams"));
    cameras.recordDir = root.filePath(QStringLiteral("storage"));
    cameras.viewSize = size;
    cameras.motionDetection = config.motionDetection;
    cameras.recording = config.recording;
    ViewFile::Content view;
    view.hasGeneral = true;
    view.width = extent.width();
    view.height = extent.height();
    for (int i = 0; i < config.ports.size(); ++i) {
        // One index ties together the camera's name, its port and its grid cell. An empty path
        // back means the file could not be written.
        const QString camFile = CameraRig::WriteCamFile(cameras, SampleCameraName(i), config.ports[i]);
        if (camFile.isEmpty())
            return fail(error, QStringLiteral("cannot write a camera file in ") + cameras.folder);
        const QRect &rect = grid[i];
        view.items.push_back({camFile, QStringLiteral("Camera"), rect.x(), rect.y(), rect.width(), rect.height()});
    }
    const QString viewFile = root.filePath(QStringLiteral("cfg/Views/%1.vw").arg(SampleViewName()));
    if (!ViewFile::Write(viewFile, view))
        return fail(error, QStringLiteral("cannot write ") + viewFile);

    ScreenFile::Content screen;
    screen.screenName = SampleScreenName();
    screen.fullScreen = config.fullScreen;
    // The screen takes the view's size, so the grid fills it exactly.
    screen.widthScreen = view.width;
    screen.heightScreen = view.height;
    screen.leftScreen = config.fullScreen ? 0 : 40;
    screen.topScreen = config.fullScreen ? 0 : 40;
    screen.showOnStartUp = true;
    screen.fixedSize = true;
    screen.alwaysOnTop = false;
    screen.key = 0;
    // This name and the view's file name both come from SampleViewName, which keeps the reference
    // and the file in step.
    screen.views = {SampleViewName()};
    const QString screenFile = root.filePath(QStringLiteral("cfg/Screens/%1.sc").arg(SampleScreenName()));
    if (!ScreenFile::Write(screenFile, screen))
        return fail(error, QStringLiteral("cannot write ") + screenFile);

    // The station starts no watchdog for a sample.
    int code = 0;
    // Coming last, this leaves orbsen.ini untouched when an earlier step fails.
    if (!WriteFileAtomically(root.filePath(QStringLiteral("orbsen.ini")), "[General]\r\n", &code))
        return fail(error, QStringLiteral("cannot write orbsen.ini: ") + SystemErrorText(code));
    return true;
}
