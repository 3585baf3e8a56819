/*
 * Implements the joystick interface on the kernel's joystick devices. Capabilities and Position
 * both start with update(), which opens the lowest-numbered device if none is open, drains the
 * waiting events and folds them into m_position through apply(). A failed read closes the
 * descriptor, and the next call looks through the folder again. The object has no locking, so
 * calls on it must not overlap.
 */
#include "Joystick.h"

#include <QDir>
#include <QRegularExpression>

#include <linux/joystick.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// The Linux joystick driver reports every axis on -32767..32767.
constexpr int kAxisLimit = 32767;

// Reads the joystick interface of the kernel: events since the last look are folded into the state, so
// a look costs one non-blocking read. The device is opened when first needed and again after it went
// away (unplugged).
class LinuxJoystick final : public Joystick
{
public:
    explicit LinuxJoystick(QString folder) : m_folder(std::move(folder)) {}
    ~LinuxJoystick() override { close(); }

    // Counts matching names in the folder at each call without opening them, so a device that
    // cannot be opened still counts.
    int DeviceCount() override { return int(devices().size()); }

    bool Capabilities(JoystickCaps *caps) override
    {
        // m_axes is -1 when the driver did not tell the axis count; Position can still succeed
        // then. On failure *caps stays untouched.
        if (!update() || m_axes < 0)
            return false;
        *caps = {};
        if (m_axes >= 2)
            caps->xMin = caps->yMin = -kAxisLimit, caps->xMax = caps->yMax = kAxisLimit;
        if (m_axes >= 3)
            caps->zMin = -kAxisLimit, caps->zMax = kAxisLimit;
        caps->buttonCount = m_buttons;
        return true;
    }

    bool Position(JoystickPosition *position) override
    {
        if (!update())
            return false;
        *position = m_position;
        return true;
    }

private:
    QStringList devices() const
    {
        static const QRegularExpression name(QStringLiteral("^js(\\d+)$"));
        QList<std::pair<int, QString>> found;
        // QDir lists device nodes only with the System flag; without it the real joysticks would
        // be missing.
        const QStringList entries = QDir(m_folder).entryList({QStringLiteral("js*")}, QDir::AllEntries | QDir::System);
        for (const QString &entry : entries) {
            const QRegularExpressionMatch m = name.match(entry);
            if (m.hasMatch())
                found.append({m.captured(1).toInt(), entry});
        }
        // Pairs sort by number first, so js2 comes before js10, which sorting by name would
        // reverse.
        std::sort(found.begin(), found.end());
        QStringList out;
        for (const auto &[number, entry] : found)
            out << QDir(m_folder).filePath(entry);
        return out;
    }

    bool open()
    {
        // An open device is kept until a read fails, even if a lower-numbered one appears
        // meanwhile.
        if (m_fd >= 0)
            return true;
        const QStringList list = devices();
        if (list.isEmpty())
            return false;
        // O_NONBLOCK is what lets the loop in update() end: with no event waiting, read gives
        // EAGAIN instead of blocking the caller.
        m_fd = ::open(QFile::encodeName(list.first()).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (m_fd < 0)
            return false;
        // Clears what an earlier device left. The driver then queues synthetic events with the
        // current axes and buttons, which refill the state.
        m_position = {};
        quint8 axes = 0;
        quint8 buttons = 0;
        m_axes = ::ioctl(m_fd, JSIOCGAXES, &axes) == 0 ? int(axes) : -1;
        m_buttons = ::ioctl(m_fd, JSIOCGBUTTONS, &buttons) == 0 ? int(buttons) : 0;
        return true;
    }

    void close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        // The -1 makes open() try again, and dropping a partial event keeps the next device's
        // events aligned.
        m_fd = -1;
        m_pendingBytes = 0;
    }

    bool update()
    {
        if (!open())
            return false;
        for (;;) {
            const ssize_t n = ::read(m_fd, m_pending + m_pendingBytes, sizeof m_pending - m_pendingBytes);
            if (n > 0) {
                m_pendingBytes += size_t(n);
                if (m_pendingBytes == sizeof(js_event)) {
                    js_event event{};
                    std::memcpy(&event, m_pending, sizeof event);
                    apply(event);
                    m_pendingBytes = 0;
                }
                continue;
            }
            if (n == 0 || errno == EAGAIN || errno == EWOULDBLOCK)
                return true;
            if (errno == EINTR)
                continue;
            // Gone (ENODEV) or broken: look for it again next time.
            close();
            return false;
        }
    }

    void apply(const js_event &event)
    {
        // Synthetic start-up events carry JS_EVENT_INIT on top of their type: 0x82 becomes 0x02,
        // an axis event, and is applied like a real one.
        const int type = event.type & ~JS_EVENT_INIT;
        if (type == JS_EVENT_AXIS) {
            if (event.number == 0)
                m_position.x = event.value;
            else if (event.number == 1)
                m_position.y = event.value;
            else if (event.number == 2)
                m_position.z = event.value;
        } else if (type == JS_EVENT_BUTTON && event.number < 32) {
            // Event number 3 sets or clears bit 3 (value 8). Numbers from 32 up are dropped above,
            // as the mask has no bit for them, though buttonCount may include them.
            const quint32 bit = 1u << event.number;
            m_position.buttons = event.value ? (m_position.buttons | bit) : (m_position.buttons & ~bit);
        }
    }

    QString m_folder;
    int m_fd = -1;
    int m_axes = -1;
    int m_buttons = 0;
    JoystickPosition m_position;
    // The driver hands out whole events; a short read keeps its part until the rest comes.
    char m_pending[sizeof(js_event)] = {};
    size_t m_pendingBytes = 0;
};

} // namespace

std::unique_ptr<Joystick> Joystick::System(const QString &deviceFolder)
{
    return std::make_unique<LinuxJoystick>(deviceFolder);
}
