#include "ui/TrayIcon.h"

#include "res/ResIcons.h"
#include "res/StringTable.h"
#include "res/resource.h"

#include <QCursor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QSystemTrayIcon>

namespace {

// Qt's tray icon falls back to the X11 tray protocol where the desktop offers no tray of its own
// (StatusNotifierItem), and on Wayland that fallback has nothing to connect to: it warns and
// shows nothing. There the icon is made only where a tray is.
bool trayCanShow() {
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland")) ||
           QSystemTrayIcon::isSystemTrayAvailable();
}

} // namespace

TrayIcon::TrayIcon(QObject* parent) : QObject(parent) {}

bool TrayIcon::StatusNotifierHostPresent() {
    const QString watcher = QStringLiteral("org.kde.StatusNotifierWatcher");
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(watcher))
        return false;
    QDBusInterface properties(watcher, QStringLiteral("/StatusNotifierWatcher"),
                              QStringLiteral("org.freedesktop.DBus.Properties"), bus);
    properties.setTimeout(1000); // a watcher that hangs must not hold up the start
    const QDBusReply<QDBusVariant> reply =
        properties.call(QStringLiteral("Get"), watcher, QStringLiteral("IsStatusNotifierHostRegistered"));
    return reply.isValid() && reply.value().variant().toBool();
}

TrayIcon::~TrayIcon() {
    delete m_icon;
}

void TrayIcon::Add() {
    if (m_icon || !trayCanShow())
        return;
    m_icon = new QSystemTrayIcon(this);
    m_icon->setToolTip(ToolTip());
    SetImage(IDR_MAINFRAME);
    // A StatusNotifierItem host (KDE, GNOME's AppIndicator extension, most Wayland panels) sends
    // one activation for a left click and knows no double click: there it opens the manager.
    const bool notifierItem = StatusNotifierHostPresent();
    connect(m_icon, &QSystemTrayIcon::activated, this,
            [this, notifierItem](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::DoubleClick ||
                    (notifierItem && reason == QSystemTrayIcon::Trigger))
                    OnTrayNotify(WM_LBUTTONDBLCLK);
                else if (reason == QSystemTrayIcon::Context)
                    // The menu runs a loop of its own: opened from here, it would hold up the
                    // tray's caller (a StatusNotifierItem host waits for its call to return).
                    QMetaObject::invokeMethod(
                        this, [this] { OnTrayNotify(WM_RBUTTONDOWN); }, Qt::QueuedConnection);
            });
    // Where the desktop has no tray the icon simply does not appear.
    m_icon->show();
}

void TrayIcon::SetProxyInUse(const QString& proxy) {
    m_proxyInUse = proxy;
    if (m_icon)
        m_icon->setToolTip(ToolTip());
}

QString TrayIcon::ToolTip() const {
    const QString state =
        m_proxyInUse.isEmpty() ? tr("不使用代理") : tr("正在使用代理：%1").arg(m_proxyInUse);
    return LoadResString(IDS_APP_TITLE) + u'\n' + state;
}

void TrayIcon::ShowMessage(const QString& summary, const QString& body) {
    if (m_icon)
        m_icon->showMessage(summary, body, QSystemTrayIcon::Information);
}

void TrayIcon::Remove() {
    m_alternateShown = false;
    if (!m_icon)
        return;
    m_icon->hide();
    delete m_icon;
    m_icon = nullptr;
    m_iconId = 0;
}

void TrayIcon::SetImage(int iconId) {
    m_iconId = iconId;
    if (m_icon)
        m_icon->setIcon(LoadResIcon(iconId));
}

void TrayIcon::BlinkStep(bool verifying) {
    if (m_alternateShown) {
        m_alternateShown = false;
        SetImage(IDR_MAINFRAME);
    } else if (verifying) {
        m_alternateShown = true;
        SetImage(IDI_TRAY_ALTERNATE);
    }
}

void TrayIcon::OnTrayNotify(int mouseMessage) {
    if (mouseMessage == WM_LBUTTONDBLCLK)
        Q_EMIT managerRequested();
    else if (mouseMessage == WM_RBUTTONDOWN)
        Q_EMIT mainMenuRequested(QCursor::pos());
}
