#pragma once
// The system proxy of KDE Plasma 5 and 6: group [Proxy Settings] of kioslaverc in the user's
// configuration folder (and in ~/.config when that is another folder), written directly (every other group,
// key and line is kept), announced to KIO over the session bus. The GNOME settings are written too, because
// GTK programs and Firefox read only those.
#include "sysproxy/SystemProxy.h"

#include <QStringList>

#include <functional>
#include <memory>

class GnomeSystemProxy;
class KioslavercFile;

class KdeSystemProxy : public SystemProxy {
public:
    // An empty `kioslavercPath` means $XDG_CONFIG_HOME/kioslaverc, looked up at each access.
    explicit KdeSystemProxy(const QString& kioslavercPath = {});
    ~KdeSystemProxy() override;

    DesktopKind Desktop() const override { return DesktopKind::Kde; }
    QString ReadProxyServer() override;
    quint32 ReadProxyEnable() override;
    // An empty text keeps the configured proxies, so that ProxyType 0 still shows the last one.
    // False, and reported to the user once per run, when kioslaverc cannot be read or written.
    bool WriteProxyServer(const QString& proxyServer) override;
    bool WriteProxyEnable(quint32 enable) override;
    // kioslaverc has no place for a proxy login (KIO asks for one itself); the GNOME copy gets it
    // as the GNOME backend keeps it, or has it cleared.
    LoginWrite WriteProxyLogin(const QString& proxyServer, const ProxyLogin& login) override;
    // The signal org.kde.KIO.Scheduler.reparseSlaveConfiguration on /KIO/Scheduler; nothing
    // happens when there is no session bus.
    void AnnounceChange() override;

    // The file read: $XDG_CONFIG_HOME/kioslaverc (or the path given).
    QString KioslavercPath() const;
    // The files written: the one read and, when it is another file, ~/.config/kioslaverc, which
    // Chromium reads whatever XDG_CONFIG_HOME says.
    QStringList KioslavercPaths() const;

private:
    // Loads kioslaverc, applies `edit` and saves it; a file that cannot be read or written is
    // reported (once per run) and gives false.
    bool EditKioslaverc(const std::function<void(KioslavercFile&)>& edit);

    QString m_path;
    std::unique_ptr<GnomeSystemProxy> m_gnome;
};
