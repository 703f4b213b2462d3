#pragma once
// Proxy lines ("host:port@type ;description") and the ProxyKey identity of a proxy.
#include <QString>
#include <optional>

// A proxy line read whole: the parts ParseProxy gives and the login that some forms carry.
struct ProxyLineParts {
    QString host; // as it stands before ":port": an IPv6 address in brackets
    QString port; // the digits as written
    QString type; // upper-cased type text; empty for the default (HTTP)
    QString description;
    QString user; // empty when the line carries no login
    QString password;
};

// Reads a proxy line in any of the forms a list may hold: the program's own
// "host:port[@TYPE] [;description]" (also "[IPv6]:port"), "user:pass@host:port[@TYPE]",
// "host:port:user:pass", "scheme://[user:pass@]host:port" (http, https, socks4, socks4a, socks5,
// socks5h), a type after white space ("host:port<TAB>SOCKS5"), and, where the own form finds no
// proxy, the proxychains line "socks5 host port [user pass]" and "host port [TYPE]". True when the line names
// a usable proxy; after a rejected line the parts hold what the program's own form found.
bool ReadProxyLine(const QString& line, ProxyLineParts& parts);

// Splits a proxy line into its parts (ReadProxyLine without the login). The four outputs are
// cleared first and filled as the parse proceeds, so after a rejected line they hold whatever was
// found (the system proxy switcher shows them in its error message). True when the line names a
// usable proxy.
bool ParseProxy(const QString& line, QString& host, QString& port, QString& type, QString& description);

// A line that a list, a paste or a drop passes over as a comment: one starting with "#" or "//"
// (after white space). Lines starting with ";" are the list file's own comments and directives.
bool IsProxyCommentLine(QStringView line);

// The login part of a proxy line, "user:password" with each part percent-encoded so that the line
// reads back exactly ("user:pass@host:port@TYPE"); empty without a user.
QString ProxyLoginText(const QString& user, const QString& password);

// The identity of a proxy: upper-cased "host:port@type", "HTTP" for an empty type, SOCKS4, SOCKS4A
// and SOCKS5 folded into SOCKS; the login is no part of it. Two lines name the same proxy exactly when their
// keys are equal.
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
    ProxyTypeSocks4a = 7, // "SOCKS4A"
    ProxyTypeTls = 8,     // "TLS": an HTTP proxy reached over TLS
};

// The code of a type text (compared upper-cased); no code for GOPHER and for unknown texts.
std::optional<int> ProxyTypeCode(const QString& type);
// The type text of a code, upper-cased; empty for ProxyTypeDefault and for codes out of range.
QString ProxyTypeText(int code);
