#pragma once
// What the program's X11 code shares: replies freed as the library allocates them, atoms by name,
// the application's own connection, and the atom list of a window property.
#include <xcb/xcb.h>

#include <memory>
#include <vector>

namespace xcbsupport {

struct FreeReply {
    void operator()(void* reply) const;
};
template <typename Reply> using ReplyPtr = std::unique_ptr<Reply, FreeReply>;

// XCB_ATOM_NONE when the server gives no answer.
xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name);

// The application's X connection on the xcb platform; null elsewhere (the offscreen platform
// answers for X11 too, without a connection).
xcb_connection_t* ApplicationConnection();

// The atoms of a 32-bit ATOM property of `window`; empty when it has none.
std::vector<xcb_atom_t> AtomList(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property);

} // namespace xcbsupport
