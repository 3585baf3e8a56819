// shellart --title TEXT --splash FILE.png --about FILE.png [--banner FILE.png]
//
// Plain artwork of our own for a program: the splash picture (500 x 270) with the title across it, the
// about box's left picture (75 x 270) with the title running upwards and, for a window that has one, a
// banner (560 x 70) with the title along it.
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <cstdio>

namespace {

const QColor kDeep(0x10, 0x2a, 0x43);
const QColor kLight(0x2f, 0x6f, 0x9f);
const QColor kAccent(0xf2, 0xa9, 0x00);

void background(QPainter &painter, const QRect &area)
{
    QLinearGradient gradient(area.topLeft(), area.bottomRight());
    gradient.setColorAt(0, kDeep);
    gradient.setColorAt(1, kLight);
    painter.fillRect(area, gradient);
    // A lens: three rings, the emblem of a camera.
    painter.setRenderHint(QPainter::Antialiasing);
    const int radius = qMin(area.width(), area.height()) / 3;
    const QPoint centre(area.right() - radius - area.width() / 12, area.top() + area.height() / 2);
    for (int ring = 0; ring < 3; ++ring) {
        painter.setPen(QPen(ring == 1 ? kAccent : QColor(255, 255, 255, 60), 3));
        painter.drawEllipse(centre, radius - ring * radius / 3, radius - ring * radius / 3);
    }
}

QFont fitted(const QString &title, int width, int pixelSize)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    for (; pixelSize > 8; --pixelSize) {
        font.setPixelSize(pixelSize);
        if (QFontMetrics(font).horizontalAdvance(title) <= width)
            break;
    }
    return font;
}

QImage splash(const QString &title)
{
    QImage image(500, 270, QImage::Format_RGB32);
    QPainter painter(&image);
    background(painter, image.rect());
    painter.setPen(Qt::white);
    painter.setFont(fitted(title, 440, 34));
    painter.drawText(QRect(30, 150, 440, 60), Qt::AlignLeft | Qt::AlignVCenter, title);
    painter.fillRect(QRect(30, 212, 120, 4), kAccent);
    return image;
}

QImage about(const QString &title)
{
    QImage image(75, 270, QImage::Format_RGB32);
    QPainter painter(&image);
    background(painter, image.rect());
    painter.translate(0, image.height());
    painter.rotate(-90);
    painter.setPen(Qt::white);
    painter.setFont(fitted(title, 250, 22));
    painter.drawText(QRect(10, 0, 250, 75), Qt::AlignLeft | Qt::AlignVCenter, title);
    return image;
}

QImage banner(const QString &title)
{
    QImage image(560, 70, QImage::Format_RGB32);
    QPainter painter(&image);
    background(painter, image.rect());
    painter.setPen(Qt::white);
    painter.setFont(fitted(title, 440, 28));
    painter.drawText(QRect(20, 0, 440, 70), Qt::AlignLeft | Qt::AlignVCenter, title);
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    // Drawing text needs the font database; the offscreen platform gives it without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QString title, splashFile, aboutFile, bannerFile;
    const QStringList arguments = app.arguments();
    for (int i = 1; i + 1 < arguments.size(); i += 2) {
        if (arguments[i] == QLatin1String("--title"))
            title = arguments[i + 1];
        else if (arguments[i] == QLatin1String("--splash"))
            splashFile = arguments[i + 1];
        else if (arguments[i] == QLatin1String("--about"))
            aboutFile = arguments[i + 1];
        else if (arguments[i] == QLatin1String("--banner"))
            bannerFile = arguments[i + 1];
    }
    if (title.isEmpty() || splashFile.isEmpty() || aboutFile.isEmpty()) {
        std::fprintf(stderr, "usage: shellart --title TEXT --splash FILE.png --about FILE.png [--banner FILE.png]\n");
        return 2;
    }
    if (!splash(title).save(splashFile, "PNG") || !about(title).save(aboutFile, "PNG")
        || (!bannerFile.isEmpty() && !banner(title).save(bannerFile, "PNG"))) {
        std::fprintf(stderr, "shellart: cannot write the pictures\n");
        return 1;
    }
    return 0;
}
