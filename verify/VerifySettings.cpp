#include "verify/VerifySettings.h"

#include <charconv>
#include <cmath>

QString FormatTimeLimitText(double seconds) {
    return QString::asprintf("%f seconds", seconds);
}

double ReadTimeLimitText(const QString& text) {
    // Locale-independent, like the C conversion in the "C" locale: leading white space, an optional
    // sign, then the longest decimal number; anything after it is ignored.
    const QByteArray bytes = text.toLatin1();
    const char* p = bytes.constData();
    const char* end = p + bytes.size();
    while (p < end && (*p == ' ' || (*p >= '\t' && *p <= '\r')))
        ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    if (p == end || (*p != '.' && (*p < '0' || *p > '9')))
        return 0.0; // also rejects "inf" and "nan": a time limit is always a plain number
    double value = 0.0;
    const auto result = std::from_chars(p, end, value, std::chars_format::general);
    if (result.ec != std::errc() || !std::isfinite(value))
        return 0.0;
    return negative ? -value : value;
}

QList<DestinationSite> DefaultDestinationSites() {
    // Home pages with a text that stays on the page for years and does not occur in the address.
    return {
        {true, QStringLiteral("http://www.google.com/"), QStringLiteral("news.google.com")},
        {false, QStringLiteral("http://www.yahoo.com/"), QStringLiteral("My Yahoo")},
        {false, QStringLiteral("http://www.microsoft.com/"), QStringLiteral("support.microsoft.com")},
        {false, QStringLiteral("http://www.hotmail.com/"), QStringLiteral("login.live.com")},
        {true, QStringLiteral("http://www.sina.com.cn/"), QStringLiteral("新浪首页")},
        {false, QStringLiteral("http://www.5460.net/"), QStringLiteral("同学录")},
    };
}
