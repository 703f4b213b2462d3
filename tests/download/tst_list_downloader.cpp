#include "RecordingProgressView.h"
#include "common/FreshRegistry.h"
#include "common/MessageBoxRecorder.h"
#include "common/MicroSocksPeer.h"
#include "common/MisbehavingPeer.h"
#include "common/ScriptedHttpServer.h"
#include "common/TestFiles.h"
#include "common/TestRegistry.h"
#include "common/TinyProxyPeer.h"

#include "download/DownloadFile.h"
#include "download/ListDownloader.h"
#include "download/ProxyListImport.h"
#include "platform/ShellHelpers.h"
#include "proxy/ProxyListModel.h"
#include "sysproxy/ProcessProxy.h"
#include "sysproxy/SystemProxy.h"
#include "sysproxy/SystemProxySwitcher.h"
#include "util/MessageBox.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using testsupport::readFile;

namespace {

const QByteArray kList = "127.0.0.1:8080\r\n10.1.2.3:3128@HTTP ;somewhere\r\n";
// tinyproxy's BasicAuth takes letters, digits and "-._" only; microsocks takes any login.
const QString kProxyUser = QStringLiteral("lister");
const QString kProxyPassword = QStringLiteral("list.pw-1");
const QString kOddProxyUser = QStringLiteral("li:st@%41er用户");
const QString kOddProxyPassword = QStringLiteral("p:w@%3A 密码");

} // namespace

// The program's list downloads end to end: settings, job, import hook, schedule and proxy.
class TestListDownloader : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::FreshRegistry> m_registry;
    ScriptedHttpServer m_server;
    QStringList m_log;

    // One download that shows no message; it ends well and leaves the whole served list behind.
    void downloadWholeListQuietly(ListDownloader& downloader) {
        QSignalSpy handled(&downloader, &ListDownloader::downloadHandled);
        downloader.StartListDownload(false);
        QVERIFY(handled.wait(10000));
        QCOMPARE(handled.first().at(0).toInt(), kDownloadOk);
        QCOMPARE(readFile(ListDownloader::LocalListPath()), kList);
    }

    // A downloader whose import writes down its arguments and what the file held.
    std::unique_ptr<ListDownloader> makeDownloader() {
        auto downloader = std::make_unique<ListDownloader>();
        downloader->Settings().LoadDownloadSettings();
        downloader->Settings().m_listUrl = m_server.url(QStringLiteral("/proxy/proxy_update/proxy.txt"));
        downloader->SetImporter(
            [this](const QString& path, bool keepOldList, bool showMessages, bool favourite) {
                m_log.append(QStringLiteral("import %1 keep=%2 show=%3 favourite=%4 bytes=%5")
                                 .arg(QFileInfo(path).fileName())
                                 .arg(keepOldList)
                                 .arg(showMessages)
                                 .arg(favourite)
                                 .arg(readFile(path).size()));
                return true;
            });
        connect(downloader.get(), &ListDownloader::downloadHandled, this,
                [this](int result, int interactive) {
                    m_log.append(QStringLiteral("handled %1 %2").arg(result).arg(interactive));
                });
        return downloader;
    }

    void serveList(qint64 cutAfter = -1, const QByteArray& body = kList) {
        ScriptedResponse response;
        response.body = body;
        response.cutAfter = cutAfter;
        m_server.setResponse("/proxy/proxy_update/proxy.txt", response);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_server.start()); }
    void init() {
        m_registry = std::make_unique<testsupport::FreshRegistry>();
        m_server.clearRequests();
        m_log.clear();
        ClearProcessProxy();
        QFile::remove(ListDownloader::LocalListPath());
    }
    void cleanup() {
        ClearProcessProxy();
        SystemProxy::setInstance(nullptr);
        m_registry.reset();
    }

    void localFileIsInTheDataFolder() {
        QCOMPARE(ListDownloader::LocalListPath(), GetUserDataFolder() + QStringLiteral("Download.txt"));
        QVERIFY(ListDownloader::LocalListPath().startsWith(qEnvironmentVariable("XDG_DATA_HOME")));
    }

    void importAfterSuccess_data() {
        QTest::addColumn<bool>("interactive");
        QTest::addColumn<bool>("keepOldList");
        QTest::addColumn<bool>("favourite");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("automatic, defaults") << false << true << false << kList;
        QTest::newRow("user's, replace, favourites") << true << false << true << kList;
        // An empty file is imported as well; the importer finds nothing in it.
        QTest::newRow("empty body") << true << true << false << QByteArray();
    }
    void importAfterSuccess() {
        QFETCH(bool, interactive);
        QFETCH(bool, keepOldList);
        QFETCH(bool, favourite);
        QFETCH(QByteArray, body);
        QFile previous(ListDownloader::LocalListPath());
        QVERIFY(previous.open(QIODevice::WriteOnly));
        previous.write("an earlier download");
        previous.close();
        serveList(-1, body);
        auto downloader = makeDownloader();
        downloader->Settings().m_keepOldList = keepOldList;
        downloader->Settings().m_favourite = favourite;
        QSignalSpy handled(downloader.get(), &ListDownloader::downloadHandled);
        downloader->StartListDownload(interactive);
        QVERIFY(handled.wait(10000));
        QCOMPARE(m_log,
                 (QStringList{QStringLiteral("import Download.txt keep=%1 show=%2 favourite=%3 bytes=%4")
                                  .arg(keepOldList)
                                  .arg(interactive)
                                  .arg(favourite)
                                  .arg(body.size()),
                              QStringLiteral("handled 0 %1").arg(interactive ? 1 : 0)}));
        QCOMPARE(readFile(ListDownloader::LocalListPath()), body);
    }

    void noImportAfterAFailure_data() {
        QTest::addColumn<bool>("refused");
        QTest::addColumn<bool>("interactive");
        QTest::addColumn<int>("result");
        QTest::newRow("cut in the middle, user's") << false << true << kDownloadReadFailed;
        QTest::newRow("cut in the middle, automatic") << false << false << kDownloadReadFailed;
        QTest::newRow("refused connection, user's") << true << true << kDownloadOpenFailed;
    }
    void noImportAfterAFailure() {
        QFETCH(bool, refused);
        QFETCH(bool, interactive);
        QFETCH(int, result);
        serveList(20);
        auto downloader = makeDownloader();
        if (refused)
            downloader->Settings().m_listUrl = QStringLiteral("http://127.0.0.1:1/proxy.txt");
        testsupport::MessageBoxRecorder recorder;
        QSignalSpy handled(downloader.get(), &ListDownloader::downloadHandled);
        downloader->StartListDownload(interactive);
        QVERIFY(handled.wait(10000));
        QCOMPARE(m_log, QStringList{QStringLiteral("handled %1 %2").arg(result).arg(interactive ? 1 : 0)});
        const QString cause = refused ? QStringLiteral("无法连接服务器") : QStringLiteral("下载的内容不完整");
        QCOMPARE(recorder.boxes,
                 interactive ? QStringList{QStringLiteral("错误|下载中发生错误\n") + cause} : QStringList());
        if (!refused)
            QCOMPARE(readFile(ListDownloader::LocalListPath()), kList.left(20)); // the part stays
    }

    // Each way a download fails is told under the message, on a second line of its own; the
    // previous download stays when nothing of the reply was kept.
    void failureTellsItsCause_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("cause");
        QTest::newRow("dripping server")
            << QStringLiteral("drip") << kDownloadReadFailed << QStringLiteral("下载超过 2 秒仍未完成");
        QTest::newRow("server that never answers")
            << QStringLiteral("silent") << kDownloadOpenFailed << QStringLiteral("下载超过 2 秒仍未完成");
        QTest::newRow("redirect loop")
            << QStringLiteral("loop") << kDownloadOpenFailed << QStringLiteral("重定向次数过多");
        QTest::newRow("body shorter than its length")
            << QStringLiteral("cut") << kDownloadReadFailed << QStringLiteral("下载的内容不完整");
        QTest::newRow("body over the limit")
            << QStringLiteral("huge") << kDownloadReadFailed << QStringLiteral("文件超过 64 MB 的上限");
        QTest::newRow("not found") << QStringLiteral("404") << kDownloadHttpError
                                   << QStringLiteral("服务器回答 HTTP 404");
    }
    void failureTellsItsCause() {
        QFETCH(QString, server);
        QFETCH(int, result);
        QFETCH(QString, cause);
        constexpr int kShortLimitMs = 2000;
        const bool misbehaving = server == QLatin1String("drip") || server == QLatin1String("silent");
        testsupport::MisbehavingPeer peer;
        ScriptedResponse response;
        if (misbehaving) {
            // A byte every 200 ms never stalls, so only the overall limit ends it; nor does a
            // silent server stall within the limit.
            using Mode = testsupport::MisbehavingPeer::Mode;
            QVERIFY2(peer.Start(server == QLatin1String("drip") ? Mode::Drip : Mode::Silent, 1, 200),
                     qPrintable(peer.Output()));
        } else if (server == QLatin1String("loop")) {
            response.status = 302;
            response.reason = "Found";
            response.headers = {{"Location", "/proxy/proxy_update/proxy.txt"}};
        } else if (server == QLatin1String("cut")) {
            response.body = kList;
            response.contentLength = kList.size() + 100;
        } else if (server == QLatin1String("huge")) {
            response.framing = ScriptedResponse::Framing::CloseDelimited;
            response.body = QByteArray(int(kDownloadMaxBodySize) + 5000, 'x');
            response.pieceSize = 4 * 1024 * 1024;
        } else {
            response.status = 404;
            response.reason = "Not Found";
            response.body = "<html>no such list</html>";
        }
        m_server.setResponse("/proxy/proxy_update/proxy.txt", response);
        QFile previous(ListDownloader::LocalListPath());
        QVERIFY(previous.open(QIODevice::WriteOnly));
        previous.write("an earlier download");
        previous.close();

        auto downloader = makeDownloader();
        if (misbehaving)
            downloader->Settings().m_listUrl =
                QStringLiteral("http://127.0.0.1:%1/proxy.txt").arg(peer.Port());
        downloader->Job().SetTimeLimitMs(kShortLimitMs);
        testsupport::MessageBoxRecorder recorder;
        QSignalSpy handled(downloader.get(), &ListDownloader::downloadHandled);
        QElapsedTimer clock;
        clock.start();
        downloader->StartListDownload(true);
        QVERIFY(handled.wait(60000));
        if (misbehaving) // the limit, give or take the loaded test machine
            QVERIFY2(clock.elapsed() >= kShortLimitMs && clock.elapsed() < kShortLimitMs + 15000,
                     qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(m_log, QStringList{QStringLiteral("handled %1 1").arg(result)});
        QCOMPARE(recorder.boxes, QStringList{QStringLiteral("错误|下载中发生错误\n") + cause});
        QCOMPARE(downloader->Job().failureCause(), cause);
        if (result != kDownloadReadFailed)
            QCOMPARE(readFile(ListDownloader::LocalListPath()), QByteArray("an earlier download"));
    }

    void theDialogIsHiddenBeforeTheImport() {
        serveList();
        auto downloader = makeDownloader();
        RecordingProgressView view;
        view.onClose = [this] { m_log.append(QStringLiteral("close")); };
        downloader->Job().SetView(&view);
        QSignalSpy handled(downloader.get(), &ListDownloader::downloadHandled);
        downloader->StartListDownload(true);
        QVERIFY(handled.wait(10000));
        QCOMPARE(m_log.size(), 3);
        QCOMPARE(m_log[0], QStringLiteral("close"));
        QVERIFY(m_log[1].startsWith(QStringLiteral("import ")));
        QCOMPARE(m_log[2], QStringLiteral("handled 0 1"));
        QCOMPARE(view.texts.size(), 1); // a short list is one block
        QVERIFY(view.texts.first().startsWith(QStringLiteral("0 KB / 0 KB @ ")));
    }

    // The real import: rows into the model, the list address into the download settings, and the
    // summary only for a download the user started.
    void downloadedListReachesTheModel_data() {
        QTest::addColumn<bool>("interactive");
        QTest::newRow("automatic") << false;
        QTest::newRow("user's") << true;
    }
    void downloadedListReachesTheModel() {
        QFETCH(bool, interactive);
        ScriptedResponse response;
        response.body =
            ";ProxyList:  HTTP://C.TEST/more.txt \r\n;ProxyList:http://c.test/MORE.txt\r\n" + kList;
        m_server.setResponse("/proxy/proxy_update/proxy.txt", response);
        testsupport::MessageBoxRecorder recorder;
        const QStringList& boxes = recorder.boxes;
        ProxyListModel model;
        QCOMPARE(model.AddProxy(QStringLiteral("192.168.9.9:1080"), false), 1);
        ListDownloader downloader;
        downloader.Settings().LoadDownloadSettings();
        downloader.Settings().m_listUrl = m_server.url(QStringLiteral("/proxy/proxy_update/proxy.txt"));
        downloader.Settings().m_keepOldList = false;
        downloader.Settings().m_favourite = true;
        downloader.SetImporter(MakeProxyListImporter(model, downloader.Settings()));
        QSignalSpy handled(&downloader, &ListDownloader::downloadHandled);
        downloader.StartListDownload(interactive);
        QVERIFY(handled.wait(10000));

        QCOMPARE(model.Count(), 2);
        QCOMPARE(model.GetProxyText(0, false), QStringLiteral("127.0.0.1:8080"));
        QVERIFY(model.IsChecked(0) && model.IsChecked(1));
        QCOMPARE(downloader.Settings().m_urlList, (DownloadSettings::OfferedListUrls() +
                                                   QStringList{QStringLiteral("HTTP://C.TEST/more.txt")}));
        QCOMPARE(boxes.size(), interactive ? 1 : 0);
        if (interactive)
            QVERIFY(boxes.first().startsWith(QStringLiteral("添加结果|代理服务器信息共2条")));
    }

    void downloadsGoThroughTheProxy_data() {
        QTest::addColumn<QString>("route"); // how the proxy reaches the download
        QTest::newRow("the applied process proxy") << QStringLiteral("process");
        QTest::newRow("a proxy the user switched to") << QStringLiteral("switched");
        QTest::newRow("the desktop's proxy") << QStringLiteral("desktop");
        QTest::newRow("process proxy none beats the desktop's") << QStringLiteral("none");
        QTest::newRow("switched to no proxy") << QStringLiteral("switched none");
    }
    void downloadsGoThroughTheProxy() {
        QFETCH(QString, route);
        testsupport::TinyProxyPeer proxy;
        QVERIFY2(proxy.Start(), qPrintable(proxy.Output()));
        SystemProxy::setInstance(SystemProxy::Create(DesktopKind::None));
        if (route == QLatin1String("process")) {
            SetProcessProxy(proxy.Address());
        } else if (route.startsWith(QLatin1String("switched"))) {
            // The switch applies the proxy to the program's own process; what the desktop's
            // settings say afterwards (another program changed them) does not move the download.
            SystemProxySwitcher switcher;
            const bool none = route.endsWith(QLatin1String("none"));
            switcher.SwitchSystemProxy(none ? QString() : proxy.Address() + QStringLiteral("@HTTP"));
            QVERIFY(SystemProxy::instance().WriteProxyServer(proxy.Address()));
            QVERIFY(SystemProxy::instance().WriteProxyEnable(none ? 1 : 0));
        } else {
            QVERIFY(SystemProxy::instance().WriteProxyServer(proxy.Address()));
            QVERIFY(SystemProxy::instance().WriteProxyEnable(1));
            if (route == QLatin1String("none"))
                SetProcessProxy(QString());
        }
        serveList();
        auto downloader = makeDownloader();
        downloadWholeListQuietly(*downloader);
        if (QTest::currentTestFailed())
            return;

        const QList<RecordedRequest> requests = m_server.requests();
        QCOMPARE(requests.size(), 1);
        const QString logged = QStringLiteral("GET %1 HTTP/").arg(downloader->Settings().m_listUrl);
        if (route.endsWith(QLatin1String("none"))) {
            QVERIFY(!proxy.Log().contains(logged));
        } else {
            QVERIFY2(proxy.Log().contains(logged), qPrintable(proxy.Log()));
            QCOMPARE(requests.first().header("Accept"), QByteArray("*/*"));
        }
    }

    // A proxy with a login that the user switched to gets it with the download: the right one
    // passes, a wrong or missing one fails and says why. The login comes with the switch, or in
    // the switched text itself.
    void downloadsSendTheProxyLogin_data() {
        QTest::addColumn<QString>("peer"); // "tinyproxy" (BasicAuth), "microsocks" (-u/-P)
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("inText");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("cause");
        const QString refused = QStringLiteral("代理服务器不接受登录（用户名或密码不对，或者没有给出）");
        QTest::newRow("HTTP proxy, right login")
            << "tinyproxy" << kProxyUser << kProxyPassword << false << kDownloadOk << QString();
        QTest::newRow("HTTP proxy, login in the switched text")
            << "tinyproxy" << kProxyUser << kProxyPassword << true << kDownloadOk << QString();
        QTest::newRow("HTTP proxy, no login")
            << "tinyproxy" << QString() << QString() << false << kDownloadHttpError << refused;
        QTest::newRow("SOCKS5 proxy, right login")
            << "microsocks" << kOddProxyUser << kOddProxyPassword << false << kDownloadOk << QString();
        QTest::newRow("SOCKS5 proxy, wrong password")
            << "microsocks" << kOddProxyUser << QStringLiteral("wrong") << false << kDownloadOpenFailed
            << refused;
        QTest::newRow("SOCKS5 proxy, no login")
            << "microsocks" << QString() << QString() << false << kDownloadOpenFailed << refused;
    }
    void downloadsSendTheProxyLogin() {
        QFETCH(QString, peer);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, inText);
        QFETCH(int, result);
        QFETCH(QString, cause);
        testsupport::TinyProxyPeer tinyproxy;
        testsupport::MicroSocksPeer socks;
        QString text;
        if (peer == QLatin1String("tinyproxy")) {
            QVERIFY2(tinyproxy.Start(0, {QStringLiteral("BasicAuth %1 %2").arg(kProxyUser, kProxyPassword)}),
                     qPrintable(tinyproxy.Output()));
            text = tinyproxy.Address() + QStringLiteral("@HTTP");
        } else {
            QVERIFY2(socks.StartWithLogin(kOddProxyUser, kOddProxyPassword), qPrintable(socks.Output()));
            text = socks.Address() + QStringLiteral("@SOCKS5");
        }
        SystemProxy::setInstance(SystemProxy::Create(DesktopKind::None));
        SystemProxySwitcher switcher;
        testsupport::MessageBoxRecorder recorder;
        if (inText)
            QVERIFY(switcher.SwitchSystemProxy(user + u':' + password + u'@' + text));
        else
            QVERIFY(switcher.SwitchSystemProxy(text, {user, password}));
        QCOMPARE(switcher.CurrentProxy(), text); // never with the login in it
        recorder.boxes.clear();
        serveList();
        auto downloader = makeDownloader();
        QSignalSpy handled(downloader.get(), &ListDownloader::downloadHandled);
        downloader->StartListDownload(true);
        QVERIFY(handled.wait(10000));
        QCOMPARE(handled.first().at(0).toInt(), result);
        QCOMPARE(downloader->Job().failureCause(), cause);
        QCOMPARE(m_server.requests().size(), result == kDownloadOk ? 1 : 0);
        if (peer == QLatin1String("tinyproxy") && result == kDownloadOk)
            QVERIFY2(tinyproxy.Log().contains(
                         QStringLiteral("GET %1 HTTP/").arg(downloader->Settings().m_listUrl)),
                     qPrintable(tinyproxy.Log()));
        for (const QString& box : recorder.boxes)
            QVERIFY2(password.isEmpty() || !box.contains(password), qPrintable(box));
    }

    // A SOCKS proxy the user switched to tunnels the download.
    void downloadsGoThroughASocksProxy() {
        testsupport::MicroSocksPeer socks;
        QVERIFY2(socks.Start(), qPrintable(socks.Output()));
        SystemProxy::setInstance(SystemProxy::Create(DesktopKind::None));
        SystemProxySwitcher switcher;
        switcher.SwitchSystemProxy(socks.Address() + QStringLiteral("@SOCKS5"));
        serveList();
        auto downloader = makeDownloader();
        downloadWholeListQuietly(*downloader);
        if (QTest::currentTestFailed())
            return;
        const QString tunnelled = QStringLiteral("connected to 127.0.0.1:%1").arg(m_server.port());
        QTRY_VERIFY2_WITH_TIMEOUT(socks.Output().contains(tunnelled), qPrintable(socks.Output()), 5000);
    }
};
TARNWICK_TEST(TestListDownloader)

#include "tst_list_downloader.moc"
