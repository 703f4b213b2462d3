#include "DownloadProxy.h"

#include "download/EnvironmentProxy.h"
#include "sysproxy/ProcessProxy.h"
#include "sysproxy/ProxyServerText.h"

#include <QUrl>

QString DownloadProxyUrl(const QString& url) {
    const QString server = PreconfiguredProxyServer();
    // Without a proxy of the desktop (or one the program applied), the environment's applies.
    if (server.isEmpty())
        return EnvironmentProxyUrl(url);
    return CurlProxyUrl(server, QUrl(url).scheme().toLower());
}

DownloadProxySetting DownloadProxyFor(const QString& url) {
    DownloadProxySetting setting;
    setting.url = DownloadProxyUrl(url);
    // The environment's proxy carries its own login in its URL, if any.
    if (!setting.url.isEmpty() && !PreconfiguredProxyServer().isEmpty())
        setting.login = PreconfiguredProxyLogin(setting.url.startsWith(QLatin1String("socks")));
    return setting;
}
