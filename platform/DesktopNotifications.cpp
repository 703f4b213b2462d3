#include "platform/DesktopNotifications.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
constexpr int kAnswerTimeoutMs = 5000;
constexpr int kServerDecidesExpiry = -1;

} // namespace

DesktopNotifications::DesktopNotifications(QObject* parent) : QObject(parent) {}

void DesktopNotifications::Notify(const QString& summary, const QString& body) {
    QDBusConnection bus = m_bus.value_or(QDBusConnection::sessionBus());
    if (!bus.isConnected()) {
        QTimer::singleShot(0, this, [this, summary, body] { Q_EMIT notShown(summary, body); });
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
    // The desktop entry names the program, so that the service shows its name and icon.
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("tarnwick")}};
    call << QStringLiteral("塔恩维克") << quint32(0) << QStringLiteral("tarnwick") << summary << body
         << QStringList() << hints << qint32(kServerDecidesExpiry);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kAnswerTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, summary, body](QDBusPendingCallWatcher* done) {
                const QDBusPendingReply<quint32> reply = *done;
                if (reply.isError())
                    Q_EMIT notShown(summary, body);
                done->deleteLater();
            });
}
