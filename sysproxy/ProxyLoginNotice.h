#pragma once
// A switch to a proxy with a login, on a desktop that keeps no login for it (KDE's kioslaverc, a
// SOCKS proxy in the GNOME settings), tells the user once that the browsers will ask for the user
// name and password themselves. Once ever per desktop, as the switch notice: the answer does not
// change from run to run. Never on a desktop whose browsers do not follow the switch at all (the
// switch notice has said so), and never with the login in the text.
#include "sysproxy/SystemProxy.h"

#include <QString>

namespace ProxyLoginNotice {

// The text for a desktop of the `written` kind, named `desktopName`, that kept no login.
QString Text(DesktopKind written, const QString& desktopName);
// Shows the text for the backend's desktop unless it was shown before.
void TellOnce(const SystemProxy& backend);

} // namespace ProxyLoginNotice
