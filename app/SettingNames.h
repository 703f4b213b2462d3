#pragma once
// Every registry section and value name the program uses, declared once.
#include <QString>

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
constexpr int kDefaultWindowPosLeft = 730;
constexpr int kDefaultWindowPosTop = 38;
inline const QString kFavoriteProxyCount = QStringLiteral("FavoriteProxy");
inline const QString kFavoriteProxyLine = QStringLiteral("FavoriteProxy_%1"); // %03d: 000, 001, ..., 1000
inline const QString kUnfavoriteProxyCount = QStringLiteral("UnfavoriteProxy");
inline const QString kUnfavoriteProxyLine = QStringLiteral("UnfavoriteProxy_%1");
// The numbered name of a line: the number with at least three digits.
inline QString NumberedName(const QString& pattern, int index) {
    return pattern.arg(index, 3, 10, QLatin1Char('0'));
}

// --- Internet Settings (system proxy) ---
// Below HKEY_CURRENT_USER; the program's own store keeps the system proxy there when the
// desktop is unknown.
inline const QString kInternetSettingsKey =
    QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings");
inline const QString kProxyServer = QStringLiteral("ProxyServer");
inline const QString kProxyEnable = QStringLiteral("ProxyEnable");

// --- Verify Settings, Destination Sites ---

// --- Download Settings ---

// --- Advanced Settings ---
inline const QString kBrowserOnly = QStringLiteral("Only visible when using Explorer"); // default 0
inline const QString kTrayIcon = QStringLiteral("Place icon on systray");               // default 1

// --- FlashGet ---

} // namespace settings
