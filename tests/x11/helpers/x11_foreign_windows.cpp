// Maps plain X11 windows of other programs for the browser-rule tests: one window per argument
// triple "instance" "class" "title" (an empty class leaves WM_CLASS out), each 200 by 150 pixels.
// Prints the window ids in hexadecimal, one a line, then lives until its standard input closes.
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace {

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

void setText(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
             const std::string& text) {
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, property, type, 8,
                        static_cast<uint32_t>(text.size()), text.data());
}

} // namespace

int main(int argc, char** argv) {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_atom_t netWmName = atom(connection, "_NET_WM_NAME");
    const xcb_atom_t utf8 = atom(connection, "UTF8_STRING");
    for (int i = 1; i + 2 < argc; i += 3) {
        const xcb_window_t window = xcb_generate_id(connection);
        const uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
        const int16_t x = static_cast<int16_t>(80 + 60 * (i / 3));
        const int16_t y = static_cast<int16_t>(300 + 40 * (i / 3));
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, x, y, 200, 150, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
        const std::string instance = argv[i];
        const std::string className = argv[i + 1];
        const std::string title = argv[i + 2];
        if (!className.empty()) {
            std::string hint = instance;
            hint.push_back('\0');
            hint += className;
            hint.push_back('\0');
            setText(connection, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, hint);
        }
        setText(connection, window, netWmName, utf8, title);
        setText(connection, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, title);
        xcb_map_window(connection, window);
        std::printf("0x%x\n", window);
    }
    xcb_flush(connection);
    std::fflush(stdout);

    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {xcb_get_file_descriptor(connection), POLLIN, 0}};
    for (;;) {
        if (poll(fds, 2, -1) < 0)
            break;
        if (fds[0].revents) {
            char buffer[64];
            if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
                break;
        }
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection))
            std::free(event);
        if (xcb_connection_has_error(connection))
            break;
    }
    xcb_disconnect(connection);
    return 0;
}
