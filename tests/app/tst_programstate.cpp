#include "common/FreshRegistry.h"
#include "common/TestRegistry.h"

#include "app/ProgramState.h"
#include "settings/Profile.h"
#include "settings/SettingNames.h"
#include "sysproxy/ProcessProxy.h"
#include "sysproxy/ProxyMenuBuilder.h"
#include "sysproxy/StoreSystemProxy.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

// The owner of the program's state without any window: the minute schedule starts the
// re-verification it is set for, and the favourites reach the menu and the selection.
class TestProgramState : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::FreshRegistry> m_registry;

    // Proxies and a site on the discard port: every probe is refused at once.
    static void fillList(ProgramState& state) {
        state.Verify().SetSites({{true, QStringLiteral("http://127.0.0.1:9/"), QStringLiteral("page")}});
        state.Model().AddProxy(QStringLiteral("127.0.0.1:9"), false);
        state.Model().AddProxy(QStringLiteral("127.0.0.2:9"), true);
        state.Model().AddProxy(QStringLiteral("127.0.0.3:9"), false);
    }

private Q_SLOTS:
    void init() { m_registry = std::make_unique<testsupport::FreshRegistry>(); }
    void cleanup() { m_registry.reset(); }

    void runSettingsAreReadAtStart() {
        WriteProfileInt(settings::kAdvancedSettings, settings::kBrowserOnly, 1);
        WriteProfileInt(settings::kAdvancedSettings, settings::kTrayIcon, 0);
        ProgramState state;
        QVERIFY(!state.Run().BrowserOnly());
        state.Start();
        QVERIFY(state.Run().BrowserOnly());
        QVERIFY(!state.Run().TrayIcon());
    }

    void scheduledVerification_data() {
        QTest::addColumn<bool>("favouritesOnly");
        QTest::newRow("every proxy") << false;
        QTest::newRow("favourites only") << true;
    }
    void scheduledVerification() {
        QFETCH(bool, favouritesOnly);
        ProgramState state;
        state.Start();
        fillList(state);
        VerifySettings& settings = state.Verify().settings();
        settings.reverify = 1;
        settings.reverifyInterval = 2;
        settings.favouritesOnly = favouritesOnly ? 1 : 0;
        QSignalSpy begun(&state.Scheduler(), &VerifyScheduler::BeginVerifyUi);
        QSignalSpy ended(&state.Scheduler(), &VerifyScheduler::EndVerifyRun);

        QVERIFY(!state.OnMinuteTick());
        QCOMPARE(begun.size(), 0);
        QVERIFY(state.OnMinuteTick());
        QCOMPARE(begun.size(), 1);
        QCOMPARE(state.Counters().MinuteCounter(), 0);
        QCOMPARE(state.Scheduler().IsVerifyAllMode(), !favouritesOnly);
        if (favouritesOnly)
            QCOMPARE(state.Model().SelectedRows(), QList<int>({1}));
        QVERIFY(ended.wait(20000));
    }

    void reverificationOffOnlyCounts() {
        ProgramState state;
        state.Start();
        fillList(state);
        state.Verify().settings().reverify = 0;
        state.Verify().settings().reverifyInterval = 1;
        QSignalSpy begun(&state.Scheduler(), &VerifyScheduler::BeginVerifyUi);
        for (int minute = 0; minute < 5; ++minute)
            QVERIFY(!state.OnMinuteTick());
        QCOMPARE(begun.size(), 0);
        QCOMPARE(state.Counters().MinuteCounter(), 5);
    }

    // Every switch (the menu, the best proxy of a run, the command line) names the proxy by its
    // text; the login of the list's entry for it goes with it, to the program's own downloads too.
    void switchTakesTheListsLogin_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::newRow("entry with a login from its line") << "127.0.0.1:3128" << "lister" << "pw:1";
        QTest::newRow("the same proxy typed HTTP") << "127.0.0.1:3128@HTTP" << "lister" << "pw:1";
        QTest::newRow("entry given a login") << "127.0.0.1:1080@SOCKS5" << "us:er@%41用户" << "p:w@%3A 密码";
        QTest::newRow("SOCKS4 names the same SOCKS entry") << "127.0.0.1:1080@SOCKS4" << "us:er@%41用户"
                                                           << "p:w@%3A 密码";
        QTest::newRow("entry without a login") << "127.0.0.2:8080" << "" << "";
        QTest::newRow("proxy not in the list") << "127.0.0.9:8080" << "" << "";
        QTest::newRow("a login in the text itself") << "own:word@127.0.0.9:8080" << "own" << "word";
    }
    void switchTakesTheListsLogin() {
        QFETCH(QString, text);
        QFETCH(QString, user);
        QFETCH(QString, password);
        ProgramState state;
        StoreSystemProxy store;
        state.SetSystemProxyBackend(&store);
        ProxyListModel& model = state.Model();
        model.AddProxy(QStringLiteral("lister:pw%3A1@127.0.0.1:3128"), false);
        const int socks = model.AddProxy(QStringLiteral("127.0.0.1:1080@SOCKS5"), true);
        model.SetLogin(socks, QStringLiteral("us:er@%41用户"), QStringLiteral("p:w@%3A 密码"));
        model.AddProxy(QStringLiteral("127.0.0.2:8080"), false);
        ClearProcessProxy();
        QVERIFY(state.SwitchSystemProxy(text));
        QCOMPARE(PreconfiguredProxyLogin(text.contains(QLatin1String("SOCKS"))),
                 (ProxyLogin{user, password}));
        // The record of the proxy in use never holds a login.
        const QString ownLogin = QStringLiteral("own:word@");
        QCOMPARE(state.CurrentProxy(), text.startsWith(ownLogin) ? text.mid(ownLogin.size()) : text);
        ClearProcessProxy();
    }

    void favouritesForTheMenu() {
        ProgramState state;
        ProxyListModel& model = state.Model();
        for (int i = 0; i < 60; ++i)
            model.AddProxy(QStringLiteral("10.0.1.%1:80 ;d%1").arg(i), i % 3 != 0);
        QCOMPARE(GetFavouriteProxyText(model, 0, false), QStringLiteral("10.0.1.1:80"));
        QCOMPARE(GetFavouriteProxyText(model, 1, true), QStringLiteral("10.0.1.2:80 ;d2"));
        QCOMPARE(GetFavouriteProxyText(model, 39, false), QStringLiteral("10.0.1.59:80")); // 40 favourites
        QVERIFY(GetFavouriteProxyText(model, 40, false).isEmpty());
        state.SelectFavourites();
        QCOMPARE(model.SelectedRows().size(), 40);
        QVERIFY(!model.IsSelected(0));
        QVERIFY(model.IsSelected(1));
    }
};
TARNWICK_TEST(TestProgramState)

#include "tst_programstate.moc"
