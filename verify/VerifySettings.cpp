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
    // The first enabled site is an https:// page, fetched through the proxy's tunnel with its
    // certificate checked, the way nearly every page is browsed today; the second is a plain
    // http:// page, so that both abilities of a proxy are rated. The http:// ones answer plain
    // HTTP with the page itself: a probe does not follow a redirect from http:// to https://, so
    // a site that redirects fails every proxy. Where the home pages of a kind moved to https://,
    // the site is a page its maker keeps on plain HTTP on purpose, for the network checks of its
    // systems. Each verify string is on the page, in every language the page is served in, and not
    // in the address. docs/destination-sites.md says why each was chosen and how to check them
    // (tarnwick-sitecheck).
    return {
        {true, QStringLiteral("https://www.google.com/"), QStringLiteral("<title>Google</title>")},
        {false, QStringLiteral("http://www.msftconnecttest.com/connecttest.txt"),
         QStringLiteral("Microsoft Connect Test")},
        {false, QStringLiteral("http://captive.apple.com/hotspot-detect.html"),
         QStringLiteral("<BODY>Success</BODY>")},
        {false, QStringLiteral("http://www.msftncsi.com/ncsi.txt"), QStringLiteral("Microsoft NCSI")},
        {true, QStringLiteral("http://www.baidu.com/"), QStringLiteral("百度一下")},
        {false, QStringLiteral("http://nmcheck.gnome.org/check_network_status.txt"),
         QStringLiteral("NetworkManager is online")},
    };
}
