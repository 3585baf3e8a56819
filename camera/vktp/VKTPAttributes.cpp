/*
 * Cuts a message into key and value pairs and answers lookups by key. SetText fills the bounded
 * pair list and, beside it, a hash from lower-cased key to list position; the getters go through
 * that hash, so both must change together.
 */
#include "vktp/VKTPAttributes.h"

#include "DelphiFormat.h"

namespace {

// Blanks and control characters (everything up to the blank) around a key or value are not part of it.
QString trimControls(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= u' ')
        ++begin;
    while (end > begin && text[end - 1].unicode() <= u' ')
        --end;
    return text.mid(begin, end - begin).toString();
}

} // namespace

bool TColl::Add(const TAttribute &attribute)
{
    // m_capacity is the list's own limit, raised here from 0 to 64, 128 and so on; at MaxEntries
    // the add is refused.
    if (Count() == m_capacity) {
        if (m_capacity >= MaxEntries)
            return false;
        m_capacity = qMin(m_capacity + GrowthStep, int(MaxEntries));
        m_items.reserve(m_capacity);
    }
    m_items.append(attribute);
    return true;
}

const TAttribute *TColl::Get(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    // The pointer refers into the list, so it must not be kept across a change to it.
    return &m_items[index];
}

void TColl::Clear()
{
    m_items.clear();
    // Gives the memory back as well, matching the capacity of 0.
    m_items.squeeze();
    m_capacity = 0;
}

bool TColl::SetCapacity(int capacity)
{
    if (capacity < Count() || capacity > MaxEntries || capacity == m_capacity)
        return false;
    m_capacity = capacity;
    m_items.reserve(capacity);
    return true;
}

void TAttributes::SetText(const QString &text)
{
    m_text = text;
    m_pairs.Clear();
    m_index.clear();
    const QStringView all(m_text);
    qsizetype lineStart = 0;
    // The last line sets lineStart to size + 2, which ends the loop; text ending in CR LF just
    // yields one more empty line, skipped below.
    while (lineStart <= all.size()) {
        qsizetype lineEnd = all.indexOf(u"\r\n", lineStart);
        // The last line runs to the end of the text.
        if (lineEnd < 0)
            lineEnd = all.size();
        const QStringView line = all.mid(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 2;

        const qsizetype separator = line.indexOf(Separator);
        if (separator <= 0)
            continue;
        TAttribute pair{trimControls(line.left(separator)),
                        trimControls(line.mid(separator + Separator.size()))};
        // Skipped before the key is indexed, so a later line with the same key can still supply
        // the value.
        if (pair.Value.isEmpty())
            continue;
        const QString lowerKey = pair.Key.toLower();
        if (m_index.contains(lowerKey))
            continue;
        if (!m_pairs.Add(pair))
            break;
        // Indexed only after a successful add, when the new pair sits at Count() - 1.
        m_index.insert(lowerKey, m_pairs.Count() - 1);
    }
}

const TAttribute *TAttributes::find(const QString &key) const
{
    const auto found = m_index.constFind(key.toLower());
    return found == m_index.constEnd() ? nullptr : m_pairs.Get(found.value());
}

bool TAttributes::HasKey(const QString &key) const
{
    return find(key) != nullptr;
}

QString TAttributes::GetValue(const QString &key) const
{
    const TAttribute *pair = find(key);
    return pair ? pair->Value : QString();
}

int TAttributes::GetInteger(const QString &key) const
{
    // A stored "0" and a missing key both give 0; HasKey tells them apart.
    return StrToIntDef(GetValue(key), 0);
}

void TAttributes::Clear()
{
    m_text.clear();
    m_pairs.Clear();
    m_index.clear();
}
