#pragma once
// The Qt platform the program starts on. In a Wayland session with an X server at hand it asks for
// Xwayland (Qt's xcb platform): only as an X11 client can its window come back to its place, stay
// above the others, keep its round shape and fade. A platform the user chose (QT_QPA_PLATFORM or
// -platform) is taken as it is; without an X server Qt's own choice, native Wayland, stands.
#include <QByteArray>

namespace sessionplatform {

struct Session {
    QByteArray userPlatform;       // QT_QPA_PLATFORM
    bool platformArgument = false; // -platform (or --platform) on the command line
    bool waylandSession = false;   // WAYLAND_DISPLAY set or XDG_SESSION_TYPE "wayland"
    bool xServerAnswers = false;   // DISPLAY names a server that takes a connection
};

// "xcb" where the program asks for Xwayland, else empty (Qt's own choice).
QByteArray ChosenPlatform(const Session& session);

// The session as the environment and the command line give it; the X server is asked only where
// the answer matters (a Wayland session, no platform chosen).
Session CurrentSession(int argc, char** argv);

// Asks Qt for the chosen platform: to be called before the application object is made, and
// ForgetChoice() right after it, so that the programs it starts choose for themselves.
void ApplyChoice(int argc, char** argv);
void ForgetChoice();

} // namespace sessionplatform
