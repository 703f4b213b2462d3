// The desktop detection lives apart from the backends so that it needs none of them.
#include "sysproxy/SystemProxy.h"

#include <QStringList>

namespace {

// Desktops whose own proxy settings are the GNOME ones (GTK desktops; MATE's and Cinnamon's
// settings dialogs write them too).
bool isGnomeFamily(const QString& name) {
    static const QStringList names = {
        QStringLiteral("GNOME"),      QStringLiteral("GNOME-CLASSIC"), QStringLiteral("GNOME-FLASHBACK"),
        QStringLiteral("UNITY"),      QStringLiteral("UBUNTU"),        QStringLiteral("CINNAMON"),
        QStringLiteral("X-CINNAMON"), QStringLiteral("MATE"),          QStringLiteral("XFCE"),
        QStringLiteral("BUDGIE"),     QStringLiteral("PANTHEON"),      QStringLiteral("LXDE"),
        QStringLiteral("DEEPIN"),     QStringLiteral("COSMIC"),        QStringLiteral("UKUI"),
    };
    return names.contains(name, Qt::CaseInsensitive);
}

// Chromium (and Chrome) reads the desktop's proxy settings only on the desktops it knows as GNOME
// or KDE: the first entry of XDG_CURRENT_DESKTOP it knows decides; when none is known, the
// session's DESKTOP_SESSION (the display manager sets it to the session file's name, "mate" on a
// MATE session); on XFCE, LXQt and every desktop it does not know it reads only the *_proxy
// variables of its own environment. KDE found by DESKTOP_SESSION or by the KDE session variables
// is an old KDE to Chromium, whose settings live in ~/.kde, which the program does not write.
// Measured with headless Chromium 156 (scripts/measure-browser-proxy.py).
bool chromiumReadsSettings(const QString& xdgCurrentDesktop, const QString& desktopSession) {
    static const QStringList readsSettings = {
        QStringLiteral("GNOME"),    QStringLiteral("UNITY"),  QStringLiteral("X-CINNAMON"),
        QStringLiteral("PANTHEON"), QStringLiteral("DEEPIN"), QStringLiteral("UKUI"),
        QStringLiteral("COSMIC"),   QStringLiteral("KDE"),
    };
    static const QStringList environmentOnly = {QStringLiteral("XFCE"), QStringLiteral("LXQT")};
    for (const QString& entry : xdgCurrentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const QString name = entry.trimmed();
        if (readsSettings.contains(name, Qt::CaseInsensitive))
            return true;
        if (environmentOnly.contains(name, Qt::CaseInsensitive))
            return false;
    }
    static const QStringList sessionsReadingGnomeSettings = {
        QStringLiteral("gnome"), QStringLiteral("mate"), QStringLiteral("deepin"), QStringLiteral("ukui")};
    return sessionsReadingGnomeSettings.contains(desktopSession.trimmed());
}

} // namespace

DesktopKind SystemProxy::DetectDesktop() {
    return DetectSession().kind;
}

DesktopKind SystemProxy::DetectDesktop(const QString& xdgCurrentDesktop, const QString& kdeSessionVersion,
                                       const QString& kdeFullSession) {
    return DetectSession(xdgCurrentDesktop, kdeSessionVersion, kdeFullSession).kind;
}

DesktopSession SystemProxy::DetectSession() {
    return DetectSession(qEnvironmentVariable("XDG_CURRENT_DESKTOP"),
                         qEnvironmentVariable("KDE_SESSION_VERSION"),
                         qEnvironmentVariable("KDE_FULL_SESSION"), qEnvironmentVariable("DESKTOP_SESSION"));
}

DesktopSession SystemProxy::DetectSession(const QString& xdgCurrentDesktop, const QString& kdeSessionVersion,
                                          const QString& kdeFullSession, const QString& desktopSession) {
    DesktopSession session;
    session.chromiumReadsSettings = chromiumReadsSettings(xdgCurrentDesktop, desktopSession);
    const QStringList entries = xdgCurrentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString& entry : entries) {
        const QString name = entry.trimmed();
        if (name.compare(QLatin1String("KDE"), Qt::CaseInsensitive) == 0) {
            session.kind = DesktopKind::Kde;
            session.name = name;
            return session;
        }
        if (isGnomeFamily(name)) {
            session.kind = DesktopKind::Gnome;
            session.name = name;
            return session;
        }
    }
    if (!kdeSessionVersion.trimmed().isEmpty() ||
        kdeFullSession.trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
        session.kind = DesktopKind::Kde;
        session.name = QStringLiteral("KDE"); // Chromium does not take these variables for KDE
        return session;
    }
    session.name = entries.isEmpty() ? QString() : entries.first().trimmed();
    return session;
}
