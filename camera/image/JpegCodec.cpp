#include "image/JpegCodec.h"

#include "CpuId.h"
#include "RegistryStore.h"

#include <turbojpeg.h>  // declarations and constants only: every call goes through the resolved entry points

#include <dlfcn.h>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <limits>
#include <mutex>
#include <set>
#include <vector>

namespace {

struct Binding
{
    void *module = nullptr;
    decltype(&tjInitDecompress) initDecompress = nullptr;
    decltype(&tjInitCompress) initCompress = nullptr;
    decltype(&tjDecompressHeader3) decompressHeader = nullptr;
    decltype(&tjDecompress2) decompress = nullptr;
    decltype(&tjCompress2) compress = nullptr;
    decltype(&tjFree) free = nullptr;
    decltype(&tjDestroy) destroy = nullptr;
    decltype(&tjGetScalingFactors) scalingFactors = nullptr;
};

// Written by InitJpegCodec before any thread exists, only read afterwards.
Binding g_binding;
std::atomic<bool> g_loaded{false};
// Counts the bindings made, so that a decoder can tell a handle of an earlier one.
std::atomic<quint64> g_bindingNumber{0};
// The decoders' handles of the current binding, destroyed with it.
std::mutex g_handlesMutex;
std::set<void *> g_handles;
CpuFeatures g_cpu;
// The decoder's scaling factors no larger than 1, from the library.
std::vector<tjscalingfactor> g_downScales;

template <typename Fn>
bool resolve(void *module, const char *name, Fn *entry)
{
    *entry = reinterpret_cast<Fn>(dlsym(module, name));
    return *entry != nullptr;
}

bool fitsUnsignedLong(qsizetype size)
{
    return size >= 0 && quint64(size) <= std::numeric_limits<unsigned long>::max();
}

}  // namespace

bool IsAcceptablePictureSize(qint64 width, qint64 height)
{
    return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide
        && width * height <= kMaxPicturePixels;
}

CpuFeatures CpuFeaturesFromRegisters(const CpuIdRegisters &registers)
{
    CpuFeatures cpu;
    if (!registers.available || registers.maxStandardLeaf == 0)
        return cpu;
    char vendor[12];
    std::memcpy(vendor, &registers.vendorEbx, 4);
    std::memcpy(vendor + 4, &registers.vendorEdx, 4);
    std::memcpy(vendor + 8, &registers.vendorEcx, 4);
    cpu.vendor = QByteArray(vendor, 12);
    cpu.family = int((registers.signatureEax >> 8) & 0xF);
    cpu.model = int((registers.signatureEax >> 4) & 0xF);
    cpu.mmx = registers.featuresEdx & (1u << 23);
    cpu.sse = registers.featuresEdx & (1u << 25);
    cpu.sse2 = registers.featuresEdx & (1u << 26);
    return cpu;
}

CpuFeatures DetectCpuFeatures()
{
    return CpuFeaturesFromRegisters(ReadCpuIdRegisters());
}

int IjlCpuClass(const CpuFeatures &cpu)
{
    int cpuClass = 0;
    if (cpu.vendor == "GenuineIntel") {
        if (cpu.family == 5)
            cpuClass = 1;
        else if (cpu.family == 6)
            cpuClass = (cpu.model == 0 || cpu.model == 1) ? 2 : 4;
    }
    if (cpu.mmx && cpuClass < 3)
        cpuClass = 3;
    if (cpu.sse)
        cpuClass = 5;
    if (cpu.sse2)
        cpuClass = 6;
    return cpuClass;
}

bool SetIJLCpuType(const CpuFeatures &cpu, RegistryStore &registry)
{
    return registry.WriteDword(QString::fromLatin1(kIjlRegistryKey), QString::fromLatin1(kIjlCpuValue),
                               quint32(IjlCpuClass(cpu)));
}

bool InitJpegCodec(const char *libraryName)
{
    RegistryStore registry;
    return InitJpegCodec(libraryName, registry);
}

bool InitJpegCodec(const char *libraryName, RegistryStore &registry)
{
    ShutdownJpegCodec();
    g_cpu = DetectCpuFeatures();

    void *module = dlopen(libraryName, RTLD_NOW | RTLD_LOCAL);
    if (!module)
        return false;

    SetIJLCpuType(g_cpu, registry);  // a store that cannot be written does not stop the codec

    Binding binding;
    binding.module = module;
    const bool complete = resolve(module, "tjInitDecompress", &binding.initDecompress)
        && resolve(module, "tjInitCompress", &binding.initCompress)
        && resolve(module, "tjDecompressHeader3", &binding.decompressHeader)
        && resolve(module, "tjDecompress2", &binding.decompress)
        && resolve(module, "tjCompress2", &binding.compress)
        && resolve(module, "tjFree", &binding.free)
        && resolve(module, "tjDestroy", &binding.destroy)
        && resolve(module, "tjGetScalingFactors", &binding.scalingFactors);
    // A library without every entry point counts as missing: no call may go through an empty one.
    if (!complete) {
        dlclose(module);
        return false;
    }
    g_binding = binding;
    g_downScales.clear();
    int count = 0;
    if (const tjscalingfactor *factors = binding.scalingFactors(&count)) {
        for (int i = 0; i < count; ++i) {
            if (factors[i].num > 0 && factors[i].denom > 0 && factors[i].num <= factors[i].denom)
                g_downScales.push_back(factors[i]);
        }
    }
    ++g_bindingNumber;
    g_loaded = true;
    return true;
}

void ShutdownJpegCodec()
{
    g_loaded = false;
    {
        std::lock_guard lock(g_handlesMutex);
        for (void *handle : g_handles)
            g_binding.destroy(handle);
        g_handles.clear();
    }
    if (g_binding.module)
        dlclose(g_binding.module);
    g_binding = Binding();
}

bool JpegCodecLoaded()
{
    return g_loaded;
}

const CpuFeatures &JpegCodecCpuFeatures()
{
    return g_cpu;
}

bool ReadJpegSize(const uchar *data, qsizetype size, int *width, int *height)
{
    if (!data || size < 4 || !JpegCodecLoaded())
        return false;
    JpegDecoder decoder;
    int w = 0, h = 0;
    if (!decoder.readHeader(data, size, &w, &h))
        return false;
    *width = w;
    *height = h;
    return true;
}

QSize JpegScaledSize(int width, int height, int wantedWidth, int wantedHeight)
{
    QSize best(width, height);
    if (!JpegCodecLoaded() || wantedWidth <= 0 || wantedHeight <= 0 || wantedWidth >= width || wantedHeight >= height)
        return best;
    for (const tjscalingfactor &factor : g_downScales) {
        const int w = TJSCALED(width, factor);
        const int h = TJSCALED(height, factor);
        if (w >= wantedWidth && h >= wantedHeight && qint64(w) * h < qint64(best.width()) * best.height())
            best = QSize(w, h);
    }
    return best;
}

std::vector<QSize> JpegScaledSizes(int width, int height)
{
    std::vector<QSize> sizes;
    if (!JpegCodecLoaded() || width <= 0 || height <= 0)
        return sizes;
    for (const tjscalingfactor &factor : g_downScales) {
        const QSize size(TJSCALED(width, factor), TJSCALED(height, factor));
        if (size.width() > 0 && size.height() > 0 && (size.width() < width || size.height() < height)
            && std::find(sizes.begin(), sizes.end(), size) == sizes.end())
            sizes.push_back(size);
    }
    std::sort(sizes.begin(), sizes.end(), [](QSize a, QSize b) { return qint64(a.width()) * a.height() > qint64(b.width()) * b.height(); });
    return sizes;
}

bool IsCompleteJpeg(const uchar *data, qsizetype size)
{
    if (!data || size < 4)
        return false;
    qsizetype i = size;
    while (data[i - 1] != 0xD9 && i > 4)
        --i;
    return data[0] == 0xFF && data[1] == 0xD8 && data[i - 1] == 0xD9 && data[i - 2] == 0xFF;
}

namespace {

// The first FF in [p, end) that is not stuffing (an FF followed by 00), or end. An FF in the last byte
// counts: what follows it is not known yet.
const uchar *findCodedDataMarkerPlain(const uchar *p, const uchar *end)
{
    for (;;) {
        const void *ff = std::memchr(p, 0xFF, size_t(end - p));
        if (!ff)
            return end;
        p = static_cast<const uchar *>(ff);
        if (p + 1 == end || p[1] != 0x00)
            return p;
        p += 2;
    }
}

const uchar *findCodedDataMarker(const uchar *p, const uchar *end)
{
#if defined(__x86_64__)
    // The search must keep up with reading the file: 32 bytes a step, the FF bytes not followed by 00
    // from two loads one byte apart. The step condition keeps the second load inside the piece. (Wider
    // steps are no faster: the bytes come from memory at the same pace.) A piece walked straight from
    // the page cache (a mapped file) is not in the processor's cache yet, and the processor's own
    // prefetch stops at every 4 KiB page's end; asking for the bytes 2 KiB ahead here makes such a walk
    // about 1.7 times as fast, and costs nothing measurable over a piece already in the cache. A
    // prefetch never faults, past the piece's end either.
    constexpr qsizetype kPrefetchAhead = 2048;
    const __m128i ff = _mm_set1_epi8(char(0xFF));
    const __m128i zero = _mm_setzero_si128();
    while (end - p > 32) {
        _mm_prefetch(reinterpret_cast<const char *>(p) + kPrefetchAhead, _MM_HINT_T0);
        const __m128i bytes0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i next0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 1));
        const __m128i bytes1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16));
        const __m128i next1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 17));
        const quint32 found = quint32(_mm_movemask_epi8(_mm_andnot_si128(_mm_cmpeq_epi8(next0, zero), _mm_cmpeq_epi8(bytes0, ff))))
            | quint32(_mm_movemask_epi8(_mm_andnot_si128(_mm_cmpeq_epi8(next1, zero), _mm_cmpeq_epi8(bytes1, ff)))) << 16;
        if (found)
            return p + std::countr_zero(found);
        p += 32;
    }
#endif
    return findCodedDataMarkerPlain(p, end);
}

} // namespace

JpegEndScanner::State JpegEndScanner::markerCode(uchar code)
{
    if (code == 0xD9)
        return State::Done;
    // Markers without a length.
    if (code == 0x01 || (code >= 0xD0 && code <= 0xD7))
        return State::MarkerStart;
    // A second start marker, or FF 00 outside coded data: not a JPEG of its own.
    if (code == 0xD8 || code == 0x00)
        return State::Failed;
    m_marker = code;
    return State::Length0;
}

qsizetype JpegEndScanner::Feed(const uchar *data, qsizetype size)
{
    if (m_state == State::Done || m_state == State::Failed)
        return m_state == State::Done ? 0 : kFailed;
    qsizetype at = 0;
    const auto fail = [&](qsizetype where) {
        m_state = State::Failed;
        m_walked += where;
        return kFailed;
    };
    while (at < size) {
        switch (m_state) {
        case State::Soi0:
            if (data[at] != 0xFF)
                return fail(at);
            m_state = State::Soi1;
            ++at;
            break;
        case State::Soi1:
            if (data[at] != 0xD8)
                return fail(at);
            m_state = State::MarkerStart;
            ++at;
            break;
        case State::MarkerStart:
            if (data[at] != 0xFF)
                return fail(at);
            m_state = State::MarkerCode;
            ++at;
            break;
        case State::MarkerCode:
        case State::EntropyFF: {
            const uchar code = data[at];
            if (code == 0xFF) {
                ++at;  // fill byte
                break;
            }
            if (m_state == State::EntropyFF && (code == 0x00 || (code >= 0xD0 && code <= 0xD7))) {
                // Stuffing or a restart marker inside the coded data.
                m_state = State::Entropy;
                ++at;
                break;
            }
            m_state = markerCode(code);
            if (m_state == State::Failed)
                return fail(at - 1);
            ++at;
            if (m_state == State::Done) {
                m_walked += at;
                return at;
            }
            break;
        }
        case State::Length0:
            m_length = quint32(data[at]) << 8;
            m_state = State::Length1;
            ++at;
            break;
        case State::Length1:
            m_length |= data[at];
            if (m_length < 2)
                return fail(at);
            ++at;
            m_skip = m_length - 2;
            m_state = m_skip > 0 ? State::Skip : (m_marker == 0xDA ? State::Entropy : State::MarkerStart);
            break;
        case State::Skip: {
            const qsizetype step = qMin<qsizetype>(m_skip, size - at);
            at += step;
            m_skip -= quint32(step);
            if (m_skip == 0)
                m_state = m_marker == 0xDA ? State::Entropy : State::MarkerStart;
            break;
        }
        case State::Entropy: {
            // Coded data is most of a picture; an FF in it is rare (about one byte in 250) and nearly
            // always stuffing, which is stepped over here rather than through the states.
            const uchar *ff = findCodedDataMarker(data + at, data + size);
            at = ff - data;
            if (at < size) {
                m_state = State::EntropyFF;
                ++at;
            }
            break;
        }
        case State::Done:
        case State::Failed:
            break;
        }
    }
    m_walked += at;
    return kNeedMore;
}

JpegEndScan ScanJpegEnd(const uchar *data, qsizetype size, qsizetype *end)
{
    JpegEndScanner scanner;
    const qsizetype walked = data && size > 0 ? scanner.Feed(data, size) : JpegEndScanner::kNeedMore;
    if (walked >= 0) {
        *end = walked;
        return JpegEndScan::Found;
    }
    return walked == JpegEndScanner::kNeedMore ? JpegEndScan::Cut : JpegEndScan::NotJpeg;
}

qsizetype JpegEndOffset(const uchar *data, qsizetype size)
{
    qsizetype end = -1;
    return ScanJpegEnd(data, size, &end) == JpegEndScan::Found ? end : -1;
}

JpegDecoder::JpegDecoder() = default;

JpegDecoder::~JpegDecoder()
{
    std::lock_guard lock(g_handlesMutex);
    if (m_handle && m_binding == g_bindingNumber && g_handles.erase(m_handle) > 0)
        g_binding.destroy(m_handle);
}

void *JpegDecoder::handle()
{
    if (!JpegCodecLoaded())
        return nullptr;
    // A handle of a binding that has been released since went with it.
    if (m_handle && m_binding != g_bindingNumber)
        m_handle = nullptr;
    if (!m_handle) {
        m_handle = g_binding.initDecompress();
        m_binding = g_bindingNumber;
        if (m_handle) {
            std::lock_guard lock(g_handlesMutex);
            g_handles.insert(m_handle);
        }
    }
    return m_handle;
}

bool JpegDecoder::isReady()
{
    return handle() != nullptr;
}

bool JpegDecoder::readHeader(const uchar *data, qsizetype size, int *width, int *height)
{
    void *decompressor = handle();
    if (!decompressor || !data || size <= 0 || !fitsUnsignedLong(size))
        return false;
    int w = 0, h = 0, subsampling = 0, colorspace = 0;
    if (g_binding.decompressHeader(decompressor, data, static_cast<unsigned long>(size), &w, &h, &subsampling,
                                   &colorspace) != 0)
        return false;
    if (!IsAcceptablePictureSize(w, h))
        return false;
    *width = w;
    *height = h;
    return true;
}

bool JpegDecoder::decode(const uchar *data, qsizetype size, uchar *bits, int width, int height, int stride,
                         JpegPixelLayout layout)
{
    const bool bottomUp = layout == JpegPixelLayout::BgrBottomUp;
    const int pixelBytes = bottomUp ? 3 : 4;
    void *decompressor = handle();
    if (!decompressor || !data || size <= 0 || !fitsUnsignedLong(size) || !bits || width <= 0 || height <= 0
        || stride < pixelBytes * width)
        return false;
    // BGRA rather than BGRX: the decoder then promises 255 in the fourth byte, as Qt's RGB32 wants it.
    return g_binding.decompress(decompressor, data, static_cast<unsigned long>(size), bits, width, stride, height,
                                bottomUp ? TJPF_BGR : TJPF_BGRA, bottomUp ? TJFLAG_BOTTOMUP : 0)
        == 0;
}

bool EncodeJpegBgrBottomUp(const uchar *bits, int width, int height, int stride, int quality, QByteArray *jpeg)
{
    if (!JpegCodecLoaded() || !bits || !IsAcceptablePictureSize(width, height) || stride < 3 * width)
        return false;
    tjhandle handle = g_binding.initCompress();
    if (!handle)
        return false;
    unsigned char *out = nullptr;
    unsigned long outSize = 0;
    const bool ok = g_binding.compress(handle, bits, width, stride, height, TJPF_BGR, &out, &outSize, TJSAMP_420,
                                       qBound(1, quality, 100), TJFLAG_BOTTOMUP) == 0;
    if (ok)
        *jpeg = QByteArray(reinterpret_cast<const char *>(out), qsizetype(outSize));
    if (out)
        g_binding.free(out);
    g_binding.destroy(handle);
    return ok;
}
