/*
 * Takes in a program file's version block once, at construction, and answers queries from that
 * copy. The constructor settles m_valid, and without it the value getters give empty or zero
 * results. Text lookups depend on the Translation list: GetTranslation turns its first entry into
 * the table name that GetStringValue puts into its path. GetProductVersion likewise rests on
 * GetFixedFileInfo.
 */
#include "VersionInfo.h"

#include "ElfSection.h"

#include <QtEndian>

TVersionInfo::TVersionInfo(const QString &fileName)
    : TVersionInfo(fileName, ReadElfSection(fileName, kVersionSectionName, kMaxVersionBlockBytes))
{
}

TVersionInfo::TVersionInfo(QString fileName, std::optional<QByteArray> block)
    : m_fileName(std::move(fileName)), m_reader(block.value_or(QByteArray()))
{
    // Set in the body because it needs m_reader, which is built after m_valid. An absent block
    // gives the reader empty bytes and leaves the object invalid.
    m_valid = block && block->size() <= kMaxVersionBlockBytes && m_reader.IsWellFormed();
}

TVersionInfo TVersionInfo::FromBlock(const QByteArray &block)
{
    return TVersionInfo(QString(), block);
}

QList<quint32> TVersionInfo::GetTranslationTable() const
{
    QList<quint32> table;
    if (!m_valid)
        return table;
    const std::optional<QByteArray> value = m_reader.BinaryValue(QStringLiteral("\\VarFileInfo\\Translation"));
    if (!value)
        return table;
    // A trailing piece shorter than 4 bytes is ignored.
    for (qsizetype at = 0; at + 4 <= value->size(); at += 4)
        table.append(qFromLittleEndian<quint32>(value->constData() + at));
    return table;
}

QString TVersionInfo::GetTranslation() const
{
    const QList<quint32> table = GetTranslationTable();
    if (table.isEmpty())
        return {};
    const quint32 entry = table.first();
    // The bytes 19 04 E3 04 read as 0x04E30419: low half 0419, high half 04E3, together
    // "041904E3".
    return QStringLiteral("%1%2")
        .arg(entry & 0xFFFF, 4, 16, QLatin1Char('0'))
        .arg(entry >> 16, 4, 16, QLatin1Char('0'))
        .toUpper();
}

QString TVersionInfo::GetStringValue(const QString &name) const
{
    if (!m_valid)
        return {};
    // Both arguments are filled in one pass, so a percent sign in the name stays as it is.
    return m_reader.TextValue(QStringLiteral("\\StringFileInfo\\%1\\%2").arg(GetTranslation(), name))
        .value_or(QString());
}

QString TVersionInfo::GetLegalCopyright() const
{
    return GetStringValue(QStringLiteral("LegalCopyright"));
}

QString TVersionInfo::GetProductName() const
{
    return GetStringValue(QStringLiteral("ProductName"));
}

std::optional<FixedFileInfo> TVersionInfo::GetFixedFileInfo() const
{
    if (!m_valid)
        return std::nullopt;
    const std::optional<QByteArray> value = m_reader.BinaryValue(QStringLiteral("\\"));
    // A longer value is accepted, but just its first 52 bytes are read.
    if (!value || value->size() < kFixedFileInfoBytes)
        return std::nullopt;
    quint32 fields[13];
    for (int i = 0; i < 13; ++i)
        fields[i] = qFromLittleEndian<quint32>(value->constData() + i * 4);
    if (fields[0] != kFixedFileInfoSignature)
        return std::nullopt;
    return FixedFileInfo{fields[0], fields[1], fields[2],  fields[3],  fields[4], fields[5], fields[6],
                         fields[7], fields[8], fields[9], fields[10], fields[11], fields[12]};
}

TVersionNumber TVersionInfo::GetProductVersion() const
{
    TVersionNumber number;
    if (const std::optional<FixedFileInfo> info = GetFixedFileInfo()) {
        // 0x00020005 gives Major 2 by the shift and Minor 5 by the cast, which drops the upper
        // half.
        number.Major = quint16(info->productVersionMS >> 16);
        number.Minor = quint16(info->productVersionMS);
        number.Release = quint16(info->productVersionLS >> 16);
        number.Build = quint16(info->productVersionLS);
        number.Flags = quint16(info->fileFlags);
    }
    return number;
}
