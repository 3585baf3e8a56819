#pragma once

#include <QHash>
#include <QList>
#include <QString>

// The `Key: Value` pairs of one VKTP message, as the server wrote them.

struct TAttribute
{
    QString Key;
    QString Value;
};

// The pair list of one message. It grows in steps of 64 and stops at 32768 entries, so a server that
// sends an endless list of pairs costs a bounded amount of memory: pairs beyond the limit are ignored.
class TColl
{
public:
    static constexpr int GrowthStep = 64;
    static constexpr int MaxEntries = 32768;

    int Count() const { return int(m_items.size()); }
    int Capacity() const { return m_capacity; }

    // False when the list is full.
    bool Add(const TAttribute &attribute);
    // Nothing outside 0 .. Count()-1.
    const TAttribute *Get(int index) const;
    void Clear();
    // Refused (false) below the count, above MaxEntries or when unchanged.
    bool SetCapacity(int capacity);

private:
    QList<TAttribute> m_items;
    int m_capacity = 0;
};

class TAttributes
{
public:
    static inline const QString Separator = QStringLiteral(": ");

    // Keeps the text and cuts it into pairs: lines end with CR LF, a pair needs a key before the first
    // ": " and a non-empty value; blanks and control characters around both are dropped; the first
    // non-empty value of a key (compared without regard to case) wins.
    void SetText(const QString &text);
    const QString &Text() const { return m_text; }
    const TColl &Pairs() const { return m_pairs; }

    bool HasKey(const QString &key) const;
    // Empty when the key is missing.
    QString GetValue(const QString &key) const;
    QString Values(const QString &key) const { return GetValue(key); }
    // 0 when the key is missing or its value is no integer.
    int GetInteger(const QString &key) const;
    void Clear();

private:
    const TAttribute *find(const QString &key) const;

    QString m_text;
    TColl m_pairs;
    // Lower-cased key -> position in m_pairs; keys are unique there, so a lookup stays cheap even for a
    // message with thousands of pairs.
    QHash<QString, int> m_index;
};
