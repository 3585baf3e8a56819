/*
 * Puts the HTTP stream reader behind the CamStreamThread interface and supplies the factories that
 * build it. A factory call makes a decoder, gives it to a reader inside an adapter, and returns
 * that adapter not yet started; frames flow to the receiver once Start resumes the reader. The
 * adapter keeps no state beyond the reader, so settings changed while streaming go straight to it.
 */
#include "stream/HttpCamStream.h"

#include "stream/CamImageFrameDecoder.h"

namespace {

class HttpCamStreamThread final : public CamStreamThread
{
public:
    HttpCamStreamThread(const CamStreamSettings &s, QObject *context, TCamStreamReceiver &receiver,
                        const THTTPInputThread::Options &options, std::unique_ptr<TCamFrameDecoder> decoder)
        : m_reader(true, std::move(decoder), options)
    {
        // Settings and receiver are in place before the caller can reach Start, so the resumed
        // reader finds both.
        m_reader.SetSettings(s);
        m_reader.SetWindow(context, &receiver);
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
    void SetAnalysis(int columns, int rows, bool analysisOnly) override { m_reader.SetAnalysis(columns, rows, analysisOnly); }

private:
    THTTPInputThread m_reader;
};

} // namespace

CamStreamFactory HttpCamStreamFactory()
{
    return HttpCamStreamFactory(THTTPInputThread::Options());
}

CamStreamFactory HttpCamStreamFactory(const THTTPInputThread::Options &options, CamFrameDecoderFactory makeDecoder)
{
    // Options and decoder factory are captured by value, because the returned factory outlives
    // this call and is used again for each new connection.
    return [options, makeDecoder](const CamStreamSettings &settings, QObject *context, TCamStreamReceiver &receiver) {
        std::unique_ptr<TCamFrameDecoder> decoder = makeDecoder ? makeDecoder() : std::make_unique<TCamImageFrameDecoder>();
        return std::unique_ptr<CamStreamThread>(
            std::make_unique<HttpCamStreamThread>(settings, context, receiver, options, std::move(decoder)));
    };
}
