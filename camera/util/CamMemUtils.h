#pragma once

#include <QtGlobal>

// Searches over counted byte ranges (stream data is not zero-terminated). A "set" is a zero-terminated
// list of characters. Pointers returned point into Data; "none" is nullptr.

// First of Count bytes that is in Set; none when Count is 0 or Data or Set is empty.
const char *MemScanAny(const char *data, const char *set, qsizetype count);
// True when the first n bytes are equal.
bool MemEqual(const char *a, const char *b, qsizetype n);
// First occurrence of the non-empty zero-terminated Text within Count bytes; none when Count is
// smaller than the length of Text.
const char *MemFind(const char *data, const char *text, qsizetype count);
// The same for a counted text.
const char *MemFind(const char *data, qsizetype count, const char *text, qsizetype textLength);
// First position i with 0 <= i <= Count - 2 whose two bytes equal the two bytes of Pair; none when
// Count < 2.
const char *MemFindPair(const char *data, const char *pair, qsizetype count);
// Number of leading bytes that are all in Set (Count when all are); 0 when Count is 0 or Set is empty.
qsizetype MemSpanAny(const char *data, const char *set, qsizetype count);
// Number of leading bytes none of which is in Set (Count when there is none); Count when Set is
// empty; 0 when Count is 0.
qsizetype MemCSpanAny(const char *data, const char *set, qsizetype count);
// The two above over a zero-terminated text.
qsizetype StrSpanAny(const char *text, const char *set);
qsizetype StrCSpanAny(const char *text, const char *set);
// First ch in the text; the text itself when ch is the zero character; none when absent.
const char *StrScanChar(const char *text, char ch);
