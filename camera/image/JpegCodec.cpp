#include "image/JpegCodec.h"

#include "CpuId.h"
#include "RegistryStore.h"

#include <turbojpeg.h>  // declarations and constants only: every call goes through the resolved entry points

#include <dlfcn.h>

#include <atomic>
#include <cstring>
#include <limits>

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
};

// Written by InitJpegCodec before any thread exists, only read afterwards.
Binding g_binding;
std::atomic<bool> g_loaded{false};
CpuFeatures g_cpu;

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
        && resolve(module, "tjDestroy", &binding.destroy);
    // A library without every entry point counts as missing: no call may go through an empty one.
    if (!complete) {
        dlclose(module);
        return false;
    }
    g_binding = binding;
    g_loaded = true;
    return true;
}

void ShutdownJpegCodec()
{
    g_loaded = false;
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

bool isRestart(uchar marker)
{
    return marker >= 0xD0 && marker <= 0xD7;
}

// From the first byte of entropy-coded data to the FF of the marker that ends it. FF bytes are rare
// in coded data, so the search jumps from one to the next.
JpegEndScan skipEntropyCoded(const uchar *data, qsizetype size, qsizetype *at)
{
    qsizetype i = *at;
    for (;;) {
        const void *ff = i < size ? std::memchr(data + i, 0xFF, size_t(size - i)) : nullptr;
        if (!ff)
            return JpegEndScan::Cut;
        i = static_cast<const uchar *>(ff) - data;
        if (i + 1 >= size)
            return JpegEndScan::Cut;
        const uchar next = data[i + 1];
        if (next == 0x00 || isRestart(next)) {
            i += 2;
            continue;
        }
        if (next == 0xFF) {
            ++i; // a fill byte before the marker
            continue;
        }
        *at = i;
        return JpegEndScan::Found;
    }
}

} // namespace

JpegEndScan ScanJpegEnd(const uchar *data, qsizetype size, qsizetype *end)
{
    if (size < 2)
        return size == 0 || data[0] == 0xFF ? JpegEndScan::Cut : JpegEndScan::NotJpeg;
    if (data[0] != 0xFF || data[1] != 0xD8)
        return JpegEndScan::NotJpeg;
    qsizetype at = 2;
    for (;;) {
        while (at + 1 < size && data[at] == 0xFF && data[at + 1] == 0xFF)
            ++at; // fill bytes
        if (at >= size)
            return JpegEndScan::Cut;
        if (data[at] != 0xFF)
            return JpegEndScan::NotJpeg;
        if (at + 1 >= size)
            return JpegEndScan::Cut;
        const uchar marker = data[at + 1];
        at += 2;
        if (marker == 0xD9) {
            *end = at;
            return JpegEndScan::Found;
        }
        // A second start marker, or FF 00 outside coded data: not a JPEG of its own.
        if (marker == 0xD8 || marker == 0x00)
            return JpegEndScan::NotJpeg;
        if (marker == 0x01 || isRestart(marker))
            continue; // markers without a length
        if (at + 2 > size)
            return JpegEndScan::Cut;
        const qsizetype length = (qsizetype(data[at]) << 8) | data[at + 1];
        if (length < 2)
            return JpegEndScan::NotJpeg;
        if (at + length > size)
            return JpegEndScan::Cut;
        at += length;
        if (marker != 0xDA)
            continue;
        // After a scan's header its coded data; then another marker (progressive pictures have
        // several scans).
        const JpegEndScan scan = skipEntropyCoded(data, size, &at);
        if (scan != JpegEndScan::Found)
            return scan;
    }
}

qsizetype JpegEndOffset(const uchar *data, qsizetype size)
{
    qsizetype end = -1;
    return ScanJpegEnd(data, size, &end) == JpegEndScan::Found ? end : -1;
}

JpegDecoder::JpegDecoder()
{
    if (JpegCodecLoaded())
        m_handle = g_binding.initDecompress();
}

JpegDecoder::~JpegDecoder()
{
    if (m_handle)
        g_binding.destroy(m_handle);
}

bool JpegDecoder::readHeader(const uchar *data, qsizetype size, int *width, int *height)
{
    if (!m_handle || !data || size <= 0 || !fitsUnsignedLong(size))
        return false;
    int w = 0, h = 0, subsampling = 0, colorspace = 0;
    if (g_binding.decompressHeader(m_handle, data, static_cast<unsigned long>(size), &w, &h, &subsampling,
                                   &colorspace) != 0)
        return false;
    if (!IsAcceptablePictureSize(w, h))
        return false;
    *width = w;
    *height = h;
    return true;
}

bool JpegDecoder::decodeBgrBottomUp(const uchar *data, qsizetype size, uchar *bits, int width, int height,
                                    int stride)
{
    if (!m_handle || !data || size <= 0 || !fitsUnsignedLong(size) || !bits || stride < 3 * width)
        return false;
    return g_binding.decompress(m_handle, data, static_cast<unsigned long>(size), bits, width, stride, height,
                                TJPF_BGR, TJFLAG_BOTTOMUP) == 0;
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
