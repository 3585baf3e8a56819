/*
 * Finds windows by title through blocking requests on whatever xcb connection the caller passes. A
 * search goes from TopLevelWindows to ClientWindows, which turns the stacking order round and
 * looks inside frames, then to windowTitles, whose texts are compared with the one wanted. Nothing
 * is kept between calls: atoms, trees and titles are fetched anew, so a result is a snapshot and a
 * window in it may be gone before it is used. The exported functions that take a connection turn
 * down a null or broken one, themselves or through the function they call; the helpers in the
 * unnamed namespace rely on that.
 */
#include "X11Windows.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// xcb allocates replies with malloc, so they have to go back through free; the default deleter of
// unique_ptr would use delete.
struct FreeDeleter
{
    void operator()(void *p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// Waits for one round trip. The argument 1 means "only if it exists": a name no program has
// interned yet yields XCB_ATOM_NONE instead of a new atom, and so does a failed request.
xcb_atom_t internAtom(xcb_connection_t *connection, const char *name)
{
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Fetched once per batch of titles, one round trip for each atom. A type atom may be
// XCB_ATOM_NONE; decodeTitle sorts out replies of type NONE first, so such an atom equals no
// property's type.
struct Atoms
{
    xcb_atom_t netWmName = XCB_ATOM_NONE;
    xcb_atom_t utf8String = XCB_ATOM_NONE;
    xcb_atom_t compoundText = XCB_ATOM_NONE;

    explicit Atoms(xcb_connection_t *connection)
        : netWmName(internAtom(connection, "_NET_WM_NAME")),
          utf8String(internAtom(connection, "UTF8_STRING")),
          compoundText(internAtom(connection, "COMPOUND_TEXT"))
    {
    }
};

// Only sends the request; the caller collects the answer with propertyReply. The limit comes to
// (65536 + 3) / 4 = 16384 units, so a title of exactly 65536 bytes still fits and a longer one
// leaves bytes_after above zero.
xcb_get_property_cookie_t askTitle(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property)
{
    // Lengths are counted in 32-bit units.
    return xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0,
                            (X11Windows::kMaxTitleBytes + 3) / 4);
}

// The reply, or nothing when the server answered with an error (the window is gone).
Reply<xcb_get_property_reply_t> propertyReply(xcb_connection_t *connection, xcb_get_property_cookie_t cookie)
{
    // xcb hands the error over to the caller, who has to free it. A broken connection gives
    // neither reply nor error, and the result is null then too.
    xcb_generic_error_t *error = nullptr;
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, cookie, &error));
    if (error) {
        std::free(error);
        reply.reset();
    }
    return reply;
}

// Missing lets windowTitles try the older property; Unreadable means the property is there but
// cannot be turned into text, and ends the attempt.
enum class Read { Missing, Title, Unreadable };

// One title property's reply as text.
Read decodeTitle(const Atoms &atoms, xcb_get_property_reply_t *reply, QString *title)
{
    // A null reply counts as missing because the second pass of windowTitles hands its replies
    // over unchecked. Type NONE is the server's way of saying that the window lacks the property.
    if (!reply || reply->type == XCB_ATOM_NONE)
        return Read::Missing;
    // Text comes in 8-bit items. Bytes left over mean the title was cut at the limit, and a part
    // of a title must not be compared as if it were the whole.
    if (reply->format != 8 || reply->bytes_after > 0)
        return Read::Unreadable;
    const auto *bytes = static_cast<const char *>(xcb_get_property_value(reply));
    const int length = xcb_get_property_value_length(reply);
    if (length < 0 || length > X11Windows::kMaxTitleBytes)
        return Read::Unreadable;
    // Built with an explicit length, since a property's value carries no terminating zero.
    const QByteArray value(bytes, length);
    if (reply->type == atoms.utf8String) {
        *title = QString::fromUtf8(value);
        return Read::Title;
    }
    if (reply->type == XCB_ATOM_STRING) {
        *title = QString::fromLatin1(value);
        return Read::Title;
    }
    if (reply->type == atoms.compoundText) {
        // Plain ASCII is the same in compound text; anything else switches character sets by escapes.
        for (const char c : value) {
            if (static_cast<unsigned char>(c) >= 0x80 || c == '\x1b')
                return Read::Unreadable;
        }
        *title = QString::fromLatin1(value);
        return Read::Title;
    }
    return Read::Unreadable;
}

// The titles of many windows at once: every request is sent before the first answer is awaited.
std::vector<std::optional<QString>> windowTitles(xcb_connection_t *connection, const std::vector<xcb_window_t> &windows)
{
    const Atoms atoms(connection);
    // Slot i belongs to windows[i] throughout, and stays empty unless a title could be read.
    std::vector<std::optional<QString>> titles(windows.size());
    std::vector<xcb_get_property_cookie_t> netCookies;
    netCookies.reserve(windows.size());
    for (const xcb_window_t window : windows)
        netCookies.push_back(askTitle(connection, window, atoms.netWmName));
    // Holds positions in `windows`, not window ids, so that the second pass can write into the
    // right slot.
    std::vector<size_t> withoutNetName;
    for (size_t i = 0; i < windows.size(); ++i) {
        // A window gone meanwhile answers with an error and has no title.
        const Reply<xcb_get_property_reply_t> reply = propertyReply(connection, netCookies[i]);
        if (!reply)
            continue;
        QString title;
        switch (decodeTitle(atoms, reply.get(), &title)) {
        case Read::Title:
            titles[i] = title;
            break;
        // Only a missing _NET_WM_NAME leads to WM_NAME; an unreadable one leaves the window
        // without a title.
        case Read::Missing:
            withoutNetName.push_back(i);
            break;
        case Read::Unreadable:
            break;
        }
    }
    std::vector<xcb_get_property_cookie_t> wmCookies;
    wmCookies.reserve(withoutNetName.size());
    for (const size_t i : withoutNetName)
        wmCookies.push_back(askTitle(connection, windows[i], XCB_ATOM_WM_NAME));
    // k counts the second batch: with withoutNetName = {2, 5}, k = 1 reads the second answer and
    // fills titles[5].
    for (size_t k = 0; k < withoutNetName.size(); ++k) {
        const Reply<xcb_get_property_reply_t> reply = propertyReply(connection, wmCookies[k]);
        QString title;
        if (decodeTitle(atoms, reply.get(), &title) == Read::Title)
            titles[withoutNetName[k]] = title;
    }
    return titles;
}

// How deep below a root child a window manager's frame may hold the client window.
constexpr int kFrameDepth = 4;

// Bottom of the stack first. A window that is gone has no children here. The ids are copied
// because the reply that holds them is freed on return.
std::vector<xcb_window_t> childrenOf(xcb_connection_t *connection, xcb_window_t window)
{
    const Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
    if (!tree)
        return {};
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    return std::vector<xcb_window_t>(children, children + xcb_query_tree_children_length(tree.get()));
}

// A length of 0 fetches the type without any data, which is enough to tell whether the property is
// set, even to an empty value.
bool hasProperty(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property)
{
    const Reply<xcb_get_property_reply_t> reply =
        propertyReply(connection, xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0));
    return reply && reply->type != XCB_ATOM_NONE;
}

// The first window below `window`, within `depth` levels, that a window manager manages (WM_STATE).
xcb_window_t managedBelow(xcb_connection_t *connection, xcb_atom_t wmState, xcb_window_t window, int depth)
{
    // Ends the recursion: called with 4, the search tests windows one to four levels below the
    // start and no deeper.
    if (depth == 0)
        return XCB_WINDOW_NONE;
    // Depth first: each child is tested before its own descendants, and a whole branch before the
    // next sibling. Every test waits for the server.
    for (const xcb_window_t child : childrenOf(connection, window)) {
        if (hasProperty(connection, child, wmState))
            return child;
        if (const xcb_window_t found = managedBelow(connection, wmState, child, depth - 1))
            return found;
    }
    return XCB_WINDOW_NONE;
}

} // namespace

namespace X11Windows {

std::vector<xcb_window_t> ClientWindows(xcb_connection_t *connection)
{
    std::vector<xcb_window_t> clients;
    if (!connection || xcb_connection_has_error(connection))
        return clients;
    // Without this atom no window can carry the property, so the frame search is skipped and the
    // root children are taken as they are.
    const xcb_atom_t wmState = internAtom(connection, "WM_STATE");
    const std::vector<xcb_window_t> topLevels = TopLevelWindows(connection);
    // TopLevelWindows lists the bottom first, so walking backwards puts the topmost first. Root
    // children A, F from the bottom up, where F frames C, give C, A. With several screens the last
    // screen's windows lead.
    for (auto it = topLevels.rbegin(); it != topLevels.rend(); ++it) {
        xcb_window_t client = *it;
        if (wmState != XCB_ATOM_NONE && !hasProperty(connection, client, wmState)) {
            // If nothing managed is found below, the root child itself stays in the list, so there
            // is one entry for each root child.
            if (const xcb_window_t framed = managedBelow(connection, wmState, client, kFrameDepth))
                client = framed;
        }
        clients.push_back(client);
    }
    return clients;
}

std::optional<QString> WindowTitle(xcb_connection_t *connection, xcb_window_t window)
{
    if (!connection || xcb_connection_has_error(connection))
        return std::nullopt;
    // The braces make a list of one window, and windowTitles returns one slot per window, so
    // front() is there even when the window has no title.
    return windowTitles(connection, {window}).front();
}

std::vector<xcb_window_t> TopLevelWindows(xcb_connection_t *connection)
{
    std::vector<xcb_window_t> windows;
    if (!connection || xcb_connection_has_error(connection))
        return windows;
    // Every screen is asked before the first answer is awaited; a screen whose query fails is left
    // out.
    std::vector<xcb_query_tree_cookie_t> cookies;
    for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection)); it.rem; xcb_screen_next(&it))
        cookies.push_back(xcb_query_tree(connection, it.data->root));
    for (const xcb_query_tree_cookie_t cookie : cookies) {
        const Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(connection, cookie, nullptr));
        if (!tree)
            continue;
        const xcb_window_t *children = xcb_query_tree_children(tree.get());
        windows.insert(windows.end(), children, children + xcb_query_tree_children_length(tree.get()));
    }
    return windows;
}

std::vector<xcb_window_t> FindTopLevelWindows(xcb_connection_t *connection, const QString &title)
{
    if (!connection || xcb_connection_has_error(connection))
        return {};
    const std::vector<xcb_window_t> windows = ClientWindows(connection);
    const std::vector<std::optional<QString>> titles = windowTitles(connection, windows);
    std::vector<xcb_window_t> found;
    for (size_t i = 0; i < windows.size(); ++i) {
        // A window without a readable title matches nothing, not even an empty text.
        if (titles[i] && *titles[i] == title)
            found.push_back(windows[i]);
    }
    return found;
}

xcb_window_t FindTopLevelWindow(xcb_connection_t *connection, const QString &title)
{
    const std::vector<xcb_window_t> found = FindTopLevelWindows(connection, title);
    return found.empty() ? xcb_window_t(XCB_WINDOW_NONE) : found.front();
}

MapState WindowMapState(xcb_connection_t *connection, xcb_window_t window)
{
    if (!connection || xcb_connection_has_error(connection))
        return MapState::Gone;
    xcb_generic_error_t *error = nullptr;
    const Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), &error));
    // free accepts null, so the error needs no test. A missing reply, whether the window or the
    // connection is gone, becomes Gone.
    std::free(error);
    if (!attributes)
        return MapState::Gone;
    switch (attributes->map_state) {
    case XCB_MAP_STATE_VIEWABLE:
        return MapState::Viewable;
    // Mapped itself, but with an unmapped ancestor, such as a frame that is hidden.
    case XCB_MAP_STATE_UNVIEWABLE:
        return MapState::Unviewable;
    default:
        return MapState::Unmapped;
    }
}

// qGuiApp is null before the application object exists, and the interface is null on other
// platforms. The connection belongs to Qt, so callers must not close it.
xcb_connection_t *ApplicationConnection()
{
    const auto *application = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return application ? application->connection() : nullptr;
}

} // namespace X11Windows
