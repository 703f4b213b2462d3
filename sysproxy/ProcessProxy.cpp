#include "sysproxy/ProcessProxy.h"

#include "sysproxy/SystemProxy.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

// Downloads may read the process proxy from their own thread.
QMutex& processProxyMutex() {
    static QMutex mutex;
    return mutex;
}

std::optional<QString>& appliedProxy() {
    static std::optional<QString> proxy;
    return proxy;
}

ProxyLogin& appliedLogin() {
    static ProxyLogin login;
    return login;
}

} // namespace

void SetProcessProxy(const QString& proxyServer, const ProxyLogin& login) {
    QMutexLocker lock(&processProxyMutex());
    appliedProxy() = proxyServer;
    appliedLogin() = login;
}

std::optional<QString> ProcessProxy() {
    QMutexLocker lock(&processProxyMutex());
    return appliedProxy();
}

void ClearProcessProxy() {
    QMutexLocker lock(&processProxyMutex());
    appliedProxy().reset();
    appliedLogin() = {};
}

QString PreconfiguredProxyServer() {
    if (const std::optional<QString> applied = ProcessProxy())
        return *applied;
    SystemProxy& desktop = SystemProxy::instance();
    const QString server = desktop.ReadProxyServer().trimmed();
    return desktop.ReadProxyEnable() != 0 ? server : QString();
}

ProxyLogin PreconfiguredProxyLogin(bool forSocks) {
    {
        QMutexLocker lock(&processProxyMutex());
        if (appliedProxy())
            return appliedLogin();
    }
    // The desktops keep a login for their http proxy only.
    SystemProxy& desktop = SystemProxy::instance();
    return desktop.ReadProxyEnable() != 0 && !forSocks ? desktop.ReadProxyLogin() : ProxyLogin();
}
