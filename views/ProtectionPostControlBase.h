#pragma once

#include <QWidget>

// The guard-post panel's base: a focusable control that paints itself. The item containers of a view
// place their hosted controls through the views' own control base; this alias is the one place where
// the panel's base is named.
using TProtectionPostControlBase = QWidget;
