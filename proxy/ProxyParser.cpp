#include "proxy/ProxyParser.h"

#include "util/TextRules.h"

#include <array>

namespace {

const QString kTypeAlphabet = QStringLiteral("HTPSFGOERCK45");

const std::array<QString, 7> kAcceptedTypes = {
    QStringLiteral("HTTP"),   QStringLiteral("HTTPS"),  QStringLiteral("FTP"),  QStringLiteral("GOPHER"),
    QStringLiteral("SOCKS4"), QStringLiteral("SOCKS5"), QStringLiteral("SOCKS")};

// Indexed by type code.
const std::array<QString, 7> kTypeCodeTexts = {QString(),
                                               QStringLiteral("HTTP"),
                                               QStringLiteral("HTTPS"),
                                               QStringLiteral("SOCKS"),
                                               QStringLiteral("SOCKS4"),
                                               QStringLiteral("SOCKS5"),
                                               QStringLiteral("FTP")};

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// The longest leading run of characters that satisfy `accept`.
template <typename Pred> QString leadingRun(const QString& text, Pred accept) {
    qsizetype n = 0;
    while (n < text.size() && accept(text[n]))
        ++n;
    return text.left(n);
}

// The decimal value of a digit text, saturated so that long texts stay far above 65535.
long long decimalValue(const QString& digits) {
    long long value = 0;
    for (QChar c : digits) {
        value = value * 10 + (c.unicode() - u'0');
        if (value > 1'000'000'000LL)
            return value;
    }
    return value;
}

} // namespace

bool ParseProxy(const QString& line, QString& host, QString& port, QString& type, QString& description) {
    QString work = line;
    host.clear();
    port.clear();
    type.clear();
    description.clear();

    qsizetype at = work.indexOf(u';');
    if (at >= 0) {
        description = Trim(QStringView(work).mid(at + 1));
        work.truncate(at);
    }

    at = work.indexOf(u'@');
    if (at >= 0) {
        const QString rest = AsciiUpper(TrimLeft(QStringView(work).mid(at + 1)));
        type = Trim(leadingRun(rest, [](QChar c) { return kTypeAlphabet.contains(c); }));
        work.truncate(at);
    }

    at = work.indexOf(u':');
    if (at >= 0) {
        const QString rest = TrimLeft(QStringView(work).mid(at + 1));
        port = Trim(leadingRun(rest, isDigit));
        work.truncate(at);
    }

    host = Trim(work);
    if (host.isEmpty())
        return false;
    const long long portValue = decimalValue(port);
    if (portValue < 1 || portValue > 65535)
        return false;
    if (!type.isEmpty() &&
        std::find(kAcceptedTypes.begin(), kAcceptedTypes.end(), type) == kAcceptedTypes.end())
        return false;
    return true;
}

QString MakeProxyKey(const QString& host, const QString& port, const QString& type) {
    QString key = AsciiUpper(QString(host + u':' + port + u'@' + type));
    if (type.isEmpty())
        key += QStringLiteral("HTTP");
    if (key.endsWith(u'4') || key.endsWith(u'5'))
        key.chop(1);
    return key;
}

std::optional<int> ProxyTypeCode(const QString& type) {
    const QString upper = AsciiUpper(type);
    for (int code = 0; code < int(kTypeCodeTexts.size()); ++code) {
        if (upper == kTypeCodeTexts[size_t(code)])
            return code;
    }
    return std::nullopt;
}

QString ProxyTypeText(int code) {
    return code >= 0 && code < int(kTypeCodeTexts.size()) ? kTypeCodeTexts[size_t(code)] : QString();
}
