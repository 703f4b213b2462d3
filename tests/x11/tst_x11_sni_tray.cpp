// The tray icon where the desktop hosts StatusNotifierItems (KDE, GNOME with the AppIndicator
// extension, most Wayland panels): a real watcher (status-notifier-watcher) and host
// (gtk-sni-tray-standalone) on a private session bus, and the real program. Qt's tray icon then
// is an item on the bus; its activation opens the manager and its context request the main menu.
#include "common/FreshRegistry.h"
#include "common/PeerProcess.h"
#include "common/SecretServicePeer.h"
#include "common/TestRegistry.h"
#include "x11/X11Tools.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusVariant>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>

using x11test::RunTool;
using x11test::WaitFor;

namespace {

const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kItem = QStringLiteral("org.kde.StatusNotifierItem");

QVariant busProperty(const QDBusConnection& bus, const QString& service, const QString& path,
                     const QString& interface, const QString& name) {
    QDBusInterface properties(service, path, QStringLiteral("org.freedesktop.DBus.Properties"), bus);
    const QDBusReply<QDBusVariant> reply = properties.call(QStringLiteral("Get"), interface, name);
    return reply.isValid() ? reply.value().variant() : QVariant();
}

QStringList registeredItems(const QDBusConnection& bus) {
    return busProperty(bus, kWatcher, QStringLiteral("/StatusNotifierWatcher"), kWatcher,
                       QStringLiteral("RegisteredStatusNotifierItems"))
        .toStringList();
}

QStringList visibleWindowsOf(qint64 pid) {
    return RunTool(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                               QStringLiteral("--pid"), QString::number(pid)})
        .split(u'\n', Qt::SkipEmptyParts);
}

bool managerVisible() {
    const QString caption = QStringLiteral("塔恩维克～(参数设置)");
    return !RunTool(QStringLiteral("xdotool"),
                    {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                     u'^' + QRegularExpression::escape(caption) + u'$'})
                .trimmed()
                .isEmpty();
}

} // namespace

class TestX11StatusNotifierTray : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void trayIconIsAnItemOnTheBus() {
        for (const char* program : {"status-notifier-watcher", "gtk-sni-tray-standalone"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
                QFAIL(qPrintable(QStringLiteral("%1 is missing (scripts/install-deps.sh installs it)")
                                     .arg(QString::fromLatin1(program))));
        }
        testsupport::FreshRegistry registry;
        testsupport::SecretServicePeer bus;
        QVERIFY2(bus.Start(testsupport::SecretServicePeer::BusOnly), qPrintable(bus.Log()));
        const QString address = QString::fromUtf8(bus.Address());
        const QString busVariable = QStringLiteral("DBUS_SESSION_BUS_ADDRESS=") + address;
        testsupport::PeerProcess watcher;
        QVERIFY(watcher.Start(QStringLiteral("/usr/bin/env"),
                              {busVariable, QStringLiteral("status-notifier-watcher")}, {}));
        QDBusConnection connection = QDBusConnection::connectToBus(address, QStringLiteral("sni-test"));
        const auto disconnect =
            qScopeGuard([] { QDBusConnection::disconnectFromBus(QStringLiteral("sni-test")); });
        QVERIFY(connection.isConnected());
        QVERIFY2(
            WaitFor([&] { return connection.interface()->isServiceRegistered(kWatcher).value(); }, 10000),
            qPrintable(watcher.Output()));
        testsupport::PeerProcess host;
        QVERIFY(host.Start(QStringLiteral("/usr/bin/env"),
                           {busVariable, QStringLiteral("gtk-sni-tray-standalone")}, {}));
        QVERIFY2(WaitFor(
                     [&] {
                         return busProperty(connection, kWatcher, QStringLiteral("/StatusNotifierWatcher"),
                                            kWatcher, QStringLiteral("IsStatusNotifierHostRegistered"))
                             .toBool();
                     },
                     10000),
                 qPrintable(host.Output()));

        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(QStringLiteral(TARNWICK_BINARY_DIR "/tarnwick"), {});
        QVERIFY(program.waitForStarted());
        const auto end = qScopeGuard([&] {
            program.terminate();
            program.waitForFinished(10000);
        });
        QVERIFY(WaitFor([&] { return registeredItems(connection).size() == 1; }, 15000));
        // "service/path" or a bare service name with the item at its usual path.
        const QString entry = registeredItems(connection).constFirst();
        const qsizetype slash = entry.indexOf(u'/');
        const QString service = slash < 0 ? entry : entry.left(slash);
        const QString path = slash < 0 ? QStringLiteral("/StatusNotifierItem") : entry.mid(slash);
        const QVariant tip = busProperty(connection, service, path, kItem, QStringLiteral("ToolTip"));
        QVERIFY(tip.isValid());
        QDBusInterface item(service, path, kItem, connection);

        // A left click on the host activates the item: the manager comes up.
        QVERIFY(!managerVisible());
        QVERIFY(item.call(QStringLiteral("Activate"), 10, 10).type() != QDBusMessage::ErrorMessage);
        QVERIFY(WaitFor(managerVisible, 10000));

        // A right click asks for the context menu: the main menu opens, one more window.
        const int windowsBefore = int(visibleWindowsOf(program.processId()).size());
        QVERIFY(item.call(QStringLiteral("ContextMenu"), 100, 100).type() != QDBusMessage::ErrorMessage);
        QVERIFY(WaitFor([&] { return int(visibleWindowsOf(program.processId()).size()) > windowsBefore; },
                        10000));
        RunTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
    }
};
TARNWICK_TEST(TestX11StatusNotifierTray)

// The tray icon of the X11 tray protocol, docked in the runner's trayer: the session ends while
// its menu is open, and the program still saves and ends normally.
class TestX11TrayMenuAtTheEnd : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void terminationWhileTheTrayMenuIsOpen() {
        testsupport::FreshRegistry registry;
        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(QStringLiteral(TARNWICK_BINARY_DIR "/tarnwick"), {});
        QVERIFY(program.waitForStarted());
        // The docked icon is the program's smallest visible window.
        QString icon;
        QVERIFY(WaitFor(
            [&] {
                for (const QString& window : visibleWindowsOf(program.processId())) {
                    const QString geometry =
                        RunTool(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), window});
                    const QRegularExpressionMatch size =
                        QRegularExpression(QStringLiteral("Geometry: (\\d+)x(\\d+)")).match(geometry);
                    if (size.hasMatch() && size.captured(1).toInt() < 30 && size.captured(2).toInt() < 30)
                        icon = window;
                }
                return !icon.isEmpty();
            },
            15000));
        const int windowsBefore = int(visibleWindowsOf(program.processId()).size());
        RunTool(QStringLiteral("xdotool"),
                {QStringLiteral("mousemove"), QStringLiteral("--window"), icon, QStringLiteral("5"),
                 QStringLiteral("5"), QStringLiteral("click"), QStringLiteral("3")});
        QVERIFY(WaitFor([&] { return int(visibleWindowsOf(program.processId()).size()) > windowsBefore; },
                        10000));
        program.terminate();
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
    }
};
TARNWICK_TEST(TestX11TrayMenuAtTheEnd)

#include "tst_x11_sni_tray.moc"
