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

} // namespace

void SetProcessProxy(const QString& proxyServer) {
    QMutexLocker lock(&processProxyMutex());
    appliedProxy() = proxyServer;
}

std::optional<QString> ProcessProxy() {
    QMutexLocker lock(&processProxyMutex());
    return appliedProxy();
}

void ClearProcessProxy() {
    QMutexLocker lock(&processProxyMutex());
    appliedProxy().reset();
}

QString PreconfiguredProxyServer() {
    if (const std::optional<QString> applied = ProcessProxy())
        return *applied;
    SystemProxy& desktop = SystemProxy::instance();
    const QString server = desktop.ReadProxyServer().trimmed();
    return desktop.ReadProxyEnable() != 0 ? server : QString();
}
