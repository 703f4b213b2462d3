#pragma once
// The Internet-settings proxy list syntax: "host:port" serves every scheme, "scheme=host:port"
// names the proxy of one scheme ("http", "https", "ftp", "gopher", "socks"), entries are joined
// with ";" (white space between entries is accepted too).
#include <QList>
#include <QString>

struct ProxyServerEntry {
    QString scheme; // lower case; empty for a bare "host:port" that serves every scheme
    QString host;
    QString port;
    bool operator==(const ProxyServerEntry&) const = default;
};

// Entries in text order; an entry without host is skipped. A "scheme://" before the host is
// dropped, and an IPv6 host may be written in brackets.
QList<ProxyServerEntry> ParseProxyServerText(const QString& proxyServer);

// The entries back in text form, joined with ";".
QString JoinProxyServerText(const QList<ProxyServerEntry>& entries);

// The libcurl proxy URL for a request of `urlScheme` ("http", "https", "ftp") through the proxy
// list text: the entry of that scheme, else a bare entry, else the socks entry; "http://host:port"
// for the first two (HTTPS is tunnelled, FTP goes through the HTTP proxy), "socks5h://host:port"
// for socks. Empty when the request goes direct (give libcurl an empty CURLOPT_PROXY so that it
// ignores proxy environment variables).
QString CurlProxyUrl(const QString& proxyServer, const QString& urlScheme);
