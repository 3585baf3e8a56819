#pragma once

#include <QString>

// Folders of the user's desktop session.
class TSpecialFolder
{
public:
    // The user's folder for application settings with a trailing "/": $XDG_CONFIG_HOME when it is set
    // to an absolute path, else ~/.config; empty when neither can be found.
    static QString AppData();
};
