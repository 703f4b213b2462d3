#pragma once
// Every registry section and value name the program uses, declared once, and the settings table:
// each value read through Profile.h as an IntSetting, TextSetting or NumberedTextSetting that holds
// its section, its name and what it reads as while it is missing.
#include "settings/Setting.h"

#include <QString>
#include <QStringList>

namespace settings {

// Sections below HKEY_CURRENT_USER\Software\Quillmoor\Tarnwick.
inline const QString kWindowPosition = QStringLiteral("Window Position");
inline const QString kProxyList = QStringLiteral("Proxy List");
inline const QString kDownloadSettings = QStringLiteral("Download Settings");
inline const QString kVerifySettings = QStringLiteral("Verify Settings");
inline const QString kDestinationSites = QStringLiteral("Destination Sites");
inline const QString kAdvancedSettings = QStringLiteral("Advanced Settings");

// --- Window Position, Proxy List ---
inline const QString kWindowPosLeft = QStringLiteral("WindowPosLeft");
inline const QString kWindowPosTop = QStringLiteral("WindowPosTop");
inline const QString kFavoriteProxyCount = QStringLiteral("FavoriteProxy");
inline const QString kFavoriteProxyLine = QStringLiteral("FavoriteProxy_%1"); // %03d: 000, 001, ..., 1000
inline const QString kUnfavoriteProxyCount = QStringLiteral("UnfavoriteProxy");
inline const QString kUnfavoriteProxyLine = QStringLiteral("UnfavoriteProxy_%1");
// The numbered name of a line: the number with at least three digits.
inline QString NumberedName(const QString& pattern, int index) {
    return pattern.arg(index, 3, 10, QLatin1Char('0'));
}
inline const IntSetting kWindowPosLeftSetting{kWindowPosition, kWindowPosLeft, 730};
inline const IntSetting kWindowPosTopSetting{kWindowPosition, kWindowPosTop, 38};
inline const IntSetting kFavoriteProxyCountSetting{kProxyList, kFavoriteProxyCount, 0};
inline const IntSetting kUnfavoriteProxyCountSetting{kProxyList, kUnfavoriteProxyCount, 0};
inline const NumberedTextSetting kFavoriteProxyLines{kProxyList, kFavoriteProxyLine, 3, QString()};
inline const NumberedTextSetting kUnfavoriteProxyLines{kProxyList, kUnfavoriteProxyLine, 3, QString()};

// --- Internet Settings (system proxy) ---
// Below HKEY_CURRENT_USER; the program's own store keeps the system proxy there when the
// desktop is unknown.
inline const QString kInternetSettingsKey =
    QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings");
inline const QString kProxyServer = QStringLiteral("ProxyServer");
inline const QString kProxyEnable = QStringLiteral("ProxyEnable");

// --- Verify Settings, Destination Sites ---
inline const QString kVerifyThreads = QStringLiteral("Verify threads number");
inline const QString kVerifyNewProxy = QStringLiteral("Verify new proxy");
inline const QString kReverifyByTime = QStringLiteral("Reverify by time");
inline const QString kReverifyInterval = QStringLiteral("Reverify interval");
inline const QString kOnlyVerifyFavorites = QStringLiteral("Only verify favorite proxies");
inline const QString kAutoUseBestProxy = QStringLiteral("Auto use the best proxy");
inline const QString kAutoDeleteFailed = QStringLiteral("Auto delete failed proxies");
inline const QString kResetFavorites = QStringLiteral("Reset favorite proxies with verify result");
inline const QString kAddBestProxies = QStringLiteral("Add best proxies");
inline const QString kNumberOfBestProxies = QStringLiteral("Number of best proxies");
inline const QString kAddLinkTimeLessThan = QStringLiteral("Add link time less than");
inline const QString kTimeLessThan = QStringLiteral("Time less than");
inline const QString kOnlyAddSelectedTypes = QStringLiteral("Only add selected types proxy");
inline const QString kAddHttpProxies = QStringLiteral("Add HTTP proxies");
inline const QString kAddSocksProxies = QStringLiteral("Add Socks proxies");
inline const QString kAddFtpProxies = QStringLiteral("Add FTP proxies");
inline const QString kFavoriteSiteCount = QStringLiteral("Favorite site");
inline const QString kUnfavoriteSiteCount = QStringLiteral("Unfavorite site");
// "Favorite site_%03d_URL", "Favorite site_%03d_VerifyString" and the same for "Unfavorite site".
inline QString SiteUrlName(const QString& listName, int index) {
    return QStringLiteral("%1_%2_URL").arg(listName).arg(index, 3, 10, QLatin1Char('0'));
}
inline QString SiteVerifyStringName(const QString& listName, int index) {
    return QStringLiteral("%1_%2_VerifyString").arg(listName).arg(index, 3, 10, QLatin1Char('0'));
}
// The values of "Verify Settings" read, while missing, as the initial values of the VerifySettings
// record (verify/VerifyConfig.cpp pairs each name with its field; "Time less than" with timeLimit).

// Each site list of "Destination Sites": its count and its numbered URLs and verify strings, named
// as SiteUrlName and SiteVerifyStringName name them.
struct SiteListSettings {
    IntSetting count;
    NumberedTextSetting urls;
    NumberedTextSetting verifyStrings;
};
inline const SiteListSettings kFavoriteSites{
    {kDestinationSites, kFavoriteSiteCount, 0},
    {kDestinationSites, kFavoriteSiteCount + QStringLiteral("_%1_URL"), 3, QString()},
    {kDestinationSites, kFavoriteSiteCount + QStringLiteral("_%1_VerifyString"), 3, QString()}};
inline const SiteListSettings kUnfavoriteSites{
    {kDestinationSites, kUnfavoriteSiteCount, 0},
    {kDestinationSites, kUnfavoriteSiteCount + QStringLiteral("_%1_URL"), 3, QString()},
    {kDestinationSites, kUnfavoriteSiteCount + QStringLiteral("_%1_VerifyString"), 3, QString()}};

// --- Download Settings ---
inline const QString kProxyFileListUrl = QStringLiteral("Proxy File List URL");
inline const QString kAutoDownloadAtStart = QStringLiteral("Auto download Proxy List when start");
inline const QString kAutoDownloadInterval = QStringLiteral("Auto download interval"); // hours
inline const QString kAddToFavoriteAfterDownload = QStringLiteral("Add to favorite after download");
inline const QString kAppendDownloadProxies = QStringLiteral("Append download proxies into list");
inline const QString kOtherListUrlCount = QStringLiteral("Number of other Proxy File List URL");
inline const QString kOtherListUrl = QStringLiteral("Proxy File List URL (%1)"); // %02d: (00), (01), ...
// A host of the program's own list server: when set, the built-in list URL is
// http://<host>/proxy/proxy_update/proxy.txt instead of the public list below; read, never written.
inline const QString kBuiltInListHost = QStringLiteral("Built-in Proxy List Host");
// Public plain-text lists of HTTP proxies, one "host:port" a line, kept up to date by their
// authors; docs/list-downloads.md says why these. The first is the built-in list URL, the others
// are offered after it in the download settings' list.
inline const QString kDefaultBuiltInListUrl =
    QStringLiteral("https://raw.githubusercontent.com/TheSpeedX/PROXY-List/master/http.txt");
inline const QStringList kOfferedListUrls = {
    QStringLiteral("https://raw.githubusercontent.com/monosans/proxy-list/main/proxies/http.txt"),
    QStringLiteral("https://raw.githubusercontent.com/roosterkid/openproxylist/main/HTTPS_RAW.txt"),
    QStringLiteral("https://raw.githubusercontent.com/mmpx12/proxy-list/master/http.txt"),
};
// Missing, the list URL is the built-in one: kDefaultBuiltInListUrl, or the list host's list while
// a host is set (DownloadSettings::BuiltInListUrl computes it).
inline const TextSetting kProxyFileListUrlSetting{kDownloadSettings, kProxyFileListUrl,
                                                  kDefaultBuiltInListUrl};
inline const TextSetting kBuiltInListHostSetting{kDownloadSettings, kBuiltInListHost, QString()};
inline const IntSetting kAutoDownloadAtStartSetting{kDownloadSettings, kAutoDownloadAtStart, 0};
inline const IntSetting kAutoDownloadIntervalSetting{kDownloadSettings, kAutoDownloadInterval, 0};
inline const IntSetting kAddToFavoriteAfterDownloadSetting{kDownloadSettings, kAddToFavoriteAfterDownload, 0};
inline const IntSetting kAppendDownloadProxiesSetting{kDownloadSettings, kAppendDownloadProxies, 1};
inline const IntSetting kOtherListUrlCountSetting{kDownloadSettings, kOtherListUrlCount, 0};
inline const NumberedTextSetting kOtherListUrls{kDownloadSettings, kOtherListUrl, 2, QString()};

// --- Advanced Settings ---
inline const QString kBrowserOnly = QStringLiteral("Only visible when using Explorer");
inline const QString kTrayIcon = QStringLiteral("Place icon on systray");
// The desktops whose switch notice was shown ("<reach>:<DESKTOP>" each, separated by ';'): a notice is
// shown once ever per desktop.
inline const QString kSwitchNoticeShown = QStringLiteral("Proxy switch notice shown");
// The desktops told that they keep no login for the proxy switched to ("<desktop kind>:<DESKTOP>"
// each, separated by ';'): told once ever per desktop, like the switch notice.
inline const QString kLoginNoticeShown = QStringLiteral("Proxy login notice shown");
inline const IntSetting kBrowserOnlySetting{kAdvancedSettings, kBrowserOnly, 0};
inline const IntSetting kTrayIconSetting{kAdvancedSettings, kTrayIcon, 1};
inline const TextSetting kSwitchNoticeShownSetting{kAdvancedSettings, kSwitchNoticeShown, QString()};
inline const TextSetting kLoginNoticeShownSetting{kAdvancedSettings, kLoginNoticeShown, QString()};
// Not stored in the section: the desktop shortcut is the desktop entry below in the desktop folder,
// the start with the session the XDG autostart entry below (its Exec the quoted program path).
inline const QString kDesktopShortcutFile = QStringLiteral("塔恩维克.desktop");
inline const QString kDesktopShortcutDescription =
    QStringLiteral("塔恩维克是一个快速代理下载、验证、切换软件");
inline const QString kAutostartEntryFile = QStringLiteral("Tarnwick.desktop");

// --- FlashGet ---
// FlashGet's own proxy list below HKEY_CURRENT_USER, written by the export and never read.
inline const QString kFlashGetProxyKey = QStringLiteral("Software\\JetCar\\JetCar\\Proxy");
// One subkey per exported proxy: "Proxy" and the slot number, counted from 2.
inline const QString kFlashGetSlotKeyPrefix = QStringLiteral("Software\\JetCar\\JetCar\\Proxy\\Proxy");
inline const QString kFlashGetCount = QStringLiteral("Count");
inline const QString kFlashGetTitle = QStringLiteral("Title");
inline const QString kFlashGetServer = QStringLiteral("Server");
inline const QString kFlashGetPort = QStringLiteral("Port");
inline const QString kFlashGetType = QStringLiteral("Type");
inline const QString kFlashGetFlags = QStringLiteral("Flags");

} // namespace settings
