#pragma once
// A proxy as a verification reaches it: host, port and type, and room for a login. The list keeps
// one per entry beside the entry's texts, so that a job gets the proxy as it is rather than as
// "host:port@TYPE" text to parse again.
#include "proxy/ProxyParser.h"

#include <QString>

#include <optional>

struct ProxyEndpoint {
    // An IPv6 address is held without brackets (a line gives it as "[addr]:port").
    QString host;
    // The decimal digits as the line gives them: "0080" stays "0080" all the way to the proxy
    // setting of a probe.
    QString port;
    ProxyType kind = ProxyTypeDefault;
    // The login the line gave ("user:pass@host:port", "host:port:user:pass", ...); both empty
    // for a proxy without one. The list keeps it per entry and never shows it.
    QString user;
    QString password;

    // From the parts ParseProxy gives (the host as written, an IPv6 address in brackets); none
    // when the port is not 1..65535 or the type has no code (GOPHER, unknown texts).
    static std::optional<ProxyEndpoint> FromParts(const QString& host, const QString& port,
                                                  const QString& type);
    // From the parts ReadProxyLine gives, the login included.
    static std::optional<ProxyEndpoint> FromLineParts(const ProxyLineParts& parts);
    // From a whole proxy line in any form ReadProxyLine reads, the login included; none when
    // ReadProxyLine or FromParts refuses it.
    static std::optional<ProxyEndpoint> FromProxyLine(const QString& line);

    bool HasIpv6Host() const;
    // The host as it stands before ":port": an IPv6 address in brackets.
    QString HostText() const;
    // "host:port", then "@TYPE" for a typed proxy: the list's text form of the same proxy.
    QString ToText() const;

    bool operator==(const ProxyEndpoint&) const = default;
};
