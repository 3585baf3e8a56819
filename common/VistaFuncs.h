#pragma once

class QFont;
class QWidget;

// Font and theme routines of the programs' forms.

// The system reports a major version above 5 (Windows Vista or later); never on Linux.
bool IsWindowsVistaOrLater();

// The desktop's general user-interface font: the font the forms, the splash and the player's windows use.
void SetDefaultGUIFont(QFont &font);
void SetIconTitleFont(QFont &font);
void SetIconTitleFont(QWidget *widget);

// The "explorer" look of tree views from Windows Vista on. Linux has no such theme class and Vista is
// never detected, so the view keeps the desktop's own look.
void SetExplorerTheme(QWidget *widget);
