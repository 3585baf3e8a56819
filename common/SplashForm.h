#pragma once

#include <QPixmap>
#include <QSize>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QTimer;

// How a program shows its splash window.
struct SplashOptions
{
    QSize clientSize{501, 271};
    int intervalMs = 3000;
    // The program's own picture (500 x 270) when null: the resource ":/shell/splash.png".
    QPixmap picture;
    // The Windows version code the fade depends on; WindowsVersion() when not given.
    std::optional<quint8> windowsVersion;
    // Shows the window with an animation (AnimateWindowIfAvailable unless a test records the call).
    std::function<void(QWidget *, int, unsigned)> animate;

    // The player's splash: one pixel lower and shown for 5 seconds.
    static SplashOptions player();
};

// A borderless picture with rounded corners that stays for the timer's interval. A key or a click on
// the picture hides it at once, but the timer still runs out before ShowSplash returns, so start-up
// always pauses for the whole interval.
class TSplashForm : public QWidget
{
    Q_OBJECT
public:
    explicit TSplashForm(const SplashOptions &options, QWidget *parent = nullptr);

    QLabel *imgMain() const { return m_imgMain; }
    QTimer *tmrMain() const { return m_tmrMain; }

    // A rounded rectangle over the whole form with corner ellipses of 21 x 21.
    static QRegion roundedRegion(const QSize &size);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void timerTick();

    QLabel *m_imgMain;
    QTimer *m_tmrMain;
};

// The splash fades in on Windows 2000 and later, and on any system the detection does not know.
bool SplashFadesIn(quint8 windowsVersion);

// Shows the splash window and returns when its timer has run out.
void ShowSplash();
void ShowSplash(const SplashOptions &options);
