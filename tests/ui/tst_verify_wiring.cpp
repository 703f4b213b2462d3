#include "common/FreshRegistry.h"
#include "common/ScriptedHttpServer.h"
#include "common/TestRegistry.h"

#include "res/resource.h"
#include "ui/CFloatWnd.h"
#include "verify/CVerifyProxyThread.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <memory>

namespace {

// The real main window; only the system proxy switch and the quit request are recorded.
class SwitchRecordingFloatWnd : public CFloatWnd {
public:
    QStringList switched;
    void SwitchSystemProxy(const QString& text) override { switched << text; }
};

class QuitRecorder {
public:
    QuitRecorder() : m_previous(CFloatWnd::SetQuitFunction([](int) {})) {}
    ~QuitRecorder() { CFloatWnd::SetQuitFunction(m_previous); }

private:
    CFloatWnd::QuitFunction m_previous;
};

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
        SwitchRecordingFloatWnd wnd;
        QVERIFY(wnd.Create());
        CProxyManagerDlg& dlg = wnd.m_managerDlg;
        QCOMPARE(dlg.m_verifyConfig.EnabledSiteCount(), 2); // the default sites were loaded
        dlg.m_verifyConfig.SetSites({{true, u"http://127.0.0.1:9/"_qs, u"loopback page"_qs}});
        const QString row = u"127.0.0.1:%1@HTTP"_qs.arg(proxy.port());
        QCOMPARE(dlg.m_model.AddProxy(row, false), 1);

        QSignalSpy ended(&dlg.m_scheduler, &VerifyScheduler::EndVerifyRun);
        wnd.OnCommand(ID_VERIFY_ALL);
        QCOMPARE(dlg.m_scheduler.runningJobs(), 1);
        QVERIFY(!dlg.Control(IDC_PROXY_LIST)->isEnabled());
        QVERIFY(!dlg.Control(IDC_ADD_PROXY)->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 10000);
        QVERIFY(dlg.Control(IDC_PROXY_LIST)->isEnabled());
        QVERIFY(dlg.m_model.Score(0) > 0);
        QCOMPARE(wnd.switched, QStringList{row});
        QVERIFY(dlg.m_model.IsChecked(0)); // favourites were reset from the result
    }

    void reverifyTimerVerifiesTheFavourites() {
        QuitRecorder quit;
        SwitchRecordingFloatWnd wnd;
        QVERIFY(wnd.Create());
        CProxyManagerDlg& dlg = wnd.m_managerDlg;
        VerifySettings& s = dlg.m_verifyConfig.settings();
        s.reverify = 1;
        s.reverifyInterval = 1;
        s.favouritesOnly = 1;
        s.threads = 0; // no worker starts: only the choice of rows is seen
        for (int port = 1; port <= 3; ++port)
            QCOMPARE(dlg.m_model.AddProxy(u"127.0.0.1:%1"_qs.arg(port), false), 1);
        dlg.m_model.SetChecked(1, true);
        wnd.OnTimer(IDT_SCHEDULED_REVERIFY);
        QCOMPARE(dlg.m_model.SelectedRows(), QList<int>{1});
        QVERIFY(!dlg.m_scheduler.IsVerifyAllMode());
        QVERIFY(!dlg.Control(IDC_PROXY_LIST)->isEnabled()); // the run has begun
        dlg.m_scheduler.StopVerify();
        s.favouritesOnly = 0;
        wnd.OnTimer(IDT_SCHEDULED_REVERIFY);
        QVERIFY(dlg.m_scheduler.IsVerifyAllMode());
        dlg.m_scheduler.StopVerify();
    }

    void exitNeverWaitsForAWorker() {
        QTcpServer silent; // accepts and never answers
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        QuitRecorder quit;
        SwitchRecordingFloatWnd wnd;
        QVERIFY(wnd.Create());
        CProxyManagerDlg& dlg = wnd.m_managerDlg;
        dlg.m_verifyConfig.SetSites({{true, u"http://127.0.0.1:9/"_qs, u"x"_qs}});
        QCOMPARE(dlg.m_model.AddProxy(u"127.0.0.1:%1@HTTP"_qs.arg(silent.serverPort()), false), 1);
        wnd.OnCommand(ID_VERIFY_ALL);
        QTRY_VERIFY(dlg.m_scheduler.Worker(0) && dlg.m_scheduler.Worker(0)->m_busy.load() == 1);
        QElapsedTimer clock;
        clock.start();
        wnd.OnCommand(ID_EXIT);
        QVERIFY(clock.elapsed() < 1000);
        QCOMPARE(dlg.m_scheduler.WorkerCount(), 0);
    }
};
TARNWICK_TEST(TestVerifyWiring)

#include "tst_verify_wiring.moc"
