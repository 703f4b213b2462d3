#include "app/BrowserRule.h"

namespace browserrule {

const QStringList& BrowserClasses() {
    // The classic Windows browsers first, then the WM_CLASS class names of the browsers people run
    // on Linux; several have changed the case of their class between versions, so both are listed.
    static const QStringList classes = {
        QStringLiteral("IEFrame"),
        QStringLiteral("TfrmMain"),
        QStringLiteral("Afx:400000:8:10011:0:4940301"),
        QStringLiteral("OpWindow"),
        QStringLiteral("firefox"),
        QStringLiteral("Firefox"),
        QStringLiteral("firefox-esr"),
        QStringLiteral("Firefox-esr"),
        QStringLiteral("Chromium"),
        QStringLiteral("chromium"),
        QStringLiteral("Chromium-browser"),
        QStringLiteral("Google-chrome"),
        QStringLiteral("google-chrome"),
        QStringLiteral("Microsoft-edge"),
        QStringLiteral("microsoft-edge"),
        QStringLiteral("Brave-browser"),
        QStringLiteral("brave-browser"),
        QStringLiteral("Vivaldi-stable"),
        QStringLiteral("vivaldi-stable"),
        QStringLiteral("Opera"),
        QStringLiteral("opera"),
        QStringLiteral("LibreWolf"),
        QStringLiteral("librewolf"),
        QStringLiteral("Waterfox"),
        QStringLiteral("Floorp"),
        QStringLiteral("Tor Browser"),
        QStringLiteral("Mullvad Browser"),
        QStringLiteral("Epiphany"),
        QStringLiteral("epiphany"),
        QStringLiteral("Org.gnome.Epiphany"),
        QStringLiteral("org.gnome.Epiphany"),
        QStringLiteral("Falkon"),
        QStringLiteral("falkon"),
        QStringLiteral("konqueror"),
        QStringLiteral("Midori"),
        QStringLiteral("qutebrowser"),
        QStringLiteral("Palemoon"),
        QStringLiteral("SeaMonkey"),
        // The Wayland app ids of browsers where they differ from the classes above (a Wayland
        // compositor names a native window by its app id).
        QStringLiteral("org.mozilla.firefox"),
        QStringLiteral("org.chromium.Chromium"),
        QStringLiteral("chromium-browser"),
        QStringLiteral("google-chrome-beta"),
        QStringLiteral("com.google.Chrome"),
        QStringLiteral("com.brave.Browser"),
        QStringLiteral("com.microsoft.Edge"),
        QStringLiteral("com.vivaldi.Vivaldi"),
        QStringLiteral("com.opera.Opera"),
        QStringLiteral("io.gitlab.librewolf-community"),
        QStringLiteral("org.kde.falkon"),
        QStringLiteral("org.kde.konqueror"),
        QStringLiteral("org.qutebrowser.qutebrowser"),
        QStringLiteral("one.ablaze.floorp"),
        QStringLiteral("net.waterfox.waterfox"),
        QStringLiteral("org.torproject.torbrowser-launcher"),
        kNoMoreBrowsers,
    };
    return classes;
}

bool IsBrowserClass(const QString& className) {
    for (const QString& browser : BrowserClasses()) {
        if (browser == kNoMoreBrowsers)
            return false;
        if (className == browser)
            return true;
    }
    return false;
}

bool IsBrowserTitle(const QString& title) {
    return title.left(4).compare(QLatin1String("MyIE"), Qt::CaseInsensitive) == 0 && title.size() >= 4;
}

bool ShowsFloatWindow(DesktopWindows* desktop, const QList<DesktopWindows::WindowId>& ownWindows) {
    if (!desktop)
        return true;
    const DesktopWindows::WindowId foreground = desktop->ForegroundWindow();
    if (foreground != 0 && (ownWindows.contains(foreground) || desktop->IsProgramWindow(foreground)))
        return true;
    if (foreground == 0)
        return false;
    const std::optional<QString> className = desktop->ClassName(foreground);
    if (className && IsBrowserClass(*className))
        return true;
    return IsBrowserTitle(desktop->Title(foreground));
}

} // namespace browserrule
