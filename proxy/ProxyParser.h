#pragma once
// Proxy lines ("host:port@type ;description") and the ProxyKey identity of a proxy.
#include <QString>
#include <optional>

// Splits a proxy line into its parts. The four outputs are cleared first and filled as the parse
// proceeds, so after a rejected line they hold whatever was found (the system proxy switcher shows
// them in its error message). True when the line names a usable proxy.
bool ParseProxy(const QString& line, QString& host, QString& port, QString& type, QString& description);

// The identity of a proxy: upper-cased "host:port@type", "HTTP" for an empty type, SOCKS4 and SOCKS5
// folded into SOCKS. Two lines name the same proxy exactly when their keys are equal.
QString MakeProxyKey(const QString& host, const QString& port, const QString& type);

// The type codes a verification job carries.
enum ProxyType : int {
    ProxyTypeDefault = 0, // empty type: HTTP
    ProxyTypeHttp = 1,
    ProxyTypeHttps = 2,
    ProxyTypeSocks = 3,
    ProxyTypeSocks4 = 4,
    ProxyTypeSocks5 = 5,
    ProxyTypeFtp = 6,
};

// The code of a type text (compared upper-cased); no code for GOPHER and for unknown texts.
std::optional<int> ProxyTypeCode(const QString& type);
// The type text of a code, upper-cased; empty for ProxyTypeDefault and for codes out of range.
QString ProxyTypeText(int code);
