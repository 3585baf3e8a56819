/*
 * Searches counted byte ranges and zero-terminated texts for characters, pairs and substrings. The
 * set searches share one membership test that walks the set for each byte, so their cost grows
 * with the count times the length of the set. The functions for zero-terminated text measure it
 * first and hand it to the counted ones.
 */
#include "util/CamMemUtils.h"

#include <cstring>
#include <string_view>

namespace {

// The terminating zero ends the walk, so a zero byte in the data belongs to no set.
bool inSet(char c, const char *set)
{
    for (const char *s = set; *s; ++s) {
        if (*s == c)
            return true;
    }
    return false;
}

} // namespace

const char *MemScanAny(const char *data, const char *set, qsizetype count)
{
    if (count <= 0 || !data || !set || !*set)
        return nullptr;
    for (qsizetype i = 0; i < count; ++i) {
        if (inSet(data[i], set))
            return data + i;
    }
    return nullptr;
}

bool MemEqual(const char *a, const char *b, qsizetype n)
{
    // The count is tested first, so the pointers are not touched when there is nothing to compare.
    return n <= 0 || std::memcmp(a, b, size_t(n)) == 0;
}

const char *MemFind(const char *data, qsizetype count, const char *text, qsizetype textLength)
{
    if (!data || !text || textLength <= 0 || count < textLength)
        return nullptr;
    // The views carry their lengths, so zero bytes in the data or the text are compared like any
    // others.
    const std::string_view haystack(data, size_t(count));
    const size_t at = haystack.find(std::string_view(text, size_t(textLength)));
    return at == std::string_view::npos ? nullptr : data + at;
}

const char *MemFind(const char *data, const char *text, qsizetype count)
{
    if (!text)
        return nullptr;
    return MemFind(data, count, text, qsizetype(std::strlen(text)));
}

const char *MemFindPair(const char *data, const char *pair, qsizetype count)
{
    if (!data || !pair || count < 2)
        return nullptr;
    // The end lies one byte early, so a hit always has a second byte inside the range for p[1].
    const char *end = data + count - 1;
    for (const char *p = data; p < end;) {
        const void *hit = std::memchr(p, pair[0], size_t(end - p));
        if (!hit)
            return nullptr;
        p = static_cast<const char *>(hit);
        if (p[1] == pair[1])
            return p;
        // Moves on by one byte, not two: in "aab" the pair "ab" fails at 0 and is found at 1.
        ++p;
    }
    return nullptr;
}

qsizetype MemSpanAny(const char *data, const char *set, qsizetype count)
{
    if (count <= 0 || !data || !set || !*set)
        return 0;
    qsizetype i = 0;
    while (i < count && inSet(data[i], set))
        ++i;
    return i;
}

qsizetype MemCSpanAny(const char *data, const char *set, qsizetype count)
{
    if (count <= 0 || !data)
        return 0;
    if (!set || !*set)
        return count;
    qsizetype i = 0;
    while (i < count && !inSet(data[i], set))
        ++i;
    return i;
}

qsizetype StrSpanAny(const char *text, const char *set)
{
    return text ? MemSpanAny(text, set, qsizetype(std::strlen(text))) : 0;
}

qsizetype StrCSpanAny(const char *text, const char *set)
{
    return text ? MemCSpanAny(text, set, qsizetype(std::strlen(text))) : 0;
}

const char *StrScanChar(const char *text, char ch)
{
    if (!text)
        return nullptr;
    // strchr would find the terminator and return the end of the text instead.
    if (ch == '\0')
        return text;
    return std::strchr(text, ch);
}
