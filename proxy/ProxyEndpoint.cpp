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
    return ProxyEndpoint{host, digits, static_cast<ProxyType>(*code), {}, {}};
}

std::optional<ProxyEndpoint> ProxyEndpoint::FromProxyLine(const QString& line) {
    QString host, port, type, description;
    if (!ParseProxy(line, host, port, type, description))
        return std::nullopt;
    return FromParts(host, port, type);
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
