#pragma once
// The desktops keep one proxy per scheme (http, https, ftp, socks); the Internet settings keep one
// proxy list text. This table converts between the two:
//  - a bare "host:port" sets http, https and ftp; "socks=", "http=", "https=", "ftp=" their own
//    only; schemes the desktops do not know (gopher) are left out;
//  - back, one bare "host:port" when http, https and ftp agree and socks is unset, else the
//    "scheme=host:port" parts in the order http, https, ftp, socks, joined with ";".
#include <QString>
#include <array>

struct SchemeProxy {
    QString host; // empty: no proxy for the scheme
    int port = 0; // 0 when unset or not a valid port number
    bool operator==(const SchemeProxy&) const = default;
};

class SchemeProxyTable {
public:
    enum Scheme { Http = 0, Https, Ftp, Socks, SchemeCount };

    static SchemeProxyTable FromProxyServerText(const QString& proxyServer);
    QString ToProxyServerText() const;

    static const char* SchemeName(Scheme scheme); // "http", "https", "ftp", "socks"

    SchemeProxy& operator[](Scheme scheme) { return m_proxies[scheme]; }
    const SchemeProxy& operator[](Scheme scheme) const { return m_proxies[scheme]; }
    bool operator==(const SchemeProxyTable&) const = default;

private:
    std::array<SchemeProxy, SchemeCount> m_proxies;
};
