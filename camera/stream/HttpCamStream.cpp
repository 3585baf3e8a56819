#include "stream/HttpCamStream.h"

#include "stream/CamImageFrameDecoder.h"

namespace {

class HttpCamStreamThread final : public CamStreamThread
{
public:
    HttpCamStreamThread(const CamStreamSettings &s, QObject *context, TCamStreamReceiver &receiver,
                        const THTTPInputThread::Options &options)
        : m_reader(true, std::make_unique<TCamImageFrameDecoder>(), options)
    {
        m_reader.SetHost(s.host);
        m_reader.SetPort(s.port);
        m_reader.SetPath(s.path);
        m_reader.SetBasicAuthorization(s.basicAuthorization);
        m_reader.SetUserName(s.userName);
        m_reader.SetPassword(s.password);
        m_reader.SetUseProxy(s.useProxy);
        m_reader.SetProxyHost(s.proxyHost);
        m_reader.SetProxyPort(s.proxyPort);
        m_reader.SetProxyBasicAuthorization(s.proxyBasicAuthorization);
        m_reader.SetProxyUserName(s.proxyUserName);
        m_reader.SetProxyPassword(s.proxyPassword);
        m_reader.SetHTTPVersion(s.httpVersion);
        m_reader.SetDecode(s.decode);
        m_reader.SetWidth(s.width);
        m_reader.SetHeight(s.height);
        m_reader.SetWindow(context, &receiver);
        m_reader.SetFramePause(s.framePause);
        m_reader.SetDropFrames(s.dropFrames);
        m_reader.SetResponseType(s.responseType);
        m_reader.SetScale(s.scale);
    }

    void Start() override { m_reader.Resume(QThread::LowPriority); }
    void Stop() override { m_reader.Stop(); }
    void SetFramePause(int milliseconds) override { m_reader.SetFramePause(milliseconds); }
    void SetDropFrames(bool drop) override { m_reader.SetDropFrames(drop); }
    void SetDecode(bool decode) override { m_reader.SetDecode(decode); }
    void SetScale(bool scale) override { m_reader.SetScale(scale); }
    void SetTargetSize(int width, int height) override
    {
        m_reader.SetWidth(width);
        m_reader.SetHeight(height);
    }

private:
    THTTPInputThread m_reader;
};

} // namespace

CamStreamFactory HttpCamStreamFactory()
{
    return HttpCamStreamFactory(THTTPInputThread::Options());
}

CamStreamFactory HttpCamStreamFactory(const THTTPInputThread::Options &options)
{
    return [options](const CamStreamSettings &settings, QObject *context, TCamStreamReceiver &receiver) {
        return std::unique_ptr<CamStreamThread>(
            std::make_unique<HttpCamStreamThread>(settings, context, receiver, options));
    };
}
