#include "main/SessionPlatform.h"

#include "ui/XcbDesktopWindows.h"

#include <xcb/xcb.h>

#include <cstring>

namespace sessionplatform {

namespace {

bool platformArgumentGiven(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return true;
    }
    return false;
}

bool xServerAnswers() {
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool answers = connection && !xcb_connection_has_error(connection);
    if (connection)
        xcb_disconnect(connection);
    return answers;
}

bool g_applied = false;

} // namespace

QByteArray ChosenPlatform(const Session& session) {
    if (!session.userPlatform.isEmpty() || session.platformArgument || !session.waylandSession ||
        !session.xServerAnswers)
        return {};
    return QByteArrayLiteral("xcb");
}

Session CurrentSession(int argc, char** argv) {
    Session session;
    session.userPlatform = qgetenv("QT_QPA_PLATFORM");
    session.platformArgument = platformArgumentGiven(argc, argv);
    session.waylandSession = XcbDesktopWindows::InWaylandSession();
    if (session.userPlatform.isEmpty() && !session.platformArgument && session.waylandSession)
        session.xServerAnswers = xServerAnswers();
    return session;
}

void ApplyChoice(int argc, char** argv) {
    const QByteArray platform = ChosenPlatform(CurrentSession(argc, argv));
    if (platform.isEmpty())
        return;
    qputenv("QT_QPA_PLATFORM", platform);
    g_applied = true;
}

void ForgetChoice() {
    if (g_applied)
        qunsetenv("QT_QPA_PLATFORM");
    g_applied = false;
}

} // namespace sessionplatform
