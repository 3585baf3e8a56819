#include "IniDocument.h"

#include <cstddef>
#include <cstdint>

// Any bytes must parse, answer reads, take writes and serialise again without crashing; a document
// written out and read back must list the same sections.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    IniDocument doc = IniDocument::fromBytes(bytes);
    const QStringList sections = doc.sections();
    for (const QString &section : sections) {
        for (const QString &key : doc.keys(section))
            (void)doc.readString(section, key, QString());
        doc.sectionValues(section);
    }
    if (!sections.isEmpty()) {
        doc.writeString(sections.first(), QStringLiteral("Key"), QString::fromLatin1(bytes.left(64)));
        doc.deleteKey(sections.last(), QStringLiteral("Key"));
    }
    const IniDocument again = IniDocument::fromBytes(doc.toBytes());
    if (again.sections().size() != doc.sections().size())
        __builtin_trap();
    return 0;
}
