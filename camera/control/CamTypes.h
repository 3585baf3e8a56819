#pragma once

#include <QString>

// Small value types of the camera control that its settings, its file and its widget share.

// What the control announces through OnStatus; numbered 0 to 3 in this order.
enum class TCamStatus { stConnecting, stConnected, stDisconnecting, stDisconnected };

enum class TCaptionPosition { cpTop, cpCenter, cpBottom };
enum class TCaptionAlign { caLeft, caCenter, caRight };
