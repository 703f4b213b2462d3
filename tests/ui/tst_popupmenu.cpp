#include "TestWindows.h"
#include "common/TestRegistry.h"

#include "res/resource.h"
#include "sysproxy/StoreSystemProxy.h"
#include "ui/FlatMenuStyle.h"
#include "ui/PopupMenu.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Runs `act` on the popup once it is open, from the popup's own event loop.
void whenPopupOpens(const std::function<void(QMenu&)>& act) {
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [act, poll] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()); menu && menu->isVisible()) {
            act(*menu);
            return;
        }
        QTimer::singleShot(10, *poll);
    };
    QTimer::singleShot(0, *poll);
}

QAction* actionFor(QMenu& menu, int command) {
    for (QAction* action : menu.actions()) {
        if (popupmenu::CommandOf(action) == command)
            return action;
    }
    return nullptr;
}

// Picks the item as a user does: highlight it, press Enter.
void pick(QMenu& menu, int command) {
    QAction* action = actionFor(menu, command);
    if (!action) {
        menu.close(); // never leave the test waiting on an open popup
        QFAIL("the popup has no such item");
    }
    menu.setActiveAction(action);
    QTest::keyClick(&menu, Qt::Key_Return);
}

ProxyMenu sampleMenu() {
    ProxyMenu items;
    items.AppendMenu(ID_SETTINGS, QStringLiteral("参数设置"));
    items.AppendSeparator();
    items.AppendMenu(ID_NO_PROXY, QStringLiteral("不使用代理"));
    items.CheckMenuItem(ID_NO_PROXY, true);
    return items;
}

// The main window's popup with the recorded commands and what the popup showed.
class MenuFloatWnd : public testsupport::OwnStateFloatWnd {
public:
    QList<QStringList> shownChecks;
};

QStringList checkedTexts(const QMenu& menu) {
    QStringList texts;
    for (const QAction* action : menu.actions()) {
        if (action->isChecked())
            texts << action->text();
    }
    return texts;
}

} // namespace

class TestPopupMenu : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void buildsItemsInOrderWithCommandsAndChecks() {
        const std::unique_ptr<QMenu> menu = popupmenu::BuildPopup(sampleMenu(), nullptr);
        const QList<QAction*> actions = menu->actions();
        QCOMPARE(actions.size(), 3);
        QCOMPARE(popupmenu::CommandOf(actions[0]), ID_SETTINGS);
        QCOMPARE(actions[0]->text(), QStringLiteral("参数设置"));
        QVERIFY(!actions[0]->isChecked());
        QVERIFY(actions[1]->isSeparator());
        QCOMPARE(popupmenu::CommandOf(actions[2]), ID_NO_PROXY);
        QVERIFY(actions[2]->isChecked());
        QCOMPARE(menu->style(), FlatMenuStyle::Instance());
    }

    void pickedCommandReachesTheReceiverAfterThePopupCloses() {
        QList<int> received;
        bool popupOpenAtDelivery = true;
        whenPopupOpens([](QMenu& menu) { pick(menu, ID_NO_PROXY); });
        const int command = popupmenu::TrackPopupMenu(sampleMenu(), QPoint(40, 40), nullptr, [&](int picked) {
            received << picked;
            popupOpenAtDelivery = QApplication::activePopupWidget() != nullptr;
        });
        QCOMPARE(command, ID_NO_PROXY);
        QCOMPARE(received, QList<int>({ID_NO_PROXY}));
        QVERIFY(!popupOpenAtDelivery);
    }

    void dismissedPopupDeliversNothing() {
        QList<int> received;
        whenPopupOpens([](QMenu& menu) { menu.close(); });
        QCOMPARE(popupmenu::TrackPopupMenu(sampleMenu(), QPoint(40, 40), nullptr,
                                           [&](int picked) { received << picked; }),
                 0);
        QVERIFY(received.isEmpty());
        QCOMPARE(popupmenu::TrackPopupMenu(ProxyMenu(), QPoint(40, 40), nullptr,
                                           [&](int picked) { received << picked; }),
                 0);
        QVERIFY(received.isEmpty());
    }

    // The flat look is drawn by our style: the gutter, a tick in the gutter of the checked item
    // only, and the framed highlight of the item under the pointer.
    void flatLookDrawsGutterCheckAndHighlight() {
        const std::unique_ptr<QMenu> menu = popupmenu::BuildPopup(sampleMenu(), nullptr);
        menu->popup(QPoint(10, 10));
        QTRY_VERIFY(menu->isVisible());
        QAction* settings = actionFor(*menu, ID_SETTINGS);
        QAction* noProxy = actionFor(*menu, ID_NO_PROXY);
        menu->setActiveAction(settings);
        const QImage image = menu->grab().toImage();
        const QRect settingsRect = menu->actionGeometry(settings);
        const QRect noProxyRect = menu->actionGeometry(noProxy);
        menu->close();

        auto darkPixelsIn = [&](const QRect& rect) {
            int dark = 0;
            for (int y = rect.top(); y <= rect.bottom(); ++y)
                for (int x = rect.left(); x <= rect.right(); ++x)
                    dark += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
            return dark;
        };
        const auto gutterOf = [](const QRect& item) {
            return QRect(item.left() + 2, item.top() + 2, FlatMenuStyle::kGutterWidth - 4, item.height() - 4);
        };
        QVERIFY(darkPixelsIn(gutterOf(noProxyRect)) > 5);
        QCOMPARE(darkPixelsIn(gutterOf(settingsRect)), 0);
        QCOMPARE(image.pixelColor(noProxyRect.left() + 1, noProxyRect.top() + 1),
                 FlatMenuStyle::GutterColour());
        const QPoint insideHighlight(settingsRect.right() - 4, settingsRect.center().y());
        QCOMPARE(image.pixelColor(insideHighlight), FlatMenuStyle::HighlightColour());
        QCOMPARE(image.pixelColor(settingsRect.right(), settingsRect.center().y()),
                 FlatMenuStyle::HighlightFrameColour());
        QCOMPARE(image.pixelColor(noProxyRect.right() - 4, noProxyRect.center().y()),
                 FlatMenuStyle::PanelColour());
    }

    // IDR_MAIN_MENU through the real popup: a picked proxy item switches the desktop, and the next
    // popup carries the check mark there instead of on "不使用代理".
    void mainMenuPickSwitchesAndMovesTheCheckMark() {
        StoreSystemProxy desktop;
        MenuFloatWnd wnd;
        wnd.State().SetSystemProxyBackend(&desktop);
        wnd.State().Model().AddProxy(QStringLiteral("10.0.0.1:3128 ;北京"), true);
        wnd.State().Model().AddProxy(QStringLiteral("10.0.0.2:8080"), false);
        wnd.State().Model().AddProxy(QStringLiteral("10.0.0.3:1080@SOCKS5"), true);

        QStringList firstChecks;
        QStringList firstTexts;
        whenPopupOpens([&](QMenu& menu) {
            firstChecks = checkedTexts(menu);
            for (const QAction* action : menu.actions())
                firstTexts << QString::number(popupmenu::CommandOf(action)) + QLatin1Char(' ') +
                                  action->text();
            pick(menu, ID_PROXY_FIRST + 1);
        });
        wnd.ShowMainMenu(QPoint(50, 50));
        QCOMPARE(firstTexts.mid(firstTexts.size() - 3),
                 QStringList({QStringLiteral("32772 不使用代理"), QStringLiteral("1124 10.0.0.1:3128(北京)"),
                              QStringLiteral("1125 10.0.0.3:1080@SOCKS5")}));
        QCOMPARE(firstChecks, QStringList({QStringLiteral("不使用代理")}));
        QCOMPARE(wnd.CurrentProxy(), QStringLiteral("10.0.0.3:1080@SOCKS5"));
        QCOMPARE(desktop.ReadProxyServer(), QStringLiteral("socks=10.0.0.3:1080"));

        QStringList secondChecks;
        whenPopupOpens([&](QMenu& menu) {
            secondChecks = checkedTexts(menu);
            menu.close();
        });
        wnd.ShowMainMenu(QPoint(50, 50));
        QCOMPARE(secondChecks, QStringList({QStringLiteral("10.0.0.3:1080@SOCKS5")}));
    }
};
TARNWICK_TEST(TestPopupMenu)

#include "tst_popupmenu.moc"
