#include "verify/ProxyJudge.h"

#include <QList>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

namespace {

struct EchoedHeader {
    QByteArray name; // upper case, "-" as "_", without a leading "HTTP_"
    QByteArray value;
};

QByteArray NormalisedName(QByteArray name) {
    name = name.trimmed().toUpper().replace('-', '_');
    if (name.startsWith("HTTP_"))
        name = name.mid(5);
    return name;
}

QList<EchoedHeader> EchoedHeaders(const QByteArray& page) {
    QList<EchoedHeader> headers;
    for (const QByteArray& line : page.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        const qsizetype equals = line.indexOf(" = ");
        qsizetype cut = colon;
        qsizetype skip = 1;
        if (equals >= 0 && (colon < 0 || equals < colon)) {
            cut = equals;
            skip = 3;
        }
        if (cut <= 0)
            continue;
        const QByteArray name = NormalisedName(line.left(cut));
        if (name.isEmpty() || name.contains(' '))
            continue;
        headers.append({name, line.mid(cut + skip).trimmed()});
    }
    return headers;
}

// Lines about the connection or the judge itself.
bool AboutConnection(const QByteArray& name) {
    return name == "HOST" || name.startsWith("REMOTE_") || name.startsWith("SERVER_") ||
           name.startsWith("REQUEST_") || name.startsWith("SCRIPT_") || name.startsWith("QUERY_") ||
           name.startsWith("DOCUMENT_") || name.startsWith("GATEWAY_");
}

bool AddedByProxy(const QByteArray& name) {
    static const QList<QByteArray> kNames = {
        "VIA",
        "FORWARDED",
        "X_FORWARDED_HOST",
        "X_FORWARDED_PROTO",
        "X_FORWARDED_SERVER",
        "X_FORWARDED",
        "FORWARDED_FOR",
        "X_REAL_IP",
        "CLIENT_IP",
        "X_CLIENT_IP",
        "X_PROXY_ID",
        "X_ORIGINATING_IP",
        "TRUE_CLIENT_IP",
        "X_CLUSTER_CLIENT_IP",
        "X_TINYPROXY",
        "X_BLUECOAT_VIA",
        "X_IMFORWARDS",
        "XROXY_CONNECTION",
        "PROXY_AGENT",
        "X_CACHE",
    };
    return kNames.contains(name);
}

// Whether `value` names `address` as a whole token (10.0.0.1 is not inside 110.0.0.12).
bool NamesAddress(const QByteArray& value, const QByteArray& address) {
    if (address.isEmpty())
        return false;
    auto partOfAddress = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == '.' ||
               c == ':';
    };
    for (qsizetype at = value.indexOf(address); at >= 0; at = value.indexOf(address, at + 1)) {
        const qsizetype end = at + address.size();
        const bool startsToken = at == 0 || !partOfAddress(value.at(at - 1));
        const bool endsToken = end == value.size() || !partOfAddress(value.at(end));
        if (startsToken && endsToken)
            return true;
    }
    return false;
}

} // namespace

QString AnonymityName(ProxyAnonymity anonymity) {
    switch (anonymity) {
    case ProxyAnonymity::Transparent:
        return QStringLiteral("transparent");
    case ProxyAnonymity::Anonymous:
        return QStringLiteral("anonymous");
    case ProxyAnonymity::Elite:
        return QStringLiteral("elite");
    case ProxyAnonymity::Failed:
        break;
    }
    return QStringLiteral("failed");
}

ProxyAnonymity ClassifyJudgePage(const QByteArray& page, const QStringList& ownAddresses) {
    bool proxyHeaders = false;
    for (const EchoedHeader& header : EchoedHeaders(page)) {
        if (AboutConnection(header.name))
            continue;
        if (header.name == "X_FORWARDED_FOR")
            return ProxyAnonymity::Transparent;
        for (const QString& address : ownAddresses) {
            if (NamesAddress(header.value, address.toLatin1()))
                return ProxyAnonymity::Transparent;
        }
        proxyHeaders = proxyHeaders || AddedByProxy(header.name);
    }
    return proxyHeaders ? ProxyAnonymity::Anonymous : ProxyAnonymity::Elite;
}

QStringList LocalAddresses() {
    QStringList addresses;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return addresses;
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr)
            continue;
        char text[INET6_ADDRSTRLEN] = {};
        const int family = entry->ifa_addr->sa_family;
        const void* raw = nullptr;
        if (family == AF_INET)
            raw = &reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr;
        else if (family == AF_INET6)
            raw = &reinterpret_cast<const sockaddr_in6*>(entry->ifa_addr)->sin6_addr;
        if (raw && ::inet_ntop(family, raw, text, sizeof text)) {
            const QString address = QString::fromLatin1(text);
            if (!addresses.contains(address))
                addresses.append(address);
        }
    }
    ::freeifaddrs(list);
    return addresses;
}
