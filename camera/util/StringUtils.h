#pragma once

#include <QString>

// Every occurrence of `from`, searched left to right and case-sensitively, replaced by `to`; the
// inserted text is not searched again. An empty `from` leaves the text as it is.
QString ReplaceAll(const QString &text, const QString &from, const QString &to);

// Value of one hexadecimal digit, "0".."9" and "A".."F" in either case; -1 for any other character.
int HexDigitValue(QChar c);

// The stored form of camera and proxy passwords: each Windows-1251 byte of the text XORed with the key's
// character at the same position (modulo the key length) and written as two lower-case hexadecimal
// digits. An obfuscation of the stored text, not a cipher.
QString HexXorEncode(const QString &key, const QString &text);

// The reverse of HexXorEncode. A pair that is no hexadecimal number stands for a blank; a last single
// character is ignored.
QString HexXorDecode(const QString &key, const QString &hexText);
