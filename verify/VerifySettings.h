#pragma once
// The options that steer verification and the destination sites it fetches through each proxy.
#include <QList>
#include <QString>

struct VerifySettings {
    int threads = 30;          // workers a run may use at once
    int verifyNew = 0;         // verify proxies just added to the list
    int reverify = 1;          // verify again periodically
    int reverifyInterval = 60; // minutes
    int favouritesOnly = 0;    // the periodic run covers only ticked proxies
    int useBest = 1;           // after a run, switch the system to the best proxy
    int deleteFailed = 0;      // after a run, delete the proxies that failed
    int resetFavourites = 1;   // after a run, recompute the favourite marks
    int bestOnly = 1;          // reset rule: at most bestCount favourites
    int bestCount = 8;         //
    int timeRule = 0;          // reset rule: as good as timeLimit seconds on every site
    double timeLimit = 4.5;    // seconds
    int typesRule = 1;         // reset rule: only the selected types
    int httpType = 1;          // HTTP, HTTPS and untyped
    int socksType = 1;         // SOCKS, SOCKS4, SOCKS5 and untyped
    int ftpType = 0;           // FTP and untyped

    bool operator==(const VerifySettings&) const = default;
};

struct DestinationSite {
    bool enabled = true;
    QString url;          // "http://", "https://" or "ftp://", optionally with user:password@ before the host
    QString verifyString; // text the fetched page must contain (unused for ftp:// sites)

    bool operator==(const DestinationSite&) const = default;
};

// The stored form of the time limit: "%f seconds", e.g. "4.500000 seconds".
// The time limits the settings allow; a stored text outside them is brought inside when read.
inline constexpr double kMinTimeLimit = 0.0;
inline constexpr double kMaxTimeLimit = 50.0;

QString FormatTimeLimitText(double seconds);
// The leading decimal number of a time text; 0.0 when the text does not start with a number.
double ReadTimeLimitText(const QString& text);

// The sites a fresh profile starts with: six pages served on plain HTTP, the first and the fifth
// enabled.
QList<DestinationSite> DefaultDestinationSites();
