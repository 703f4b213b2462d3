#include "ui/XcbDesktopWindows.h"

#include "ui/XcbSupport.h"

#include <QGuiApplication>
#include <QStringList>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

using PropertyReply = xcbsupport::ReplyPtr<xcb_get_property_reply_t>;

constexpr quint32 kClassLength = 256; // in 32-bit units: 1024 characters
constexpr quint32 kTitleLength = 256;

PropertyReply takeProperty(xcb_connection_t* connection, xcb_get_property_cookie_t cookie) {
    xcb_generic_error_t* error = nullptr;
    PropertyReply reply(xcb_get_property_reply(connection, cookie, &error));
    std::free(error); // a window that went away meanwhile: no answer
    return reply;
}

QByteArray propertyBytes(const PropertyReply& reply) {
    if (!reply || reply->format != 8)
        return {};
    const int length = xcb_get_property_value_length(reply.get());
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())), length);
}

} // namespace

bool XcbDesktopWindows::InWaylandSession() {
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           qEnvironmentVariable("XDG_SESSION_TYPE").compare(QLatin1String("wayland"), Qt::CaseInsensitive) ==
               0;
}

std::unique_ptr<XcbDesktopWindows> XcbDesktopWindows::ForCurrentDisplay() {
    // Under Xwayland the X server knows only its own clients: with a Wayland browser in front it
    // names no window or a stale one, and the rule would hide the window for good.
    if (QGuiApplication::platformName() != QLatin1String("xcb") || InWaylandSession())
        return nullptr;
    return Open(QString());
}

std::unique_ptr<XcbDesktopWindows> XcbDesktopWindows::Open(const QString& displayName) {
    const QByteArray name = displayName.toLocal8Bit();
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(name.isEmpty() ? nullptr : name.constData(), &screenNumber);
    if (!connection || xcb_connection_has_error(connection)) {
        if (connection)
            xcb_disconnect(connection);
        return nullptr;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    if (screens.rem == 0) {
        xcb_disconnect(connection);
        return nullptr;
    }
    return std::unique_ptr<XcbDesktopWindows>(new XcbDesktopWindows(connection, screens.data->root));
}

XcbDesktopWindows::XcbDesktopWindows(xcb_connection_t* connection, quint32 root)
    : m_connection(connection), m_root(root) {
    m_netActiveWindow = xcbsupport::InternAtom(m_connection, "_NET_ACTIVE_WINDOW");
    m_netWmName = xcbsupport::InternAtom(m_connection, "_NET_WM_NAME");
    m_utf8String = xcbsupport::InternAtom(m_connection, "UTF8_STRING");
}

XcbDesktopWindows::~XcbDesktopWindows() {
    xcb_disconnect(m_connection);
}

DesktopWindows::WindowId XcbDesktopWindows::ForegroundWindow() {
    // Read with any type: some window managers store it as WINDOW, others as CARDINAL.
    const PropertyReply reply =
        takeProperty(m_connection, xcb_get_property(m_connection, 0, m_root, m_netActiveWindow,
                                                    XCB_GET_PROPERTY_TYPE_ANY, 0, 1));
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) >= 4) {
        quint32 window = 0;
        std::memcpy(&window, xcb_get_property_value(reply.get()), sizeof window);
        if (window != XCB_WINDOW_NONE)
            return window;
        return 0; // the window manager says nothing is active
    }
    return InputFocus();
}

DesktopWindows::WindowId XcbDesktopWindows::InputFocus() {
    xcbsupport::ReplyPtr<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    if (!reply || reply->focus == XCB_INPUT_FOCUS_POINTER_ROOT || reply->focus == XCB_WINDOW_NONE ||
        reply->focus == m_root)
        return 0;
    return reply->focus;
}

std::optional<QStringList> XcbDesktopWindows::ClassHint(WindowId window) {
    const PropertyReply reply =
        takeProperty(m_connection, xcb_get_property(m_connection, 0, static_cast<xcb_window_t>(window),
                                                    XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, kClassLength));
    if (!reply || reply->type == XCB_ATOM_NONE)
        return std::nullopt;
    QByteArray bytes = propertyBytes(reply);
    if (bytes.endsWith('\0'))
        bytes.chop(1);
    QStringList parts;
    for (const QByteArray& part : bytes.split('\0'))
        parts << QString::fromLatin1(part);
    return parts;
}

std::optional<QString> XcbDesktopWindows::ClassName(WindowId window) {
    // WM_CLASS holds the instance name, then the class name.
    const std::optional<QStringList> hint = ClassHint(window);
    if (!hint || hint->size() < 2)
        return std::nullopt;
    return hint->at(1);
}

QString XcbDesktopWindows::Title(WindowId window) {
    // Both names asked for at once: one round trip whichever of them the window has.
    const auto id = static_cast<xcb_window_t>(window);
    const xcb_get_property_cookie_t netName =
        xcb_get_property(m_connection, 0, id, m_netWmName, m_utf8String, 0, kTitleLength);
    const xcb_get_property_cookie_t plainName =
        xcb_get_property(m_connection, 0, id, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, kTitleLength);
    const PropertyReply netReply = takeProperty(m_connection, netName);
    const PropertyReply plainReply = takeProperty(m_connection, plainName);
    if (netReply && netReply->type == m_utf8String)
        return QString::fromUtf8(propertyBytes(netReply));
    if (!plainReply || plainReply->type == XCB_ATOM_NONE)
        return QString();
    const QByteArray bytes = propertyBytes(plainReply);
    if (plainReply->type == m_utf8String)
        return QString::fromUtf8(bytes);
    return QString::fromLatin1(bytes); // STRING is Latin-1; compound text is read as far as it is
}
