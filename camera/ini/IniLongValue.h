#pragma once

#include "IniDocument.h"

#include <QString>
#include <QStringList>

// How the locked INI file lays a value of any length and with line breaks over the keys of one
// section. Key K holds chunk 1; from two chunks on, K__$Count holds their number, K__$Hash the hash of
// chunk 1 and K__$Line2 ... K__$Line<n> the other chunks. The hash lets a reader notice that someone
// rewrote K without its companions and not join chunks that no longer belong to it.

// At most this many characters per stored chunk, so a quoted chunk still fits a single raw read.
inline constexpr qsizetype kIniChunkLimit = 0xFFFC;

// Stands for a line feed inside a stored value: "<@\n@>" with a real backslash and letter n.
QString IniLineBreakMarker();

QString IniCountKey(const QString &key);
QString IniHashKey(const QString &key);
QString IniLineKey(const QString &key, int chunkNumber);

// A check value over the text's Windows-1251 bytes (not a secret): h += byte, h -= rotl(h, 13).
qint32 IniValueHash(const QString &text);

struct IniValueChunks
{
    QStringList chunks;      // as stored: quoted where blanks or quotes at an end would be lost
    qint32 firstChunkHash = 0; // of chunk 1 before quoting
};

// Line feeds become the marker, carriage returns are dropped; an empty value has no chunks. Characters
// that Windows-1251 lacks are replaced first, as the file would replace them anyway, so chunk sizes and
// the hash are those of the text that lands in the file.
IniValueChunks SplitIniValue(const QString &value);

// Joins a stored value again; the continuation chunks count only when K__$Count is above 1 and
// K__$Hash matches chunk 1. Markers read back as CR LF.
QString ReadIniValue(const IniDocument &document, const QString &section, const QString &key,
                     const QString &defaultValue);

// Writes the chunks after K's old companions were removed; no chunks store an empty K.
void StoreIniValue(IniDocument &document, const QString &section, const QString &key, const IniValueChunks &value);

enum class CompanionRemoval { KeepKey, AlsoKey };

// Removes K__$Count, K__$Hash and the K__$Line<i> keys that K__$Count covers (when K__$Count holds an
// integer). The work is bounded by the keys actually present, whatever count the file claims.
// Returns true when anything was removed.
bool RemoveIniValueCompanions(IniDocument &document, const QString &section, const QString &key,
                              CompanionRemoval removal);
