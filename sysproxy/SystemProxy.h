#pragma once
// The system's web proxy as the desktop keeps it, seen through the two values of the Internet
// settings: "ProxyServer" (a proxy list text such as "host:port", "socks=host:port" or
// "http=host:port;https=host:port") and "ProxyEnable" (1 while the proxy is in use, else 0).
// One backend per desktop: GNOME and GTK desktops keep it in GSettings, KDE Plasma in kioslaverc
// (and GSettings for the GTK programs there); without a known desktop the program's own registry
// store keeps the values under the Internet Settings key.
#include "sysproxy/ProxyLogin.h"

#include <QString>
#include <memory>
#include <optional>

enum class DesktopKind { None, Gnome, Kde };

// What became of the login of a proxy written to the desktop.
enum class LoginWrite {
    Kept,    // the desktop keeps it; for a proxy without login, no login is left in its settings
    NoPlace, // the desktop has no setting for this proxy's login: its programs will ask for one
    Lost,    // the desktop did not take the write (reported to the user like a lost server write)
};

// The session's desktop as far as the proxy is concerned.
struct DesktopSession {
    DesktopKind kind = DesktopKind::None;
    QString name;                      // the XDG_CURRENT_DESKTOP entry that decided, else its first
    bool chromiumReadsSettings = true; // Chromium and Chrome read the desktop's settings, not only
                                       // the *_proxy variables of their own environment
};

// Which programs follow a switch.
enum class SwitchReach {
    AllBrowsers,           // the desktop's settings, which Chromium, Chrome and Firefox read
    ChromiumDoesNotFollow, // the desktop's settings, which Firefox reads; Chromium and Chrome read only
                           // their environment
    ProgramOnly,           // nothing that other programs read: only the program's own downloads
};

class SystemProxy {
public:
    virtual ~SystemProxy() = default;

    virtual DesktopKind Desktop() const = 0;

    // Mode "none" reads as ProxyEnable 0 with the server text still configured.
    virtual QString ReadProxyServer() = 0;
    virtual quint32 ReadProxyEnable() = 0;

    // True when the desktop kept the value. A write the desktop does not take (silently dropped,
    // a settings file that cannot be written, a proxy the desktop has no setting for) is reported
    // to the user once per run (through ShowMessageBox) and gives false.
    virtual bool WriteProxyServer(const QString& proxyServer) = 0;
    virtual bool WriteProxyEnable(quint32 enable) = 0;
    // The login of the proxy of `proxyServer` (an empty text: switched to no proxy), written where
    // the desktop keeps one; an empty login, like an empty text, clears whatever login the desktop
    // kept, so that no password stays behind. A desktop without such a setting keeps nothing.
    virtual LoginWrite WriteProxyLogin(const QString& proxyServer, const ProxyLogin& login);
    // The login the desktop keeps for its proxy; empty where it keeps none.
    virtual ProxyLogin ReadProxyLogin() { return {}; }

    // Tells the programs that follow the desktop's proxy settings to read them again.
    virtual void AnnounceChange() = 0;

    // The desktop of this session: the entries of XDG_CURRENT_DESKTOP (split on ":") in order,
    // then KDE_SESSION_VERSION and KDE_FULL_SESSION. Whether Chromium reads the desktop's settings
    // also depends on DESKTOP_SESSION, as Chromium itself decides.
    static DesktopKind DetectDesktop();
    static DesktopKind DetectDesktop(const QString& xdgCurrentDesktop, const QString& kdeSessionVersion,
                                     const QString& kdeFullSession);
    static DesktopSession DetectSession();
    static DesktopSession DetectSession(const QString& xdgCurrentDesktop, const QString& kdeSessionVersion,
                                        const QString& kdeFullSession, const QString& desktopSession = {});

    // A backend for the desktop; a GNOME desktop without the proxy schema falls back to the store.
    static std::unique_ptr<SystemProxy> Create(DesktopKind desktop);
    // The same for a session. An unknown desktop gets the GNOME settings when they are installed
    // and kept (Firefox reads them on every desktop), else the store.
    static std::unique_ptr<SystemProxy> Create(const DesktopSession& session);

    // The session the backend was created for; a backend made directly takes its own kind on a
    // desktop whose browsers all read it.
    DesktopSession Session() const;
    void SetSession(const DesktopSession& session) { m_session = session; }
    // Which programs follow what this backend writes on its session.
    SwitchReach Reach() const;

    // The backend the program uses, created for the detected desktop on first use.
    static SystemProxy& instance();
    // Replaces the program's backend (tests); nullptr makes the next instance() detect anew.
    static void setInstance(std::unique_ptr<SystemProxy> backend);

    // Lets every write failure be reported again (tests).
    static void ForgetReportedWriteFailures();

protected:
    // Tells the user that the desktop did not take a write, under "无法完成操作", each text once
    // per run (a failing desktop fails the same way at every switch). Gives false, the write's
    // result.
    static bool ReportWriteFailure(const QString& text);
    // The desktops keep proxies for http, https, ftp and socks only: a server text naming none of
    // them (a gopher proxy) leaves every scheme without proxy. Reported like a failed write.
    static bool ReportUnsupportedProxy(const QString& proxyServer);

private:
    std::optional<DesktopSession> m_session;
};
