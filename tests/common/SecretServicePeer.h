#pragma once
// A private session bus for a test, optionally with a real gnome-keyring-daemon on it whose login
// keyring exists and is unlocked. The bus has no service files, so nothing is started on it by
// activation: a bus without the keyring has no Secret Service at all. Both processes are ended
// with their process groups when the object goes away.
//
//     testsupport::SecretServicePeer keyring;
//     QVERIFY2(keyring.Start(testsupport::SecretServicePeer::WithKeyring), qPrintable(keyring.Log()));
//     keyring.UseInThisProcess(); // DBUS_SESSION_BUS_ADDRESS names the private bus
#include "PeerProcess.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QString>

namespace testsupport {

class SecretServicePeer {
public:
    enum Kind { BusOnly, WithKeyring };

    bool Start(Kind kind, int timeoutMs = 10000);
    QByteArray Address() const;
    QString BusSocket() const { return m_bus.WorkFile(QStringLiteral("bus")); }
    // Points DBUS_SESSION_BUS_ADDRESS of this process at the private bus.
    void UseInThisProcess() const;
    // The secret that secret-tool (libsecret-tools) finds on the private bus for one attribute;
    // empty when there is none.
    QByteArray LookUp(const QString& attribute, const QString& value) const;
    // Locks the login keyring, as a screen lock or the keyring's own timeout does; true when done.
    bool LockLoginKeyring() const;
    // Stops the keyring without ending it (SIGSTOP), so that calls to it hang, or lets it go on.
    bool Pause(bool paused) const;
    // What the bus and the keyring said, for failure messages.
    QString Log() const;

private:
    bool WaitForBus(int timeoutMs) const;
    bool WaitForLoginKeyring(int timeoutMs) const;
    QStringList KeyringEnvironment() const;
    QString LoginCollection(QDBusConnection& bus) const;

    PeerProcess m_bus;
    PeerProcess m_keyring;
};

} // namespace testsupport
