#pragma once

class QWidget;

// Where a control sits in its parent: the parent's client area is shared out among its aligned children
// whenever the parent changes size, as the class library the views were designed with does. Qt has no
// such property; the views need it for zoom, for the sizing borders and for their hosted controls.
enum class TAlign { None, Top, Bottom, Left, Right, Client };

TAlign AlignOf(const QWidget *control);

// Stores the alignment and arranges the parent's aligned children at once, and again whenever the parent
// is resized or an aligned child is shown or hidden.
void SetAlign(QWidget *control, TAlign align);

// Shares out the parent's client area: top-aligned children first (in child order), then bottom, left
// and right, and the client-aligned ones get what is left. Hidden children take no room.
void AlignChildren(QWidget *parent);
