/*
 * Feeds Qt's mouse, key, focus, visibility and enable events into one hold object, which is given
 * the sender and the timer and keeps the command sets and repeat settings. Presses and releases
 * are passed on as they come; whatever could swallow a release ends the hold instead. Settings
 * reach the button through ApplySettings, whether they are the initial ones or come from a file,
 * and are gathered again from the live widget for saving. The glyph is cut from a bitmap and made
 * partly transparent before it becomes the icon.
 */
#include "button/NetButton.h"

#include "image/CamImage.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

namespace {

// The callback is tested at each timeout, so it may be set after construction or left empty. The
// connection ends with the timer, which is a member, so the captured pointer cannot outlive this
// object.
class QtRepeatTimer final : public TRepeatTimer
{
public:
    QtRepeatTimer()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (onTick)
                onTick();
        });
    }
    void Start(int intervalMs) override { m_timer.start(intervalMs); }
    void Stop() override { m_timer.stop(); }
    bool IsActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

// X11 takes 16-bit window sizes.
int widgetSide(int value)
{
    // 40000 becomes 32767, and -5 becomes 0.
    return qBound(0, value, 32767);
}

} // namespace

THTTPButton::THTTPButton(QWidget *owner)
    : THTTPButton(owner, TCommandSenders::Instance().NewButtonSender(), std::make_unique<QtRepeatTimer>())
{
}

// The hold is built from references to the sender and the timer, so it must be declared after
// both: members are built in that order and destroyed in reverse.
THTTPButton::THTTPButton(QWidget *owner, std::unique_ptr<TCommandSender> sender, std::unique_ptr<TRepeatTimer> timer)
    : QPushButton(owner), m_sender(std::move(sender)), m_timer(std::move(timer)), m_hold(*m_sender, *m_timer)
{
    ApplySettings(TButtonSettings::Initial());
}

THTTPButton::~THTTPButton()
{
    // Runs before the members are destroyed, while the sender and timer can still be used.
    m_hold.HoldInterrupted();
}

bool THTTPButton::LoadFromFile(const QString &path)
{
    // Read into a local, so that a failed read leaves the button as it was.
    TButtonSettings settings;
    if (!ButtonFile::Read(path, &settings))
        return false;
    ApplySettings(settings);
    return true;
}

bool THTTPButton::SaveToFile(const QString &path) const
{
    return ButtonFile::Write(path, Settings());
}

TButtonSettings THTTPButton::Settings() const
{
    TButtonSettings settings;
    settings.Width = width();
    settings.Height = height();
    settings.GlyphFileName = m_glyphFileName;
    settings.Caption = text();
    settings.RepeatInterval = RepeatInterval();
    settings.RepeatCommand = RepeatCommand();
    settings.Set1 = CommandSet1();
    settings.Set2 = CommandSet2();
    return settings;
}

void THTTPButton::ApplySettings(const TButtonSettings &settings)
{
    resize(widgetSide(settings.Width), widgetSide(settings.Height));
    SetGlyphFileName(settings.GlyphFileName);
    setText(settings.Caption);
    SetRepeatInterval(settings.RepeatInterval);
    SetRepeatCommand(settings.RepeatCommand);
    SetCommandSets(settings.Set1, settings.Set2);
}

void THTTPButton::SetGlyphFileName(const QString &path)
{
    // An unchanged path is not read again, even if the file's content has changed.
    if (path == m_glyphFileName)
        return;
    // Stored before the load is tried, so that saving keeps the path even when the file is
    // missing.
    m_glyphFileName = path;
    // Only a regular file is opened: a pipe would block the GUI thread.
    TCamImage bitmap;
    if (!QFileInfo(path).isFile() || !bitmap.LoadFromBmpFile(path))
        return;
    const QImage glyph = GlyphFromBitmap(bitmap);
    if (glyph.isNull())
        return;
    m_glyph = glyph;
    setIcon(QIcon(QPixmap::fromImage(m_glyph)));
    // With the style's default icon size a larger glyph would be drawn shrunk.
    setIconSize(m_glyph.size());
}

bool THTTPButton::event(QEvent *e)
{
    // A window's deactivation reaches its children as this event, not as a change event.
    if (e->type() == QEvent::WindowDeactivate)
        m_hold.HoldInterrupted();
    return QPushButton::event(e);
}

void THTTPButton::mousePressEvent(QMouseEvent *e)
{
    m_hold.MousePressed(e->button());
    QPushButton::mousePressEvent(e);
    // The push button ignores all but the left button; an ignored press would hand the mouse, and with
    // it the release, to the container.
    e->accept();
}

void THTTPButton::mouseReleaseEvent(QMouseEvent *e)
{
    m_hold.MouseReleased(e->button());
    QPushButton::mouseReleaseEvent(e);
    e->accept();
}

void THTTPButton::keyPressEvent(QKeyEvent *e)
{
    QPushButton::keyPressEvent(e);
    // Qt sends a held key as a series of presses and releases; the flag tells those from the real
    // ones.
    m_hold.KeyPressed(e->isAutoRepeat());
    e->accept();
}

void THTTPButton::keyReleaseEvent(QKeyEvent *e)
{
    QPushButton::keyReleaseEvent(e);
    m_hold.KeyReleased(e->isAutoRepeat());
    e->accept();
}

void THTTPButton::focusOutEvent(QFocusEvent *e)
{
    QPushButton::focusOutEvent(e);
    // After the focus has gone, the release of a held key goes to another widget.
    m_hold.HoldInterrupted();
}

void THTTPButton::hideEvent(QHideEvent *e)
{
    QPushButton::hideEvent(e);
    m_hold.HoldInterrupted();
}

void THTTPButton::changeEvent(QEvent *e)
{
    QPushButton::changeEvent(e);
    // A disabled widget gets no mouse or key input, so the release would not arrive. The same
    // event type also announces enabling, hence the second test.
    if (e->type() == QEvent::EnabledChange && !isEnabled())
        m_hold.HoldInterrupted();
}

// The image at first wraps the bitmap's own bytes; mirroring and converting give it pixels of its
// own, so the result may outlive the bitmap.
QImage GlyphFromBitmap(const TCamImage &bitmap)
{
    const int width = bitmap.Width();
    const int height = bitmap.Height();
    if (width <= 0 || height <= 0)
        return {};
    // The picture's rows are kept bottom-up.
    QImage picture = QImage(bitmap.Bits(), width, height, bitmap.Stride(), QImage::Format_BGR888)
                         .mirrored(false, true)
                         .convertToFormat(QImage::Format_ARGB32);
    // 48 by 16 gives 3, and the left 16 by 16 square is kept. 40 by 16 does not divide evenly and
    // 80 by 16 gives 5, so both stay whole.
    const int glyphs = width % height == 0 ? width / height : 1;
    if (glyphs >= 2 && glyphs <= 4)
        picture = picture.copy(0, 0, height, height);
    // The picture is upright by now, so its last row is the bottom one. Pixels of exactly this
    // colour inside the glyph become transparent too.
    const QRgb transparent = picture.pixel(0, picture.height() - 1);
    for (int y = 0; y < picture.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            if (line[x] == transparent)
                line[x] = 0;
        }
    }
    return picture;
}

THTTPButton *CreateCommandButtonControl(QWidget *container, const QString &filePath)
{
    auto *button = new THTTPButton(container);
    // The result is not needed: if the file cannot be read, the button is shown with its initial
    // settings.
    button->LoadFromFile(filePath);
    button->move(0, 0);
    button->show();
    return button;
}
