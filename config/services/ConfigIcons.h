#pragma once

#include "tree/ConfigNode.h"

#include <QIcon>

// The configurator's pictures, taken from the desktop style's standard ones.
namespace ConfigIcons {

QIcon Node(TNodeKind kind);
QIcon Folder();
QIcon Template();
// The header bands' icons.
QIcon Configuration();
QIcon NewFile();

} // namespace ConfigIcons
