#include "sysproxy/SystemProxySwitcher.h"

#include "proxy/ProxyParser.h"
#include "res/resource.h"
#include "sysproxy/ProcessProxy.h"
#include "sysproxy/ProxyLoginNotice.h"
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

bool SystemProxySwitcher::SwitchSystemProxy(const QString& text, const ProxyLogin& login) {
    QString trimmed = Trim(text);
    ProxyLineParts parts;
    QString proxyServer;
    ProxyLogin proxyLogin;
    if (ReadProxyLine(trimmed, parts)) {
        proxyServer = ProxyServerTextFor(parts.host, parts.port, parts.type);
        proxyLogin = parts.user.isEmpty() ? login : ProxyLogin{parts.user, parts.password};
        // The record of the proxy in use is shown and stored: never with a password in it.
        if (!parts.user.isEmpty())
            trimmed = parts.host + QLatin1Char(':') + parts.port +
                      (parts.type.isEmpty() ? QString() : QLatin1Char('@') + parts.type);
    } else if (!trimmed.isEmpty()) {
        ShowMessageBox(tr("[%1:%2@%3]是一个无效的代理服务器项目").arg(parts.host, parts.port, parts.type),
                       tr("发现错误"), MB_OK);
        return false;
    }

    // The server first, so that a reader never sees the new state with the old server.
    SystemProxy& backend = Backend();
    const bool enable = !trimmed.isEmpty();
    const bool serverKept = backend.WriteProxyServer(enable ? proxyServer : QString());
    const LoginWrite loginWrite = backend.WriteProxyLogin(enable ? proxyServer : QString(), proxyLogin);
    const bool enableKept = backend.WriteProxyEnable(enable ? 1 : 0);

    SetCurrentProxy(trimmed);
    SetProcessProxy(proxyServer, proxyLogin);
    backend.AnnounceChange();
    SetIcon(m_currentProxy.isEmpty() ? IDI_PROXY_OFF : IDI_PROXY_ON);
    const bool kept = serverKept && enableKept && loginWrite != LoginWrite::Lost;
    // Where a write was not kept, its failure was reported; the notices would claim otherwise.
    if (enable && kept) {
        SwitchReachNotice::TellOnce(backend);
        if (loginWrite == LoginWrite::NoPlace)
            ProxyLoginNotice::TellOnce(backend);
    }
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
