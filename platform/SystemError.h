#pragma once

#include <QString>

// The system's own text for an errno code, as the user's messages show it ("No such file or directory").
QString SystemErrorText(int errnoCode);
