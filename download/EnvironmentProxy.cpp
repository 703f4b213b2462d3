#include "download/EnvironmentProxy.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

#include <initializer_list>

namespace {

// The first of the variables that is set and not empty.
QString FirstSet(std::initializer_list<const char*> names) {
    for (const char* name : names) {
        const QString value = qEnvironmentVariable(name).trimmed();
        if (!value.isEmpty())
            return value;
    }
    return {};
}

QString ProxyVariableFor(const QString& scheme) {
    QString value;
    if (scheme == QLatin1String("http"))
        value = FirstSet({"http_proxy"});
    else if (scheme == QLatin1String("https"))
        value = FirstSet({"https_proxy", "HTTPS_PROXY"});
    else if (scheme == QLatin1String("ftp"))
        value = FirstSet({"ftp_proxy", "FTP_PROXY"});
    return value.isEmpty() ? FirstSet({"all_proxy", "ALL_PROXY"}) : value;
}

bool AddressMatches(const QHostAddress& address, const QString& entry) {
    if (entry.contains(QLatin1Char('/'))) {
        const std::pair<QHostAddress, int> block = QHostAddress::parseSubnet(entry);
        return !block.first.isNull() && address.isInSubnet(block);
    }
    const QHostAddress other(entry);
    return !other.isNull() && other.isEqual(address, QHostAddress::StrictConversion);
}

} // namespace

bool HostExcludedByNoProxy(const QString& host, const QString& noProxy) {
    const QString name = host.toLower();
    if (name.isEmpty())
        return false;
    const QHostAddress address(name);
    static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
    for (QString entry : noProxy.toLower().split(separators, Qt::SkipEmptyParts)) {
        if (entry == QLatin1String("*"))
            return true;
        if (entry.startsWith(QLatin1Char('[')) && entry.endsWith(QLatin1Char(']')))
            entry = entry.mid(1, entry.size() - 2);
        if (!address.isNull()) {
            if (AddressMatches(address, entry))
                return true;
            continue;
        }
        if (entry.startsWith(QLatin1Char('.')))
            entry.remove(0, 1);
        if (entry.endsWith(QLatin1Char('.')))
            entry.chop(1);
        if (!entry.isEmpty() && (name == entry || name.endsWith(QLatin1Char('.') + entry)))
            return true;
    }
    return false;
}

QString EnvironmentProxyUrl(const QString& url) {
    const QUrl target(url);
    const QString proxy = ProxyVariableFor(target.scheme().toLower());
    if (proxy.isEmpty())
        return {};
    if (HostExcludedByNoProxy(target.host(), FirstSet({"no_proxy", "NO_PROXY"})))
        return {};
    return proxy.contains(QLatin1String("://")) ? proxy : QStringLiteral("http://") + proxy;
}
