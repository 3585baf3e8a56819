#include "VistaFuncs.h"

#include "WinVersion.h"

#include <QFont>
#include <QFontDatabase>
#include <QWidget>

bool IsWindowsVistaOrLater()
{
    const WindowsFacts facts = QueryWindowsFacts();
    return facts.query != VersionQuery::Refused && facts.major > 5;
}

void SetDefaultGUIFont(QFont &font)
{
    font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
}

void SetIconTitleFont(QFont &font)
{
    // The desktop names no separate icon-title font; its general font is what icon titles use.
    SetDefaultGUIFont(font);
}

void SetIconTitleFont(QWidget *widget)
{
    if (!widget)
        return;
    QFont font;
    SetIconTitleFont(font);
    widget->setFont(font);
}

void SetExplorerTheme(QWidget *)
{
}
