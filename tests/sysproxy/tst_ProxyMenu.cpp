#include "common/TestRegistry.h"

#include "platform/Registry.h"
#include "proxy/ProxyListModel.h"
#include "res/StringTable.h"
#include "res/resource.h"
#include "settings/SettingNames.h"
#include "sysproxy/ProxyMenu.h"
#include "sysproxy/ProxyMenuBuilder.h"
#include "sysproxy/StoreSystemProxy.h"
#include "sysproxy/SystemProxySwitcher.h"

#include <QTest>

namespace {

// Returns the part of the menu that depends on the proxy list. In the bare main menu "不使用代理" is
// the sixth item, so at stops at 5 and the result starts at 6. If the item is missing, at ends at
// the size and the result is empty.
QList<ProxyMenuItem> proxyItems(const ProxyMenu& menu) {
    // Everything after "不使用代理".
    const QList<ProxyMenuItem>& items = menu.Items();
    qsizetype at = 0;
    while (at < items.size() && items[at].command != ID_NO_PROXY)
        ++at;
    return items.mid(at + 1);
}

// Starts from a fresh main menu each time, so no item or check mark of an earlier call is carried
// over.
ProxyMenu preparedMenu(const ProxyListModel& list, const QString& current) {
    ProxyMenu menu = ProxyMenu::MainMenu();
    PrepareMainMenu(list, menu, current);
    return menu;
}

// The returned function holds a reference, so the switcher must outlive it.
SwitchSystemProxyFunction switchWith(SystemProxySwitcher& switcher) {
    return [&switcher](const QString& text) { switcher.SwitchSystemProxy(text); };
}

// Returns all checked commands in menu order, so comparing with a list of one also shows that
// nothing else is checked.
QList<int> checkedCommands(const ProxyMenu& menu) {
    QList<int> commands;
    for (const ProxyMenuItem& item : menu.Items()) {
        if (item.checked)
            commands << item.command;
    }
    return commands;
}

} // namespace

// The contents of the main popup menu and the commands of its proxy items.
class TestProxyMenu : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each test function and each data row, so proxy settings left under
    // this key by one case do not reach the next.
    void init() { Registry::instance().deleteKey(RegistryRoot::CurrentUser, settings::kInternetSettingsKey); }

    void mainMenuItems() {
        const ProxyMenu menu = ProxyMenu::MainMenu();
        // Entries with command 0 and no text are the separators.
        const QList<ProxyMenuItem> expected = {{ID_SETTINGS, "参数设置", false},
                                               {ID_VERIFY_ALL, "验证全部代理", false},
                                               {0, {}, false},
                                               {ID_EXIT, "退出程序", false},
                                               {0, {}, false},
                                               {ID_NO_PROXY, "不使用代理", false}};
        QCOMPARE(menu.Items(), expected);
    }

    void noFavouriteGivesTheHint_data() {
        QTest::addColumn<QStringList>("normalEntries");
        QTest::newRow("empty list") << QStringList{};
        QTest::newRow("only normal entries") << QStringList{"10.0.0.1:80", "10.0.0.2:80@SOCKS"};
    }
    void noFavouriteGivesTheHint() {
        QFETCH(QStringList, normalEntries);
        ProxyListModel list;
        for (const QString& line : normalEntries)
            QCOMPARE(list.AddProxy(line, false), int(ProxyListModel::AddAdded));
        const ProxyMenu menu = preparedMenu(list, QString());
        // The hint carries the command of the settings item, so choosing it does the same as
        // "参数设置".
        const QList<ProxyMenuItem> hint = {{ID_SETTINGS, LoadResString(IDS_MENU_HINT), false}};
        QCOMPARE(proxyItems(menu), hint);
        QCOMPARE(hint.first().text, QStringLiteral("(只有代理列表中打勾的“常用代理”才会在菜单中)"));
        QCOMPARE(checkedCommands(menu), QList<int>{ID_NO_PROXY});
        QCOMPARE(GetFavouriteProxyText(list, 0, false), QString());
    }

    void sixtyFavouritesShowFifty() {
        ProxyListModel list;
        QStringList favourites;
        for (int i = 0; i < 60; ++i) {
            const QString favourite = QStringLiteral("10.0.1.%1:8080").arg(i);
            QCOMPARE(list.AddProxy(favourite, true), int(ProxyListModel::AddAdded));
            favourites << favourite;
            // A normal entry follows each favourite, so favourite i is entry 2 * i of the list.
            // Menu positions must count favourites alone: item 3 is entry 6.
            QCOMPARE(list.AddProxy(QStringLiteral("10.0.2.%1:8080").arg(i), false),
                     int(ProxyListModel::AddAdded));
        }
        const QList<ProxyMenuItem> items = proxyItems(preparedMenu(list, QString()));
        QCOMPARE(items.size(), MAX_PROXY_MENU_ITEMS);
        for (int i = 0; i < MAX_PROXY_MENU_ITEMS; ++i) {
            QCOMPARE(items[i].command, ID_PROXY_FIRST + i);
            QCOMPARE(items[i].text, favourites[i]);
            QVERIFY(!items[i].checked);
        }
        // The fiftieth item has ID_PROXY_FIRST + 49, which fixes ID_PROXY_FIRST at 1124.
        QCOMPARE(items.last().command, 1173);
        QCOMPARE(GetFavouriteProxyText(list, 49, false), favourites[49]);
        // The list does have a favourite at position 50, but the lookup stops at the same limit as
        // the menu.
        QCOMPARE(GetFavouriteProxyText(list, 50, false), QString());
        QCOMPARE(GetFavouriteProxyText(list, -1, false), QString());
    }

    void itemTexts_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("itemText");
        QTest::addColumn<QString>("withDescription");
        // The menu shows the description in brackets right after the address, while the lookup
        // with its last argument true keeps the " ;" form of the list.
        QTest::newRow("description") << "10.0.0.1:3128@HTTP ;北京"
                                     << "10.0.0.1:3128@HTTP(北京)"
                                     << "10.0.0.1:3128@HTTP ;北京";
        QTest::newRow("no description") << "10.0.0.1:3128@HTTP"
                                        << "10.0.0.1:3128@HTTP"
                                        << "10.0.0.1:3128@HTTP";
        // A missing type is left out and not filled in with a default.
        QTest::newRow("no type") << "10.0.0.1:3128 ;上海 电信"
                                 << "10.0.0.1:3128(上海 电信)"
                                 << "10.0.0.1:3128 ;上海 电信";
    }
    void itemTexts() {
        QFETCH(QString, line);
        QFETCH(QString, itemText);
        QFETCH(QString, withDescription);
        ProxyListModel list;
        list.AddProxy(line, true);
        const QList<ProxyMenuItem> items = proxyItems(preparedMenu(list, QString()));
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first().text, itemText);
        QCOMPARE(GetFavouriteProxyText(list, 0, true), withDescription);
    }

    void reservedEntryIsListed() {
        ProxyListModel list;
        list.AddProxy(QStringLiteral("10.0.0.1:80"), false);
        list.AddProxy(QStringLiteral("10.0.0.2:80 ;广州"), false);
        // Neither entry is a favourite; being reserved is enough to be listed. The item gets the
        // first proxy command although its entry is the second in the list.
        list.SetReserved(1, true);
        QVERIFY(list.IsReserved(1));
        const QList<ProxyMenuItem> items = proxyItems(preparedMenu(list, QString()));
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first().command, ID_PROXY_FIRST);
        // The description is asked from the list after the entry was reserved, so the item must
        // match it as it stands then.
        QCOMPARE(items.first().text, QStringLiteral("10.0.0.2:80(") + list.GetProxyDescription(1) + ")");
    }

    void checkMark_data() {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QList<int>>("checked");
        QTest::newRow("none current") << "" << QList<int>{ID_NO_PROXY};
        QTest::newRow("second entry") << "10.0.0.2:3128@HTTP" << QList<int>{ID_PROXY_FIRST + 1};
        QTest::newRow("other case") << "PROXY.TEST:8080@https" << QList<int>{ID_PROXY_FIRST + 2};
        // A proxy is in use but not in the menu, so nothing is checked, not even "不使用代理".
        QTest::newRow("not a favourite") << "10.0.0.9:3128" << QList<int>{};
        QTest::newRow("description is not part of the text") << "10.0.0.2:3128@HTTP(北京)" << QList<int>{};
        // The whole text is compared, type included: the same address without @HTTP does not match
        // the second entry.
        QTest::newRow("type spelled differently") << "10.0.0.2:3128" << QList<int>{};
        // Upper and lower case are equal for A to Z only, so Ä does not match the ä of the fourth
        // entry.
        QTest::newRow("only ASCII letters fold") << "ÄBC.TEST:1" << QList<int>{};
    }
    void checkMark() {
        QFETCH(QString, current);
        QFETCH(QList<int>, checked);
        ProxyListModel list;
        list.AddProxy(QStringLiteral("10.0.0.1:3128"), true);
        list.AddProxy(QStringLiteral("10.0.0.2:3128@HTTP ;北京"), true);
        list.AddProxy(QStringLiteral("proxy.test:8080@HTTPS"), true);
        list.AddProxy(QStringLiteral("äbc.test:1"), true);
        QCOMPARE(checkedCommands(preparedMenu(list, current)), checked);
    }

    void pickingItemsMovesTheCheckMark() {
        ProxyListModel list;
        list.AddProxy(QStringLiteral("10.0.0.1:3128"), true);
        list.AddProxy(QStringLiteral("10.0.0.2:1080@SOCKS5 ;快"), true);
        StoreSystemProxy store;
        SystemProxySwitcher switcher;
        // The switcher is given the address of a local object. The store is declared first and so
        // is destroyed after the switcher.
        switcher.SetBackend(&store);

        QVERIFY(OnProxyMenuCommand(ID_PROXY_FIRST, list, switchWith(switcher)));
        QCOMPARE(switcher.CurrentProxy(), QStringLiteral("10.0.0.1:3128"));
        QCOMPARE(store.ReadProxyServer(), QStringLiteral("10.0.0.1:3128"));
        QCOMPARE(checkedCommands(preparedMenu(list, switcher.CurrentProxy())), QList<int>{ID_PROXY_FIRST});

        QVERIFY(OnProxyMenuCommand(ID_PROXY_FIRST + 1, list, switchWith(switcher)));
        QCOMPARE(switcher.CurrentProxy(), QStringLiteral("10.0.0.2:1080@SOCKS5"));
        QCOMPARE(store.ReadProxyServer(), QStringLiteral("socks=10.0.0.2:1080"));
        QCOMPARE(checkedCommands(preparedMenu(list, switcher.CurrentProxy())),
                 QList<int>{ID_PROXY_FIRST + 1});

        // "不使用代理" empties the current proxy first and passes it on.
        switcher.SetCurrentProxy(QString());
        // An empty text means no proxy: the store reads as disabled and the check mark returns to
        // "不使用代理".
        switcher.SwitchSystemProxy(switcher.CurrentProxy());
        QCOMPARE(store.ReadProxyEnable(), 0u);
        QCOMPARE(checkedCommands(preparedMenu(list, switcher.CurrentProxy())), QList<int>{ID_NO_PROXY});
    }

    void commandRange() {
        ProxyListModel list;
        list.AddProxy(QStringLiteral("10.0.0.1:3128"), true);
        StoreSystemProxy store;
        SystemProxySwitcher switcher;
        switcher.SetBackend(&store);
        // The result tells whether the command is in the proxy range. For these three it is not,
        // and the switcher must be left alone.
        QVERIFY(!OnProxyMenuCommand(ID_PROXY_FIRST - 1, list, switchWith(switcher)));
        QVERIFY(!OnProxyMenuCommand(ID_PROXY_LAST + 1, list, switchWith(switcher)));
        QVERIFY(!OnProxyMenuCommand(ID_NO_PROXY, list, switchWith(switcher)));
        QCOMPARE(switcher.CurrentProxy(), QString());

        // A real proxy is chosen first so that the switch to none below is a visible change.
        QVERIFY(OnProxyMenuCommand(ID_PROXY_FIRST, list, switchWith(switcher)));
        QCOMPARE(switcher.CurrentProxy(), QStringLiteral("10.0.0.1:3128"));
        // ID_PROXY_LAST and items past the favourites name no proxy: the switch is to none.
        QVERIFY(OnProxyMenuCommand(ID_PROXY_LAST, list, switchWith(switcher)));
        QCOMPARE(switcher.CurrentProxy(), QString());
        QCOMPARE(store.ReadProxyEnable(), 0u);
    }
};
TARNWICK_TEST(TestProxyMenu)

#include "tst_ProxyMenu.moc"
