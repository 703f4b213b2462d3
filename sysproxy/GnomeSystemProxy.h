#pragma once
// The system proxy in the GNOME settings (GSettings schema org.gnome.system.proxy), which GTK
// desktops and Firefox follow. Only "mode", the host and port of the http, https, ftp and socks
// proxies and the login of the http proxy ("use-authentication", "authentication-user",
// "authentication-password") are written; "ignore-hosts" and every other key stay as the user set
// them.
#include "sysproxy/SystemProxy.h"

#include <memory>

class GnomeSystemProxy : public SystemProxy {
public:
    // `reportLostWrites`: whether a write that the settings backend does not keep is reported to
    // the user (once per run); the KDE backend mirrors into GSettings without it.
    explicit GnomeSystemProxy(bool reportLostWrites = true);
    ~GnomeSystemProxy() override;

    // False when the schema is not installed; every operation then does nothing.
    bool IsAvailable() const;
    // False when the settings backend cannot keep values beyond this process (the memory backend
    // GIO falls back to without dconf).
    bool BackendPersists() const;

    DesktopKind Desktop() const override { return DesktopKind::Gnome; }
    QString ReadProxyServer() override;
    quint32 ReadProxyEnable() override;
    // An empty text keeps the configured proxies, so that mode "none" still shows the last one.
    bool WriteProxyServer(const QString& proxyServer) override;
    bool WriteProxyEnable(quint32 enable) override;
    // GNOME keeps a login for its http proxy only: a proxy text that sets none (a SOCKS proxy) has
    // no place for one. Every other switch leaves the three keys cleared.
    LoginWrite WriteProxyLogin(const QString& proxyServer, const ProxyLogin& login) override;
    ProxyLogin ReadProxyLogin() override;
    // GSettings tells its readers itself.
    void AnnounceChange() override {}

private:
    bool ReportLostWrite();

    struct Impl;
    std::unique_ptr<Impl> d;
};
