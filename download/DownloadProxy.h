#pragma once
// The proxy that the program's own downloads go through.
#include "sysproxy/ProxyLogin.h"

#include <QString>

// The libcurl proxy URL ("http://host:port", "socks5h://host:port") for a download of `url`, empty
// for a direct connection: the proxy the program applied to its own process when it applied one,
// else the desktop's proxy when that is enabled, else the one the environment names (http_proxy,
// https_proxy, no_proxy; see EnvironmentProxy.h).
QString DownloadProxyUrl(const QString& url);

// That proxy with its login (PreconfiguredProxyLogin), which a download sends as the proxy's
// user name and password.
struct DownloadProxySetting {
    QString url;
    ProxyLogin login;
};
DownloadProxySetting DownloadProxyFor(const QString& url);
