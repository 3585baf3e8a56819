#pragma once

class GlobalHotKeys;

// The hot keys of an X11 session: passive key grabs on the root windows through Qt's own xcb
// connection, seen by a native event filter.
namespace X11HotKeys {

// The service for the running application, or nullptr when it does not run on the xcb platform.
GlobalHotKeys *Create();

} // namespace X11HotKeys
