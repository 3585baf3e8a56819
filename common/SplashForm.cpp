/*
 * Shows a borderless splash picture and holds the caller until its timer runs out. ShowSplash
 * builds a form, starts the timer, shows the form plainly or with a fade, then spins a local event
 * loop that the timer's timeout ends. The same timeout reaches timerTick, which stops the timer
 * and hides the form. Key presses and clicks hide the form but leave timer and loop running, so
 * they do not shorten the wait.
 */
#include "SplashForm.h"

#include "VistaFuncs.h"
#include "WinVersion.h"
#include "ui/AnimateWindow.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QTimer>

namespace {

constexpr int kCornerEllipse = 21;
constexpr int kFadeInMs = 500;

} // namespace

SplashOptions SplashOptions::player()
{
    SplashOptions options;
    options.clientSize = QSize(501, 270);
    options.intervalMs = 5000;
    return options;
}

// Codes 1 to 20 appear at once; 21 and above, and 0, fade.
bool SplashFadesIn(quint8 windowsVersion)
{
    // Code 0 is a system newer than every one the detection knows, as the programs' start-up treats it.
    // The drop shadow from code 27 on is left to the compositor: X11 windows have no shadow style.
    return windowsVersion > 20 || windowsVersion == 0;
}

TSplashForm::TSplashForm(const SplashOptions &options, QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint),
      m_imgMain(new QLabel(this)),
      m_tmrMain(new QTimer(this))
{
    setObjectName(QStringLiteral("SplashForm"));
    setWindowTitle(QStringLiteral("О Программе"));
    setFixedSize(options.clientSize);
    setMask(roundedRegion(options.clientSize));
    SetIconTitleFont(this);

    m_imgMain->setObjectName(QStringLiteral("imgMain"));
    const QPixmap picture = options.picture.isNull() ? QPixmap(QStringLiteral(":/shell/splash.png")) : options.picture;
    m_imgMain->setPixmap(picture);
    // A missing picture leaves the label at 500 x 270, so there is still an area that takes
    // clicks.
    m_imgMain->setGeometry(0, 0, picture.isNull() ? 500 : picture.width(), picture.isNull() ? 270 : picture.height());
    m_imgMain->installEventFilter(this);

    m_tmrMain->setObjectName(QStringLiteral("tmrMain"));
    // A precise timer never fires early, so start-up pauses for at least the whole interval.
    m_tmrMain->setTimerType(Qt::PreciseTimer);
    m_tmrMain->setInterval(options.intervalMs);
    connect(m_tmrMain, &QTimer::timeout, this, &TSplashForm::timerTick);

    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // The screen's origin is added because a primary screen need not start at 0,0. On 1920 x
        // 1080 at the origin, a 501 x 270 form goes to 960 - 250 = 710 and 540 - 135 = 405.
        move(area.x() + area.width() / 2 - width() / 2, area.y() + area.height() / 2 - height() / 2);
    }
}

QRegion TSplashForm::roundedRegion(const QSize &size)
{
    const int w = size.width();
    const int h = size.height();
    // Integer division gives 10. For 501 x 270 the two bars are 481 x 270 and 501 x 250, which
    // leave a 10 x 10 square open at each corner for the ellipses to round off.
    const int r = kCornerEllipse / 2;
    QRegion region(r, 0, qMax(0, w - 2 * r), h);
    region += QRegion(0, r, w, qMax(0, h - 2 * r));
    region += QRegion(0, 0, kCornerEllipse, kCornerEllipse, QRegion::Ellipse);
    region += QRegion(w - kCornerEllipse, 0, kCornerEllipse, kCornerEllipse, QRegion::Ellipse);
    region += QRegion(0, h - kCornerEllipse, kCornerEllipse, kCornerEllipse, QRegion::Ellipse);
    region += QRegion(w - kCornerEllipse, h - kCornerEllipse, kCornerEllipse, kCornerEllipse, QRegion::Ellipse);
    return region;
}

void TSplashForm::keyPressEvent(QKeyEvent *event)
{
    hide();
    event->accept();
}

bool TSplashForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_imgMain && event->type() == QEvent::MouseButtonPress)
        hide();
    return QWidget::eventFilter(watched, event);
}

void TSplashForm::timerTick()
{
    m_tmrMain->stop();
    hide();
}

void ShowSplash()
{
    ShowSplash(SplashOptions());
}

void ShowSplash(const SplashOptions &options)
{
    auto *form = new TSplashForm(options);
    QEventLoop loop;
    // The quit is posted as an event instead of being called inside the timeout, because a quit
    // called before exec has no effect on the loop.
    QObject::connect(form->tmrMain(), &QTimer::timeout, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    // Started before the animation, so the fade's time counts towards the interval.
    form->tmrMain()->start();
    if (SplashFadesIn(options.windowsVersion.value_or(WindowsVersion()))) {
        const auto animate = options.animate ? options.animate : AnimateWindowIfAvailable;
        animate(form, kFadeInMs, AW_BLEND);
    } else {
        form->show();
    }
    // The loop is not running yet, so the form is painted directly instead of waiting for a paint
    // event.
    form->repaint();
    loop.exec();
    delete form;
}
