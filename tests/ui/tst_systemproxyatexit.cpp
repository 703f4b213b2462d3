#include "QuitRecorder.h"
#include "TestWindows.h"
#include "common/FreshRegistry.h"
#include "common/MessageBoxRecorder.h"
#include "common/TestRegistry.h"

#include "main/CProxyApp.h"
#include "res/resource.h"
#include "ui/CFloatWnd.h"
#include "util/MessageBox.h"

#include <QTemporaryDir>
#include <QTest>

#include <csignal>

// Ending the program leaves the system proxy as it was last applied: the next start finds it in
// use, whichever way the program ended.
class TestSystemProxyAtExit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void proxyStaysAsLastApplied_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("exit") << "exit";
        QTest::newRow("close") << "close";
        QTest::newRow("session end") << "session";
        QTest::newRow("signal") << "signal";
    }
    void proxyStaysAsLastApplied() {
        QFETCH(QString, path);
        testsupport::FreshRegistry registry;
        QTemporaryDir lockDir;
        testsupport::MessageBoxRecorder boxes;
        QuitRecorder quits;
        {
            CProxyApp app;
            QVERIFY(app.InitInstance(lockDir.filePath(QStringLiteral("Tarnwick_is_Running.lock"))));
            CFloatWnd& wnd = app.m_mainWnd;
            QVERIFY(wnd.CurrentProxy().isEmpty());
            wnd.State().Model().AddProxy(QStringLiteral("10.0.0.5:3128"), true);
            wnd.OnCommand(ID_PROXY_FIRST); // the first favourite from the popup menu
            QCOMPARE(wnd.CurrentProxy(), QStringLiteral("10.0.0.5:3128"));
            QCOMPARE(wnd.FloatIconId(), IDI_PROXY_ON);

            if (path == QLatin1String("exit")) {
                wnd.OnCommand(ID_EXIT);
            } else if (path == QLatin1String("close")) {
                wnd.show();
                QVERIFY(wnd.close());
            } else if (path == QLatin1String("session")) {
                wnd.OnQueryEndSession();
            } else {
                ::raise(SIGTERM);
                QTRY_COMPARE(quits.codes.size(), 1);
            }
            QVERIFY(wnd.IsClosed());
            app.ExitInstance(0);
        }
        Registry::reset(); // what the next run reads

        ProgramState state;

        CFloatWnd next(state);
        QVERIFY(next.Create());
        QCOMPARE(next.CurrentProxy(), QStringLiteral("10.0.0.5:3128"));
        QCOMPARE(next.FloatIconId(), IDI_PROXY_ON);
        // Nothing but the one notice of a desktop without proxy settings (the tests run without
        // one), at the first switch of the first run and never again.
        QCOMPARE(boxes.boxes.size(), 1);
        QVERIFY2(boxes.boxes.first().startsWith(QStringLiteral("代理切换到了哪里|")),
                 qPrintable(boxes.boxes.first()));
    }
};
TARNWICK_TEST(TestSystemProxyAtExit)

#include "tst_systemproxyatexit.moc"
