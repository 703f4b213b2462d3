// The proxy line parser: any line, accepted or not, and the key of an accepted one.
// Properties: an accepted line has a host without the separators (":" only inside the brackets of
// an IPv6 address), a port of 1..65535 in digits, one of the known types (or none), a trimmed
// description; its parts written out again as a line parse to the same parts, and with the login's
// text form before them to the same parts and login; the key ignores the letter case of host and
// type and folds the SOCKS versions; a type code exists for every accepted type but GOPHER.
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzInput.h"

#include "proxy/ProxyParser.h"
#include "util/TextRules.h"

#include <cstdint>

namespace {

bool IsTrimmed(const QString& s) {
    return Trim(s) == s;
}

QString LineOf(const QString& host, const QString& port, const QString& type, const QString& description) {
    QString line = host + QLatin1Char(':') + port;
    if (!type.isEmpty())
        line += QLatin1Char('@') + type;
    if (!description.isEmpty())
        line += QLatin1Char(';') + description;
    return line;
}

QString Detail(const QString& line, const QString& host, const QString& port, const QString& type) {
    return QStringLiteral("line [%1] host [%2] port [%3] type [%4]").arg(line, host, port, type);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const QString line = input.Flag() ? input.Text(80) : QString::fromUtf8(input.Rest());
    QString host, port, type, description;
    const bool accepted = ParseProxy(line, host, port, type, description);
    ProxyLineParts parts;
    FuzzRequire(ReadProxyLine(line, parts) == accepted, "ParseProxy and ReadProxyLine agree", line);
    if (!accepted)
        return 0;
    const QString detail = Detail(line, host, port, type);

    FuzzRequire(!host.isEmpty() && IsTrimmed(host), "the host is a trimmed, non-empty text", detail);
    for (const QChar separator : {u'@', u';'})
        FuzzRequire(!host.contains(separator), "the host holds no separator", detail);
    FuzzRequire(!host.contains(u':') || (host.startsWith(u'[') && host.endsWith(u']')),
                "a host with a colon is an address in brackets", detail);
    bool digits = !port.isEmpty();
    for (const QChar c : port)
        digits = digits && c >= u'0' && c <= u'9';
    FuzzRequire(digits, "the port is digits", detail);
    const QString significant = port.size() > 5 ? port.mid(port.size() - 5) : port;
    bool zeros = true;
    for (qsizetype i = 0; i + 5 < port.size(); ++i)
        zeros = zeros && port[i] == u'0';
    const int portValue = significant.toInt();
    FuzzRequire(zeros && portValue >= 1 && portValue <= 65535, "the port is 1..65535", detail);
    static const QStringList kTypes = {QString(),
                                       QStringLiteral("HTTP"),
                                       QStringLiteral("HTTPS"),
                                       QStringLiteral("FTP"),
                                       QStringLiteral("GOPHER"),
                                       QStringLiteral("SOCKS4"),
                                       QStringLiteral("SOCKS5"),
                                       QStringLiteral("SOCKS"),
                                       QStringLiteral("SOCKS4A"),
                                       QStringLiteral("TLS")};
    FuzzRequire(kTypes.contains(type), "the type is a known one or none", detail);
    FuzzRequire(IsTrimmed(description), "the description is trimmed", detail);

    // Written out again, the parts parse to themselves.
    QString host2, port2, type2, description2;
    const QString again = LineOf(host, port, type, description);
    FuzzRequire(ParseProxy(again, host2, port2, type2, description2), "the parts make an accepted line",
                Detail(again, host, port, type));
    FuzzRequire(host2 == host && port2 == port && type2 == type && description2 == description,
                "the parts written out parse to the same parts", Detail(again, host2, port2, type2));

    // With the login's text form before them, the parts and the login read back.
    if (!parts.user.isEmpty()) {
        ProxyLineParts read;
        const QString withLogin = ProxyLoginText(parts.user, parts.password) + u'@' + again;
        FuzzRequire(ReadProxyLine(withLogin, read) && read.host == host && read.port == port &&
                        read.type == type && read.description == description && read.user == parts.user &&
                        read.password == parts.password,
                    "the login's text form reads back", withLogin);
    }

    // The key.
    const QString key = MakeProxyKey(host, port, type);
    FuzzRequire(key == AsciiUpper(key), "the key is upper-cased", key);
    FuzzRequire(key == MakeProxyKey(AsciiUpper(host), port, AsciiLower(type)) &&
                    key == MakeProxyKey(AsciiLower(host), port, type),
                "the key ignores the letter case of host and type", key);
    FuzzRequire(!key.endsWith(u'4') && !key.endsWith(u'5'), "the key folds SOCKS4 and SOCKS5", key);
    if (type.isEmpty())
        FuzzRequire(key == MakeProxyKey(host, port, QStringLiteral("HTTP")), "no type is HTTP", key);
    if (type.startsWith(QLatin1String("SOCKS")))
        FuzzRequire(key == MakeProxyKey(host, port, QStringLiteral("SOCKS")), "SOCKS versions share one key",
                    key);
    FuzzRequire(ProxyTypeCode(type).has_value() == (type != QLatin1String("GOPHER")),
                "every accepted type but GOPHER has a code", detail);
    return 0;
}
