/*
 * Turns a run of pictures into an AVI video through FFmpeg, raw or compressed, building it in a
 * work file that takes the target's name only at the end. StartVideo opens an Output on the work
 * file; WriteVideoFrame has FrameBuilder bring each picture to the stored size and depth, then
 * hands the rows to Output, which muxes them as they are or encodes them first. FinishVideo writes
 * the trailer, runs a second, compressing pass if that was put off, and commits. Size, frame time,
 * depth and compressor must be set before StartVideo and left alone until FinishVideo returns.
 */
#include "AviWriter.h"

#include "image/CamImage.h"
#include "NewFile.h"

#include <QHash>

#include <climits>
#include <cstring>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace {

constexpr int kIoBufferBytes = 64 * 1024;

QString avError(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromLocal8Bit(text);
}

// The log level is global to the process, so this silences FFmpeg for the whole program. The
// static initialiser makes it run once, however many writers are constructed.
void quietFfmpeg()
{
    // Failures reach the user as the export's own messages; the libraries' log would only go to a
    // terminal nobody reads, and trial opens of unsuitable encoders fill it.
    static const bool once = [] {
        av_log_set_level(AV_LOG_QUIET);
        return true;
    }();
    Q_UNUSED(once);
}

const AVOutputFormat *aviFormat()
{
    return av_guess_format("avi", nullptr, nullptr);
}

// The tag holds its first character in the lowest byte, so the shift by 8 * i reads the text in
// order.
QString tagText(unsigned tag)
{
    QString text;
    for (int i = 0; i < 4; ++i)
        text += QChar(char((tag >> (8 * i)) & 0xFF));
    return text;
}

// The AVI format's four-character code for the codec; empty when it has none or one that is no text.
QString aviCode(AVCodecID id)
{
    const AVOutputFormat *avi = aviFormat();
    unsigned tag = 0;
    // The lookup goes through the muxer's own tag table, so a codec that AVI cannot carry yields
    // no code and drops out of every list built from these codes.
    if (!avi || !avi->codec_tag || !av_codec_get_tag2(avi->codec_tag, id, &tag))
        return {};
    // Some tags are plain numbers rather than letters: a tag of 1 has a lowest byte of 0x01, below
    // 0x20, and is turned down because it could not be shown or typed as a code.
    for (int i = 0; i < 4; ++i) {
        const unsigned c = (tag >> (8 * i)) & 0xFF;
        if (c < 0x20 || c > 0x7E)
            return {};
    }
    return tagText(tag);
}

AVPixelFormat depthFormat(int bits)
{
    switch (bits) {
    case 32:
        return AV_PIX_FMT_BGRA;
    case 24:
        return AV_PIX_FMT_BGR24;
    default:
        return AV_PIX_FMT_PAL8;
    }
}

// Depths 1 and 4 are stored as one byte per pixel with a short palette, so in the file they have
// the same layout as 8 bits.
int storedBits(int bits)
{
    return bits == 1 || bits == 4 ? 8 : bits;
}

// Bytes per stored row: AVI keeps the rows of a raw frame padded to 4 bytes.
int rowBytes(int width, int bits)
{
    // Rounds the row's bits up to whole 32-bit words. Five pixels at 24 bits are 120 bits: (120 +
    // 31) >> 5 is 4 words, so 16 bytes, of which 15 hold pixels.
    return ((width * storedBits(bits) + 31) >> 5) * 4;
}

// Keeps the source format when the encoder lists it or lists nothing, and otherwise takes FFmpeg's
// closest match. Output::encode converts to whatever is chosen here.
AVPixelFormat encoderFormat(const AVCodec *codec, AVPixelFormat source)
{
    if (!codec->pix_fmts)
        return source;
    for (const AVPixelFormat *f = codec->pix_fmts; *f != AV_PIX_FMT_NONE; ++f) {
        if (*f == source)
            return source;
    }
    return avcodec_find_best_pix_fmt_of_list(codec->pix_fmts, source, 0, nullptr);
}

// Everything an encoder needs in order to open, so that trial opens and the real one go the same
// way. A null `options` leaves the encoder's private options at their defaults; the map is
// borrowed and must outlive the call.
struct EncoderSetup
{
    int width;
    int height;
    int frameTime;
    int quality;
    AVPixelFormat source;
    const QMap<QString, QString> *options;
};

struct CodecContextFree
{
    void operator()(AVCodecContext *c) const { avcodec_free_context(&c); }
};
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextFree>;

// Returns an opened encoder, or null with the FFmpeg code in `*error`, which is written only on
// failure. The frame time is in milliseconds and must not be zero, since it becomes a denominator
// below.
CodecContextPtr openEncoder(const AVCodec *codec, const EncoderSetup &setup, int *error)
{
    CodecContextPtr context(avcodec_alloc_context3(codec));
    if (!context) {
        *error = AVERROR(ENOMEM);
        return {};
    }
    AVCodecContext *c = context.get();
    c->width = setup.width;
    c->height = setup.height;
    // One tick is one frame: a frame time of 40 gives a time base of 40/1000 s and a rate of
    // 1000/40, or 25 frames a second.
    c->time_base = AVRational{setup.frameTime, 1000};
    c->framerate = AVRational{1000, setup.frameTime};
    c->sample_aspect_ratio = AVRational{1, 1};
    c->pix_fmt = encoderFormat(codec, setup.source);
    // Every frame a key frame.
    c->gop_size = 1;
    c->max_b_frames = 0;
    c->flags |= AV_CODEC_FLAG_QSCALE;
    // With the q-scale flag set, FFmpeg reads the quality in lambda units, hence the factor.
    // Quality 5000 maps to q-scale 16 and is passed as 16 * FF_QP2LAMBDA.
    c->global_quality = FF_QP2LAMBDA * TAviWriter_2::QScaleForQuality(setup.quality);
    // The whole q-scale range, so "Highest" reaches 1.
    c->qmin = 1;
    c->qmax = 31;
    c->thread_count = 1;
    AVDictionary *options = nullptr;
    if (setup.options) {
        for (auto it = setup.options->cbegin(); it != setup.options->cend(); ++it)
            av_dict_set(&options, it.key().toUtf8().constData(), it.value().toUtf8().constData(), 0);
    }
    const int rc = avcodec_open2(c, codec, &options);
    // avcodec_open2 leaves the entries it did not recognise in the dictionary, so it is freed on
    // success as well as on failure. An option name unknown to the encoder does not by itself make
    // the open fail.
    av_dict_free(&options);
    if (rc < 0) {
        *error = rc;
        return {};
    }
    return context;
}

// Encoders by code, in FFmpeg's order; the first encoder of a code stands for it.
QList<const AVCodec *> aviEncoders()
{
    QList<const AVCodec *> encoders;
    QStringList codes;
    void *iterator = nullptr;
    while (const AVCodec *codec = av_codec_iterate(&iterator)) {
        // Raw video is left out because storing without compression is its own path in Output, and
        // experimental encoders because FFmpeg refuses to open them by default.
        if (!av_codec_is_encoder(codec) || codec->type != AVMEDIA_TYPE_VIDEO || codec->id == AV_CODEC_ID_RAWVIDEO
            || (codec->capabilities & AV_CODEC_CAP_EXPERIMENTAL))
            continue;
        const QString code = aviCode(codec->id);
        if (code.isEmpty())
            continue;
        encoders << codec;
    }
    return encoders;
}

// The palettes of the small depths: 3-3-2 levels for 8 bits, the 16 standard colours, black and white.
struct Palettes
{
    // Each table has the full 256 entries even for 2 or 16 colours, because Output::Write copies
    // AVPALETTE_SIZE bytes from it. Entries are 0xAARRGGBB with full alpha.
    quint32 colours8[256] = {};
    quint32 colours4[256] = {};
    quint32 colours1[256] = {};
    uchar level8r[256], level8g[256], level8b[256];

    Palettes()
    {
        // The index is rrrgggbb. Each level is spread over 0 to 255 with rounding: red level 4
        // becomes (4 * 255 + 3) / 7 = 146, and blue level 2 becomes (2 * 255 + 1) / 3 = 170.
        for (int i = 0; i < 256; ++i) {
            const int r = (i >> 5) & 7, g = (i >> 2) & 7, b = i & 3;
            colours8[i] = 0xFF000000u | quint32((r * 255 + 3) / 7) << 16 | quint32((g * 255 + 3) / 7) << 8
                | quint32((b * 255 + 1) / 3);
        }
        // The way back from a channel value to its index bits, already shifted so that quantizeRow
        // only has to OR them. For 128, red is (896 + 127) / 255 = 4, shifted to 128, green gives
        // 16 and blue 2, so mid grey has index 146.
        for (int v = 0; v < 256; ++v) {
            level8r[v] = uchar(((v * 7 + 127) / 255) << 5);
            level8g[v] = uchar(((v * 7 + 127) / 255) << 2);
            level8b[v] = uchar((v * 3 + 127) / 255);
        }
        static const quint32 standard[16] = {
            0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
            0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
        };
        for (int i = 0; i < 16; ++i)
            colours4[i] = 0xFF000000u | standard[i];
        colours1[0] = 0xFF000000u;
        colours1[1] = 0xFFFFFFFFu;
        for (int i = 2; i < 256; ++i)
            colours1[i] = 0xFF000000u;
        for (int i = 16; i < 256; ++i)
            colours4[i] = 0xFF000000u;
    }
};

const Palettes &palettes()
{
    static const Palettes p;
    return p;
}

// Picks the standard colour with the smallest squared RGB distance. The comparison is strict, so
// the lower index wins a tie: grey 64,64,64 is equally far from black and from 808080 and becomes
// black, index 0.
uchar nearestStandard(int r, int g, int b)
{
    const Palettes &p = palettes();
    int best = 0, bestDistance = INT_MAX;
    for (int i = 0; i < 16; ++i) {
        const int dr = r - int((p.colours4[i] >> 16) & 0xFF), dg = g - int((p.colours4[i] >> 8) & 0xFF),
                  db = b - int(p.colours4[i] & 0xFF);
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return uchar(best);
}

// One row of BGR pixels to palette indexes of the depth.
void quantizeRow(const uchar *bgr, uchar *out, int width, int bits)
{
    const Palettes &p = palettes();
    for (int x = 0; x < width; ++x, bgr += 3) {
        const int b = bgr[0], g = bgr[1], r = bgr[2];
        switch (bits) {
        case 8:
            out[x] = uchar(p.level8r[r] | p.level8g[g] | p.level8b[b]);
            break;
        case 4:
            out[x] = nearestStandard(r, g, b);
            break;
        // The channels add up to at most 765, so the split lies at 382.5: a sum of 382 is black
        // and 383 is white.
        default:
            // Nearer to white than to black.
            out[x] = r + g + b > 382 ? 1 : 0;
            break;
        }
    }
}

} // namespace

// One AVI file being written: its file, the muxer over it, and the encoder when compressing.
class TAviWriter_2::Output
{
public:
    Output(const Options &options, int width, int height, int frameTime, int bits)
        : m_options(options), m_width(width), m_height(height), m_frameTime(frameTime), m_bits(bits)
    {
    }

    // FFmpeg's objects go first, since their I/O callbacks point at this object and its file. Any
    // Output that is dropped, finished or not, passes through the Discard here.
    ~Output()
    {
        release();
        m_file.Discard();
    }

    // A null `codec` means raw frames. On failure the members are left half built for the
    // destructor to clear, so the object must then be dropped, as openOutput does.
    bool Open(const QString &path, const AVCodec *codec, const EncoderSetup &setup, QString *error)
    {
        if (!m_file.Create(path))
            return failText(error, QString::fromLocal8Bit(strerror(m_file.LastError())));
        if (codec) {
            int rc = 0;
            m_encoder = openEncoder(codec, setup, &rc);
            if (!m_encoder)
                return failText(error, avError(rc));
        }
        if (avformat_alloc_output_context2(&m_format, aviFormat(), nullptr, nullptr) < 0 || !m_format)
            return failText(error, avError(AVERROR(ENOMEM)));
        auto *buffer = static_cast<uchar *>(av_malloc(kIoBufferBytes));
        // FFmpeg writes through the two callbacks, so NewFile stays the only one to touch the
        // file. The context takes over the buffer only if it is created; otherwise the buffer is
        // freed below.
        m_io = buffer ? avio_alloc_context(buffer, kIoBufferBytes, 1, this, nullptr, &Output::writePacket, &Output::seek)
                      : nullptr;
        if (!m_io) {
            av_free(buffer);
            return failText(error, avError(AVERROR(ENOMEM)));
        }
        m_format->pb = m_io;
        // Marks the I/O context as ours, so the muxer does not close it; release() frees it.
        m_format->flags |= AVFMT_FLAG_CUSTOM_IO;
        m_stream = avformat_new_stream(m_format, nullptr);
        if (!m_stream)
            return failText(error, avError(AVERROR(ENOMEM)));
        // Only a request: writing the header may settle on another time base, which is why mux()
        // rescales every packet to the stream's.
        m_stream->time_base = AVRational{m_frameTime, 1000};
        m_stream->avg_frame_rate = AVRational{1000, m_frameTime};
        AVCodecParameters *par = m_stream->codecpar;
        if (m_encoder) {
            avcodec_parameters_from_context(par, m_encoder.get());
            // A zero tag lets the AVI muxer choose the code from its own table instead of taking
            // one over from the encoder.
            par->codec_tag = 0;
        } else {
            par->codec_type = AVMEDIA_TYPE_VIDEO;
            par->codec_id = AV_CODEC_ID_RAWVIDEO;
            par->codec_tag = 0;
            par->width = m_width;
            par->height = m_height;
            par->format = depthFormat(m_bits);
            par->bits_per_coded_sample = storedBits(m_bits);
        }
        const int rc = avformat_write_header(m_format, nullptr);
        // A file that cannot take even the header fails here, not at some later frame.
        avio_flush(m_io);
        if (rc < 0 || m_ioError)
            return failText(error, m_ioError ? avError(m_ioError) : avError(rc));
        m_packet = av_packet_alloc();
        m_frame = av_frame_alloc();
        if (!m_packet || !m_frame)
            return failText(error, avError(AVERROR(ENOMEM)));
        return true;
    }

    // One picture in the depth's format: rows top-down, `stride` bytes apart.
    bool Write(const uchar *pixels, int stride, QString *error)
    {
        // From here on is the raw path. The pixels are copied into the packet, so the caller's
        // rows need to last only for this call.
        if (m_encoder)
            return encode(pixels, stride, error);
        av_packet_unref(m_packet);
        const int size = stride * m_height;
        if (av_new_packet(m_packet, size) < 0)
            return failText(error, avError(AVERROR(ENOMEM)));
        std::memcpy(m_packet->data, pixels, size_t(size));
        // A raw palette frame carries indexes only, so the colours travel with each packet as side
        // data.
        if (depthFormat(m_bits) == AV_PIX_FMT_PAL8) {
            uint8_t *palette = av_packet_new_side_data(m_packet, AV_PKT_DATA_PALETTE, AVPALETTE_SIZE);
            if (!palette)
                return failText(error, avError(AVERROR(ENOMEM)));
            std::memcpy(palette, TAviWriter_2::Palette(m_bits), AVPALETTE_SIZE);
        }
        m_packet->flags |= AV_PKT_FLAG_KEY;
        // Raw frames are numbered by the count already muxed, in ticks of one frame time.
        m_packet->pts = m_packet->dts = m_frames;
        m_packet->duration = 1;
        return mux(error);
    }

    // Ends the stream and closes the file, ready for CommitAs. It can succeed only once and no
    // Write may follow, because release() takes the muxer and encoder away; Path() and Frames()
    // still work.
    bool Finish(QString *error)
    {
        if (m_encoder) {
            // A null frame tells the encoder that no more input comes, so it gives up the packets
            // it held back. They must be muxed before the trailer is written.
            const int rc = avcodec_send_frame(m_encoder.get(), nullptr);
            if (rc < 0 && rc != AVERROR_EOF)
                return failText(error, avError(rc));
            if (!drain(error))
                return false;
        }
        const int rc = av_write_trailer(m_format);
        // The last bytes may still sit in the I/O buffer. Flushing pushes them through
        // writePacket, so that a full disk shows in m_ioError before the file is called finished.
        avio_flush(m_io);
        if (rc < 0 || m_ioError)
            return failText(error, m_ioError ? avError(m_ioError) : avError(rc));
        release();
        if (!m_file.Finish())
            return failText(error, QString::fromLocal8Bit(strerror(m_file.LastError())));
        return true;
    }

    bool CommitAs(const QString &target, QString *error)
    {
        if (!m_file.CommitAs(target, NewFile::Replace::Yes))
            return failText(error, QString::fromLocal8Bit(strerror(m_file.LastError())));
        return true;
    }

    int Frames() const { return m_frames; }
    const QString &Path() const { return m_file.Path(); }

private:
    static bool failText(QString *error, const QString &text)
    {
        if (error)
            *error = text;
        return false;
    }

    bool encode(const uchar *pixels, int stride, QString *error)
    {
        AVCodecContext *c = m_encoder.get();
        const AVPixelFormat source = depthFormat(m_bits);
        // The frame buffer and converter are made on the first picture and reused. Size and
        // formats are fixed for the life of the Output, so they need no renewal.
        if (!m_frame->data[0]) {
            m_frame->format = c->pix_fmt;
            m_frame->width = m_width;
            m_frame->height = m_height;
            if (av_frame_get_buffer(m_frame, 0) < 0)
                return failText(error, avError(AVERROR(ENOMEM)));
            m_convert = sws_getContext(m_width, m_height, source, m_width, m_height, c->pix_fmt, SWS_BICUBIC, nullptr,
                                       nullptr, nullptr);
            if (!m_convert)
                return failText(error, avError(AVERROR(EINVAL)));
        }
        // The encoder may still hold a reference to the last picture's buffer. This gives the
        // frame a buffer of its own in that case, so the conversion below does not overwrite a
        // picture in use.
        if (av_frame_make_writable(m_frame) < 0)
            return failText(error, avError(AVERROR(ENOMEM)));
        const uint8_t *planes[4] = {pixels, nullptr, nullptr, nullptr};
        int strides[4] = {stride, 0, 0, 0};
        // For palette pictures the scaler expects the 256 colours as a second plane.
        if (source == AV_PIX_FMT_PAL8) {
            planes[1] = reinterpret_cast<const uint8_t *>(TAviWriter_2::Palette(m_bits));
            strides[1] = 4;
        }
        sws_scale(m_convert, planes, strides, 0, m_height, m_frame->data, m_frame->linesize);
        m_frame->pts = m_frames;
        m_frame->pict_type = AV_PICTURE_TYPE_I;
        // Fixed-quantiser encoders take the q-scale from each picture.
        m_frame->quality = c->global_quality;
        const int rc = avcodec_send_frame(c, m_frame);
        if (rc < 0)
            return failText(error, avError(rc));
        // Fetching the finished packets after each picture keeps the encoder ready to accept the
        // next one.
        return drain(error);
    }

    // Muxes whatever packets the encoder has ready. Running dry is success in both forms: EAGAIN
    // means it wants another picture, EOF that it has been flushed.
    bool drain(QString *error)
    {
        for (;;) {
            av_packet_unref(m_packet);
            const int rc = avcodec_receive_packet(m_encoder.get(), m_packet);
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
                return true;
            if (rc < 0)
                return failText(error, avError(rc));
            m_packet->flags |= AV_PKT_FLAG_KEY;
            if (!mux(error))
                return false;
        }
    }

    // Both paths end here. It expects timestamps in frame ticks, empties m_packet whether or not
    // the write worked, and counts the frame only on success.
    bool mux(QString *error)
    {
        m_packet->stream_index = m_stream->index;
        av_packet_rescale_ts(m_packet, AVRational{m_frameTime, 1000}, m_stream->time_base);
        const int rc = av_write_frame(m_format, m_packet);
        av_packet_unref(m_packet);
        // A write error can stay hidden behind the I/O buffer, so the callback's own error is
        // checked too. It is preferred as the message because it names the real cause.
        if (rc < 0 || m_ioError)
            return failText(error, m_ioError ? avError(m_ioError) : avError(rc));
        ++m_frames;
        return true;
    }

    // Frees the FFmpeg side and nulls each pointer, so it may run again from the destructor after
    // Finish. The muxer goes before the I/O context it points to.
    void release()
    {
        sws_freeContext(m_convert);
        m_convert = nullptr;
        av_frame_free(&m_frame);
        av_packet_free(&m_packet);
        m_encoder.reset();
        if (m_format) {
            avformat_free_context(m_format);
            m_format = nullptr;
        }
        if (m_io) {
            // The buffer is freed through the context because FFmpeg may have replaced the one
            // that Open allocated, and freeing the context does not free it.
            av_freep(&m_io->buffer);
            avio_context_free(&m_io);
        }
    }

    // FFmpeg's write callback. The first error sticks: later calls return it without touching the
    // file, so nothing is written after a gap.
    static int writePacket(void *opaque, uint8_t *data, int size)
    {
        auto *self = static_cast<Output *>(opaque);
        if (self->m_ioError)
            return self->m_ioError;
        // A caller's hook that can make the write at a given position fail as if the disk were
        // full.
        if (self->m_options.failWrite && self->m_options.failWrite(self->m_position)) {
            self->m_ioError = AVERROR(ENOSPC);
            return self->m_ioError;
        }
        if (!self->m_file.WriteAt(self->m_position, reinterpret_cast<const char *>(data), size)) {
            // AVERROR(0) would read as success, so a failure without an error number is reported
            // as EIO.
            self->m_ioError = AVERROR(self->m_file.LastError() ? self->m_file.LastError() : EIO);
            return self->m_ioError;
        }
        self->m_position += size;
        // The muxer goes back to patch sizes in the header, so the size is the furthest byte
        // reached. With 1000 bytes written, going back to 4 and writing 4 leaves the position at 8
        // and the size at 1000.
        self->m_size = qMax(self->m_size, self->m_position);
        return size;
    }

    // Only moves m_position; the file is not touched until the next writePacket passes that
    // position to WriteAt. A size query answers without moving anything.
    static int64_t seek(void *opaque, int64_t offset, int whence)
    {
        auto *self = static_cast<Output *>(opaque);
        switch (whence & ~AVSEEK_FORCE) {
        case AVSEEK_SIZE:
            return self->m_size;
        case SEEK_SET:
            break;
        case SEEK_CUR:
            offset += self->m_position;
            break;
        case SEEK_END:
            offset += self->m_size;
            break;
        default:
            return AVERROR(EINVAL);
        }
        if (offset < 0)
            return AVERROR(EINVAL);
        self->m_position = offset;
        return offset;
    }

    // A reference to the writer's own options, so an Output must not outlive the writer that
    // opened it.
    const Options &m_options;
    const int m_width;
    const int m_height;
    const int m_frameTime;
    const int m_bits;
    NewFile m_file;
    CodecContextPtr m_encoder;
    AVFormatContext *m_format = nullptr;
    AVIOContext *m_io = nullptr;
    AVStream *m_stream = nullptr;
    AVPacket *m_packet = nullptr;
    AVFrame *m_frame = nullptr;
    SwsContext *m_convert = nullptr;
    qint64 m_position = 0;
    qint64 m_size = 0;
    int m_ioError = 0;
    int m_frames = 0;
};

namespace {

// What a frame is made of before it is stored: the picture placed on the frame, then its depth.
class FrameBuilder
{
public:
    ~FrameBuilder() { sws_freeContext(m_scale); }

    // The picture scaled to the frame (stretch) or centred on black, then brought to the depth. Returns
    // the stored rows (top-down), `*stride` bytes apart.
    const uchar *Build(const TCamImage &picture, int width, int height, bool stretch, int bits, int *stride)
    {
        const int canvasStride = rowBytes(width, 24);
        // Filling with zero gives the black border of a centred picture, and a wholly black canvas
        // when the picture is empty. The canvas is BGR, top-down, whatever the final depth.
        m_canvas.assign(size_t(canvasStride) * size_t(height), 0);
        const int w = picture.Width(), h = picture.Height();
        if (w > 0 && h > 0) {
            // RowTable()[h - 1] is the top row in either form; the next row shown lies one stride below it
            // in the window's top-down form and one stride above it in the bottom-up one.
            const bool windowForm = picture.Format() == TCamImage::PixelFormat::Rgb32;
            const uchar *top = picture.RowTable()[h - 1];
            const int pixelBytes = picture.PixelBytes();
            if (stretch) {
                m_scale = sws_getCachedContext(m_scale, w, h, windowForm ? AV_PIX_FMT_BGR0 : AV_PIX_FMT_BGR24, width,
                                               height, AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
                if (m_scale) {
                    const uint8_t *src[4] = {top, nullptr, nullptr, nullptr};
                    // A negative stride makes the scaler walk a bottom-up picture from its top
                    // row, so both forms come out upright.
                    const int srcStride[4] = {windowForm ? picture.Stride() : -picture.Stride(), 0, 0, 0};
                    uint8_t *dst[4] = {m_canvas.data(), nullptr, nullptr, nullptr};
                    const int dstStride[4] = {canvasStride, 0, 0, 0};
                    sws_scale(m_scale, src, srcStride, 0, h, dst, dstStride);
                }
            } else {
                // Negative offsets crop instead of adding a border. On a frame 320 wide, a picture
                // of 200 gives dx = 60 and fills columns 60 to 259; one of 400 gives dx = -40 and
                // shows its own columns 40 to 359.
                const int dx = (width - w) / 2, dy = (height - h) / 2;
                const int x0 = qMax(0, dx), x1 = qMin(width, dx + w);
                for (int y = qMax(0, dy); y < qMin(height, dy + h); ++y) {
                    // Frame row y shows picture row y - dy counted from the top, and the table
                    // counts from the bottom, hence the reversed index.
                    const uchar *row = picture.RowTable()[h - 1 - (y - dy)] + pixelBytes * (x0 - dx);
                    uchar *out = m_canvas.data() + size_t(y) * canvasStride + 3 * x0;
                    if (!windowForm) {
                        std::memcpy(out, row, size_t(3 * (x1 - x0)));
                        continue;
                    }
                    // The window form has four bytes per pixel; the first three are B, G and R,
                    // and the fourth is dropped.
                    for (int x = x0; x < x1; ++x, row += 4, out += 3)
                        std::memcpy(out, row, 3);
                }
            }
        }
        *stride = rowBytes(width, bits);
        // The returned rows belong to this builder, here and at the end, and stay valid until the
        // next Build or its destruction.
        if (bits == 24)
            return m_canvas.data();
        m_depth.assign(size_t(*stride) * size_t(height), 0);
        for (int y = 0; y < height; ++y) {
            const uchar *in = m_canvas.data() + size_t(y) * canvasStride;
            uchar *out = m_depth.data() + size_t(y) * size_t(*stride);
            if (bits == 32) {
                for (int x = 0; x < width; ++x) {
                    out[4 * x] = in[3 * x];
                    out[4 * x + 1] = in[3 * x + 1];
                    out[4 * x + 2] = in[3 * x + 2];
                    out[4 * x + 3] = 0xFF;
                }
            } else {
                quantizeRow(in, out, width, bits);
            }
        }
        return m_depth.data();
    }

private:
    std::vector<uchar> m_canvas;
    std::vector<uchar> m_depth;
    SwsContext *m_scale = nullptr;
};

// The settings under which a list of encoders is remembered. Quality is not among them, so
// changing it alone returns the same list.
struct ListKey
{
    int width, height, bits, frameTime;
    bool operator==(const ListKey &) const = default;
};
size_t qHash(const ListKey &k, size_t seed = 0)
{
    return qHashMulti(seed, k.width, k.height, k.bits, k.frameTime);
}

// Trial opens are slow for some encoders; what opened for a format is kept for the program's run.
QHash<ListKey, QStringList> &listCache()
{
    static QHash<ListKey, QStringList> cache;
    return cache;
}

// Tries the encoders of this code in turn and returns the first that opens with the setup; the
// trial context is closed at once. `*encoderName` is set only on success.
const AVCodec *encoderForCode(const QString &code, const EncoderSetup &setup, QString *encoderName)
{
    for (const AVCodec *codec : aviEncoders()) {
        if (aviCode(codec->id) != code)
            continue;
        int rc = 0;
        if (openEncoder(codec, setup, &rc)) {
            *encoderName = QString::fromLatin1(codec->name);
            return codec;
        }
    }
    return nullptr;
}

} // namespace

// Lives from StartVideo to Abort, so the builder's buffers and scaler are reused from one frame to
// the next.
struct TAviWriterFrames
{
    FrameBuilder builder;
};

TAviWriter_2::TAviWriter_2(Options options) : m_options(std::move(options))
{
    quietFfmpeg();
}

TAviWriter_2::~TAviWriter_2()
{
    Abort();
}

// Maps quality 0..10000 to FFmpeg's q-scale, where lower is better: 10000 gives 1, 5000 gives 1 +
// 15 = 16, and 0 gives 31.
int TAviWriter_2::QScaleForQuality(int quality)
{
    return qBound(1, 1 + (10000 - qBound(0, quality, 10000)) * 3 / 1000, 31);
}

const quint32 *TAviWriter_2::Palette(int bits)
{
    const Palettes &p = palettes();
    return bits == 4 ? p.colours4 : bits == 1 ? p.colours1 : p.colours8;
}

void TAviWriter_2::SetVideoQuality(int quality)
{
    m_quality = qBound(0, quality, 10000);
}

// Any other depth is refused and the current one kept. An open Output has its own copy of the
// depth, so a change during a recording would no longer match it.
bool TAviWriter_2::SetPixelFormat(int bits)
{
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return false;
    m_depth = bits;
    return true;
}

QStringList TAviWriter_2::ListVideoCompressors() const
{
    const ListKey key{Width, Height, m_depth, FrameTime};
    auto cached = listCache().constFind(key);
    if (cached != listCache().constEnd())
        return *cached;
    QStringList items{kNoCompression};
    QStringList codes;
    const EncoderSetup setup{Width, Height, FrameTime, m_quality, depthFormat(m_depth), nullptr};
    // Without a usable size and frame time no encoder could open, so the list then holds the
    // no-compression entry alone.
    if (Width > 0 && Height > 0 && FrameTime > 0) {
        for (const AVCodec *codec : aviEncoders()) {
            const QString code = aviCode(codec->id);
            // A code is noted only after one of its encoders has opened, so when the first fails
            // the next one with the same code still gets its trial.
            if (codes.contains(code))
                continue;
            int rc = 0;
            if (!openEncoder(codec, setup, &rc))
                continue;
            codes << code;
            items << code + QLatin1Char(' ') + QString::fromLatin1(codec->name);
        }
    }
    listCache().insert(key, items);
    return items;
}

// Size, frame time and depth should be set first, because the encoder is trial-opened with them.
// The old choice is cleared before the trial, so a failure leaves the writer without compression.
bool TAviWriter_2::ChooseCompressor(const QString &code, QString *error)
{
    const QString previous = m_encoder;
    m_code.clear();
    m_encoder.clear();
    if (code.isEmpty()) {
        m_encoderOptions.clear();
        return true;
    }
    const EncoderSetup setup{Width, Height, FrameTime, m_quality, depthFormat(m_depth), nullptr};
    QString name;
    // Only the first four characters count, so an entry from ListVideoCompressors, a code followed
    // by a space and the encoder's name, can be passed whole.
    if (!encoderForCode(code.left(4), setup, &name)) {
        m_encoderOptions.clear();
        if (error)
            *error = QStringLiteral("No compressor for ") + code.left(4) + QStringLiteral(" available");
        return false;
    }
    // Options belong to one encoder. Choosing the same one again keeps them; another would not
    // know their names.
    if (name != previous)
        m_encoderOptions.clear();
    m_code = code.left(4);
    m_encoder = name;
    return true;
}

QList<TAviWriter_2::CompressorOption> TAviWriter_2::CompressorOptions() const
{
    QList<CompressorOption> options;
    const AVCodec *codec = m_encoder.isEmpty() ? nullptr : avcodec_find_encoder_by_name(m_encoder.toLatin1().constData());
    if (!codec || !codec->priv_class)
        return options;
    // A context that is never opened, made only to read the encoder's defaults from its private
    // data.
    CodecContextPtr context(avcodec_alloc_context3(codec));
    if (!context || !context->priv_data)
        return options;
    const AVOption *option = nullptr;
    while ((option = av_opt_next(context->priv_data, option))) {
        // Constants are the named values of other options, not settings of their own.
        if (option->type == AV_OPT_TYPE_CONST || !(option->flags & AV_OPT_FLAG_ENCODING_PARAM)
            || !(option->flags & AV_OPT_FLAG_VIDEO_PARAM))
            continue;
        const QString name = QString::fromLatin1(option->name);
        QString value = m_encoderOptions.value(name);
        // Testing for the key rather than for an empty value lets an option deliberately set to
        // empty text win over the default.
        if (!m_encoderOptions.contains(name)) {
            uint8_t *text = nullptr;
            if (av_opt_get(context->priv_data, option->name, 0, &text) >= 0 && text)
                value = QString::fromUtf8(reinterpret_cast<const char *>(text));
            av_free(text);
        }
        options << CompressorOption{name, value, QString::fromUtf8(option->help ? option->help : "")};
    }
    return options;
}

// Tries the value on a throwaway context so that a bad name or value is reported now rather than
// when the video starts. Only accepted values are stored, and a refused one leaves the earlier
// value in place; openEncoder applies them later.
bool TAviWriter_2::SetCompressorOption(const QString &name, const QString &value, QString *error)
{
    const AVCodec *codec = m_encoder.isEmpty() ? nullptr : avcodec_find_encoder_by_name(m_encoder.toLatin1().constData());
    CodecContextPtr context(codec ? avcodec_alloc_context3(codec) : nullptr);
    if (!context || !context->priv_data) {
        if (error)
            *error = avError(AVERROR_OPTION_NOT_FOUND);
        return false;
    }
    const int rc = av_opt_set(context->priv_data, name.toUtf8().constData(), value.toUtf8().constData(), 0);
    if (rc < 0) {
        if (error)
            *error = avError(rc);
        return false;
    }
    m_encoderOptions.insert(name, value);
    return true;
}

bool TAviWriter_2::IsStarted() const
{
    return m_output != nullptr;
}

int TAviWriter_2::FramesWritten() const
{
    return m_output ? m_output->Frames() : 0;
}

// Opens an Output on `path`, compressed only if asked for and an encoder is chosen. Whatever
// `output` held is dropped first, and it is null after a failed open, which IsStarted relies on.
bool TAviWriter_2::openOutput(std::unique_ptr<Output> &output, const QString &path, bool compressed, QString *error)
{
    const AVCodec *codec = nullptr;
    if (compressed && !m_encoder.isEmpty()) {
        codec = avcodec_find_encoder_by_name(m_encoder.toLatin1().constData());
        if (!codec) {
            if (error)
                *error = QStringLiteral("No compressor for ") + m_code + QStringLiteral(" available");
            return false;
        }
    }
    const EncoderSetup setup{Width, Height, FrameTime, m_quality, depthFormat(m_depth), &m_encoderOptions};
    output = std::make_unique<Output>(m_options, Width, Height, FrameTime, m_depth);
    if (!output->Open(path, codec, setup, error)) {
        output.reset();
        return false;
    }
    return true;
}

// Drops any recording still open, then starts a new one. FrameTime must be at least 1 because it
// is a divisor in the frame rate.
bool TAviWriter_2::StartVideo(QString *error)
{
    Abort();
    if (Width < 1 || Height < 1 || FrameTime < 1 || FileName.isEmpty() || WorkFileName.isEmpty()) {
        if (error)
            *error = avError(AVERROR(EINVAL));
        return false;
    }
    // The video replaces the target by a rename, which would replace a link by the video; a link in the
    // target's place is refused instead, as writing through it is.
    if (IsSymbolicLink(FileName) || IsSymbolicLink(WorkFileName)) {
        if (error)
            *error = QString::fromLocal8Bit(strerror(ELOOP));
        return false;
    }
    m_inputClosed = false;
    m_frames = std::make_unique<TAviWriterFrames>();
    // Without CompressWhileAdding the work file is written raw and FinishVideo compresses it
    // afterwards, which keeps the encoder's time out of the recording.
    return openOutput(m_output, WorkFileName, CompressWhileAdding, error);
}

bool TAviWriter_2::WriteVideoFrame(const TCamImage &picture, QString *error)
{
    if (!m_output || m_inputClosed) {
        if (error)
            *error = avError(AVERROR(EINVAL));
        return false;
    }
    int stride = 0;
    // Build uses the writer's current size and depth while Output reads rows by those it was
    // opened with, so the two must still agree here.
    const uchar *rows = m_frames->builder.Build(picture, Width, Height, Stretch, m_depth, &stride);
    return m_output->Write(rows, stride, error);
}

// Refuses further frames but leaves the output open for FinishVideo.
void TAviWriter_2::CloseFrameInput()
{
    m_inputClosed = true;
}

// The target is touched only by CommitAs, after every other step has worked. Success or failure,
// the writer ends up empty, so FramesWritten must be read before this call.
bool TAviWriter_2::FinishVideo(QString *error)
{
    if (!m_output) {
        if (error)
            *error = avError(AVERROR(EINVAL));
        return false;
    }
    m_inputClosed = true;
    bool ok = m_output->Finish(error);
    if (ok && !CompressWhileAdding && !m_encoder.isEmpty())
        ok = recompress(error);
    // Checked again because a link may have been put in the target's place since StartVideo.
    if (ok && IsSymbolicLink(FileName)) {
        if (error)
            *error = QString::fromLocal8Bit(strerror(ELOOP));
        ok = false;
    }
    if (ok)
        ok = m_output->CommitAs(FileName, error);
    Abort();
    return ok;
}

// Needs m_output finished, so that its file is complete and can be read back. On failure m_output
// stays as it was and the partial second file goes with `compressed`.
bool TAviWriter_2::recompress(QString *error)
{
    // The raw frames of the work file, compressed into a second file beside it.
    const qsizetype slash = WorkFileName.lastIndexOf(QLatin1Char('/'));
    // With no slash the index is -1, so left(0) is empty and mid(0) is the whole name. "dir/a.avi"
    // becomes "dir/~AWPacka.avi", in the same directory as the work file.
    const QString packed = WorkFileName.left(slash + 1) + QStringLiteral("~AWPack") + WorkFileName.mid(slash + 1);
    std::unique_ptr<Output> compressed;
    if (!openOutput(compressed, packed, true, error))
        return false;
    AVFormatContext *input = nullptr;
    // On failure avformat_open_input frees its own context, so there is nothing to close on this
    // path.
    if (const int rc = avformat_open_input(&input, m_output->Path().toLocal8Bit().constData(), nullptr, nullptr); rc < 0) {
        if (error)
            *error = avError(rc);
        return false;
    }
    // The same row padding the frames were stored with, so a packet can go straight to Write
    // without being unpacked.
    const int stride = rowBytes(Width, m_depth);
    const int frameBytes = stride * Height;
    AVPacket *packet = av_packet_alloc();
    bool ok = packet != nullptr;
    while (ok) {
        const int rc = av_read_frame(input, packet);
        if (rc == AVERROR_EOF)
            break;
        if (rc < 0) {
            if (error)
                *error = avError(rc);
            ok = false;
            break;
        }
        // Only packets of exactly one whole frame are passed on, since Write reads stride * Height
        // bytes from the data.
        if (packet->size == frameBytes)
            ok = compressed->Write(packet->data, stride, error);
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    // The reader is closed before m_output is replaced below, because replacing it discards the
    // raw file being read.
    avformat_close_input(&input);
    if (!ok || !compressed->Finish(error))
        return false;
    // From here the compressed file is the output that FinishVideo commits; the move destroys the
    // raw Output along with its file.
    m_output = std::move(compressed);
    return true;
}

// Also the common clean-up of StartVideo, FinishVideo and the destructor. With nothing open it
// does nothing, and afterwards IsStarted is false and FramesWritten is 0.
void TAviWriter_2::Abort()
{
    // Removes the work file (and a compressed copy) with the outputs.
    m_output.reset();
    m_frames.reset();
}
