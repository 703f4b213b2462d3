#pragma once
// The proxy that the program's own downloads go through.
#include <QString>

// The libcurl proxy URL ("http://host:port", "socks5h://host:port") for a download of `url`, empty
// for a direct connection: the proxy the program applied to its own process when it applied one,
// else the desktop's proxy when that is enabled.
QString DownloadProxyUrl(const QString& url);
