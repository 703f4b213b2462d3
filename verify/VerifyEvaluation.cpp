#include "verify/VerifyEvaluation.h"

#include "proxy/ProxyListModel.h"
#include "res/StringTable.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

const QString kUnavailable = LoadResSourceString(IDS_UNAVAILABLE);

// trunc(value) as an int, saturated so that absurd times cannot overflow the score.
int TruncatedPoints(double value) {
    if (!(value == value))
        return 0;
    constexpr double kLimit = 1e9;
    return static_cast<int>(std::trunc(std::clamp(value, -kLimit, kLimit)));
}

// A sum of points as the 32-bit score holds it, with room for the 100 of a reserved row.
int ClampedScore(qint64 points) {
    return static_cast<int>(std::clamp<qint64>(points, std::numeric_limits<int>::min() + qint64(100),
                                               std::numeric_limits<int>::max() - qint64(100)));
}

// "%.1f" as the C library prints it: the exact binary value rounded, so that 0.25 gives "0.2".
QString OneDecimal(double seconds) {
    char text[64];
    const auto r = std::to_chars(text, text + sizeof text, seconds, std::chars_format::fixed, 1);
    return r.ec == std::errc() ? QString::fromLatin1(text, r.ptr - text) : QString::asprintf("%.1f", seconds);
}

struct SiteText {
    QString symbol;
    QString text;
    int points;
};

// The texts of the sites stay in the source language in the row (the command line reports them as
// they are); the list's view shows each in the installed language.
SiteText DescribeSite(const SiteOutcome& site, int weight) {
    switch (site.result) {
    case VR_NOT_VERIFIED:
        return {QStringLiteral("-;"), QStringLiteral(QT_TRANSLATE_NOOP("VerifyEvaluation", "未验证;")), 0};
    case VR_UNSUPPORTED:
        return {QStringLiteral("-;"),
                QStringLiteral(QT_TRANSLATE_NOOP("VerifyEvaluation", "目的网站不支持此协议的验证;")), 0};
    case VR_BAD_URL:
        return {QStringLiteral("X;"),
                QStringLiteral(QT_TRANSLATE_NOOP("VerifyEvaluation", "目的网站地址无效;")), 0};
    case VR_CONNECT_FAILED:
        return {QStringLiteral("X;"),
                QStringLiteral(QT_TRANSLATE_NOOP("VerifyEvaluation", "无法连接代理服务器;")), 0};
    case VR_PROTOCOL_UNAVAILABLE:
        return {QStringLiteral("X;"), QStringLiteral(QT_TRANSLATE_NOOP("VerifyEvaluation", "协议不可用;")),
                0};
    case VR_SEND_FAILED:
        return {QStringLiteral("X;"),
                QStringLiteral(QT_TRANSLATE_NOOP("VerifyEvaluation", "无法取回目的文件;")), 0};
    case VR_BAD_PASSWORD:
        return {QStringLiteral("*;"), QStringLiteral(QT_TRANSLATE_NOOP("VerifyEvaluation", "密码不匹配;")),
                0};
    case VR_MISMATCH:
        return {QStringLiteral("?;"), QStringLiteral(QT_TRANSLATE_NOOP("VerifyEvaluation", "不匹配;")), 0};
    case VR_CERT_UNTRUSTED:
        return {QStringLiteral("!;"),
                QStringLiteral(QT_TRANSLATE_NOOP("VerifyEvaluation", "证书不可信，代理可能窃看HTTPS内容;")),
                0};
    case VR_OK: {
        const QString time = OneDecimal(site.seconds) + QLatin1Char(';');
        return {time, time, TruncatedPoints((60.0 - site.seconds) * weight)};
    }
    default: // VR_NO_HANDLE and any unknown code
        return {QStringLiteral("X;"), QStringLiteral(QT_TRANSLATE_NOOP("VerifyEvaluation", "超时;")),
                -5 * weight};
    }
}

// A TLS proxy is an HTTP proxy reached over TLS, a SOCKS4A one a SOCKS proxy.
bool TypeSelected(const QString& type, const VerifySettings& s) {
    const bool untyped = type.isEmpty();
    if (s.httpType && (untyped || type == QLatin1String("HTTP") || type == QLatin1String("HTTPS") ||
                       type == QLatin1String("TLS")))
        return true;
    if (s.socksType && (untyped || type == QLatin1String("SOCKS") || type == QLatin1String("SOCKS4") ||
                        type == QLatin1String("SOCKS4A") || type == QLatin1String("SOCKS5")))
        return true;
    return s.ftpType && (untyped || type == QLatin1String("FTP"));
}

// Every row whose score is exactly 0, also out of the key set; one removal per run of rows.
void DeleteFailedProxies(ProxyListModel& list) {
    QList<int> failed;
    for (int row = 0; row < list.Count(); ++row) {
        if (list.Score(row) == 0)
            failed.append(row);
    }
    list.RemoveProxies(failed);
}

void ResetFavourites(ProxyListModel& list, const VerifySettings& s, int lastJobSiteCount) {
    const int threshold = TimeThreshold(s.timeLimit, lastJobSiteCount);
    int favourites = 0;
    for (int row = 0; row < list.Count(); ++row) {
        const int score = list.Score(row);
        // The type column holds the type as parsed from the row's text: upper case or empty.
        const bool untick =
            score <= 0 || (s.bestOnly && favourites >= s.bestCount) || (s.timeRule && score < threshold) ||
            (s.typesRule && !TypeSelected(list.Text(row, ProxyListModel::ColType).toUpper(), s));
        if (untick) {
            if (list.IsChecked(row))
                list.SetChecked(row, false); // a reserved row is ticked again by the list
            continue;
        }
        if (!list.IsChecked(row))
            list.SetChecked(row, true);
        ++favourites;
    }
}

} // namespace

int SiteWeight(int position) {
    static constexpr int kWeights[] = {20, 15, 10, 7, 5, 3, 2};
    if (position >= 1 && position <= 7)
        return kWeights[position - 1];
    return 1;
}

JobEvaluation EvaluateSites(const QList<SiteOutcome>& sites, bool reserved) {
    JobEvaluation e;
    QString symbols;
    qint64 points = 0; // five sites of a billion points each do not fit into an int
    bool intercepted = false;
    for (qsizetype i = 0; i < sites.size(); ++i) {
        const SiteText t = DescribeSite(sites[i], SiteWeight(int(i) + 1));
        symbols += t.symbol;
        e.resultText += t.text;
        points += t.points;
        e.success = e.success || sites[i].result == VR_OK;
        intercepted = intercepted || sites[i].result == VR_CERT_UNTRUSTED;
    }
    symbols.chop(1);
    // A proxy that answered an https:// site with a certificate of its own can read every page
    // sent through it: it is not usable, whatever its other sites gave.
    e.success = e.success && !intercepted;
    if (e.success) {
        e.status = symbols;
        e.score = std::max(ClampedScore(points), 1);
    } else {
        e.status = kUnavailable;
        e.score = 0;
    }
    if (reserved)
        e.score += 100;
    e.resultText = QStringLiteral("[%1]").arg(e.score) + e.resultText;
    return e;
}

bool EvaluateJob(const QList<SiteOutcome>& sites, ProxyListModel& list, int row) {
    if (row < 0 || row >= list.Count())
        return false;
    const JobEvaluation e = EvaluateSites(sites, list.IsReserved(row));
    list.SetText(row, ProxyListModel::ColStatus, e.status);
    list.SetScore(row, e.score);
    list.SetText(row, ProxyListModel::ColResult, e.resultText);
    list.UpdateStatusText();
    return e.success;
}

int TimeThreshold(double timeLimit, int siteCount) {
    qint64 threshold = 0;
    for (int p = 1; p <= siteCount; ++p)
        threshold += TruncatedPoints((60.0 - timeLimit) * SiteWeight(p));
    return ClampedScore(threshold);
}

void FinishVerifyRun(ProxyListModel& list, const VerifySettings& settings, int lastJobSiteCount,
                     const SwitchSystemProxyFn& switchSystemProxy) {
    if (settings.deleteFailed)
        DeleteFailedProxies(list);
    list.SortList(ProxyListModel::ColStatus, 1);
    if (settings.resetFavourites)
        ResetFavourites(list, settings, lastJobSiteCount);
    if (settings.useBest && list.Count() > 0 && list.Score(0) > 0 && switchSystemProxy)
        switchSystemProxy(list.GetProxyText(0, false));
    list.UpdateStatusText();
}
