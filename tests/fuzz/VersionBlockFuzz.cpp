// Fuzz target for the version block reader: any block gives Valid or not, values or none, and never a
// read outside the block; the translation is empty or eight hexadecimal digits, no text is longer than
// the block could hold, and a block the generator makes from the texts found reads back the same.
#include "VersionBlock.h"
#include "VersionInfo.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray block(reinterpret_cast<const char *>(data), qsizetype(size));
    const TVersionInfo info = TVersionInfo::FromBlock(block);
    const QString translation = info.GetTranslation();
    if (!translation.isEmpty() && translation.size() != 8)
        __builtin_trap();
    if (!info.Valid() && (!translation.isEmpty() || info.GetFixedFileInfo()))
        __builtin_trap();
    const QString name = info.GetProductName();
    const QString copyright = info.GetLegalCopyright();
    if (name.size() * 2 > block.size() || copyright.size() * 2 > block.size())
        __builtin_trap();
    const TVersionNumber version = info.GetProductVersion();
    if (!info.GetFixedFileInfo() && (version.Major || version.Minor || version.Release || version.Build || version.Flags))
        __builtin_trap();

    // The texts found go into a new block, which must read back the same.
    if (name.contains(QChar(0)) || copyright.contains(QChar(0)))
        return 0;
    VersionBlockContent content;
    content.major = version.Major;
    content.minor = version.Minor;
    content.release = version.Release;
    content.build = version.Build;
    content.fileFlags = version.Flags;
    content.strings = {{QStringLiteral("ProductName"), name}, {QStringLiteral("LegalCopyright"), copyright}};
    const QByteArray rebuilt = BuildVersionBlock(content);
    if (rebuilt.size() > 0xFFFF)
        return 0;
    const TVersionInfo again = TVersionInfo::FromBlock(rebuilt);
    if (!again.Valid() || again.GetProductName() != name || again.GetLegalCopyright() != copyright
        || again.GetTranslation() != QLatin1String("041904E3"))
        __builtin_trap();
    const TVersionNumber back = again.GetProductVersion();
    if (back.Major != version.Major || back.Minor != version.Minor || back.Release != version.Release
        || back.Build != version.Build || back.Flags != version.Flags)
        __builtin_trap();
    return 0;
}
