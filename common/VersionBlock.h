#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// The Windows layout of a program's version resource (VS_VERSIONINFO): a tree of nodes, each a 16-bit
// total length, a 16-bit value length, a 16-bit type (0 binary, 1 text), a zero-terminated UTF-16 key
// and the value, with value and children aligned on 32 bits. The root "VS_VERSION_INFO" holds the fixed
// file information; "StringFileInfo" holds one table of text values per translation, "VarFileInfo" the
// "Translation" list. All numbers are little-endian. The build embeds one such block in every program.

constexpr quint32 kFixedFileInfoSignature = 0xFEEF04BD;
constexpr qsizetype kFixedFileInfoBytes = 13 * 4;
// Bigger blocks are refused: a real one is well under a kilobyte.
constexpr qsizetype kMaxVersionBlockBytes = 64 * 1024;

// File flags of the fixed file information.
enum VersionFileFlags : quint32 {
    VS_FF_DEBUG = 0x01,
    VS_FF_PRERELEASE = 0x02,
    VS_FF_PATCHED = 0x04,
    VS_FF_PRIVATEBUILD = 0x08,
    VS_FF_INFOINFERRED = 0x10,
    VS_FF_SPECIALBUILD = 0x20,
};

struct FixedFileInfo
{
    quint32 signature = 0;
    quint32 structVersion = 0;
    quint32 fileVersionMS = 0;
    quint32 fileVersionLS = 0;
    quint32 productVersionMS = 0;
    quint32 productVersionLS = 0;
    quint32 fileFlagsMask = 0;
    quint32 fileFlags = 0;
    quint32 fileOS = 0;
    quint32 fileType = 0;
    quint32 fileSubtype = 0;
    quint32 fileDateMS = 0;
    quint32 fileDateLS = 0;
};

// What the generator puts into a block.
struct VersionBlockContent
{
    quint16 language = 0x0419;
    quint16 codePage = 0x04E3;
    // major.minor.release.build, for file and product alike.
    quint16 major = 0, minor = 0, release = 0, build = 0;
    quint32 fileFlags = 0;
    // Key and text of each StringFileInfo value, in this order.
    QList<QPair<QString, QString>> strings;
};

QByteArray BuildVersionBlock(const VersionBlockContent &content);

// Looks values up in a block the way the platform's version query does: paths of keys separated by
// "\" ("\" alone for the root's value, "\StringFileInfo\041904E3\ProductName"), keys compared without
// regard to case. Every length and offset is checked against the node that holds it; a damaged node
// yields nothing, its intact siblings before it still do.
class VersionBlockReader
{
public:
    explicit VersionBlockReader(QByteArray block);

    // The root node is a "VS_VERSION_INFO" node that fits the block.
    bool IsWellFormed() const;
    // The value of a binary node (type 0).
    std::optional<QByteArray> BinaryValue(const QString &path) const;
    // The text of a text node (type 1) up to its terminating zero; nothing without a terminator.
    std::optional<QString> TextValue(const QString &path) const;

    struct Node
    {
        qsizetype start = 0, end = 0;
        quint16 valueLength = 0, type = 0;
        QString key;
        qsizetype valueStart = 0, valueEnd = 0, childrenStart = 0;
    };

private:
    std::optional<Node> find(const QString &path) const;

    QByteArray m_block;
};
