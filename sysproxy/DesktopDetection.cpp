// The desktop detection lives apart from the backends so that it needs none of them.
#include "sysproxy/SystemProxy.h"

#include <QStringList>

namespace {

// Desktops whose programs follow the GNOME proxy settings (GTK desktops, and Firefox everywhere).
bool isGnomeFamily(const QString& name) {
    static const QStringList names = {
        QStringLiteral("GNOME"),      QStringLiteral("GNOME-CLASSIC"), QStringLiteral("GNOME-FLASHBACK"),
        QStringLiteral("UNITY"),      QStringLiteral("UBUNTU"),        QStringLiteral("CINNAMON"),
        QStringLiteral("X-CINNAMON"), QStringLiteral("MATE"),          QStringLiteral("XFCE"),
        QStringLiteral("BUDGIE"),     QStringLiteral("PANTHEON"),      QStringLiteral("LXDE"),
        QStringLiteral("DEEPIN"),     QStringLiteral("COSMIC"),
    };
    return names.contains(name, Qt::CaseInsensitive);
}

} // namespace

DesktopKind SystemProxy::DetectDesktop() {
    return DetectDesktop(qEnvironmentVariable("XDG_CURRENT_DESKTOP"),
                         qEnvironmentVariable("KDE_SESSION_VERSION"),
                         qEnvironmentVariable("KDE_FULL_SESSION"));
}

DesktopKind SystemProxy::DetectDesktop(const QString& xdgCurrentDesktop, const QString& kdeSessionVersion,
                                       const QString& kdeFullSession) {
    for (const QString& entry : xdgCurrentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const QString name = entry.trimmed();
        if (name.compare(QLatin1String("KDE"), Qt::CaseInsensitive) == 0)
            return DesktopKind::Kde;
        if (isGnomeFamily(name))
            return DesktopKind::Gnome;
    }
    if (!kdeSessionVersion.trimmed().isEmpty() ||
        kdeFullSession.trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return DesktopKind::Kde;
    return DesktopKind::None;
}
