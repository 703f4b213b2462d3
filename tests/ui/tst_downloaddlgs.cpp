#include "common/FreshRegistry.h"
#include "common/MessageBoxRecorder.h"
#include "common/ScriptedHttpServer.h"
#include "common/TestRegistry.h"

#include "download/ListDownloader.h"
#include "res/resource.h"
#include "settings/Profile.h"
#include "settings/SettingNames.h"
#include "ui/CDownloadProgressDlg.h"
#include "ui/CDownloadSettingsDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

QComboBox* urlBox(const CDownloadSettingsDlg& dialog) {
    return qobject_cast<QComboBox*>(dialog.Control(IDC_DL_URL));
}
QLineEdit* intervalEdit(const CDownloadSettingsDlg& dialog) {
    return qobject_cast<QLineEdit*>(dialog.Control(IDC_DL_INTERVAL));
}
QStringList items(const QComboBox* box) {
    QStringList result;
    for (int i = 0; i < box->count(); ++i)
        result << box->itemText(i);
    return result;
}
void click(const QWidget* dialog, int id) {
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("control%1").arg(id)), Qt::LeftButton);
}
bool stored(const QString& name) {
    return GetProfileString(settings::kDownloadSettings, name, QStringLiteral("<absent>")) !=
           QLatin1String("<absent>");
}

} // namespace

// The download settings dialog: its fields, the refused intervals, OK and Cancel against the store.
class TestDownloadSettingsDlg : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::FreshRegistry> m_registry;
    std::unique_ptr<DownloadSettings> m_settings;
    std::unique_ptr<CDownloadSettingsDlg> m_dialog;

private Q_SLOTS:
    void init() {
        m_registry = std::make_unique<testsupport::FreshRegistry>();
        m_settings = std::make_unique<DownloadSettings>();
        m_settings->LoadDownloadSettings(); // as the program's state does at start
        m_dialog = std::make_unique<CDownloadSettingsDlg>(*m_settings);
        QVERIFY(m_dialog->Create());
        m_dialog->show();
    }
    void cleanup() {
        m_dialog.reset();
        m_settings.reset();
        m_registry.reset();
    }

    void freshStoreShowsTheDefaults() {
        QCOMPARE(m_dialog->windowTitle(), QStringLiteral("下载代理列表设置"));
        QComboBox* urls = urlBox(*m_dialog);
        QVERIFY(urls->isEditable());
        QCOMPARE(items(urls), DownloadSettings::OfferedListUrls());
        QCOMPARE(urls->itemText(0), DownloadSettings::BuiltInListUrl());
        QCOMPARE(urls->currentText(), DownloadSettings::BuiltInListUrl());
        QCOMPARE(urls->lineEdit()->cursorPosition(), 0); // the address shows from its beginning
        // Selected, so that no bare caret inverts the stem of its first letter.
        QCOMPARE(urls->lineEdit()->selectedText(), DownloadSettings::BuiltInListUrl());
        QCOMPARE(intervalEdit(*m_dialog)->text(), QStringLiteral("0"));
        QVERIFY(!qobject_cast<QCheckBox*>(m_dialog->Control(IDC_DL_AUTO_DOWNLOAD))->isChecked());
        QVERIFY(!qobject_cast<QCheckBox*>(m_dialog->Control(IDC_DL_FAVOURITE))->isChecked());
        QVERIFY(qobject_cast<QCheckBox*>(m_dialog->Control(IDC_DL_KEEP_OLD_LIST))->isChecked());
    }

    void refusedIntervalsStoreNothing_data() {
        QTest::addColumn<QString>("interval");
        QTest::addColumn<QString>("message");
        const QString range = QStringLiteral("“请填入一个在0和2400之间的整数。”");
        QTest::newRow("2401") << "2401" << range;
        QTest::newRow("negative") << "-1" << range;
        QTest::newRow("letters") << "abc" << QStringLiteral("请键入一个整数。");
        QTest::newRow("empty") << "" << QStringLiteral("请键入一个整数。");
    }
    void refusedIntervalsStoreNothing() {
        QFETCH(QString, interval);
        QFETCH(QString, message);
        testsupport::MessageBoxRecorder boxes;
        urlBox(*m_dialog)->setEditText(QStringLiteral("http://new.example/list.txt"));
        qobject_cast<QCheckBox*>(m_dialog->Control(IDC_DL_AUTO_DOWNLOAD))->setChecked(true);
        intervalEdit(*m_dialog)->setText(interval);
        click(m_dialog.get(), IDC_BUTTON_OK);
        QCOMPARE(boxes.texts, QStringList{message});
        QVERIFY(m_dialog->isVisible());
        QCOMPARE(m_dialog->focusWidget(), intervalEdit(*m_dialog));
        QVERIFY(!stored(settings::kProxyFileListUrl));
        QVERIFY(!m_settings->m_autoDownload);
        QVERIFY(!m_settings->ContainsListUrl(QStringLiteral("http://new.example/list.txt")));
    }

    void okAppendsANewUrlOnce() {
        const int offered = urlBox(*m_dialog)->count();
        urlBox(*m_dialog)->setEditText(QStringLiteral(" http://new.example/list.txt "));
        intervalEdit(*m_dialog)->setText(QStringLiteral("2400"));
        qobject_cast<QCheckBox*>(m_dialog->Control(IDC_DL_AUTO_DOWNLOAD))->setChecked(true);
        qobject_cast<QCheckBox*>(m_dialog->Control(IDC_DL_FAVOURITE))->setChecked(true);
        qobject_cast<QCheckBox*>(m_dialog->Control(IDC_DL_KEEP_OLD_LIST))->setChecked(false);
        click(m_dialog.get(), IDC_BUTTON_OK);
        QVERIFY(!m_dialog->isVisible());
        QCOMPARE(urlBox(*m_dialog)->count(), offered + 1);
        QCOMPARE(urlBox(*m_dialog)->itemText(offered), QStringLiteral("http://new.example/list.txt"));
        QCOMPARE(GetProfileString(settings::kDownloadSettings, settings::kProxyFileListUrl),
                 QStringLiteral("http://new.example/list.txt"));
        QCOMPARE(GetProfileInt(settings::kDownloadSettings, settings::kAutoDownloadInterval, -1), 2400);
        QCOMPARE(GetProfileInt(settings::kDownloadSettings, settings::kAutoDownloadAtStart, -1), 1);
        QCOMPARE(GetProfileInt(settings::kDownloadSettings, settings::kAddToFavoriteAfterDownload, -1), 1);
        QCOMPARE(GetProfileInt(settings::kDownloadSettings, settings::kAppendDownloadProxies, -1), 0);
        QCOMPARE(GetProfileInt(settings::kDownloadSettings, settings::kOtherListUrlCount, -1), offered + 1);

        // The same address in other letters is not offered twice; it becomes the list URL as typed.
        m_dialog->show();
        urlBox(*m_dialog)->setEditText(QStringLiteral("HTTP://NEW.example/LIST.txt"));
        click(m_dialog.get(), IDC_BUTTON_OK);
        QCOMPARE(urlBox(*m_dialog)->count(), offered + 1);
        QCOMPARE(m_settings->m_listUrl, QStringLiteral("HTTP://NEW.example/LIST.txt"));

        // A restart finds the same.
        DownloadSettings restarted;
        restarted.LoadDownloadSettings();
        QCOMPARE(restarted.m_urlList.size(), offered + 1);
        QVERIFY(restarted.m_autoDownload);
        QCOMPARE(restarted.m_interval, 2400);
    }

    void cancelRestoresTheStoredValues() {
        const QStringList before = items(urlBox(*m_dialog));
        urlBox(*m_dialog)->setEditText(QStringLiteral("http://typed.example/"));
        intervalEdit(*m_dialog)->setText(QStringLiteral("7"));
        qobject_cast<QCheckBox*>(m_dialog->Control(IDC_DL_KEEP_OLD_LIST))->setChecked(false);
        click(m_dialog.get(), IDC_BUTTON_CANCEL);
        QVERIFY(!m_dialog->isVisible());
        QCOMPARE(items(urlBox(*m_dialog)), before);
        QCOMPARE(urlBox(*m_dialog)->currentText(), DownloadSettings::BuiltInListUrl());
        QCOMPARE(intervalEdit(*m_dialog)->text(), QStringLiteral("0"));
        QVERIFY(qobject_cast<QCheckBox*>(m_dialog->Control(IDC_DL_KEEP_OLD_LIST))->isChecked());
        QCOMPARE(m_settings->m_listUrl, DownloadSettings::BuiltInListUrl());
        QVERIFY(!stored(settings::kProxyFileListUrl));
    }

    void keysAndTheCloseBox() {
        intervalEdit(*m_dialog)->setText(QStringLiteral("5"));
        QTest::keyClick(intervalEdit(*m_dialog), Qt::Key_Return); // OK
        QVERIFY(!m_dialog->isVisible());
        QCOMPARE(m_settings->m_interval, 5);
        m_dialog->show();
        intervalEdit(*m_dialog)->setText(QStringLiteral("6"));
        QTest::keyClick(intervalEdit(*m_dialog), Qt::Key_Escape); // Cancel
        QVERIFY(!m_dialog->isVisible());
        QCOMPARE(intervalEdit(*m_dialog)->text(), QStringLiteral("5"));
        m_dialog->show();
        intervalEdit(*m_dialog)->setText(QStringLiteral("8"));
        QVERIFY(m_dialog->close()); // the caption's close box
        QCOMPARE(intervalEdit(*m_dialog)->text(), QStringLiteral("5"));
    }

    void urlsOfferedByAnImportShowNextTime() {
        m_dialog->hide();
        m_settings->AppendListUrl(QStringLiteral("http://imported.example/list.txt"));
        m_dialog->show();
        QVERIFY(items(urlBox(*m_dialog)).contains(QStringLiteral("http://imported.example/list.txt")));
        QCOMPARE(urlBox(*m_dialog)->currentText(), DownloadSettings::BuiltInListUrl());
    }
};
TARNWICK_TEST(TestDownloadSettingsDlg)

// The progress dialog of a list download against a real server on 127.0.0.1: the texts it shows,
// its bar, and the program handling events while a slow transfer runs.
class TestDownloadProgressDlg : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::FreshRegistry> m_registry;

    struct Watch {
        QStringList texts;      // every text seen, without repeats in a row
        QList<int> barMaximums; // every bar range seen (0: busy)
        QList<int> positions;   // positions of a bar with a range
        int ticks = 0;          // timer ticks handled meanwhile
        int transferTicks = 0;  // of those, ticks while the dialog showed a progress line
        bool hiddenAtImport = false;
    };

    // Runs a download the user asked for and watches the dialog until the import is done.
    static Watch watchDownload(const ScriptedResponse& response,
                               std::function<void(CDownloadProgressDlg&)> during = {}) {
        Watch watch;
        ScriptedHttpServer server;
        if (!server.start())
            return watch;
        server.setResponse("/list.txt", response);
        ListDownloader downloader;
        downloader.Settings().m_listUrl = server.url(QStringLiteral("/list.txt"));
        CDownloadProgressDlg dialog(downloader);
        dialog.Create();
        downloader.SetImporter([&](const QString&, bool, bool, bool) {
            watch.hiddenAtImport = !dialog.isVisible();
            return true;
        });
        QSignalSpy handled(&downloader, &ListDownloader::downloadHandled);
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            ++watch.ticks;
            const QString text = dialog.ProgressText()->text();
            if (dialog.isVisible() && text.contains(QLatin1String(" KB/s")))
                ++watch.transferTicks;
            if (dialog.isVisible() && (watch.texts.isEmpty() || watch.texts.last() != text))
                watch.texts << text;
            const int maximum = dialog.ProgressBar()->maximum();
            if (dialog.isVisible() && (watch.barMaximums.isEmpty() || watch.barMaximums.last() != maximum))
                watch.barMaximums << maximum;
            if (maximum > 0 &&
                (watch.positions.isEmpty() || watch.positions.last() != dialog.ProgressBar()->value()))
                watch.positions << dialog.ProgressBar()->value();
            if (during && watch.ticks == 30)
                during(dialog);
        });
        ticker.start(10);
        downloader.StartListDownload(true);
        if (!dialog.isVisible())
            return watch;
        handled.wait(20000);
        ticker.stop();
        return watch;
    }

    static ScriptedResponse slowList(ScriptedResponse::Framing framing) {
        ScriptedResponse response;
        response.body = QByteArray(160 * 1024, 'x');
        response.framing = framing;
        response.pieceSize = 16 * 1024;
        response.pieceDelayMs = 80;
        return response;
    }

private Q_SLOTS:
    void init() { m_registry = std::make_unique<testsupport::FreshRegistry>(); }
    void cleanup() { m_registry.reset(); }

    void createdHiddenAndShowResetsTheText() {
        ListDownloader downloader;
        CDownloadProgressDlg dialog(downloader);
        QVERIFY(dialog.Create());
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("正在从指定站点下载代理列表(请耐心等待)"));
        QCOMPARE(dialog.ProgressText()->text(), QStringLiteral("正在连接服务器..."));
        QVERIFY(dialog.ProgressText()->alignment() & Qt::AlignHCenter);
        QCOMPARE(dialog.ProgressText()->frameShadow(), QFrame::Sunken);
        QCOMPARE(dialog.ProgressText()->textFormat(), Qt::PlainText); // "&" shows as it is
        dialog.show();
        dialog.SetControlText(IDC_DL_PROGRESS_TEXT, QStringLiteral("3 KB / 9 KB @ 1.0 KB/s"));
        dialog.SetProgressPosition(IDC_DL_PROGRESS_BAR, 33);
        dialog.CloseProgressDialog();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), 1);
        dialog.show();
        QCOMPARE(dialog.ProgressText()->text(), QStringLiteral("正在连接服务器..."));
        QCOMPARE(dialog.ProgressBar()->maximum(), 0); // busy again
        QTest::keyClick(&dialog, Qt::Key_Return);
        QVERIFY(!dialog.isVisible());
        dialog.show();
        QVERIFY(dialog.close()); // the close box of the caption
        QVERIFY(!dialog.isVisible());
        // An automatic download does not show it, from its start to its end.
        QSignalSpy handled(&downloader, &ListDownloader::downloadHandled);
        downloader.StartListDownload(false);
        dialog.hide();
        QTRY_COMPARE_WITH_TIMEOUT(handled.size(), 1, 10000);
        QVERIFY(!dialog.isVisible());
    }

    void knownLengthShowsTextLinesAndTheBar() {
        const Watch watch = watchDownload(slowList(ScriptedResponse::Framing::ContentLength));
        QVERIFY(watch.texts.size() >= 3);
        QCOMPARE(watch.texts.first(), QStringLiteral("正在连接服务器..."));
        static const QRegularExpression line(QStringLiteral("^(\\d+) KB / 160 KB @ \\d+\\.\\d KB/s$"));
        int lastKb = -1;
        for (const QString& text : watch.texts.mid(1)) {
            const QRegularExpressionMatch match = line.match(text);
            QVERIFY2(match.hasMatch(), qPrintable(text));
            QVERIFY(match.captured(1).toInt() >= lastKb);
            lastKb = match.captured(1).toInt();
        }
        QCOMPARE(watch.barMaximums.first(), 0); // busy until the length is known
        QCOMPARE(watch.barMaximums.last(), 100);
        QVERIFY(watch.positions.size() >= 2);
        QVERIFY(std::is_sorted(watch.positions.begin(), watch.positions.end()));
        QVERIFY(watch.hiddenAtImport); // hidden first, then the import
        // About a second of transfer: the timer of the interface kept ticking all along, also while
        // the progress lines came.
        QVERIFY2(watch.ticks >= 40, qPrintable(QString::number(watch.ticks)));
        QVERIFY2(watch.transferTicks >= 5, qPrintable(QString::number(watch.transferTicks)));
    }

    void unknownLengthKeepsTheBarBusy() {
        const Watch watch = watchDownload(slowList(ScriptedResponse::Framing::CloseDelimited));
        QVERIFY(watch.texts.size() >= 3);
        static const QRegularExpression line(QStringLiteral("^\\d+ KB / 0 KB @ \\d+\\.\\d KB/s$"));
        for (const QString& text : watch.texts.mid(1))
            QVERIFY2(line.match(text).hasMatch(), qPrintable(text));
        QCOMPARE(watch.barMaximums, QList<int>{0});
        QVERIFY(watch.positions.isEmpty());
        QVERIFY(watch.hiddenAtImport);
    }

    // A download the user waited for that breaks off in the middle: the window goes first, then the
    // message; nothing is imported.
    void failedDownloadHidesBeforeItsMessage() {
        ScriptedHttpServer server;
        QVERIFY(server.start());
        ListDownloader downloader;
        ScriptedResponse cut = slowList(ScriptedResponse::Framing::ContentLength);
        cut.cutAfter = 48 * 1024;
        server.setResponse("/list.txt", cut);
        downloader.Settings().m_listUrl = server.url(QStringLiteral("/list.txt"));
        CDownloadProgressDlg dialog(downloader);
        QVERIFY(dialog.Create());
        bool imported = false;
        downloader.SetImporter([&](const QString&, bool, bool, bool) { return imported = true; });
        QStringList shown;
        bool visibleAtMessage = true;
        const MessageBoxHandler previous =
            SetMessageBoxHandler([&](const QString& text, const QString& caption, unsigned) {
                shown << caption + QLatin1Char('|') + text;
                visibleAtMessage = dialog.isVisible();
                return IDOK;
            });
        QSignalSpy handled(&downloader, &ListDownloader::downloadHandled);
        downloader.StartListDownload(true);
        const bool shownAtStart = dialog.isVisible();
        const QString textAtStart = dialog.ProgressText()->text();
        const bool ended = handled.wait(20000);
        SetMessageBoxHandler(previous);
        QVERIFY(ended);
        QVERIFY(shownAtStart);
        QCOMPARE(textAtStart, QStringLiteral("正在连接服务器..."));
        QCOMPARE(shown, QStringList{QStringLiteral("错误|下载中发生错误\n下载的内容不完整")});
        QVERIFY(!visibleAtMessage);
        QVERIFY(!imported);
        QVERIFY(handled.first().at(0).toInt() != 0);
    }

    void escapeHidesAndTheDownloadGoesOn() {
        bool hiddenByEscape = false;
        const Watch watch = watchDownload(slowList(ScriptedResponse::Framing::ContentLength),
                                          [&](CDownloadProgressDlg& dialog) {
                                              QTest::keyClick(&dialog, Qt::Key_Escape);
                                              hiddenByEscape = !dialog.isVisible();
                                          });
        QVERIFY(hiddenByEscape);
        QVERIFY(watch.hiddenAtImport); // the import came all the same
    }
};
TARNWICK_TEST(TestDownloadProgressDlg)

#include "tst_downloaddlgs.moc"
