// Checks the destination sites and the list download addresses directly, without any proxy: what
// to run when every proxy fails a verification.
//   tarnwick-sitecheck [--no-defaults] [--sites-only | --lists-only] [--site URL VERIFY]...
//                      [--list URL]... [--only] [--timeout SECONDS]
// By default it checks every enabled stored site and every default site, then the download list
// address and the addresses offered in the download settings. The stored settings are read, never
// changed. Exit status: 0 when everything checked is good, 1 when something is not, 2 on bad usage.
#include "download/DownloadSettings.h"
#include "download/ListCheck.h"
#include "platform/RegFileRegistry.h"
#include "platform/Registry.h"
#include "util/Translation.h"
#include "verify/SiteCheck.h"
#include "verify/VerifyConfig.h"
#include "verify/VerifySettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

constexpr int kDefaultListTimeLimitMs = 60000;

const char* const kUsage = QT_TRANSLATE_NOOP(
    "tarnwick-sitecheck",
    "usage: tarnwick-sitecheck [options]\n"
    "Fetches the destination sites and the proxy list addresses directly, without a proxy.\n"
    "  --no-defaults      only what is stored: no default site, no offered list address\n"
    "  --sites-only       check no list address\n"
    "  --lists-only       check no destination site\n"
    "  --site URL VERIFY  also check this site with this verify string\n"
    "  --list URL         also check this list address\n"
    "  --only             check only the --site and --list addresses\n"
    "  --timeout SECONDS  time limit of every request (sites: the probe's own limits by default,\n"
    "                     lists: 60 s)\n"
    "  --help             display this help and exit\n"
    "  --version          output version information and exit\n");

struct Options {
    bool defaults = true;
    bool stored = true;
    bool sites = true;
    bool lists = true;
    QList<DestinationSite> extraSites;
    QStringList extraLists;
    std::optional<int> timeLimitMs;
};

std::optional<Options> ParseArguments(const QStringList& args) {
    Options o;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--no-defaults")) {
            o.defaults = false;
        } else if (a == QLatin1String("--sites-only")) {
            o.lists = false;
        } else if (a == QLatin1String("--lists-only")) {
            o.sites = false;
        } else if (a == QLatin1String("--only")) {
            o.stored = false;
            o.defaults = false;
        } else if (a == QLatin1String("--site") && i + 2 < args.size()) {
            o.extraSites.append({true, args[i + 1], args[i + 2]});
            i += 2;
        } else if (a == QLatin1String("--list") && i + 1 < args.size()) {
            o.extraLists.append(args[++i]);
        } else if (a == QLatin1String("--timeout") && i + 1 < args.size()) {
            bool ok = false;
            const double seconds = args[++i].toDouble(&ok);
            if (!ok || seconds <= 0.0 || seconds > 3600.0)
                return std::nullopt;
            o.timeLimitMs = int(seconds * 1000.0);
        } else {
            return std::nullopt;
        }
    }
    if (!o.sites && !o.lists)
        return std::nullopt;
    return o;
}

// Loading the settings may write to the store (a profile without enabled sites gets the default
// sites): the tool reads a copy, so that the program's own store stays exactly as it was.
std::unique_ptr<QTemporaryDir> UseCopyOfTheStore() {
    const QString store = RegFileRegistry::defaultFilePath();
    auto copy = std::make_unique<QTemporaryDir>();
    if (!copy->isValid())
        return nullptr;
    const QString target = copy->filePath(QStringLiteral("Quillmoor/Tarnwick/registry.reg"));
    QDir().mkpath(QFileInfo(target).absolutePath());
    if (QFile::exists(store) && !QFile::copy(store, target))
        return nullptr;
    qputenv("XDG_CONFIG_HOME", copy->path().toUtf8());
    return copy;
}

void AddSite(QList<DestinationSite>& sites, const DestinationSite& site) {
    for (const DestinationSite& known : sites) {
        if (known.url.compare(site.url, Qt::CaseInsensitive) == 0 && known.verifyString == site.verifyString)
            return;
    }
    sites.append(site);
}

void AddList(QStringList& lists, const QString& url) {
    if (!url.trimmed().isEmpty() && !lists.contains(url.trimmed(), Qt::CaseInsensitive))
        lists.append(url.trimmed());
}

QList<DestinationSite> SitesToCheck(const Options& o) {
    QList<DestinationSite> sites;
    if (o.stored) {
        VerifyConfig config;
        config.LoadVerifySettings();
        for (const DestinationSite& site : config.sites()) {
            if (site.enabled)
                AddSite(sites, site);
        }
    }
    if (o.defaults) {
        for (const DestinationSite& site : DefaultDestinationSites())
            AddSite(sites, site);
    }
    for (const DestinationSite& site : o.extraSites)
        AddSite(sites, site);
    return sites;
}

QStringList ListsToCheck(const Options& o) {
    QStringList lists;
    if (o.stored) {
        DownloadSettings settings;
        settings.LoadDownloadSettings();
        AddList(lists, settings.m_listUrl);
        const QStringList offered = DownloadSettings::OfferedListUrls();
        for (const QString& url : std::as_const(settings.m_urlList)) {
            if (o.defaults || !offered.contains(url, Qt::CaseInsensitive))
                AddList(lists, url);
        }
    }
    if (o.defaults) {
        for (const QString& url : DownloadSettings::OfferedListUrls())
            AddList(lists, url);
    }
    for (const QString& url : o.extraLists)
        AddList(lists, url);
    return lists;
}

// A site's password is never shown: "ftp://user:secret@host/" prints as "ftp://user:***@host/".
QString WithoutPassword(const QString& url) {
    const qsizetype schemeEnd = url.indexOf(QLatin1String("://"));
    const qsizetype authorityStart = schemeEnd < 0 ? 0 : schemeEnd + 3;
    qsizetype authorityEnd = url.indexOf(QLatin1Char('/'), authorityStart);
    if (authorityEnd < 0)
        authorityEnd = url.size();
    const qsizetype at = url.indexOf(QLatin1Char('@'), authorityStart);
    if (at < 0 || at > authorityEnd)
        return url;
    const qsizetype colon = url.indexOf(QLatin1Char(':'), authorityStart);
    if (colon < 0 || colon > at)
        return url;
    return url.left(colon + 1) + QStringLiteral("***") + url.mid(at);
}

void PrintLine(const QString& text) {
    std::printf("%s\n", text.toUtf8().constData());
}

// GOOD and BAD are the words a script looks for; they are never translated.
void PrintItem(bool good, const QString& address, const QString& detail) {
    std::printf("%s  %s\n      %s\n", good ? "GOOD" : "BAD ", address.toUtf8().constData(),
                detail.toUtf8().constData());
    std::fflush(stdout);
}

int CheckSites(const QList<DestinationSite>& sites, const std::optional<int>& timeLimitMs) {
    InternetTimeouts timeouts; // the probe's own
    if (timeLimitMs) {
        timeouts.connectMs = std::min(timeouts.connectMs, *timeLimitMs);
        timeouts.idleMs = *timeLimitMs;
        timeouts.transferMs = *timeLimitMs;
    }
    PrintLine(QCoreApplication::translate("tarnwick-sitecheck",
                                          "Destination sites, fetched directly as a probe fetches them:"));
    int bad = 0;
    for (const DestinationSite& site : sites) {
        const SiteCheckResult r = CheckSite(site.url, site.verifyString, timeouts);
        const QString verify =
            r.ftp ? QString()
                  : QCoreApplication::translate("tarnwick-sitecheck", " (verify string \"%1\")")
                        .arg(site.verifyString);
        PrintItem(r.Good(), WithoutPassword(site.url) + verify, r.Summary(timeouts.idleMs));
        bad += r.Good() ? 0 : 1;
    }
    return bad;
}

int CheckLists(const QStringList& lists, const std::optional<int>& timeLimitMs) {
    const int limit = timeLimitMs.value_or(kDefaultListTimeLimitMs);
    PrintLine(
        QCoreApplication::translate("tarnwick-sitecheck", "Proxy list addresses, downloaded directly:"));
    int bad = 0;
    for (const QString& url : lists) {
        const ListCheckResult r = CheckListAddress(url, limit);
        PrintItem(r.Good(), url, r.Summary(limit));
        bad += r.Good() ? 0 : 1;
    }
    return bad;
}

} // namespace

int main(int argc, char** argv) {
    DropQtLocaleNotice();
    QCoreApplication app(argc, argv);
    InstallTranslations();
    if (app.arguments().size() == 2 && app.arguments().at(1) == QLatin1String("--version")) {
        std::printf("tarnwick-sitecheck " TARNWICK_VERSION "\n");
        return 0;
    }
    const std::optional<Options> options = ParseArguments(app.arguments());
    if (!options) {
        std::fputs(QCoreApplication::translate("tarnwick-sitecheck", kUsage).toUtf8().constData(),
                   app.arguments().contains(QLatin1String("--help")) ? stdout : stderr);
        return app.arguments().contains(QLatin1String("--help")) ? 0 : 2;
    }
    const std::unique_ptr<QTemporaryDir> storeCopy = UseCopyOfTheStore();
    if (!storeCopy) {
        std::fprintf(
            stderr, "tarnwick-sitecheck: %s\n",
            QCoreApplication::translate("tarnwick-sitecheck", "cannot read a copy of the settings store")
                .toUtf8()
                .constData());
        return 2;
    }

    int bad = 0;
    if (options->sites) {
        const QList<DestinationSite> sites = SitesToCheck(*options);
        bad += CheckSites(sites, options->timeLimitMs);
    }
    if (options->lists) {
        const QStringList lists = ListsToCheck(*options);
        bad += CheckLists(lists, options->timeLimitMs);
    }
    Registry::reset(); // done with the copy before it goes
    if (bad == 0) {
        PrintLine(QCoreApplication::translate("tarnwick-sitecheck", "Everything checked is good."));
        return 0;
    }
    PrintLine(QCoreApplication::translate("tarnwick-sitecheck", "%1 of the addresses checked are not good.")
                  .arg(bad));
    return 1;
}
