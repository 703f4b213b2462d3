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

// --- FlashGet ---

} // namespace settings
