#include "DownloadProxy.h"

#include "platform/ProcessProxy.h"
#include "platform/ProxyServerText.h"

#include <QUrl>

QString DownloadProxyUrl(const QString& url) {
    return CurlProxyUrl(PreconfiguredProxyServer(), QUrl(url).scheme().toLower());
}
