// configcontent --out FOLDER
//
// Lays out the configurator's generated content in an installation tree: view templates
// (Templates/Views/1x1.ini .. 4x4.ini, grids of empty camera containers written by the view writer),
// plain background bitmaps (Backgrounds/) and command-button glyphs drawn from the style's standard
// pictures (Icons/).
#include "view/ViewFile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QStyle>

#include <cstdio>

namespace {

// Both sizes divide by 1, 2, 3 and 4 without a remainder, so the cells of each template fill the
// view exactly. A new size or a larger grid should keep that, or a strip stays free at the right
// or bottom.
constexpr int kViewWidth = 960;
constexpr int kViewHeight = 720;

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A short write counts as a failure just like a failed open. An existing file is replaced.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

bool writeViewTemplates(const QDir &out)
{
    const QString folder = out.filePath(QStringLiteral("Templates/Views"));
    // mkpath also succeeds when the folder is already there, so the program can run again over an
    // existing tree.
    if (!QDir().mkpath(folder))
        return false;
    for (int n = 1; n <= 4; ++n) {
        ViewFile::Content view;
        view.hasGeneral = true;
        view.width = kViewWidth;
        view.height = kViewHeight;
        const int cellWidth = kViewWidth / n;
        const int cellHeight = kViewHeight / n;
        // Cells are stored row by row, left to right. For n = 3 a cell is 320x240, and the one at
        // row 1, column 2 gets left 640 and top 240.
        for (int row = 0; row < n; ++row) {
            for (int column = 0; column < n; ++column) {
                ViewFile::Item item;
                item.itemType = QStringLiteral("Camera");
                item.left = column * cellWidth;
                item.top = row * cellHeight;
                item.width = cellWidth;
                item.height = cellHeight;
                view.items.push_back(item);
            }
        }
        // arg replaces both %1 markers with the same number, so n = 3 gives "3x3.ini". The first
        // failed file ends the run; those written before it stay.
        if (!writeFile(QDir(folder).filePath(QStringLiteral("%1x%1.ini").arg(n)), ViewFile::Bytes(view)))
            return false;
    }
    return true;
}

// 24-bit bitmaps, as every reader of the suite takes them.
bool saveBmp(const QImage &image, const QString &path)
{
    // The format is named outright, so it does not depend on the path's suffix.
    return image.convertToFormat(QImage::Format_RGB888).save(path, "BMP");
}

bool writeBackgrounds(const QDir &out)
{
    const QString folder = out.filePath(QStringLiteral("Backgrounds"));
    if (!QDir().mkpath(folder))
        return false;
    // The names become file names, with ".bmp" added below.
    const struct { const char *name; QColor color; } backgrounds[] = {
        {"Gray", QColor(128, 128, 128)},
        {"Black", QColor(0, 0, 0)},
        {"DarkBlue", QColor(16, 42, 67)},
    };
    for (const auto &b : backgrounds) {
        QImage image(640, 480, QImage::Format_RGB32);
        image.fill(b.color);
        if (!saveBmp(image, QDir(folder).filePath(QString::fromLatin1(b.name) + QStringLiteral(".bmp"))))
            return false;
    }
    return true;
}

// Needs a living QApplication, since both the style and its pixmaps depend on one. The look of the
// glyphs follows the style that is active when the program runs.
bool writeIcons(const QDir &out)
{
    const QString folder = out.filePath(QStringLiteral("Icons"));
    if (!QDir().mkpath(folder))
        return false;
    const struct { const char *name; QStyle::StandardPixmap pixmap; } icons[] = {
        {"ArrowUp", QStyle::SP_ArrowUp},       {"ArrowDown", QStyle::SP_ArrowDown},
        {"ArrowLeft", QStyle::SP_ArrowLeft},   {"ArrowRight", QStyle::SP_ArrowRight},
        {"Play", QStyle::SP_MediaPlay},        {"Pause", QStyle::SP_MediaPause},
        {"Stop", QStyle::SP_MediaStop},        {"Refresh", QStyle::SP_BrowserReload},
        {"Yes", QStyle::SP_DialogYesButton},   {"No", QStyle::SP_DialogNoButton},
    };
    for (const auto &icon : icons) {
        // On the button face: a bitmap has no transparency.
        QImage image(32, 32, QImage::Format_RGB32);
        // A new QImage starts with undefined pixels, so the fill is also what gives every pixel a
        // value before the glyph is drawn over it.
        image.fill(QColor(240, 240, 240));
        QPainter painter(&image);
        // The pixmap may come out smaller than asked for; it then sits in the top left corner and
        // the rest keeps the fill.
        painter.drawPixmap(0, 0, QApplication::style()->standardIcon(icon.pixmap).pixmap(32, 32));
        // Painting has to be finished before saveBmp reads the image.
        painter.end();
        if (!saveBmp(image, QDir(folder).filePath(QString::fromLatin1(icon.name) + QStringLiteral(".bmp"))))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--out"));
    // An --out that is the last word has no folder after it and is treated like a missing one.
    // Exit code 2 stands for wrong usage, 1 for a failed write.
    if (at < 0 || at + 1 >= args.size()) {
        std::fprintf(stderr, "usage: configcontent --out FOLDER\n");
        return 2;
    }
    const QDir out(args.at(at + 1));
    // The steps run in this order and the first failure skips the rest, leaving what was already
    // written in place.
    if (!writeViewTemplates(out) || !writeBackgrounds(out) || !writeIcons(out)) {
        std::fprintf(stderr, "configcontent: cannot write into %s\n", qPrintable(out.path()));
        return 1;
    }
    return 0;
}
