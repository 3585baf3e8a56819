#pragma once

#include <QList>
#include <QObject>
#include <QSize>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class TIPCam2;

// Camera controls as a program shows them, for benchmark and soak runs: each one a real TIPCam2 in a
// window of its own, loaded from a camera file, connected to its camera on 127.0.0.1. The rig counts
// what reaches each control and, when asked, notes when every frame came (by the sequence number the
// fault camera puts into its frames).
class CameraRig : public QObject
{
    Q_OBJECT

public:
    using Clock = std::chrono::steady_clock;

    // What the camera files written for fake cameras switch on.
    struct Settings
    {
        QString folder;       // camera files go here
        QString recordDir;    // scenes go here; empty: <folder>/storage
        QSize viewSize{480, 270};
        bool liveVideo = true;
        bool motionDetection = true;
        bool recording = true;
        int imageTimeOutMs = 10000;
        int maxSceneDurationMinutes = 60;
        bool logging = false;
    };

    // A camera that only shows its picture: no motion detection, no recording.
    static Settings PictureOnly(const QString &folder);

    // Writes the camera file of one fake camera on 127.0.0.1 into the settings' folder (made when
    // missing) and returns its path; empty when the file cannot be written (a control must then not be
    // made from it: it would keep its built-in address).
    static QString WriteCamFile(const Settings &settings, const QString &name, quint16 port);

    // One control per camera file, each shown in its own window of the given size (an empty size keeps
    // the file's own).
    CameraRig(const QStringList &camFiles, const QSize &viewSize);
    ~CameraRig() override;

    int Count() const { return int(m_cams.size()); }
    TIPCam2 &Cam(int i) const;
    void ConnectAll();
    void DisconnectAll();
    void SetKeepDeliveries(bool keep) { m_keepDeliveries = keep; }

    struct Delivery
    {
        qint64 sequence;  // -1 when the frame carries none
        Clock::time_point at;
    };
    // Each delivery handed on as it comes (by camera index) rather than kept: a long run's notes then
    // take no memory in the process whose memory is measured.
    void SetDeliverySink(std::function<void(int camera, const Delivery &)> sink) { m_deliverySink = std::move(sink); }
    qint64 Delivered(int i) const { return m_delivered[size_t(i)]; }
    qint64 DeliveredTotal() const;
    const std::vector<Delivery> &Deliveries(int i) const { return m_deliveries[size_t(i)]; }
    // The frames the control dropped within its frame pause, when deliveries are kept.
    const std::vector<Delivery> &Drops(int i) const { return m_drops[size_t(i)]; }
    int ConnectedCount() const;

private:
    std::vector<std::unique_ptr<TIPCam2>> m_cams;
    std::vector<qint64> m_delivered;
    std::vector<std::vector<Delivery>> m_deliveries;
    std::vector<std::vector<Delivery>> m_drops;
    bool m_keepDeliveries = false;
    std::function<void(int, const Delivery &)> m_deliverySink;
};
