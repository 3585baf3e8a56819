/*
 * Writes a version resource as nested binary nodes and looks values up in one. Building runs from
 * the leaves to the root, because node() needs its children's finished bytes to pad and measure
 * itself. Reading goes the other way: find() walks down from the root one key per level,
 * parseNode() checks each node against the end of its parent, and the two value methods cut out
 * what the found node holds. Alignment counts from the node's own start when building and from the
 * block's start when reading; both agree because built nodes start on multiples of 4.
 */
#include "VersionBlock.h"

#include <QtEndian>

namespace {

const QString kRootKey = QStringLiteral("VS_VERSION_INFO");

// Adding 3 and clearing the two low bits rounds up: 5 becomes 8, and 8 stays 8.
qsizetype align4(qsizetype offset)
{
    return (offset + 3) & ~qsizetype(3);
}

void appendWord(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void appendDword(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void appendText(QByteArray &out, const QString &text)
{
    for (QChar c : text)
        appendWord(out, c.unicode());
    appendWord(out, 0);
}

void padTo4(QByteArray &out)
{
    out.append(align4(out.size()) - out.size(), '\0');
}

// One node: header, key, value and children, each child starting on a 32-bit boundary. `valueLength`
// counts bytes for binary values and UTF-16 units for text.
QByteArray node(const QString &key, quint16 type, quint16 valueLength, const QByteArray &value,
                const QList<QByteArray> &children = {})
{
    QByteArray out;
    // A placeholder: the length is known only once the children are in, and is written over these
    // two bytes at the end. It leaves out padding after the node, which the parent adds before the
    // next child.
    appendWord(out, 0);
    appendWord(out, valueLength);
    appendWord(out, type);
    appendText(out, key);
    padTo4(out);
    out.append(value);
    for (const QByteArray &child : children) {
        padTo4(out);
        out.append(child);
    }
    qToLittleEndian(quint16(out.size()), out.data());
    return out;
}

QByteArray textNode(const QString &key, const QString &text)
{
    QByteArray value;
    appendText(value, text);
    // The terminating zero counts as a unit: "1.0" has length 4 and takes 8 bytes.
    return node(key, 1, quint16(text.size() + 1), value);
}

quint16 wordAt(const QByteArray &block, qsizetype offset)
{
    return qFromLittleEndian<quint16>(block.constData() + offset);
}

std::optional<VersionBlockReader::Node> parseNode(const QByteArray &block, qsizetype start, qsizetype limit)
{
    if (start < 0 || start + 6 > limit)
        return std::nullopt;
    VersionBlockReader::Node n;
    n.start = start;
    const quint16 length = wordAt(block, start);
    // Every part of a node is made of 16-bit units, so an odd length is a damaged one.
    if (length < 6 || length % 2 != 0 || start + length > limit)
        return std::nullopt;
    n.end = start + length;
    n.valueLength = wordAt(block, start + 2);
    n.type = wordAt(block, start + 4);
    qsizetype at = start + 6;
    for (;; at += 2) {
        if (at + 2 > n.end)
            return std::nullopt;
        const quint16 unit = wordAt(block, at);
        if (unit == 0)
            break;
        n.key.append(QChar(unit));
    }
    // For "Translation", 6 header bytes, 22 of key and 2 of terminator make 30, so the value
    // starts at 32 and, being 4 bytes long, ends at 36. The clamp accepts a node that ends right
    // after its key without padding.
    n.valueStart = qMin(align4(at + 2), n.end);
    const qsizetype valueBytes = n.type == 1 ? qsizetype(n.valueLength) * 2 : qsizetype(n.valueLength);
    n.valueEnd = n.valueStart + valueBytes;
    if (n.valueEnd > n.end)
        return std::nullopt;
    n.childrenStart = qMin(align4(n.valueEnd), n.end);
    return n;
}

} // namespace

QByteArray BuildVersionBlock(const VersionBlockContent &content)
{
    QByteArray fixed;
    const quint32 versionMS = (quint32(content.major) << 16) | content.minor;
    const quint32 versionLS = (quint32(content.release) << 16) | content.build;
    // The order must be that of FixedFileInfo, which is read back by position; 0x3F covers the six
    // VersionFileFlags.
    for (quint32 field : {kFixedFileInfoSignature, quint32(0x00010000), versionMS, versionLS, versionMS, versionLS,
                          quint32(0x3F), content.fileFlags, quint32(0) /* OS: none of Windows's */,
                          quint32(1) /* application */, quint32(0), quint32(0), quint32(0)})
        appendDword(fixed, field);

    const QString translation = QStringLiteral("%1%2")
                                    .arg(content.language, 4, 16, QLatin1Char('0'))
                                    .arg(content.codePage, 4, 16, QLatin1Char('0'))
                                    .toUpper();
    QList<QByteArray> strings;
    for (const auto &[key, text] : content.strings)
        strings.append(textNode(key, text));
    const QByteArray table = node(translation, 1, 0, {}, strings);
    const QByteArray stringFileInfo = node(QStringLiteral("StringFileInfo"), 1, 0, {}, {table});

    QByteArray translationValue;
    // These are the same two words as in the table's key, so a reader can form that key from this
    // value.
    appendWord(translationValue, content.language);
    appendWord(translationValue, content.codePage);
    const QByteArray var = node(QStringLiteral("Translation"), 0, 4, translationValue);
    const QByteArray varFileInfo = node(QStringLiteral("VarFileInfo"), 1, 0, {}, {var});

    return node(kRootKey, 0, quint16(kFixedFileInfoBytes), fixed, {stringFileInfo, varFileInfo});
}

VersionBlockReader::VersionBlockReader(QByteArray block) : m_block(std::move(block)) {}

bool VersionBlockReader::IsWellFormed() const
{
    const auto root = parseNode(m_block, 0, m_block.size());
    return root && root->key.compare(kRootKey, Qt::CaseInsensitive) == 0;
}

std::optional<VersionBlockReader::Node> VersionBlockReader::find(const QString &path) const
{
    if (m_block.size() > kMaxVersionBlockBytes || !IsWellFormed())
        return std::nullopt;
    std::optional<Node> current = parseNode(m_block, 0, m_block.size());
    // The path "\" splits into no keys and so yields the root itself.
    for (const QString &key : path.split(QLatin1Char('\\'), Qt::SkipEmptyParts)) {
        std::optional<Node> found;
        qsizetype at = current->childrenStart;
        while (!found) {
            const std::optional<Node> child = parseNode(m_block, at, current->end);
            if (!child)
                return std::nullopt;
            if (child->key.compare(key, Qt::CaseInsensitive) == 0)
                found = child;
            // A parsed node is at least 6 bytes long, so the walk always advances; without a match
            // it ends when too few bytes remain for a header or a node is damaged. Of equal keys
            // the first wins.
            at = align4(child->end);
        }
        current = found;
    }
    return current;
}

std::optional<QByteArray> VersionBlockReader::BinaryValue(const QString &path) const
{
    const std::optional<Node> n = find(path);
    if (!n || n->type != 0)
        return std::nullopt;
    return m_block.mid(n->valueStart, n->valueEnd - n->valueStart);
}

std::optional<QString> VersionBlockReader::TextValue(const QString &path) const
{
    const std::optional<Node> n = find(path);
    if (!n || n->type != 1)
        return std::nullopt;
    QString text;
    for (qsizetype at = n->valueStart; at + 2 <= n->valueEnd; at += 2) {
        const quint16 unit = wordAt(m_block, at);
        // Units after the first zero are not returned, even when the value length covers them.
        if (unit == 0)
            return text;
        text.append(QChar(unit));
    }
    // An empty value needs no terminator; any other text without one is damaged.
    if (n->valueLength == 0)
        return text;
    return std::nullopt;
}
