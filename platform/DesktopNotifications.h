#pragma once
// Notices of what the program did on its own (a switch of the desktop's proxy, the end of a run),
// sent to the desktop's notification service, org.freedesktop.Notifications on the session bus.
// The call never waits: where no service takes the notice (no session bus, no service, an error
// or no answer within a few seconds), notShown carries it on, for the tray icon's balloon.
#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <optional>

class DesktopNotifications : public QObject {
    Q_OBJECT
public:
    explicit DesktopNotifications(QObject* parent = nullptr);

    // The bus the notices go to; the session bus unless another is given (a test's own bus).
    void UseBus(const QDBusConnection& bus) { m_bus = bus; }

    void Notify(const QString& summary, const QString& body);

Q_SIGNALS:
    void notShown(const QString& summary, const QString& body);

private:
    std::optional<QDBusConnection> m_bus;
};
