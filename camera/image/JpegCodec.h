#pragma once

#include <QByteArray>
#include <QSize>
#include <QtGlobal>

#include <vector>

class RegistryStore;
struct CpuIdRegisters;

// The JPEG codec binding: TurboJPEG, loaded by name once when a program starts (InitJpegCodec) and
// released when it ends. Without the library the program runs on: JpegCodecLoaded() stays false and
// every codec call fails without effect.

inline constexpr char kJpegCodecLibrary[] = "libturbojpeg.so.0";

// Pictures beyond these bounds are refused before anything is allocated for them: a damaged or
// hostile header must not make the program reserve gigabytes.
inline constexpr int kMaxPictureSide = 16384;
inline constexpr qint64 kMaxPicturePixels = 64'000'000;
bool IsAcceptablePictureSize(qint64 width, qint64 height);

// Processor facts from which the codec's processor class is chosen.
struct CpuFeatures
{
    QByteArray vendor;  // 12 characters, e.g. "GenuineIntel"; empty without identification
    int family = 0;     // 4 bits of the signature
    int model = 0;      // 4 bits of the signature
    bool mmx = false;
    bool sse = false;
    bool sse2 = false;

    bool operator==(const CpuFeatures &) const = default;
};

CpuFeatures CpuFeaturesFromRegisters(const CpuIdRegisters &registers);
CpuFeatures DetectCpuFeatures();

// The processor class 0..6 the codec was tuned by.
int IjlCpuClass(const CpuFeatures &cpu);

// Stores the processor class as the DWORD "USECPU" of the codec's key; false when it could not be
// written, which the start-up ignores.
inline constexpr char kIjlRegistryKey[] = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Intel Corporation\\PLSuite\\IJLib";
inline constexpr char kIjlCpuValue[] = "USECPU";
bool SetIJLCpuType(const CpuFeatures &cpu, RegistryStore &registry);

// Start-up binding: detect the processor, load the library by name, store the processor class, resolve
// the entry points. Returns JpegCodecLoaded(). Call once before any thread uses the codec; calling it
// again first releases the previous binding (tests point it at a missing library this way).
bool InitJpegCodec(const char *libraryName = kJpegCodecLibrary);
bool InitJpegCodec(const char *libraryName, RegistryStore &registry);
void ShutdownJpegCodec();

bool JpegCodecLoaded();
// The processor record of the last InitJpegCodec.
const CpuFeatures &JpegCodecCpuFeatures();

// Width and height from a JPEG's header. False for fewer than 4 bytes, without the codec, for a header
// that cannot be read, and for a size beyond the picture bounds.
bool ReadJpegSize(const uchar *data, qsizetype size, int *width, int *height);

// True when the buffer starts with FF D8 and its last D9 byte (at index 3 or above) follows an FF:
// bytes after the end marker are allowed, a cut frame is not.
bool IsCompleteJpeg(const uchar *data, qsizetype size);

// Where a JPEG ends. The walk follows the marker segments by their lengths, so an end marker inside a
// segment (an embedded thumbnail's, say) is passed over, and then the entropy-coded data, where FF 00
// stuffing, fill bytes and restart markers are no markers of their own. Only the bytes are looked at:
// no codec is needed. The stream reader cuts its frames, and the scene checker, the player and the
// index rebuild find a stored frame's end this way.
enum class JpegEndScan
{
    Found,   // the JPEG's own end-of-image marker was reached
    Cut,     // the bytes end before it; more bytes may complete the JPEG
    NotJpeg, // the bytes cannot be the start of a JPEG
};

// The JPEG that starts at data[0]. With Found, *end is one past its own end-of-image marker.
JpegEndScan ScanJpegEnd(const uchar *data, qsizetype size, qsizetype *end);

// One past the end marker of the JPEG that starts at data[0]; -1 when it is not a JPEG or is cut off.
qsizetype JpegEndOffset(const uchar *data, qsizetype size);

// The same walk over a JPEG that arrives in consecutive pieces (a file read chunk by chunk), keeping
// nothing of the bytes: ScanJpegEnd is this walk over one piece. A start-of-image marker where a
// marker is expected means the picture was cut off and another one begins: the walk fails there.
class JpegEndScanner
{
public:
    // kNeedMore: more bytes are needed. kFailed: not a JPEG, or damaged (see Walked()).
    static constexpr qsizetype kNeedMore = -1;
    static constexpr qsizetype kFailed = -2;

    // Starts over with a new picture.
    void Reset() { *this = JpegEndScanner(); }
    // Walks the next piece. Returns how many of its bytes belong to the picture when its end marker
    // lies in this piece, else kNeedMore or kFailed (the walk stays failed until Reset).
    qsizetype Feed(const uchar *data, qsizetype size);
    // Bytes of the picture walked so far, over every piece. After a failure: the bytes before the one
    // that made it fail, or before the FF of a start-of-image marker met inside the picture (the next
    // picture may start there, also in an earlier piece).
    qint64 Walked() const { return m_walked; }

private:
    enum class State : quint8 { Soi0, Soi1, MarkerStart, MarkerCode, Length0, Length1, Skip, Entropy, EntropyFF, Done, Failed };
    State markerCode(uchar code);

    State m_state = State::Soi0;
    uchar m_marker = 0;
    quint32 m_length = 0;
    quint32 m_skip = 0;
    qint64 m_walked = 0;
};

enum class JpegDecodeResult
{
    NotDecoded,  // no codec, or the header could not be read: nothing was touched
    Partial,     // the picture was resized but failed part-way
    Complete,
};

// How a decoded picture lies in memory.
enum class JpegPixelLayout
{
    // 3 bytes a pixel (blue, green, red); the first row in memory is the bottom row as displayed.
    BgrBottomUp,
    // 4 bytes a pixel (blue, green, red, 255: Qt's RGB32 on a little-endian machine); the top row first.
    BgrxTopDown,
};

// The size at which a picture of width x height is best decoded for showing it at wantedWidth x
// wantedHeight: the smallest of the decoder's own scaled sizes (TurboJPEG's steps of 1/8) that is still
// at least the wanted size in both directions. The full size when the wanted size is as large as the
// picture (in either direction) or larger, when no scaled size is smaller, and without the codec.
QSize JpegScaledSize(int width, int height, int wantedWidth, int wantedHeight);
// Every size smaller than width x height that the decoder can decode the picture at by its own scaling,
// largest first; none without the codec.
std::vector<QSize> JpegScaledSizes(int width, int height);

// A TurboJPEG decompressor. The handle is made on first use and kept, so a thread that decodes frame after
// frame keeps one decoder for all of them; releasing the binding destroys it, and the decoder makes a new
// one of the next binding. The header is read first, then the caller provides a buffer
// for the size it decodes at (the picture's own or one of its JpegScaledSize sizes) and the decoder
// writes the picture into it, each row `stride` bytes apart. One thread at a time may use a decoder.
class JpegDecoder
{
public:
    JpegDecoder();
    ~JpegDecoder();
    JpegDecoder(const JpegDecoder &) = delete;
    JpegDecoder &operator=(const JpegDecoder &) = delete;

    bool isReady();
    bool readHeader(const uchar *data, qsizetype size, int *width, int *height);
    // width x height is the size decoded at; the buffer holds stride x height bytes.
    bool decode(const uchar *data, qsizetype size, uchar *bits, int width, int height, int stride,
                JpegPixelLayout layout);
    bool decodeBgrBottomUp(const uchar *data, qsizetype size, uchar *bits, int width, int height, int stride)
    {
        return decode(data, size, bits, width, height, stride, JpegPixelLayout::BgrBottomUp);
    }

private:
    void *handle();

    void *m_handle = nullptr;
    // The codec binding the handle was made with: a handle of an earlier binding is never used again.
    quint64 m_binding = 0;
};

// Encodes a 3-channel BGR bottom-up picture (rows `stride` bytes apart) at a quality of 1..100.
// False without the codec or when encoding fails.
bool EncodeJpegBgrBottomUp(const uchar *bits, int width, int height, int stride, int quality, QByteArray *jpeg);
