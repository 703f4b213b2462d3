#include "sysproxy/ProxyServerText.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

bool isEntrySeparator(QChar c) {
    return c == QLatin1Char(';') || c.isSpace();
}

QStringList splitEntries(QString text) {
    // Blanks around "=" belong to the entry, not between entries.
    static const QRegularExpression blanksAroundEquals(QStringLiteral("\\s*=\\s*"));
    text.replace(blanksAroundEquals, QStringLiteral("="));
    QStringList parts;
    QString current;
    for (QChar c : text) {
        if (isEntrySeparator(c)) {
            if (!current.isEmpty())
                parts << current;
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.isEmpty())
        parts << current;
    return parts;
}

// "host:port", "[v6]:port" or "host" (no port); a "scheme://" prefix and a trailing "/" are dropped.
void splitHostPort(QString address, QString& host, QString& port) {
    const qsizetype schemeEnd = address.indexOf(QLatin1String("://"));
    if (schemeEnd >= 0)
        address = address.mid(schemeEnd + 3);
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    if (address.startsWith(QLatin1Char('['))) {
        const qsizetype close = address.indexOf(QLatin1Char(']'));
        if (close > 0) {
            host = address.mid(1, close - 1);
            const QString rest = address.mid(close + 1);
            port = rest.startsWith(QLatin1Char(':')) ? rest.mid(1) : QString();
            return;
        }
    }
    const qsizetype colon = address.lastIndexOf(QLatin1Char(':'));
    // More than one colon without brackets: an IPv6 address without port.
    if (colon < 0 || address.indexOf(QLatin1Char(':')) != colon) {
        host = address;
        port.clear();
        return;
    }
    host = address.left(colon);
    port = address.mid(colon + 1);
}

QString hostPortText(const ProxyServerEntry& entry) {
    const QString host =
        entry.host.contains(QLatin1Char(':')) ? QLatin1Char('[') + entry.host + QLatin1Char(']') : entry.host;
    return entry.port.isEmpty() ? host : host + QLatin1Char(':') + entry.port;
}

} // namespace

QList<ProxyServerEntry> ParseProxyServerText(const QString& proxyServer) {
    QList<ProxyServerEntry> entries;
    for (const QString& part : splitEntries(proxyServer)) {
        ProxyServerEntry entry;
        QString address = part;
        const qsizetype equals = part.indexOf(QLatin1Char('='));
        if (equals >= 0) {
            entry.scheme = part.left(equals).trimmed().toLower();
            address = part.mid(equals + 1);
        }
        splitHostPort(address.trimmed(), entry.host, entry.port);
        if (!entry.host.isEmpty())
            entries << entry;
    }
    return entries;
}

QString JoinProxyServerText(const QList<ProxyServerEntry>& entries) {
    QStringList parts;
    for (const ProxyServerEntry& entry : entries) {
        const QString address = hostPortText(entry);
        parts << (entry.scheme.isEmpty() ? address : entry.scheme + QLatin1Char('=') + address);
    }
    return parts.join(QLatin1Char(';'));
}

QString CurlProxyUrl(const QString& proxyServer, const QString& urlScheme) {
    const QString scheme = urlScheme.toLower();
    if (scheme.isEmpty() || scheme == QLatin1String("socks"))
        return {};
    const QList<ProxyServerEntry> entries = ParseProxyServerText(proxyServer);
    auto find = [&entries](const QString& name) -> const ProxyServerEntry* {
        for (const ProxyServerEntry& entry : entries) {
            if (entry.scheme == name)
                return &entry;
        }
        return nullptr;
    };
    if (const ProxyServerEntry* own = find(scheme))
        return QStringLiteral("http://") + hostPortText(*own);
    if (const ProxyServerEntry* bare = find(QString()))
        return QStringLiteral("http://") + hostPortText(*bare);
    if (const ProxyServerEntry* socks = find(QStringLiteral("socks")))
        return QStringLiteral("socks5h://") + hostPortText(*socks);
    return {};
}
