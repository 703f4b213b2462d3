#pragma once
// The site key kept in the desktop's Secret Service (GNOME Keyring, KWallet) through libsecret,
// so that it does not lie in the same folder as the settings it protects.
//
// The service is looked for on the session bus only when there is one to reach: the bus named by
// DBUS_SESSION_BUS_ADDRESS, else the socket $XDG_RUNTIME_DIR/bus. With neither every call answers
// at once, and no bus is started for it (GLib would try dbus-launch). Each call ends within a
// couple of seconds even when the service hangs (which then counts as no service for a minute),
// and never asks the user anything: a locked keyring counts as no service. The key is never
// logged.
#include <QByteArray>
#include <QString>

namespace SiteKeyService {

enum class Answer {
    Unavailable, // no bus, no service on it, locked, refused or too slow
    Absent,      // the service runs and holds no key for this key file
    Found,
};

struct Lookup {
    Answer answer = Answer::Unavailable;
    QByteArray key; // when Found
};

// The key kept for the key file at keyFilePath.
Lookup Find(const QString& keyFilePath);
// Stores key for keyFilePath in the default collection; true only when the service took it and
// gives the same key back.
bool Store(const QString& keyFilePath, const QByteArray& key);

// The session bus address the service is looked for on; empty when there is none.
QByteArray SessionBusAddress();
// A service that let a call run out is left alone for a minute; this forgets it (for tests).
void ForgetSlowService();

} // namespace SiteKeyService
