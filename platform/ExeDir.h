#pragma once

#include <QString>

// The folder of the running program (`<exe dir>`): configuration tree, templates, logs and the
// installation settings are found relative to it. The environment variable SUITE_EXE_DIR overrides it
// (tests point it at a temporary folder); this is the only place that reads it.
QString ExeDir();

// A path below `<exe dir>`: ExePath("cfg/IPCams") -> "<exe dir>/cfg/IPCams".
QString ExePath(const QString &relative);
