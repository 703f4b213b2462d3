#include "sysproxy/SchemeProxyTable.h"

#include "sysproxy/ProxyServerText.h"

#include <QStringList>

namespace {

int portNumber(const QString& text) {
    bool ok = false;
    const int port = text.toInt(&ok);
    return ok && port >= 0 && port <= 65535 ? port : 0;
}

QString hostPort(const SchemeProxy& proxy) {
    ProxyServerEntry entry;
    entry.host = proxy.host;
    entry.port = QString::number(proxy.port);
    return JoinProxyServerText({entry});
}

} // namespace

const char* SchemeProxyTable::SchemeName(Scheme scheme) {
    static const char* const names[SchemeCount] = {"http", "https", "ftp", "socks"};
    return names[scheme];
}

SchemeProxyTable SchemeProxyTable::FromProxyServerText(const QString& proxyServer) {
    SchemeProxyTable table;
    for (const ProxyServerEntry& entry : ParseProxyServerText(proxyServer)) {
        const SchemeProxy proxy{entry.host, portNumber(entry.port)};
        if (entry.scheme.isEmpty()) {
            table[Http] = table[Https] = table[Ftp] = proxy;
            continue;
        }
        for (int s = 0; s < SchemeCount; ++s) {
            if (entry.scheme == QLatin1String(SchemeName(Scheme(s))))
                table[Scheme(s)] = proxy;
        }
    }
    return table;
}

QString SchemeProxyTable::ToProxyServerText() const {
    const SchemeProxy& http = m_proxies[Http];
    if (!http.host.isEmpty() && http == m_proxies[Https] && http == m_proxies[Ftp] &&
        m_proxies[Socks].host.isEmpty())
        return hostPort(http);
    QStringList parts;
    for (int s = 0; s < SchemeCount; ++s) {
        if (!m_proxies[s].host.isEmpty())
            parts << QLatin1String(SchemeName(Scheme(s))) + QLatin1Char('=') + hostPort(m_proxies[s]);
    }
    return parts.join(QLatin1Char(';'));
}
