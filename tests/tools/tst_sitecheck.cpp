// tarnwick-sitecheck run as a user runs it, against loopback servers that answer, redirect, change
// their text, stall, or serve something that is no proxy list; the settings are a real store in a
// private folder.
#include "common/FreshRegistry.h"
#include "common/LoopbackPorts.h"
#include "common/ScriptedHttpServer.h"
#include "common/TestCertificates.h"
#include "common/TestRegistry.h"
#include "common/TlsPeer.h"

#include "download/DownloadSettings.h"
#include "platform/Registry.h"
#include "verify/CVerifyProxyThread.h"
#include "verify/VerifyConfig.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

struct ToolRun {
    int exitCode = -1;
    QString output;
    qint64 elapsedMs = 0;

    // The detail line printed under `address`, with the verdict word in front of the address.
    QString Entry(const QString& address) const {
        const QStringList lines = output.split(u'\n');
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            if (lines[i].mid(6).startsWith(address))
                return lines[i].left(4).trimmed() + u" | "_s + lines[i + 1].trimmed();
        }
        return {};
    }
};

// The tools' messages are English under an English locale; these tests check their English.
QProcessEnvironment EnglishToolEnvironment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
    return environment;
}

ToolRun RunSiteCheck(const QStringList& arguments) {
    Registry::instance().flush(); // the tool reads the store file
    QProcess tool;
    tool.setProcessEnvironment(EnglishToolEnvironment());
    QElapsedTimer clock;
    clock.start();
    tool.start(QStringLiteral(TARNWICK_SITECHECK_PATH), arguments);
    ToolRun run;
    if (!tool.waitForFinished(60000)) {
        tool.kill();
        tool.waitForFinished();
        return run;
    }
    run.elapsedMs = clock.elapsed();
    run.exitCode = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    run.output = QString::fromUtf8(tool.readAllStandardOutput());
    return run;
}

ScriptedResponse Redirect(const QByteArray& location) {
    ScriptedResponse r;
    r.status = 301;
    r.reason = "Moved Permanently";
    r.headers = {{"Location", location}};
    r.body = "<a href=\"" + location + "\">moved</a>";
    return r;
}

} // namespace

class TestSiteCheck : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::FreshRegistry> m_registry;
    ScriptedHttpServer m_server;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_server.start());
        m_server.setPage("/home", "<html><title>Home of the test</title>welcome</html>");
        m_server.setPage("/changed", "<html><title>A new design</title></html>");
        m_server.setResponse("/to-https", Redirect("https://127.0.0.1/home"));
        m_server.setResponse("/moved", Redirect("/home"));
        ScriptedResponse stalling;
        stalling.headerDelayMs = 5000;
        stalling.body = "welcome";
        m_server.setResponse("/stalls", stalling);

        m_server.setPage("/list.txt", ";a comment\r\n10.0.0.1:8080\r\n10.0.0.2:3128\r\n\r\nnot a proxy\r\n"
                                      "10.0.0.1:8080\r\n");
        m_server.setPage("/page.html", "<!DOCTYPE html><html><body>10.0.0.1:8080</body></html>");
        m_server.setPage("/names.txt", "proxy.example:8080\n10.0.0.3:80\n");
        ScriptedResponse dripping;
        dripping.body = QByteArray(4000, '1');
        dripping.pieceSize = 10;
        dripping.pieceDelayMs = 200;
        m_server.setResponse("/drips.txt", dripping);
    }
    void init() { m_registry = std::make_unique<testsupport::FreshRegistry>(); }
    void cleanup() { m_registry.reset(); }

    // Each kind of site answer gives its verdict, as a probe through a working proxy would judge it.
    void sitesAreJudgedAsAProbeJudgesThem_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("verify");
        QTest::addColumn<QString>("expected");
        QTest::newRow("page with its text") << "/home"
                                            << "welcome"
                                            << "GOOD | status 200, verify string found";
        QTest::newRow("text changed") << "/changed"
                                      << "welcome"
                                      << "BAD | status 200, verify string NOT found";
        QTest::newRow("redirect to https") << "/to-https"
                                           << "welcome"
                                           << "BAD | status 301, redirect to https://127.0.0.1/home is not "
                                              "followed by a probe, verify string NOT found";
        QTest::newRow("redirect to http is followed")
            << "/moved"
            << "welcome"
            << "GOOD | redirect followed to " + m_server.url(u"/home"_s);
        QTest::newRow("no answer") << "/stalls"
                                   << "welcome"
                                   << "BAD | no answer within the time limit (1 s)";
    }
    void sitesAreJudgedAsAProbeJudgesThem() {
        QFETCH(QString, path);
        QFETCH(QString, verify);
        QFETCH(QString, expected);
        const QString url = m_server.url(path);
        const ToolRun run =
            RunSiteCheck({u"--only"_s, u"--sites-only"_s, u"--timeout"_s, u"1"_s, u"--site"_s, url, verify});
        QVERIFY2(run.Entry(url).startsWith(expected), qPrintable(run.output));
        QCOMPARE(run.exitCode, expected.startsWith(u"GOOD"_s) ? 0 : 1);
        QVERIFY2(run.elapsedMs < 4000, qPrintable(QString::number(run.elapsedMs)));
    }

    // An https:// site is fetched with its certificate checked against the system's store, which
    // knows nothing of a CA made for the test.
    void httpsSiteIsCheckedAgainstTheSystemStore() {
        testsupport::TestCertificates certificates;
        QVERIFY2(certificates.Make(), qPrintable(certificates.Error()));
        testsupport::TlsPeer site;
        QVERIFY2(site.Start(testsupport::TlsPeer::Mode::Page, certificates, "<html>welcome</html>"),
                 qPrintable(site.Output()));
        const QString url = site.Url(u"/home"_s);
        const ToolRun run =
            RunSiteCheck({u"--only"_s, u"--timeout"_s, u"2"_s, u"--site"_s, url, u"welcome"_s});
        QVERIFY2(run.Entry(url).startsWith(u"BAD | the certificate is not trusted: "_s),
                 qPrintable(run.output));
        QCOMPARE(run.exitCode, 1);
    }

    // The request is the probe's own: HTTP/1.0 with the probe's agent, directly to the site.
    void theRequestIsTheProbes() {
        m_server.clearRequests();
        RunSiteCheck({u"--only"_s, u"--site"_s, m_server.url(u"/home"_s), u"welcome"_s});
        const QList<RecordedRequest> requests = m_server.requests();
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].version, QByteArray("HTTP/1.0"));
        QCOMPARE(requests[0].target, QByteArray("/home")); // not the absolute form of a proxy request
        QCOMPARE(requests[0].header("user-agent"), QByteArray(CVerifyProxyThread::kAgent));
    }

    void listsAreReadAsTheImporterReadsThem_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a proxy list")
            << "/list.txt"
            << "GOOD | reached, 72 bytes, plain text, 3 of 4 data lines are proxy lines, 2 proxies imported";
        QTest::newRow("a web page")
            << "/page.html"
            << "BAD | reached, 54 bytes, NOT plain text (a web page or binary data), 1 "
               "of 1 data lines are proxy lines, the importer REJECTS it";
        QTest::newRow("first line a host name") << "/names.txt"
                                                << "GOOD | reached, 31 bytes, plain text, 2 of 2 data lines "
                                                   "are proxy lines, 2 proxies imported";
        QTest::newRow("missing") << "/missing.txt"
                                 << "BAD | the server answered with an HTTP error status (400 or above)";
        QTest::newRow("too slow") << "/drips.txt"
                                  << "BAD | not complete within the time limit (1 s)";
    }
    void listsAreReadAsTheImporterReadsThem() {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        const QString url = m_server.url(path);
        const ToolRun run =
            RunSiteCheck({u"--only"_s, u"--lists-only"_s, u"--timeout"_s, u"1"_s, u"--list"_s, url});
        QVERIFY2(run.Entry(url).startsWith(expected), qPrintable(run.output));
        QCOMPARE(run.exitCode, expected.startsWith(u"GOOD"_s) ? 0 : 1);
        QVERIFY2(run.elapsedMs < 4000, qPrintable(QString::number(run.elapsedMs)));
    }

    void unreachableListAddress() {
        const QString url = u"http://127.0.0.1:%1/list.txt"_s.arg(testsupport::FreeLoopbackPort());
        const ToolRun run = RunSiteCheck({u"--only"_s, u"--list"_s, url});
        QVERIFY2(run.Entry(url).startsWith(u"BAD | cannot be reached"_s), qPrintable(run.output));
        QCOMPARE(run.exitCode, 1);
    }

    // Without --only: the enabled stored sites (never the disabled ones) and the stored list
    // address; the store is read and left exactly as it was, password included.
    void storedSettingsAreCheckedAndLeftAlone() {
        VerifyConfig config;
        config.SetSites(
            {{true, m_server.url(u"/home"_s), u"welcome"_s},
             {false, m_server.url(u"/changed"_s), u"never checked"_s},
             {true, u"http://user:secret@127.0.0.1:%1/home"_s.arg(m_server.port()), u"welcome"_s}});
        config.SaveVerifySettings();
        DownloadSettings download;
        download.LoadDownloadSettings();
        download.m_listUrl = m_server.url(u"/list.txt"_s);
        download.SaveDownloadSettings();
        Registry::instance().flush();
        QFile store(m_registry->storeFile());
        QVERIFY(store.open(QIODevice::ReadOnly));
        const QByteArray before = store.readAll();
        store.close();

        m_server.clearRequests();
        const ToolRun run = RunSiteCheck({u"--no-defaults"_s, u"--timeout"_s, u"2"_s});
        QVERIFY2(run.Entry(m_server.url(u"/home"_s)).startsWith(u"GOOD"_s), qPrintable(run.output));
        QVERIFY2(run.Entry(m_server.url(u"/list.txt"_s)).startsWith(u"GOOD"_s), qPrintable(run.output));
        QVERIFY2(run.Entry(u"http://user:***@127.0.0.1:%1/home"_s.arg(m_server.port())).startsWith(u"GOOD"_s),
                 qPrintable(run.output));
        QVERIFY(!run.output.contains(u"secret"_s));
        QCOMPARE(m_server.requestCount("/changed"), 0);
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.output.endsWith(u"Everything checked is good.\n"_s), qPrintable(run.output));

        QVERIFY(store.open(QIODevice::ReadOnly));
        QCOMPARE(store.readAll(), before);
    }

    void badUsage() {
        QCOMPARE(RunSiteCheck({u"--sites-only"_s, u"--lists-only"_s}).exitCode, 2);
        QCOMPARE(RunSiteCheck({u"--timeout"_s, u"soon"_s}).exitCode, 2);
        QCOMPARE(RunSiteCheck({u"--site"_s, u"http://x/"_s}).exitCode, 2);
        const ToolRun help = RunSiteCheck({u"--help"_s});
        QCOMPARE(help.exitCode, 0);
        QVERIFY(help.output.startsWith(u"usage: tarnwick-sitecheck"_s));
    }
};
TARNWICK_TEST(TestSiteCheck)

#include "tst_sitecheck.moc"
