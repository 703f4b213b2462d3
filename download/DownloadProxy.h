#pragma once
// The proxy that the program's own downloads go through.
#include <QString>

// A libcurl proxy URL ("http://host:port", "socks5h://host:port"), empty for a direct connection:
// the proxy the program applied to its own process when there is one, else the desktop's proxy.
QString DownloadProxyUrl();
