#pragma once

#include <QByteArray>

class QColor;

// A small JPEG whose picture depends on index, made with Qt's own JPEG writer (test data only).
QByteArray MakeTestJpeg(int width, int height, int index, int quality = 80);

// A JPEG of one colour, so that every pixel of a camera's picture can be told from what is around it.
QByteArray MakeSolidJpeg(int width, int height, const QColor &color);

// The same JPEG with a comment segment holding index right after its start marker, so that frames of
// one picture stay distinguishable.
QByteArray MakeNumberedJpeg(const QByteArray &jpeg, int index);
// The index of a numbered JPEG, -1 when it has none.
int JpegNumber(const QByteArray &jpeg);
