#pragma once

#include <QString>

#include <xcb/xcb.h>

#include <optional>
#include <vector>

// Top-level windows of an X11 display found by their exact title, as the watchdog finds the station's
// window and the station's tests find its hidden main form. Works over any xcb connection: the
// application's own (ApplicationConnection) or one a program opened itself.
namespace X11Windows {

// Titles longer than this are never read whole, and so match no title.
constexpr int kMaxTitleBytes = 64 * 1024;

// A window's title: its _NET_WM_NAME (UTF-8) when it has one, else its WM_NAME (type STRING as Latin-1,
// UTF8_STRING as UTF-8, COMPOUND_TEXT only when it is plain ASCII). Nothing when the window is gone,
// has neither, or its title is longer than kMaxTitleBytes or in another encoding.
std::optional<QString> WindowTitle(xcb_connection_t *connection, xcb_window_t window);

// The children of every root window, bottom of the stack first, as the server holds them: the programs'
// top-level windows, mapped or not, and the frames a window manager puts mapped ones into.
std::vector<xcb_window_t> TopLevelWindows(xcb_connection_t *connection);

// The top-level windows as the programs made them, topmost first: each root child, or, when it is a
// window manager's frame, the window it holds (the first one below it that carries WM_STATE).
std::vector<xcb_window_t> ClientWindows(xcb_connection_t *connection);

// Those client windows whose title equals `title` exactly, letter case included, topmost first.
std::vector<xcb_window_t> FindTopLevelWindows(xcb_connection_t *connection, const QString &title);
// The first of them, the topmost; XCB_WINDOW_NONE when there is none.
xcb_window_t FindTopLevelWindow(xcb_connection_t *connection, const QString &title);

enum class MapState { Unmapped, Unviewable, Viewable, Gone };
// Whether the window is mapped (Viewable: mapped and all its ancestors too).
MapState WindowMapState(xcb_connection_t *connection, xcb_window_t window);

// The running application's own connection when it runs on the xcb platform; nullptr otherwise.
xcb_connection_t *ApplicationConnection();

} // namespace X11Windows
