/*
 * Writes camera files for fake cameras and turns camera files into shown TIPCam2 windows whose
 * frames are counted. WriteCamFile comes first; the constructor then loads one control per file
 * and hooks up its deliveries and drops, and ConnectAll starts the traffic. A control's position
 * in m_cams is also its index into the counters and the kept notes, so these vectors must stay the
 * same length.
 */
#include "CameraRig.h"

#include "Cp1251.h"
#include "TestJpeg.h"
#include "ui/IPCam2.h"

#include <QDir>
#include <QFile>

#include <functional>

namespace {

// A control that tells the rig of every frame it drops within its frame pause.
class RigCam final : public TIPCam2
{
public:
    // May stay empty; a drop is then handled by the base class alone.
    std::function<void(const uchar *data, int size)> onDrop;

protected:
    void DoDropFrame(const uchar *data, int size) override
    {
        if (onDrop)
            onDrop(data, size);
        // The base class still gets the frame, so the control drops it just as it would outside
        // the rig.
        TIPCam2::DoDropFrame(data, size);
    }
};

qint64 sequenceOf(const uchar *data, int size)
{
    // fromRawData wraps the bytes without copying them, which is enough because the array does not
    // outlive the call.
    return JpegNumber(QByteArray::fromRawData(reinterpret_cast<const char *>(data), size));
}

} // namespace

CameraRig::Settings CameraRig::PictureOnly(const QString &folder)
{
    Settings settings;
    settings.folder = folder;
    settings.motionDetection = false;
    settings.recording = false;
    return settings;
}

QString CameraRig::WriteCamFile(const Settings &settings, const QString &name, quint16 port)
{
    const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    QString text;
    text += QStringLiteral("[General]\r\nAutostart=1\r\nLogging=%1\r\n").arg(flag(settings.logging));
    text += QStringLiteral("[Connection]\r\nHost=127.0.0.1\r\nPort=%1\r\nPath=/video\r\nBasicAuthorization=0\r\n"
                           "FramePause=5\r\nImageTimeOut=%2\r\nDropFrames=1\r\nResponseType=1\r\n")
                .arg(port)
                .arg(settings.imageTimeOutMs);
    text += QStringLiteral("[Video]\r\nLiveVideo=%1\r\n").arg(flag(settings.liveVideo));
    text += QStringLiteral("[Control]\r\nUseJoystick=0\r\n");
    text += QStringLiteral("[Position]\r\nLeft=0\r\nTop=0\r\nWidth=%1\r\nHeight=%2\r\n")
                .arg(settings.viewSize.width())
                .arg(settings.viewSize.height());
    text += QStringLiteral("[MotionDetector]\r\nMotionDetection=%1\r\n").arg(flag(settings.motionDetection));
    text += QStringLiteral("[Recording]\r\nEnableRecording=%1\r\nRecordDir=%2\r\nCloseSceneIfTimeOut=1\r\n"
                           "UseMaxSceneDuration=1\r\nMaxSceneDuration=%3\r\n")
                .arg(flag(settings.recording),
                     settings.recordDir.isEmpty() ? QDir(settings.folder).filePath(QStringLiteral("storage")) : settings.recordDir)
                .arg(settings.maxSceneDurationMinutes);
    const QString path = QDir(settings.folder).filePath(name + QStringLiteral(".cam"));
    // The result is not checked: a folder that could not be made shows up as the failed open
    // below.
    QDir().mkpath(settings.folder);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    file.write(toCp1251(text));
    return path;
}

CameraRig::CameraRig(const QStringList &camFiles, const QSize &viewSize)
{
    for (const QString &camFile : camFiles) {
        auto cam = std::make_unique<RigCam>();
        cam->LoadFromFile(camFile);
        // Comes after the load so that a given size wins over the one in the file.
        if (viewSize.isValid())
            cam->resize(viewSize);
        cam->setWindowTitle(camFile);
        cam->show();
        // Taken before the push_back, so it equals the position this control is about to get.
        const int index = int(m_cams.size());
        connect(cam.get(), &TIPCam2::OnNewFrame, this, [this, index](TIPCam2 *, const uchar *data, int size) {
            ++m_delivered[size_t(index)];
            // A sink takes precedence over keeping. The sequence number is read from the JPEG just
            // when someone wants it; the count above rises in either case.
            if (m_deliverySink)
                m_deliverySink(index, {sequenceOf(data, size), Clock::now()});
            else if (m_keepDeliveries)
                m_deliveries[size_t(index)].push_back({sequenceOf(data, size), Clock::now()});
        });
        cam->onDrop = [this, index](const uchar *data, int size) {
            // Drops do not go to the sink: they are stored when keeping is on, even if a sink
            // takes the deliveries.
            if (m_keepDeliveries)
                m_drops[size_t(index)].push_back({sequenceOf(data, size), Clock::now()});
        };
        m_cams.push_back(std::move(cam));
    }
    // The handlers above index these vectors unchecked, so no frame may be delivered before they
    // get their size here.
    m_delivered.assign(m_cams.size(), 0);
    m_deliveries.resize(m_cams.size());
    m_drops.resize(m_cams.size());
}

CameraRig::~CameraRig()
{
    // Members are destroyed in reverse order, the vectors before the controls, so the controls are
    // disconnected while everything their handlers write to still exists.
    DisconnectAll();
}

TIPCam2 &CameraRig::Cam(int i) const
{
    // No range check: i must lie between 0 and Count() - 1.
    return *m_cams[size_t(i)];
}

void CameraRig::ConnectAll()
{
    for (const auto &cam : m_cams)
        cam->Connect();
}

void CameraRig::DisconnectAll()
{
    for (const auto &cam : m_cams)
        cam->Disconnect();
}

qint64 CameraRig::DeliveredTotal() const
{
    qint64 total = 0;
    for (const qint64 count : m_delivered)
        total += count;
    return total;
}

int CameraRig::ConnectedCount() const
{
    return int(std::count_if(m_cams.begin(), m_cams.end(), [](const auto &cam) { return cam->IsConnected(); }));
}
