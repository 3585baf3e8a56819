#pragma once

// What a picture's drawing of texts learnt (TCamImage's own, kept apart so that its units share it).

#include "image/CamImage.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <algorithm>
#include <utility>
#include <vector>

namespace camimagetext {

// The last few values looked up, the latest first; the oldest goes when a new one comes.
template <typename Key, typename Value, size_t Capacity>
class RecentValues
{
public:
    template <typename Make>
    const Value &get(const Key &key, Make &&make)
    {
        for (size_t i = 0; i < m_entries.size(); ++i) {
            if (m_entries[i].first == key) {
                if (i > 0)
                    std::rotate(m_entries.begin(), m_entries.begin() + qsizetype(i), m_entries.begin() + qsizetype(i) + 1);
                return m_entries.front().second;
            }
        }
        if (m_entries.size() == Capacity)
            m_entries.pop_back();
        m_entries.insert(m_entries.begin(), {key, make()});
        return m_entries.front().second;
    }

private:
    std::vector<std::pair<Key, Value>> m_entries;
};

struct FontRequest
{
    QString faceName;
    int width, height, weight;
    bool italic, underline, strikeOut;
    bool operator==(const FontRequest &) const = default;
};

struct Extent
{
    QFont font;
    QString text;
    bool operator==(const Extent &) const = default;
};

struct TextPicture
{
    QFont font;
    QString text;
    int flags;
    QSize target;
    QRect visible;  // within the target
    QColor textColor, bkColor;
    TCamImage::BackgroundMode bkMode;
    bool operator==(const TextPicture &) const = default;
};

} // namespace camimagetext

struct TCamImage::TextCache
{
    camimagetext::RecentValues<camimagetext::FontRequest, QFont, 8> fonts;
    camimagetext::RecentValues<camimagetext::Extent, int, 16> widths;
    camimagetext::RecentValues<QFont, int, 4> heights;
    camimagetext::RecentValues<camimagetext::TextPicture, QImage, 8> pictures;
    int layouts = 0;
};
