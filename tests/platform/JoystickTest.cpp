/*
 * Exercises the joystick reader without hardware: plain files named like device nodes in a
 * temporary folder are filled with js_event records as the Linux driver lays them out.
 * Joystick::System() takes the folder to search, and Position() folds the records appended since
 * its last look into a state kept between calls, so the order of appends and looks matters.
 */
#include "Joystick.h"
#include "Printers.h"

#include <QFile>
#include <QTemporaryDir>

#include <linux/joystick.h>

#include <gtest/gtest.h>

namespace {

// The struct's own memory is the record, in native byte order; the array copies it and so outlives
// the local.
QByteArray event(quint8 type, quint8 number, qint16 value)
{
    js_event e{};
    e.time = 1;
    e.type = type;
    e.number = number;
    e.value = value;
    return QByteArray(reinterpret_cast<const char *>(&e), sizeof e);
}

// Append mode creates a missing file, so empty bytes are enough to make a device. The file closes
// on return, which puts the bytes in place before the next look.
void append(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write(bytes);
}

class JoystickTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
};

TEST_F(JoystickTest, NoDeviceReadsNothing)
{
    auto joystick = Joystick::System(dir.path());
    EXPECT_EQ(joystick->DeviceCount(), 0);
    JoystickCaps caps;
    JoystickPosition position;
    EXPECT_FALSE(joystick->Capabilities(&caps));
    EXPECT_FALSE(joystick->Position(&position));
    EXPECT_FALSE(Joystick::System(dir.filePath(QStringLiteral("missing")))->Position(&position));
}

TEST_F(JoystickTest, CountsOnlyJoystickDevices)
{
    // Only js0 and js12 have the prefix followed by a number.
    for (const char *name : {"js0", "js12", "jsx", "event3", "js"})
        append(dir.filePath(QString::fromLatin1(name)), {});
    EXPECT_EQ(Joystick::System(dir.path())->DeviceCount(), 2);
}

TEST_F(JoystickTest, FoldsTheDriversEventsIntoAPosition)
{
    // The first of the devices by number is joystick 1, whatever the order of names.
    const QString first = dir.filePath(QStringLiteral("js2"));
    // As text "js10" sorts before "js2"; if it were picked, x would read 999.
    append(dir.filePath(QStringLiteral("js10")), event(JS_EVENT_AXIS, 0, 999));
    // Initial-state events count like later ones. Axis 3 must not disturb x, y or z, button 3 is
    // pressed and released, and button 40 lies outside the 32-bit mask. Buttons 0 and 31 remain:
    // 0x1 + 0x80000000 = 0x80000001.
    append(first, event(JS_EVENT_AXIS | JS_EVENT_INIT, 0, -32767) + event(JS_EVENT_AXIS | JS_EVENT_INIT, 1, 100)
                      + event(JS_EVENT_AXIS | JS_EVENT_INIT, 2, 32767) + event(JS_EVENT_AXIS, 3, 5)
                      + event(JS_EVENT_BUTTON | JS_EVENT_INIT, 0, 1) + event(JS_EVENT_BUTTON, 3, 1)
                      + event(JS_EVENT_BUTTON, 3, 0) + event(JS_EVENT_BUTTON, 31, 1) + event(JS_EVENT_BUTTON, 40, 1));
    auto joystick = Joystick::System(dir.path());
    JoystickPosition p;
    ASSERT_TRUE(joystick->Position(&p));
    EXPECT_EQ(p.x, -32767);
    EXPECT_EQ(p.y, 100);
    EXPECT_EQ(p.z, 32767);
    EXPECT_EQ(p.buttons, 0x80000001u);

    // Later events arrive at the next look; a partial record waits for its rest.
    const QByteArray move = event(JS_EVENT_AXIS, 0, 1234);
    append(first, move.left(3));
    ASSERT_TRUE(joystick->Position(&p));
    EXPECT_EQ(p.x, -32767);
    // The button record decodes properly only if the three bytes held back are joined to these
    // five first; then bit 0 clears and bit 31 stays.
    append(first, move.mid(3) + event(JS_EVENT_BUTTON, 0, 0));
    ASSERT_TRUE(joystick->Position(&p));
    EXPECT_EQ(p.buttons, 0x80000000u);

    // A plain file answers no capability query: it is no joystick.
    JoystickCaps caps;
    EXPECT_FALSE(joystick->Capabilities(&caps));
}

} // namespace
