#include "sysproxy/SystemProxySwitcher.h"

#include "proxy/ProxyParser.h"
#include "res/resource.h"
#include "sysproxy/ProcessProxy.h"
#include "sysproxy/SwitchReachNotice.h"
#include "sysproxy/SystemProxy.h"
#include "util/MessageBox.h"
#include "util/TextRules.h"

SystemProxySwitcher::SystemProxySwitcher(QObject* parent) : QObject(parent), m_iconId(IDI_PROXY_OFF) {}

void SystemProxySwitcher::SetBackend(SystemProxy* backend) {
    m_backend = backend;
}

SystemProxy& SystemProxySwitcher::Backend() const {
    return m_backend ? *m_backend : SystemProxy::instance();
}

QString SystemProxySwitcher::ProxyServerTextFor(const QString& host, const QString& port,
                                                const QString& type) {
    const QString address = host + QLatin1Char(':') + port;
    if (type.isEmpty() || type == QLatin1String("HTTP"))
        return address;
    if (type == QLatin1String("SOCKS") || type == QLatin1String("SOCKS4") || type == QLatin1String("SOCKS5"))
        return QStringLiteral("socks=") + address;
    return AsciiLower(type) + QLatin1Char('=') + address;
}

bool SystemProxySwitcher::SwitchSystemProxy(const QString& text) {
    const QString trimmed = Trim(text);
    QString host, port, type, description;
    QString proxyServer;
    if (ParseProxy(trimmed, host, port, type, description)) {
        proxyServer = ProxyServerTextFor(host, port, type);
    } else if (!trimmed.isEmpty()) {
        ShowMessageBox(QStringLiteral("[%1:%2@%3]是一个无效的代理服务器项目").arg(host, port, type),
                       QStringLiteral("发现错误"), MB_OK);
        return false;
    }

    // The server first, so that a reader never sees the new state with the old server.
    SystemProxy& backend = Backend();
    const bool enable = !trimmed.isEmpty();
    const bool serverKept = backend.WriteProxyServer(enable ? proxyServer : QString());
    const bool enableKept = backend.WriteProxyEnable(enable ? 1 : 0);

    SetCurrentProxy(trimmed);
    SetProcessProxy(proxyServer);
    backend.AnnounceChange();
    SetIcon(m_currentProxy.isEmpty() ? IDI_PROXY_OFF : IDI_PROXY_ON);
    const bool kept = serverKept && enableKept;
    // Where a write was not kept, its failure was reported; the notice would claim otherwise.
    if (enable && kept)
        SwitchReachNotice::TellOnce(backend);
    return kept;
}

void SystemProxySwitcher::SetCurrentProxy(const QString& text) {
    if (text == m_currentProxy)
        return;
    m_currentProxy = text;
    Q_EMIT currentProxyChanged(m_currentProxy);
}

void SystemProxySwitcher::RestoreCurrentProxy(const QString& text) {
    SetCurrentProxy(text);
    SetIcon(text.isEmpty() ? IDI_PROXY_OFF : IDI_PROXY_ON);
}

void SystemProxySwitcher::SetIcon(int iconId) {
    m_iconId = iconId;
    Q_EMIT iconChanged(iconId);
}
