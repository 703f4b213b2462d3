// Start-up against the single-instance lock: a running instance ends the second start, a
// command of the command line holding it is named; a lock that cannot be used is reported once and
// the program runs.
#include "QuitRecorder.h"
#include "common/FreshRegistry.h"
#include "common/MessageBoxRecorder.h"
#include "common/TestRegistry.h"

#include "app/SingleInstanceLock.h"
#include "main/CProxyApp.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

class TestInstanceStart : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The settings folders follow the names, and the desktop file name is the installed entry's. A display
    // name of the program's own would be added by Qt's X11 integration to every caption the window manager
    // and the taskbar show ("塔恩维克～(参数设置) — 塔恩维克"); unset, it reads as the application name.
    void theProgramGoesByItsNamesWithoutADisplayName() {
        const QString name = QCoreApplication::applicationName();
        const QString organisation = QCoreApplication::organizationName();
        const QString desktopFile = QGuiApplication::desktopFileName();
        CProxyApp::SetApplicationIdentity();
        const QStringList identity{QCoreApplication::applicationName(), QCoreApplication::organizationName(),
                                   QGuiApplication::applicationDisplayName(),
                                   QGuiApplication::desktopFileName()};
        QCoreApplication::setApplicationName(name);
        QCoreApplication::setOrganizationName(organisation);
        QGuiApplication::setDesktopFileName(desktopFile);
        QCOMPARE(identity, QStringList({"Tarnwick", "Quillmoor", "Tarnwick", "tarnwick"}));
    }

    // The running one is asked for its manager (tests/x11 starts two real programs); when it does
    // not answer, the second start still ends without a window and without a box.
    void aRunningInstanceEndsTheSecondStart() {
        testsupport::FreshRegistry registry;
        testsupport::MessageBoxRecorder boxes;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Tarnwick_is_Running.lock"));
        SingleInstanceLock running;
        QCOMPARE(running.acquire(path), SingleInstanceLock::Outcome::Acquired);
        CProxyApp app;
        QVERIFY(!app.InitInstance(path));
        QVERIFY(!app.m_mainWnd.isVisible());
        QVERIFY(boxes.texts.isEmpty());
    }

    // A command of the command line that changes the store holds it until it ends; it has no window
    // to bring forward, so the second start says who keeps the store.
    void aCommandLineHolderIsNamedAtTheStart() {
        testsupport::FreshRegistry registry;
        testsupport::MessageBoxRecorder boxes;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Tarnwick_is_Running.lock"));
        SingleInstanceLock command;
        QCOMPARE(command.acquire(path, SingleInstanceLock::Holder::CommandLine),
                 SingleInstanceLock::Outcome::Acquired);
        CProxyApp app;
        QVERIFY(!app.InitInstance(path));
        QVERIFY(!app.m_mainWnd.isVisible());
        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY2(boxes.texts.first().contains(QStringLiteral("tarnwick-cli")),
                 qPrintable(boxes.texts.first()));
        QVERIFY2(boxes.texts.first().contains(QString::number(::getpid())), qPrintable(boxes.texts.first()));
    }

    void anUnusableLockIsReportedAndTheProgramRuns() {
        testsupport::FreshRegistry registry;
        testsupport::MessageBoxRecorder boxes;
        QuitRecorder quits;
        QTemporaryDir dir;
        QFile plain(dir.filePath(QStringLiteral("runtime")));
        QVERIFY(plain.open(QIODevice::WriteOnly)); // the runtime folder is a file
        const QString path = dir.filePath(QStringLiteral("runtime/Tarnwick_is_Running.lock"));
        CProxyApp app;
        QVERIFY(app.InitInstance(path));
        // Shown by the browser rule's first tick (the rule is off by default).
        QTRY_VERIFY_WITH_TIMEOUT(app.m_mainWnd.isVisible(), 2000);
        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY(boxes.texts.first().contains(QStringLiteral("无法确认塔恩维克是否已在运行")));
        QVERIFY(boxes.texts.first().contains(path));
        app.ExitInstance(0);
    }
};
TARNWICK_TEST(TestInstanceStart)

#include "tst_instancestart.moc"
