#pragma once
// The proxy of the program's own process: the proxy that the program's own downloads with
// preconfigured proxy access go through once the user has applied one. Set on every switch of
// the system proxy, whether to a proxy or to none.
#include "sysproxy/ProxyLogin.h"

#include <QString>
#include <optional>

// `proxyServer` is an Internet-settings proxy list text ("host:port", "socks=host:port",
// "http=...;https=..."); an empty text means a direct connection. `login` is that proxy's login.
void SetProcessProxy(const QString& proxyServer, const ProxyLogin& login = {});

// The text last applied by SetProcessProxy, or nullopt when none was applied in this run.
std::optional<QString> ProcessProxy();

// Forgets the applied proxy (tests).
void ClearProcessProxy();

// What a download with preconfigured proxy access uses: the process proxy when one was applied,
// else the desktop's proxy server when it is enabled, else empty (direct).
QString PreconfiguredProxyServer();
// The login that goes with PreconfiguredProxyServer(): the one applied with the process proxy,
// else the login the desktop keeps for its enabled proxy (GNOME's, for its http proxy only).
// `forSocks`: the download goes through the text's socks entry.
ProxyLogin PreconfiguredProxyLogin(bool forSocks);
