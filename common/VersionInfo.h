#pragma once

#include "VersionBlock.h"

#include <QList>
#include <QString>

#include <optional>

// The ELF section every program of the suite carries its version block in (see the build's
// suite_version_block).
inline constexpr char kVersionSectionName[] = ".suite_version";

// Five 16-bit words, in this order.
struct TVersionNumber
{
    quint16 Minor = 0;
    quint16 Major = 0;
    quint16 Build = 0;
    quint16 Release = 0;
    quint16 Flags = 0;
};

// A program file's version block: translation, text values and fixed file information. `Valid` says
// the file held a block whose root could be read; a damaged part of it reads as absent.
class TVersionInfo
{
public:
    explicit TVersionInfo(const QString &fileName);
    // A block already in memory, for checks of the block itself.
    static TVersionInfo FromBlock(const QByteArray &block);

    const QString &FileName() const { return m_fileName; }
    bool Valid() const { return m_valid; }

    // The "\VarFileInfo\Translation" entries (language in the low half, code page in the high half);
    // empty when not Valid or absent.
    QList<quint32> GetTranslationTable() const;
    // The first entry as 8 upper-case hexadecimal digits, language first ("041904E3"); empty without one.
    QString GetTranslation() const;
    // "\StringFileInfo\<translation>\<name>"; empty unless Valid and present.
    QString GetStringValue(const QString &name) const;
    QString GetLegalCopyright() const;
    QString GetProductName() const;
    // The root's fixed file information; nothing when not Valid or damaged.
    std::optional<FixedFileInfo> GetFixedFileInfo() const;
    // The product version and the file flags of the fixed file information; all zero without it.
    TVersionNumber GetProductVersion() const;

private:
    TVersionInfo(QString fileName, std::optional<QByteArray> block);

    QString m_fileName;
    bool m_valid = false;
    VersionBlockReader m_reader;
};
