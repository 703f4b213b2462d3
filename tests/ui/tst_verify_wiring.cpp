#include "QuitRecorder.h"
#include "TestWindows.h"
#include "common/FreshRegistry.h"
#include "common/HttpDestinationPeer.h"
#include "common/MisbehavingPeer.h"
#include "common/ScriptedHttpServer.h"
#include "common/TestRegistry.h"
#include "common/TinyProxyPeer.h"

#include "res/resource.h"
#include "sysproxy/ProcessProxy.h"
#include "ui/CFloatWnd.h"
#include "verify/CVerifyProxyThread.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The real main window with a program state of its own.
using StartedFloatWnd = testsupport::OwnStateFloatWnd;

} // namespace

// The verification as the main window and the manager dialog drive it.
class TestVerifyWiring : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::FreshRegistry> m_registry;

private Q_SLOTS:
    void init() { m_registry = std::make_unique<testsupport::FreshRegistry>(); }
    void cleanup() { m_registry.reset(); }

    void verifyAllCommandRunsAndAppliesTheBest() {
        ScriptedHttpServer proxy; // answers like an HTTP proxy for every destination
        QVERIFY(proxy.start());
        ScriptedResponse page;
        page.body = "<p>loopback page</p>";
        proxy.setResponse("/", page);

        QuitRecorder quit;
        StartedFloatWnd wnd;
        QVERIFY(wnd.Create());
        CProxyManagerDlg& dlg = wnd.ManagerDlg();
        ProgramState& state = wnd.State();
        QCOMPARE(state.Verify().EnabledSiteCount(), 2); // the default sites were loaded
        state.Verify().SetSites({{true, u"http://127.0.0.1:9/"_s, u"loopback page"_s}});
        const QString row = u"127.0.0.1:%1@HTTP"_s.arg(proxy.port());
        QCOMPARE(state.Model().AddProxy(row, false), 1);

        QSignalSpy ended(&state.Scheduler(), &VerifyScheduler::EndVerifyRun);
        wnd.OnCommand(ID_VERIFY_ALL);
        QCOMPARE(state.Scheduler().runningJobs(), 1);
        QVERIFY(!dlg.Control(IDC_PROXY_LIST)->isEnabled());
        QVERIFY(!dlg.Control(IDC_ADD_PROXY)->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 10000);
        QVERIFY(dlg.Control(IDC_PROXY_LIST)->isEnabled());
        QVERIFY(state.Model().Score(0) > 0);
        QCOMPARE(wnd.CurrentProxy(), row); // the best proxy applied to the desktop
        QCOMPARE(wnd.FloatIconId(), IDI_PROXY_ON);
        ClearProcessProxy();
        QVERIFY(state.Model().IsChecked(0)); // favourites were reset from the result
    }

    void reverifyTimerVerifiesTheFavourites() {
        QuitRecorder quit;
        StartedFloatWnd wnd;
        QVERIFY(wnd.Create());
        CProxyManagerDlg& dlg = wnd.ManagerDlg();
        ProgramState& state = wnd.State();
        VerifySettings& s = state.Verify().settings();
        s.reverify = 1;
        s.reverifyInterval = 1;
        s.favouritesOnly = 1;
        s.threads = 0; // no worker starts: only the choice of rows is seen
        for (int port = 1; port <= 3; ++port)
            QCOMPARE(state.Model().AddProxy(u"127.0.0.1:%1"_s.arg(port), false), 1);
        state.Model().SetChecked(1, true);
        wnd.OnTimer(IDT_SCHEDULED_REVERIFY);
        QCOMPARE(state.Model().SelectedRows(), QList<int>{1});
        QVERIFY(!state.Scheduler().IsVerifyAllMode());
        QVERIFY(!dlg.Control(IDC_PROXY_LIST)->isEnabled()); // the run has begun
        state.Scheduler().StopVerify();
        s.favouritesOnly = 0;
        wnd.OnTimer(IDT_SCHEDULED_REVERIFY);
        QVERIFY(state.Scheduler().IsVerifyAllMode());
        state.Scheduler().StopVerify();
    }

    void exitNeverWaitsForAWorker() {
        QTcpServer silent; // accepts and never answers
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        QuitRecorder quit;
        StartedFloatWnd wnd;
        QVERIFY(wnd.Create());
        ProgramState& state = wnd.State();
        state.Verify().SetSites({{true, u"http://127.0.0.1:9/"_s, u"x"_s}});
        QCOMPARE(state.Model().AddProxy(u"127.0.0.1:%1@HTTP"_s.arg(silent.serverPort()), false), 1);
        wnd.OnCommand(ID_VERIFY_ALL);
        QTRY_VERIFY(state.Scheduler().Worker(0) && state.Scheduler().Worker(0)->IsBusy());
        QElapsedTimer clock;
        clock.start();
        wnd.OnCommand(ID_EXIT);
        QVERIFY(clock.elapsed() < 1000);
        QCOMPARE(state.Scheduler().WorkerCount(), 0);
    }
};
TARNWICK_TEST(TestVerifyWiring)

// The program ends while a run is in full swing: workers inside probes of peers that never answer
// and workers blocked in their reports, which the user-interface thread no longer handles. The
// main window, the manager dialog with its scheduler and then the application object go away;
// the process must end at once and cleanly. It runs as a child of this executable, so that the
// application object really goes and the end of the process is seen.
class TestProgramEndDuringRun : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void endsPromptly_data() {
        QTest::addColumn<bool>("exitCommand");
        QTest::newRow("exit command") << true;
        QTest::newRow("main window destroyed") << false;
    }
    void endsPromptly() {
        QFETCH(bool, exitCommand);
        if (qEnvironmentVariableIsSet("TARNWICK_TEST_END_DURING_RUN_CHILD")) {
            runAndEndInChild(exitCommand);
            return;
        }
        testsupport::MisbehavingPeer silent;
        QVERIFY2(silent.Start(testsupport::MisbehavingPeer::Mode::Silent, 8), qPrintable(silent.Output()));
        testsupport::TinyProxyPeer proxy;
        QVERIFY2(proxy.Start(), qPrintable(proxy.Output()));
        testsupport::HttpDestinationPeer destination;
        QVERIFY2(destination.Start("<p>loopback page</p>"), qPrintable(destination.Output()));
        QStringList rows;
        for (quint16 port : silent.Ports())
            rows << u"127.0.0.1:%1@HTTP"_s.arg(port);
        for (int i = 0; i < 8; ++i) // the same proxy, spelled with leading zeros: distinct rows
            rows << u"127.0.0.1:%1%2@HTTP"_s.arg(QString(i, u'0')).arg(proxy.Port());

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"TARNWICK_TEST_END_DURING_RUN_CHILD"_s, u"1"_s);
        env.insert(u"TARNWICK_TEST_END_ROWS"_s, rows.join(u','));
        env.insert(u"TARNWICK_TEST_END_SITE"_s, destination.Url(u"/"_s));
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        QElapsedTimer clock;
        clock.start();
        child.start(QCoreApplication::applicationFilePath(),
                    {u"--class"_s, u"TestProgramEndDuringRun"_s,
                     u"endsPromptly:"_s + QString::fromLatin1(QTest::currentDataTag())});
        // The probes would take a minute to time out; the child must not wait for any of them.
        const bool finished = child.waitForFinished(30000);
        if (!finished)
            child.kill();
        const QByteArray output = child.readAll();
        QVERIFY2(finished, output.constData());
        QVERIFY2(child.exitStatus() == QProcess::NormalExit, output.constData());
        QVERIFY2(child.exitCode() == 0, output.constData());
        QVERIFY2(output.contains("PASS   : TestProgramEndDuringRun::endsPromptly"), output.constData());
        QVERIFY2(clock.elapsed() < 20000, qPrintable(QString::number(clock.elapsed())));
    }

private:
    void runAndEndInChild(bool exitCommand) {
        const QStringList rows = qEnvironmentVariable("TARNWICK_TEST_END_ROWS").split(u',');
        testsupport::FreshRegistry registry;
        QuitRecorder quit;
        auto* wnd = new StartedFloatWnd;
        QVERIFY(wnd->Create());
        ProgramState& state = wnd->State();
        state.Verify().SetSites({{true, qEnvironmentVariable("TARNWICK_TEST_END_SITE"), u"loopback page"_s}});
        state.Verify().settings().threads = int(rows.size());
        InternetTimeouts patient; // a probe that ran to its time-out would keep the program a minute
        patient.connectMs = 60000;
        patient.idleMs = 60000;
        patient.transferMs = 120000;
        state.Scheduler().SetWorkerTimeouts(patient);
        for (const QString& row : rows)
            QCOMPARE(state.Model().AddProxy(row, false), 1);
        wnd->OnCommand(ID_VERIFY_ALL);
        QCOMPARE(state.Scheduler().runningJobs(), int(rows.size()));
        // Without handling events: the working proxies' jobs finish and their workers wait in
        // their reports; the others stay inside their probes.
        QThread::msleep(1500);
        for (int slot = 0; slot < rows.size(); ++slot)
            QVERIFY(state.Scheduler().Worker(slot) && state.Scheduler().Worker(slot)->IsBusy());
        QCOMPARE(state.Scheduler().verifiedCount(), 0);

        QElapsedTimer clock;
        clock.start();
        if (exitCommand)
            wnd->OnCommand(ID_EXIT);
        delete wnd;
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        // The runner now returns, and the application object goes with workers still running.
    }
};
TARNWICK_TEST(TestProgramEndDuringRun)

#include "tst_verify_wiring.moc"
