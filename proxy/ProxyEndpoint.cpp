#include "proxy/ProxyEndpoint.h"

std::optional<ProxyEndpoint> ProxyEndpoint::FromParts(const QString& host, const QString& port,
                                                      const QString& type) {
    const QString digits = port.trimmed();
    bool ok = false;
    const int value = digits.toInt(&ok);
    if (!ok || value < 1 || value > 65535)
        return std::nullopt;
    const std::optional<int> code = ProxyTypeCode(type);
    if (!code)
        return std::nullopt;
    const bool bracketed = host.startsWith(u'[') && host.endsWith(u']') && host.contains(u':');
    return ProxyEndpoint{
        bracketed ? host.mid(1, host.size() - 2) : host, digits, static_cast<ProxyType>(*code), {}, {}};
}

std::optional<ProxyEndpoint> ProxyEndpoint::FromLineParts(const ProxyLineParts& parts) {
    std::optional<ProxyEndpoint> endpoint = FromParts(parts.host, parts.port, parts.type);
    if (endpoint && !parts.user.isEmpty()) {
        endpoint->user = parts.user;
        endpoint->password = parts.password;
    }
    return endpoint;
}

std::optional<ProxyEndpoint> ProxyEndpoint::FromProxyLine(const QString& line) {
    ProxyLineParts parts;
    if (!ReadProxyLine(line, parts))
        return std::nullopt;
    return FromLineParts(parts);
}

bool ProxyEndpoint::HasIpv6Host() const {
    return host.contains(u':');
}

QString ProxyEndpoint::HostText() const {
    return HasIpv6Host() ? u'[' + host + u']' : host;
}

QString ProxyEndpoint::ToText() const {
    QString text = HostText() + u':' + port;
    if (kind != ProxyTypeDefault)
        text += u'@' + ProxyTypeText(kind);
    return text;
}
