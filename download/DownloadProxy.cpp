#include "DownloadProxy.h"

#include "sysproxy/ProcessProxy.h"
#include "sysproxy/ProxyServerText.h"

#include <QUrl>

QString DownloadProxyUrl(const QString& url) {
    return CurlProxyUrl(PreconfiguredProxyServer(), QUrl(url).scheme().toLower());
}
