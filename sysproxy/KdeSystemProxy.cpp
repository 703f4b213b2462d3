#include "sysproxy/KdeSystemProxy.h"

#include "sysproxy/GnomeSystemProxy.h"
#include "sysproxy/KioslavercFile.h"
#include "sysproxy/SchemeProxyTable.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString kGroup = QStringLiteral("Proxy Settings");
const QString kProxyType = QStringLiteral("ProxyType");
constexpr int kTypeNone = 0;
constexpr int kTypeManual = 1;

QString keyOf(SchemeProxyTable::Scheme scheme) {
    return QLatin1String(SchemeProxyTable::SchemeName(scheme)) + QLatin1String("Proxy");
}

// "http://host port" as KDE writes it; "http://host:port" and a bare "host port" are read too.
SchemeProxy parseKdeProxy(const QString& value) {
    QString address = value.trimmed();
    const qsizetype schemeEnd = address.indexOf(QLatin1String("://"));
    if (schemeEnd >= 0)
        address = address.mid(schemeEnd + 3);
    QString host = address;
    QString port;
    const qsizetype space = address.lastIndexOf(QLatin1Char(' '));
    if (space >= 0) {
        host = address.left(space).trimmed();
        port = address.mid(space + 1);
    } else {
        const qsizetype colon = address.lastIndexOf(QLatin1Char(':'));
        if (colon >= 0 && address.indexOf(QLatin1Char(':')) == colon) {
            host = address.left(colon);
            port = address.mid(colon + 1);
        }
    }
    while (port.endsWith(QLatin1Char('/')))
        port.chop(1);
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    bool ok = false;
    const int number = port.toInt(&ok);
    return {host, ok && number >= 0 && number <= 65535 ? number : 0};
}

QString kdeProxyText(SchemeProxyTable::Scheme scheme, const SchemeProxy& proxy) {
    if (proxy.host.isEmpty())
        return {};
    const QString prefix =
        scheme == SchemeProxyTable::Socks ? QStringLiteral("socks://") : QStringLiteral("http://");
    const QString host =
        proxy.host.contains(QLatin1Char(':')) ? QLatin1Char('[') + proxy.host + QLatin1Char(']') : proxy.host;
    return prefix + host + QLatin1Char(' ') + QString::number(proxy.port);
}

} // namespace

KdeSystemProxy::KdeSystemProxy(const QString& kioslavercPath)
    : m_path(kioslavercPath), m_gnome(std::make_unique<GnomeSystemProxy>(false)) {
    // Without a settings store that keeps them, the GNOME values would only live in this process.
    if (!m_gnome->IsAvailable() || !m_gnome->BackendPersists())
        m_gnome.reset();
}

KdeSystemProxy::~KdeSystemProxy() = default;

QString KdeSystemProxy::KioslavercPath() const {
    if (!m_path.isEmpty())
        return m_path;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/kioslaverc");
}

QStringList KdeSystemProxy::KioslavercPaths() const {
    QStringList paths{KioslavercPath()};
    if (!m_path.isEmpty())
        return paths;
    // Chromium reads ~/.config/kioslaverc whatever XDG_CONFIG_HOME says.
    const QString home = QDir::homePath() + QStringLiteral("/.config/kioslaverc");
    const QFileInfo homeInfo(home);
    const QFileInfo xdgInfo(paths.first());
    const bool same = homeInfo.absoluteFilePath() == xdgInfo.absoluteFilePath() ||
                      (homeInfo.exists() && xdgInfo.exists() &&
                       homeInfo.canonicalFilePath() == xdgInfo.canonicalFilePath());
    if (!same)
        paths << home;
    return paths;
}

QString KdeSystemProxy::ReadProxyServer() {
    KioslavercFile file;
    if (!file.Load(KioslavercPath()))
        return {};
    SchemeProxyTable table;
    for (int s = 0; s < SchemeProxyTable::SchemeCount; ++s) {
        const auto scheme = SchemeProxyTable::Scheme(s);
        table[scheme] = parseKdeProxy(file.Value(kGroup, keyOf(scheme)));
    }
    return table.ToProxyServerText();
}

quint32 KdeSystemProxy::ReadProxyEnable() {
    KioslavercFile file;
    if (!file.Load(KioslavercPath()))
        return 0;
    return file.Value(kGroup, kProxyType).trimmed().toInt() == kTypeManual ? 1 : 0;
}

bool KdeSystemProxy::WriteProxyServer(const QString& proxyServer) {
    if (m_gnome)
        m_gnome->WriteProxyServer(proxyServer);
    if (proxyServer.trimmed().isEmpty())
        return true;
    const SchemeProxyTable table = SchemeProxyTable::FromProxyServerText(proxyServer);
    const bool saved = EditKioslaverc([&table](KioslavercFile& file) {
        for (int s = 0; s < SchemeProxyTable::SchemeCount; ++s) {
            const auto scheme = SchemeProxyTable::Scheme(s);
            file.SetValue(kGroup, keyOf(scheme), kdeProxyText(scheme, table[scheme]));
        }
    });
    if (saved && table == SchemeProxyTable())
        return ReportUnsupportedProxy(proxyServer);
    return saved;
}

bool KdeSystemProxy::WriteProxyEnable(quint32 enable) {
    if (m_gnome)
        m_gnome->WriteProxyEnable(enable);
    return EditKioslaverc([enable](KioslavercFile& file) {
        file.SetValue(kGroup, kProxyType, QString::number(enable != 0 ? kTypeManual : kTypeNone));
    });
}

LoginWrite KdeSystemProxy::WriteProxyLogin(const QString& proxyServer, const ProxyLogin& login) {
    if (m_gnome)
        m_gnome->WriteProxyLogin(proxyServer, login);
    return login.IsEmpty() ? LoginWrite::Kept : LoginWrite::NoPlace;
}

bool KdeSystemProxy::EditKioslaverc(const std::function<void(KioslavercFile&)>& edit) {
    bool saved = true;
    for (const QString& path : KioslavercPaths()) {
        KioslavercFile file;
        // A file that cannot be read is left alone rather than replaced by the program's values only.
        if (file.Load(path)) {
            edit(file);
            QDir().mkpath(QFileInfo(path).absolutePath());
            if (file.Save(path))
                continue;
        }
        saved = ReportWriteFailure(
            QCoreApplication::translate("KdeSystemProxy",
                                        "无法写入 KDE 的代理设置文件 %1，桌面的代理设置没有改变。")
                .arg(path));
    }
    return saved;
}

void KdeSystemProxy::AnnounceChange() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage signal =
        QDBusMessage::createSignal(QStringLiteral("/KIO/Scheduler"), QStringLiteral("org.kde.KIO.Scheduler"),
                                   QStringLiteral("reparseSlaveConfiguration"));
    signal << QString(); // every protocol
    bus.send(signal);
}
