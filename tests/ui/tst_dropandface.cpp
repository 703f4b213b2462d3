#include "TestWindows.h"
#include "common/FreshRegistry.h"
#include "common/MessageBoxRecorder.h"
#include "common/TestRegistry.h"

#include "res/resource.h"
#include "util/CodePage936.h"

#include <QApplication>
#include <QMimeData>
#include <QSystemTrayIcon>
#include <QTest>
#include <QUrl>

#include <memory>

namespace {

std::unique_ptr<QMimeData> textData(const QByteArray& bytes) {
    auto data = std::make_unique<QMimeData>();
    data->setData(QStringLiteral("text/plain"), bytes);
    return data;
}

const QString kSummaryCaption = QStringLiteral("添加结果");

QString summary(int lines, int added, int duplicates, int errors) {
    return QString::asprintf(
        "拖动进来的代理共%d条，其中\n  成功加入：%3d条\n  重复项目：%3d条\n  错误项目：%3d条", lines, added,
        duplicates, errors);
}

} // namespace

// Proxy text dropped on the floating window, and the window's visibility, fading and tray rules
// where no display is needed.
class TestDropAndFace : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::FreshRegistry> m_registry;

private Q_SLOTS:
    void init() { m_registry = std::make_unique<testsupport::FreshRegistry>(); }
    void cleanup() { m_registry.reset(); }

    void dragActions_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("ctrl");
        QTest::addColumn<int>("enter");
        QTest::addColumn<int>("over");
        QTest::newRow("text") << "text" << false << int(Qt::MoveAction) << int(Qt::MoveAction);
        QTest::newRow("text, Ctrl") << "text" << true << int(Qt::CopyAction) << int(Qt::IgnoreAction);
        QTest::newRow("file") << "file" << false << int(Qt::IgnoreAction) << int(Qt::IgnoreAction);
        QTest::newRow("file with its path as text")
            << "file+text" << false << int(Qt::IgnoreAction) << int(Qt::IgnoreAction);
        QTest::newRow("image") << "image" << false << int(Qt::IgnoreAction) << int(Qt::IgnoreAction);
        QTest::newRow("html only") << "html" << false << int(Qt::IgnoreAction) << int(Qt::IgnoreAction);
        QTest::newRow("web link with text")
            << "link+text" << false << int(Qt::MoveAction) << int(Qt::MoveAction);
    }
    void dragActions() {
        QFETCH(QString, kind);
        QFETCH(bool, ctrl);
        QFETCH(int, enter);
        QFETCH(int, over);
        QMimeData data;
        if (kind.contains(QLatin1String("text")))
            data.setText(QStringLiteral("10.0.0.1:3128"));
        if (kind.startsWith(QLatin1String("file")))
            data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/list.txt"))});
        if (kind == QLatin1String("image")) {
            QImage image(4, 4, QImage::Format_RGB32);
            image.fill(Qt::red);
            data.setImageData(image);
        }
        if (kind == QLatin1String("html"))
            data.setHtml(QStringLiteral("<b>10.0.0.1:3128</b>"));
        if (kind.startsWith(QLatin1String("link")))
            data.setUrls({QUrl(QStringLiteral("http://example.org/list.html"))});
        const Qt::KeyboardModifiers modifiers = ctrl ? Qt::ControlModifier : Qt::NoModifier;
        CProxyDropTarget target;
        QCOMPARE(int(target.OnDragEnter(&data, modifiers)), enter);
        QCOMPARE(int(target.OnDragOver(&data, modifiers)), over);
    }

    void textIsUtf8OrElseGb18030() {
        const QString chinese = QStringLiteral("10.0.0.1:3128 ;北京");
        QCOMPARE(CProxyDropTarget::DecodeText(chinese.toUtf8()), chinese);
        QCOMPARE(CProxyDropTarget::DecodeText(ToCodePage936(chinese)), chinese);
        const std::unique_ptr<QMimeData> data = textData(QByteArray("10.0.0.1:3128\0garbage", 21));
        QCOMPARE(CProxyDropTarget::PlainText(data.get()),
                 std::optional<QString>(QStringLiteral("10.0.0.1:3128")));
    }

    // The drop reaches the window as a posted event: the summary comes after the drop returned.
    void dropAddsEveryLineAndReportsTheCounts_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("entries");
        QTest::newRow("proxy, duplicate, hello")
            << QByteArray("10.0.0.1:3128\n10.0.0.1:3128\nhello") << summary(3, 1, 1, 1) << 1;
        QTest::newRow("CR LF pairs") << QByteArray("10.0.0.1:3128\r\n10.0.0.1:3128\r\nhello\r\n")
                                     << summary(3, 1, 1, 1) << 1;
        QTest::newRow("empty lines and spaces")
            << QByteArray("\n   \n10.0.0.2:80\n\t\n10.0.0.3:8080") << summary(2, 2, 0, 0) << 2;
        QTest::newRow("GB18030 description")
            << ToCodePage936(QStringLiteral("10.0.0.4:81 ;上海\n")) << summary(1, 1, 0, 0) << 1;
        // A line is trimmed of the six white-space characters only: a no-break space or an
        // ideographic space is text, so a line of one is an error and not an empty line.
        QTest::newRow("six white spaces around a proxy")
            << QByteArray(" \t\v\f127.0.0.5:80\t\v\f \r\n") << summary(1, 1, 0, 0) << 1;
        // The no-break space stays part of the host, as in a list file: no duplicate.
        QTest::newRow("no-break space before a proxy")
            << QStringLiteral("\u00A0127.0.0.5:80\n127.0.0.5:80").toUtf8() << summary(2, 2, 0, 0) << 2;
        QTest::newRow("an ideographic space line")
            << QStringLiteral("127.0.0.5:80\n\u3000\n").toUtf8() << summary(2, 1, 0, 1) << 1;
        // Text copied from today's lists: "#" and "//" comments count for nothing, the other forms
        // come in.
        QTest::newRow("comments and today's forms")
            << QByteArray("# free proxies\n  // updated\nsocks5://u:p@127.0.0.6:1080\n127.0.0.7 8080\n"
                          "127.0.0.8:3128:u:p\n[::1]:8080\n")
            << summary(4, 4, 0, 0) << 4;
    }
    void dropAddsEveryLineAndReportsTheCounts() {
        QFETCH(QByteArray, text);
        QFETCH(QString, expected);
        QFETCH(int, entries);
        testsupport::MessageBoxRecorder boxes;
        testsupport::OwnStateFloatWnd wnd;
        wnd.State().Verify().settings().verifyNew = 1;
        const std::unique_ptr<QMimeData> data = textData(text);
        QVERIFY(wnd.DropTarget().OnDrop(data.get(), Qt::MoveAction));
        QVERIFY(boxes.Shown().isEmpty());
        QTRY_COMPARE(boxes.Shown().size(), 1);
        QCOMPARE(boxes.Shown().first().caption, kSummaryCaption);
        QCOMPARE(boxes.Shown().first().text, expected);
        QCOMPARE(boxes.Shown().first().flags, unsigned(MB_OK));
        ProxyListModel& model = wnd.State().Model();
        QCOMPARE(model.Count(), entries);
        for (int row = 0; row < model.Count(); ++row) {
            QVERIFY(!model.IsChecked(row));
            QVERIFY(model.IsSelected(row));
        }
        QVERIFY(wnd.State().Scheduler().IsTimerActive(IDT_VERIFY_NEW));
        QCOMPARE(wnd.State().Scheduler().TimerInterval(IDT_VERIFY_NEW), 5000);
        QVERIFY(QApplication::overrideCursor() == nullptr);
        if (text.contains("4:81"))
            QCOMPARE(model.GetProxyDescription(0), QStringLiteral("上海"));
    }

    void refusedDataDropsNothing() {
        testsupport::MessageBoxRecorder boxes;
        testsupport::OwnStateFloatWnd wnd;
        QMimeData file;
        file.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/list.txt"))});
        file.setText(QStringLiteral("/tmp/list.txt"));
        QVERIFY(wnd.DropTarget().OnDrop(&file, Qt::MoveAction));
        QTest::qWait(50); // the drop is handled from a posted event: no summary may come of it
        QVERIFY(boxes.Shown().isEmpty());
        QCOMPARE(wnd.State().Model().Count(), 0);
        QVERIFY(!wnd.DropTarget().OnDrop(textData("10.0.0.9:80").get(), Qt::CopyAction));
    }

    void fadingSequences() {
        testsupport::OwnStateFloatWnd wnd;
        QCOMPARE(wnd.CurrentOpacity(), 255);
        QList<int> out;
        for (int i = 0; i < 9; ++i) {
            wnd.FadeTo(80, 24);
            out << wnd.CurrentOpacity();
        }
        QCOMPARE(out, QList<int>({231, 207, 183, 159, 135, 111, 87, 80, 80}));
        QList<int> in;
        for (int i = 0; i < 5; ++i) {
            wnd.FadeTo(255, 57);
            in << wnd.CurrentOpacity();
        }
        QCOMPARE(in, QList<int>({137, 194, 251, 255, 255}));
        wnd.FadeTo(400, 57); // limited to 255
        QCOMPARE(wnd.CurrentOpacity(), 255);
        wnd.FadeTo(-20, 300);
        QCOMPARE(wnd.CurrentOpacity(), 0);
    }

    // Something else showing the window does not undo the browser rule's hiding.
    void hiddenByTheRuleUntilTheRuleShowsIt() {
        testsupport::OwnStateFloatWnd wnd;
        QVERIFY(wnd.Create());
        QVERIFY(wnd.IsHiddenByRule());
        wnd.show();
        QVERIFY(!wnd.isVisible());
        wnd.Timers().fire(IDT_UPDATE_VISIBILITY); // the rule is off: visible
        QVERIFY(wnd.isVisible());
        QVERIFY(!wnd.IsHiddenByRule());
        QVERIFY(wnd.windowFlags() & Qt::WindowStaysOnTopHint);
        wnd.HideFloatWnd(true);
        QVERIFY(!wnd.isVisible());
        wnd.show();
        QVERIFY(!wnd.isVisible());
        // Offscreen no foreground window can be read: with the rule on the window stays visible.
        wnd.State().Run().SetBrowserOnly(true);
        wnd.Timers().fire(IDT_UPDATE_VISIBILITY);
        QVERIFY(wnd.isVisible());
    }

    void trayNotifications() {
        testsupport::OwnStateFloatWnd wnd;
        QVERIFY(wnd.Create());
        wnd.Tray().OnTrayNotify(WM_RBUTTONDOWN + 1); // any other mouse message: nothing
        QVERIFY(!wnd.ManagerDlg().isVisible());
        wnd.Tray().OnTrayNotify(WM_LBUTTONDBLCLK);
        QVERIFY(wnd.ManagerDlg().isVisible());
        // No verification runs: the blink step leaves the icon alone.
        wnd.State().Run().SetTrayIcon(true);
        wnd.AddTrayIcon();
        QCOMPARE(wnd.Tray().IconId(), IDR_MAINFRAME);
        QCOMPARE(wnd.Tray().Icon()->toolTip(), QStringLiteral("塔恩维克\n不使用代理"));
        // The tip follows the proxy in use, however it was switched.
        QVERIFY(wnd.State().SwitchSystemProxy(QStringLiteral("127.0.0.1:8080@HTTP")));
        QCOMPARE(wnd.Tray().Icon()->toolTip(),
                 QStringLiteral("塔恩维克\n正在使用代理：") + wnd.State().CurrentProxy());
        QVERIFY(wnd.State().CurrentProxy().startsWith(QStringLiteral("127.0.0.1:8080")));
        QVERIFY(wnd.State().UseNoProxy());
        QCOMPARE(wnd.Tray().Icon()->toolTip(), QStringLiteral("塔恩维克\n不使用代理"));
        wnd.TrayBlinkStep();
        QCOMPARE(wnd.Tray().IconId(), IDR_MAINFRAME);
        // The run settings dialog's apply adds and removes it.
        wnd.State().Run().SetTrayIcon(false);
        Q_EMIT wnd.State().Run().trayIconApplied(false);
        QVERIFY(!wnd.Tray().Icon());
        Q_EMIT wnd.State().Run().trayIconApplied(true);
        QVERIFY(wnd.Tray().Icon());
    }
};
TARNWICK_TEST(TestDropAndFace)

#include "tst_dropandface.moc"
