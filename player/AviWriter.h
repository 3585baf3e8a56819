#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TCamImage;
struct TAviWriterFrames;

// Writes an AVI video file with one video stream from pictures handed to it one by one, through FFmpeg
// (libavformat, libavcodec, libswscale). Every frame lasts FrameTime ms (the stream's rate is exactly
// 1000 / FrameTime) and is a key frame; each picture is scaled to Width x Height (Stretch) or centred on
// black, brought to the colour depth (PixelFormat) and stored raw ("No Compression") or compressed by
// the chosen compressor, at once (CompressWhileAdding) or, from a raw temporary file, when finished.
//
// The compressors are the FFmpeg video encoders that the AVI format carries under a four-character code
// of printable characters and that open for the current frame size and depth; a compressor is chosen by
// that code. Depth 24 is BGR, 32 BGRA, 8 a fixed palette of 256 colours (3-3-2 levels), 4 the 16
// standard colours, 1 black and white, each pixel the nearest colour without dithering. The AVI format
// of FFmpeg cannot store 1- or 4-bit frames, so those are stored as 8-bit palette frames holding 16 or
// 2 colours. The quality (0..10000) is a fixed quantiser for encoders that have one (10000: 1, then 3
// steps less per 1000); other encoders ignore it.
//
// Nothing reaches the target before the video is whole: the frames go to WorkFileName (created afresh,
// never through a symbolic link), which takes the target's place when FinishVideo succeeds; without
// compressing while adding, the compressed copy is made in a second temporary file beside it. A failure,
// or a writer freed before FinishVideo, removes the temporary files and leaves an existing target as it
// was. A target that is a symbolic link is refused.
//
// Used on one thread. Operations that fail return false with a text for the user in *error.
struct TAviWriterOptions
{
    // Tests: consulted before every write into a file with the bytes written to it so far; true
    // makes that write fail as on a full disk.
    std::function<bool(qint64 bytesSoFar)> failWrite;
};

class TAviWriter_2
{
public:
    using Options = TAviWriterOptions;

    explicit TAviWriter_2(Options options = {});
    ~TAviWriter_2();
    TAviWriter_2(const TAviWriter_2 &) = delete;
    TAviWriter_2 &operator=(const TAviWriter_2 &) = delete;

    static inline const QString kNoCompression = QStringLiteral("No Compression");

    QString FileName;
    QString WorkFileName;
    int Width = 64;
    int Height = 48;
    int FrameTime = 50;
    bool Stretch = true;
    bool CompressWhileAdding = true;

    int VideoQuality() const { return m_quality; }
    // Held to 0..10000.
    void SetVideoQuality(int quality);
    int PixelFormat() const { return m_depth; }
    // 1, 4, 8, 24 or 32 bits; false (unchanged) for any other depth.
    bool SetPixelFormat(int bits);

    // "No Compression", then "<code> <encoder>" for every compressor that opens for the current size,
    // depth and frame time.
    QStringList ListVideoCompressors() const;
    // Drops the previous choice; empty: no compression. Otherwise the compressor of that code must open
    // for the current frame format, else "No compressor for <code> available", or the encoder's own
    // error text when it exists but refuses the format; nothing stays chosen then.
    bool ChooseCompressor(const QString &code, QString *error = nullptr);
    // The chosen code and encoder; empty without compression.
    const QString &Compressor() const { return m_code; }
    const QString &CompressorEncoder() const { return m_encoder; }

    // The chosen encoder's own settings with their current values, kept while this writer lives.
    struct CompressorOption
    {
        QString name;
        QString value;
        QString help;
    };
    QList<CompressorOption> CompressorOptions() const;
    bool SetCompressorOption(const QString &name, const QString &value, QString *error = nullptr);

    bool StartVideo(QString *error = nullptr);
    // A 24-bit picture of any size.
    bool WriteVideoFrame(const TCamImage &picture, QString *error = nullptr);
    void CloseFrameInput();
    bool FinishVideo(QString *error = nullptr);
    // Drops an unfinished video: the temporary files go, the target stays as it was.
    void Abort();

    bool IsStarted() const;
    int FramesWritten() const;

    // FFmpeg's q-scale for a quality of 0..10000.
    static int QScaleForQuality(int quality);
    // The palette of a depth of 8, 4 or 1 (0xAARRGGBB), 256 entries.
    static const quint32 *Palette(int bits);

    class Output;

private:
    bool openOutput(std::unique_ptr<Output> &output, const QString &path, bool compressed, QString *error);
    bool recompress(QString *error);

    Options m_options;
    int m_quality = 8000;
    int m_depth = 24;
    QString m_code;
    QString m_encoder;
    QMap<QString, QString> m_encoderOptions;
    bool m_inputClosed = false;
    std::unique_ptr<TAviWriterFrames> m_frames;
    std::unique_ptr<Output> m_output;
};
