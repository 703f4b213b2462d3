#pragma once
// The login of a proxy the desktop is switched to: the user name and the password, each as given
// (a ':' in the user name stays in it). Both empty for a proxy without one. Never logged or shown.
#include <QString>

struct ProxyLogin {
    QString user;
    QString password;

    // A login is a user name; a password alone names nobody.
    bool IsEmpty() const { return user.isEmpty(); }
    bool operator==(const ProxyLogin&) const = default;
};
