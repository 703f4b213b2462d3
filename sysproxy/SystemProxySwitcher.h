#pragma once
// Applies one proxy, or none, to the desktop's proxy settings and keeps the program's record of
// it: the current proxy (the main window's m_currentProxy) and the floating icon that shows
// whether a proxy is in use. The main window owns one and forwards its commands to it.
#include "sysproxy/ProxyLogin.h"

#include <QObject>
#include <QString>

class SystemProxy;

class SystemProxySwitcher : public QObject {
    Q_OBJECT
public:
    // Without a backend of its own the switcher uses SystemProxy::instance().
    explicit SystemProxySwitcher(QObject* parent = nullptr);
    void SetBackend(SystemProxy* backend);
    // The desktop's proxy settings the switcher writes, and the program reads at start.
    SystemProxy& Backend() const;

    // `text` is an entry text without description (host ":" port, optionally "@" and a type), or
    // an empty text for no proxy. An unparsable text is reported and changes nothing. True when
    // the text was applied and the desktop kept both values.
    // `login` is the proxy's login (from its list entry); a login in the text itself wins, and the
    // current proxy is then recorded without it. It goes where the desktop keeps one and to the
    // program's own downloads; a desktop that keeps none tells the user once (ProxyLoginNotice).
    // A switch without login, or to no proxy, clears the login the desktop kept.
    bool SwitchSystemProxy(const QString& text, const ProxyLogin& login = {});

    // The text last applied, trimmed, as it was given; empty for none.
    QString CurrentProxy() const { return m_currentProxy; }
    // The "use no proxy" command empties the current proxy before switching.
    void SetCurrentProxy(const QString& text);
    // The proxy the desktop already uses at start (empty for none): the record and the icon follow
    // it; nothing is written.
    void RestoreCurrentProxy(const QString& text);

    // IDI_PROXY_ON while a proxy is current, IDI_PROXY_OFF otherwise.
    int IconId() const { return m_iconId; }

    // The Internet-settings proxy text for a parsed proxy: "host:port" for no type or HTTP,
    // "socks=host:port" for the SOCKS types, the lower-case type "=host:port" for the others.
    static QString ProxyServerTextFor(const QString& host, const QString& port, const QString& type);

Q_SIGNALS:
    void currentProxyChanged(const QString& currentProxy);
    // The floating icon was set: the whole main window, background included, is to be repainted.
    void iconChanged(int iconId);

private:
    void SetIcon(int iconId);

    SystemProxy* m_backend = nullptr;
    QString m_currentProxy;
    int m_iconId;
};
