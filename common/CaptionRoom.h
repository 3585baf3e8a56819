#pragma once

#include <QRect>

class QMenuBar;
class QWidget;

// The forms are laid out at fixed places measured for the faces they name; where the machine gives a
// wider face, or the desktop's own font is larger, a caption would be cut. A caption that its place
// cannot hold takes the room it needs instead.
namespace CaptionRoom {

// The place a widget at `at` takes to be `width` pixels wide: it grows away from the edge its caption
// is aligned to (both ways when centred); a place that is wide enough stays as it is.
QRect Widened(const QRect &at, int width, Qt::Alignment alignment);

// The width the widget needs to show its caption whole: a label's text, a check box's or radio
// button's indicator and text, a push button's icon and text within its bevel, a group box's title, a
// tab widget's tabs. Its own width when it fits or is none of these.
int NeededWidth(const QWidget *widget);

// The width a menu bar needs to show every item, with its corner widgets; items that do not fit hide
// behind the bar's extension button.
int MenuBarWidth(const QMenuBar *bar);

// From now on every caption below the form (the form included) that its fixed place would cut takes the
// room it needs: when it is shown and when its text, font or size changes. A word-wrapped label grows
// downwards instead. Widgets that a layout places are left to the layout. A main window is kept as wide
// as its menu bar needs, so that no menu hides behind the bar's extension button.
void KeepWhole(QWidget *form);

// The widget and everything below it keep the places they are given, captions or not: what an operator
// designed (a view's items) is shown as the station will show it.
void LeaveAlone(QWidget *widget);

} // namespace CaptionRoom
