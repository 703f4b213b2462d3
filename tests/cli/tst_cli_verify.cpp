// `verify` through the real executable against real proxies on 127.0.0.1 (tinyproxy, microsocks,
// ssh -D, a closed port, peers that never answer) and a scripted destination: the lines it prints,
// its exit code, the store afterwards, and Ctrl-C in the middle of a run.
#include "CliRunner.h"
#include "common/LoopbackPorts.h"
#include "common/MicroSocksPeer.h"
#include "common/MisbehavingPeer.h"
#include "common/ScriptedHttpServer.h"
#include "common/SshSocksPeer.h"
#include "common/TestCertificates.h"
#include "common/TestRegistry.h"
#include "common/TinyProxyPeer.h"
#include "common/TlsPeer.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

using namespace testsupport;

namespace {

QMap<QString, QJsonObject> RowsByProxy(const QByteArray& json) {
    QMap<QString, QJsonObject> rows;
    for (const QJsonValue& v : QJsonDocument::fromJson(json).object().value(u"proxies"_s).toArray()) {
        const QJsonObject o = v.toObject();
        QString text = o.value(u"address"_s).toString() + u':' + QString::number(o.value(u"port"_s).toInt());
        if (!o.value(u"type"_s).toString().isEmpty())
            text += u'@' + o.value(u"type"_s).toString();
        rows.insert(text, o);
    }
    return rows;
}

// Sets one stored verify setting (a dword) in the store a command has written.
void SetStoredSetting(const CliRunner& cli, const QString& name, int value) {
    QString store = cli.Store();
    const QString key = u"\"%1\"=dword:"_s.arg(name);
    const qsizetype at = store.indexOf(key);
    QVERIFY2(at >= 0, qPrintable(store));
    store.replace(at + key.size(), 8, QString::number(value, 16).rightJustified(8, u'0'));
    writeFile(cli.StoreFile(), store.toUtf8());
}

const QString kSitesSilent = u"验证站点都没有回应，本次验证结果没有用于删除代理、取消常用代理或切换代理。"_s;

} // namespace

class TestCliVerify : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_destination.start());
        m_destination.setPage("/", "<html><title>Loopback home</title>welcome home</html>");
        QVERIFY2(m_tinyproxy.Start(), qPrintable(m_tinyproxy.Output()));
        QVERIFY2(m_socks5.Start(), qPrintable(m_socks5.Output()));
        QVERIFY2(m_sshSocks.Start(), qPrintable(m_sshSocks.Output()));
        m_closed = FreeLoopbackPort();
        QVERIFY(m_closed != 0);
    }

    void storedListIsVerifiedPrintedAndStored() {
        CliRunner cli;
        const QString http = m_tinyproxy.Address() + u"@HTTP"_s;
        const QString socks5 = m_socks5.Address() + u"@SOCKS5"_s;
        const QString socks4 = m_sshSocks.Address() + u"@SOCKS4"_s;
        const QString closed = u"127.0.0.1:%1@HTTP"_s.arg(m_closed);
        const QByteArray list =
            (closed + u"\r\n"_s + http + u"\r\n"_s + socks5 + u"\r\n"_s + socks4 + u"\r\n"_s).toUtf8();
        QCOMPARE(cli.Run({u"import"_s, cli.WriteList(u"l.txt"_s, list)}).exitCode, 0);

        const CliResult r = cli.Run({u"verify"_s, u"--site"_s, m_destination.url(u"/"_s), u"--expect"_s,
                                     u"welcome home"_s, u"--threads"_s, u"4"_s});
        QCOMPARE(r.exitCode, 0);
        // One line per proxy as it finishes: the proxy, its status and its result.
        QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 4);
        QMap<QString, QStringList> byProxy;
        for (const QString& line : lines)
            byProxy.insert(line.section(u'\t', 0, 0), line.split(u'\t'));
        QCOMPARE(byProxy.value(closed).value(1), u"不可用"_s);
        QCOMPARE(byProxy.value(closed).value(2), u"[0]无法连接代理服务器;"_s);
        for (const QString& working : {http, socks5, socks4}) {
            QVERIFY2(byProxy.value(working).value(1).contains(u'.'), qPrintable(r.out));
            // One site of weight 20 fetched in under 5 s scores (60 - seconds) * 20: 1100 to 1200.
            const QString result = byProxy.value(working).value(2);
            const int score = result.section(u']', 0, 0).mid(1).toInt();
            QVERIFY2(result.startsWith(u'[') && score >= 1100 && score <= 1200, qPrintable(r.out));
        }

        // The end-of-run actions are stored and told: the working ones became favourites ahead of
        // the failed one. The desktop's proxy is left alone although "use the best proxy" is on.
        QVERIFY2(r.err.contains(u"验证后列表的修改：删除 0 个代理，3 个代理设为常用，0 个常用代理取消"_s),
                 qPrintable(r.err));
        const QString store = cli.Store();
        QVERIFY2(store.contains(u"\"FavoriteProxy\"=dword:00000003"_s), qPrintable(store));
        QVERIFY(store.contains(u"\"UnfavoriteProxy_000\"=\"%1\""_s.arg(closed)));
        QVERIFY2(store.contains(u"\"Auto use the best proxy\"=dword:00000001"_s), qPrintable(store));
        QVERIFY2(!store.contains(u"\"ProxyEnable\"=dword:00000001"_s), qPrintable(store));
        // The verify settings of the run (threads, sites) are not stored.
        QVERIFY2(!store.contains(m_destination.url(u"/"_s)), qPrintable(store));
        const CliResult status = cli.Run({u"status"_s, u"--format"_s, u"json"_s});
        QVERIFY2(!status.out.contains(u"127.0.0.1:"_s), qPrintable(status.out));

        // Asked to, it switches the desktop to the best proxy, even with the setting off.
        SetStoredSetting(cli, u"Auto use the best proxy"_s, 0);
        const CliResult switching = cli.Run({u"verify"_s, u"--site"_s, m_destination.url(u"/"_s),
                                             u"--expect"_s, u"welcome home"_s, u"--switch-best"_s});
        QCOMPARE(switching.exitCode, 0);
        QVERIFY(cli.Store().contains(u"\"ProxyEnable\"=dword:00000001"_s));
        const CliResult switched = cli.Run({u"status"_s, u"--format"_s, u"json"_s});
        QVERIFY2(switched.out.contains(u"127.0.0.1:"_s), qPrintable(switched.out));
        // A list file is never switched to.
        const CliResult onFile = cli.Run({u"verify"_s, cli.WriteList(u"f.txt"_s, list), u"--switch-best"_s});
        QCOMPARE(onFile.exitCode, 2);
    }

    // An https:// site is tunnelled and its certificate checked against the system's store, which
    // knows nothing of a CA made for the test: the command line has no other store to take.
    void httpsSiteIsCheckedAgainstTheSystemStore() {
        TestCertificates certificates;
        QVERIFY2(certificates.Make(), qPrintable(certificates.Error()));
        TlsPeer site;
        QVERIFY2(site.Start(TlsPeer::Mode::Page, certificates, "<html>welcome home</html>"),
                 qPrintable(site.Output()));
        CliRunner cli;
        const QString http = m_tinyproxy.Address() + u"@HTTP"_s;
        QCOMPARE(cli.Run({u"import"_s, cli.WriteList(u"l.txt"_s, (http + u"\r\n"_s).toUtf8())}).exitCode, 0);
        const CliResult r =
            cli.Run({u"verify"_s, u"--site"_s, site.Url(u"/"_s), u"--expect"_s, u"welcome home"_s,
                     u"--site"_s, m_destination.url(u"/"_s), u"--expect"_s, u"welcome home"_s});
        // The http:// site passed, but a proxy that answers for an https:// site is not usable.
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.err, u"tarnwick-cli: 没有代理通过验证\n"_s);
        const QStringList fields = r.out.trimmed().split(u'\t');
        QCOMPARE(fields.value(0), http);
        QCOMPARE(fields.value(1), u"不可用"_s);
        QCOMPARE(fields.value(2).section(u';', 0, 0), u"[0]证书不可信，代理可能窃看HTTPS内容"_s);
    }

    // A site no probe can fetch would fail every proxy: it is refused before anything runs.
    void siteNoProbeFetchesIsAUsageError_data() {
        QTest::addColumn<QString>("site");
        QTest::newRow("another scheme") << u"gopher://127.0.0.1:9/"_s;
        QTest::newRow("no scheme") << u"127.0.0.1:9/page"_s;
        QTest::newRow("port 0") << u"http://127.0.0.1:0/"_s;
    }
    void siteNoProbeFetchesIsAUsageError() {
        QFETCH(QString, site);
        CliRunner cli;
        QCOMPARE(cli.Run({u"import"_s, cli.WriteList(u"l.txt"_s, "127.0.0.1:1@HTTP\r\n")}).exitCode, 0);
        const QByteArray before = readFile(cli.StoreFile());
        const CliResult r = cli.Run({u"verify"_s, u"--site"_s, site, u"--expect"_s, u"foo"_s});
        QCOMPARE(r.exitCode, 2);
        QCOMPARE(r.err.count(u'\n'), 1);
        QVERIFY2(r.err.startsWith(u"tarnwick-cli: 无法验证网站“%1”"_s.arg(site)), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
        QCOMPARE(readFile(cli.StoreFile()), before);
    }

    // A run in which no proxy passed fetches its sites directly before it deletes, unticks or
    // switches: sites that answer nobody leave the list as it was, and the user is told once.
    void endOfRunActionsNeedAnsweringSites_data() {
        QTest::addColumn<bool>("siteAnswers");
        QTest::addColumn<bool>("oneProxyWorks");
        QTest::addColumn<bool>("deleteFailed");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<int>("rowsAfter");
        QTest::addColumn<int>("favouritesAfter");
        QTest::addColumn<bool>("told");
        QTest::addColumn<int>("directFetches");
        QTest::newRow("sites silent, failed ones deleted")
            << false << false << true << 1 << 3 << 1 << true << 0;
        QTest::newRow("sites silent, favourites reset")
            << false << false << false << 1 << 3 << 1 << true << 0;
        QTest::newRow("sites answer, proxies failed") << true << false << true << 1 << 0 << 0 << false << 1;
        QTest::newRow("sites answer, favourites reset")
            << true << false << false << 1 << 3 << 0 << false << 1;
        QTest::newRow("a proxy passed") << true << true << true << 0 << 1 << 1 << false << 0;
    }
    void endOfRunActionsNeedAnsweringSites() {
        QFETCH(bool, siteAnswers);
        QFETCH(bool, oneProxyWorks);
        QFETCH(bool, deleteFailed);
        QFETCH(int, exitCode);
        QFETCH(int, rowsAfter);
        QFETCH(int, favouritesAfter);
        QFETCH(bool, told);
        QFETCH(int, directFetches);
        const QByteArray path = "/" + QByteArray(QTest::currentDataTag()).toPercentEncoding();
        m_destination.setPage(path, "<html>the verify text</html>");
        const QString site = siteAnswers ? m_destination.url(QString::fromLatin1(path))
                                         : u"http://127.0.0.1:%1/"_s.arg(m_closed);
        CliRunner cli;
        const quint16 second = FreeLoopbackPort();
        const QString first =
            oneProxyWorks ? m_tinyproxy.Address() + u"@HTTP"_s : u"127.0.0.1:%1@HTTP"_s.arg(m_closed);
        const QByteArray normal = (first + u"\r\n127.0.0.1:%1@HTTP\r\n"_s.arg(second)).toUtf8();
        QCOMPARE(cli.Run({u"import"_s, cli.WriteList(u"n.txt"_s, normal)}).exitCode, 0);
        const QString favourite = u"127.0.0.1:%1@SOCKS5"_s.arg(m_closed);
        QCOMPARE(cli.Run({u"import"_s, cli.WriteList(u"f.txt"_s, (favourite + u"\r\n"_s).toUtf8()),
                          u"--favourite"_s})
                     .exitCode,
                 0);
        SetStoredSetting(cli, u"Auto delete failed proxies"_s, deleteFailed ? 1 : 0);
        const int fetchedBefore = m_destination.requestCount(path);

        const CliResult r = cli.Run({u"verify"_s, u"--site"_s, site, u"--expect"_s, u"verify text"_s});
        QCOMPARE(r.exitCode, exitCode);
        QCOMPARE(r.out.count(u'\n'), 3); // every proxy's result line
        QCOMPARE(r.err.count(kSitesSilent), told ? 1 : 0);
        QCOMPARE(r.err.contains(u"没有代理通过验证"_s), exitCode != 0);
        QCOMPARE(m_destination.requestCount(path) - fetchedBefore, directFetches + (oneProxyWorks ? 1 : 0));
        const QString store = cli.Store();
        QVERIFY2(store.contains(u"\"FavoriteProxy\"=dword:%1"_s.arg(favouritesAfter, 8, 10, QChar(u'0'))),
                 qPrintable(store));
        QVERIFY2(store.contains(
                     u"\"UnfavoriteProxy\"=dword:%1"_s.arg(rowsAfter - favouritesAfter, 8, 10, QChar(u'0'))),
                 qPrintable(store));
        if (told)
            QVERIFY2(store.contains(u"\"FavoriteProxy_000\"=\"%1\""_s.arg(favourite)), qPrintable(store));
    }

    void listFileIsOnlyReadAndJsonHasEveryRow() {
        CliRunner cli;
        QCOMPARE(cli.Run({u"import"_s, cli.WriteList(u"stored.txt"_s, "10.1.1.1:80\r\n")}).exitCode, 0);
        const QByteArray before = readFile(cli.StoreFile());
        const QString file = cli.WriteList(
            u"f.txt"_s, (m_tinyproxy.Address() + u"@HTTP\r\n127.0.0.1:%1\r\n"_s.arg(m_closed)).toUtf8());
        const CliResult r = cli.Run({u"verify"_s, file, u"--site"_s, m_destination.url(u"/"_s), u"--expect"_s,
                                     u"welcome home"_s, u"--format"_s, u"json"_s});
        QCOMPARE(r.exitCode, 0);
        const QMap<QString, QJsonObject> rows = RowsByProxy(r.out.toUtf8());
        QCOMPARE(rows.size(), 2);
        QVERIFY(rows.value(m_tinyproxy.Address() + u"@HTTP"_s).value(u"score"_s).toInt() > 0);
        QCOMPARE(rows.value(u"127.0.0.1:%1"_s.arg(m_closed)).value(u"score"_s).toInt(), 0);
        QCOMPARE(readFile(cli.StoreFile()), before);

        const CliResult empty = cli.Run({u"verify"_s, cli.WriteList(u"e.txt"_s, "; nothing\r\n")});
        QCOMPARE(empty.exitCode, 1);
        QVERIFY2(empty.err.contains(u"没有代理"_s), qPrintable(empty.err));
    }

    void favouritesOnlyWithRepeatedSites() {
        CliRunner cli;
        const QString favourite = m_tinyproxy.Address() + u"@HTTP"_s;
        const QString normal = m_socks5.Address() + u"@SOCKS5"_s;
        QCOMPARE(cli.Run({u"import"_s, cli.WriteList(u"n.txt"_s, (normal + u"\r\n"_s).toUtf8())}).exitCode,
                 0);
        QCOMPARE(cli.Run({u"import"_s, cli.WriteList(u"f.txt"_s, (favourite + u"\r\n"_s).toUtf8()),
                          u"--favourite"_s})
                     .exitCode,
                 0);
        m_destination.setPage("/second", "<html>another page</html>");

        // Two sites, each with its own text: the first matches, the second page lacks its text.
        const CliResult r = cli.Run({u"verify"_s, u"--favourites-only"_s, u"--site"_s,
                                     m_destination.url(u"/"_s), u"--expect"_s, u"welcome home"_s, u"--site"_s,
                                     m_destination.url(u"/second"_s), u"--expect"_s, u"not there"_s});
        QCOMPARE(r.exitCode, 0);
        const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 1); // the normal proxy is not verified
        const QStringList fields = lines.first().split(u'\t');
        QCOMPARE(fields.value(0), favourite);
        QVERIFY2(fields.value(1).endsWith(u";?"_s), qPrintable(r.out));
        QVERIFY2(fields.value(2).endsWith(u";不匹配;"_s), qPrintable(r.out));

        // The stored list keeps both: the normal one unticked, the verified one ticked.
        const QString store = cli.Store();
        QVERIFY2(store.contains(u"\"UnfavoriteProxy_000\"=\"%1\""_s.arg(normal)), qPrintable(store));
        QVERIFY(store.contains(u"\"FavoriteProxy\"=dword:00000001"_s));

        // Without favourites there is nothing to verify.
        CliRunner none;
        QCOMPARE(none.Run({u"import"_s, none.WriteList(u"n.txt"_s, (normal + u"\r\n"_s).toUtf8())}).exitCode,
                 0);
        const CliResult nothing = none.Run({u"verify"_s, u"--favourites-only"_s});
        QCOMPARE(nothing.exitCode, 1);
        QVERIFY2(nothing.err.contains(u"列表中没有常用代理"_s), qPrintable(nothing.err));
    }

    // The open-file limit is raised to what the system allows; where even that is too low for the
    // workers asked for, the run says so and goes on with the workers that fit.
    void openFileLimitIsRaisedOrTold_data() {
        QTest::addColumn<int>("soft");
        QTest::addColumn<int>("hard");
        QTest::addColumn<int>("threads");
        QTest::addColumn<QString>("told");
        QTest::newRow("raised to the hard limit") << 256 << 16384 << 2000 << QString();
        QTest::newRow("hard limit too low")
            << 100 << 200 << 2000
            << u"打开文件数的上限是 200（系统最多允许 200），不够 2000 个验证线程使用（约需 2190）：这次只用 128 个"_s;
        QTest::newRow("enough as it is") << 1024 << 1024 << 100 << QString();
        // Ten thousand probes share their libcurl multi handles: about one descriptor each.
        QTest::newRow("10000 workers, raised") << 1024 << 12000 << 10000 << QString();
        QTest::newRow("10000 workers, hard limit too low")
            << 1024 << 8000 << 10000
            << u"打开文件数的上限是 8000（系统最多允许 8000），不够 10000 个验证线程使用（约需 10690）：这次只用 7468 个"_s;
    }
    void openFileLimitIsRaisedOrTold() {
        QFETCH(int, soft);
        QFETCH(int, hard);
        QFETCH(int, threads);
        QFETCH(QString, told);
        rlimit files{};
        QVERIFY(::getrlimit(RLIMIT_NOFILE, &files) == 0);
        if (files.rlim_max != RLIM_INFINITY && rlim_t(hard) > files.rlim_max && ::geteuid() != 0)
            QSKIP("the hard limit of open files cannot be raised here");
        CliRunner cli;
        const QString file = cli.WriteList(
            u"f.txt"_s, (m_tinyproxy.Address() + u"@HTTP\r\n127.0.0.1:%1\r\n"_s.arg(m_closed)).toUtf8());
        QProcess verify;
        verify.setProcessEnvironment(cli.Environment());
        verify.start(u"prlimit"_s, {u"--nofile=%1:%2"_s.arg(soft).arg(hard), CliRunner::CliProgram(),
                                    u"verify"_s, file, u"--threads"_s, QString::number(threads), u"--site"_s,
                                    m_destination.url(u"/"_s), u"--expect"_s, u"welcome home"_s});
        QVERIFY(verify.waitForFinished(30000));
        QCOMPARE(verify.exitCode(), 0);
        const QString err = QString::fromUtf8(verify.readAllStandardError());
        QCOMPARE(err, told.isEmpty() ? QString() : u"tarnwick-cli: "_s + told + u'\n');
        QCOMPARE(QString::fromUtf8(verify.readAllStandardOutput()).count(u'\n'), 2);
    }

    // The verdicts of a mixed list are the same one proxy at a time and with 10,000 workers (the
    // times of the working proxies aside).
    void verdictsDoNotDependOnTheWorkerCount() {
        MisbehavingPeer garbage;
        MisbehavingPeer endless;
        MisbehavingPeer socks4Only;
        QVERIFY2(garbage.Start(MisbehavingPeer::Mode::Garbage, 4), qPrintable(garbage.Output()));
        QVERIFY2(endless.Start(MisbehavingPeer::Mode::EndlessPage), qPrintable(endless.Output()));
        QVERIFY2(socks4Only.Start(MisbehavingPeer::Mode::Socks4Only), qPrintable(socks4Only.Output()));
        QStringList proxies = {
            m_tinyproxy.Address() + u"@HTTP"_s,   m_socks5.Address() + u"@SOCKS5"_s,
            m_sshSocks.Address() + u"@SOCKS4"_s,
            m_socks5.Address() + u"@HTTP"_s, // the wrong type
            m_tinyproxy.Address() + u"@SOCKS5"_s, socks4Only.Address() + u"@SOCKS"_s,
            endless.Address() + u"@HTTP"_s,       u"127.0.0.1:%1@HTTP"_s.arg(m_destination.port())};
        for (const quint16 port : garbage.Ports())
            proxies << u"127.0.0.1:%1@HTTP"_s.arg(port);
        for (int i = 0; i < 3; ++i)
            proxies << u"127.0.0.%1:%2"_s.arg(i + 1).arg(m_closed);
        CliRunner cli;
        const QString file = cli.WriteList(u"mixed.txt"_s, (proxies.join(u"\r\n"_s) + u"\r\n"_s).toUtf8());
        auto verdicts = [&](int threads) {
            const CliResult r =
                cli.Run({u"verify"_s, file, u"--threads"_s, QString::number(threads), u"--site"_s,
                         m_destination.url(u"/"_s), u"--expect"_s, u"welcome home"_s});
            [&] { QCOMPARE(r.exitCode, 0); }();
            QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
            static const QRegularExpression seconds(u"\\d+\\.\\d"_s);
            static const QRegularExpression score(u"\\[[1-9]\\d*\\]"_s);
            for (QString& line : lines)
                line.replace(seconds, u"t"_s).replace(score, u"[n]"_s);
            lines.sort();
            return lines;
        };
        const QStringList alone = verdicts(1);
        QCOMPARE(alone.size(), proxies.size());
        // Working: the three proxies of their own type, the SOCKS4-only one as SOCKS and the
        // destination itself, which answers an absolute request too.
        QCOMPARE(alone.filter(u"不可用"_s).size(), proxies.size() - 5);
        QCOMPARE(verdicts(10000), alone);
    }

    void terminalGetsALiveProgressLineAndATable() {
        CliRunner cli;
        const QString file = cli.WriteList(
            u"f.txt"_s, (m_tinyproxy.Address() + u"@HTTP\r\n127.0.0.1:%1\r\n"_s.arg(m_closed)).toUtf8());
        const CliResult r = cli.RunOnTerminal(
            {u"verify"_s, file, u"--site"_s, m_destination.url(u"/"_s), u"--expect"_s, u"welcome home"_s});
        QCOMPARE(r.exitCode, 0);
        const QString shown = r.out;
        QVERIFY2(shown.contains(u"\r\x1b[K已验证 2/2，验证中 0，不可用 1，用时 "_s), qPrintable(shown));
        QVERIFY2(shown.contains(u"代理服务器地址"_s), qPrintable(shown));
        // No result lines: the table shows the results.
        QVERIFY2(!shown.contains(u"\t"_s), qPrintable(shown));
    }

    void interruptEndsWithinASecondAndKeepsTheStore() {
        MisbehavingPeer silent;
        QVERIFY2(silent.Start(MisbehavingPeer::Mode::Silent, 5), qPrintable(silent.Output()));
        // The last silent proxy is the test's own, so that it sees when it is asked: six workers take
        // the first six rows, and the last row goes to the first worker that is free again.
        QTcpServer lastSilent;
        QVERIFY(lastSilent.listen(QHostAddress::LocalHost));
        QList<quint16> silentPorts = silent.Ports();
        silentPorts << lastSilent.serverPort();
        CliRunner cli;
        QByteArray list = (m_tinyproxy.Address() + u"@HTTP\r\n"_s).toUtf8();
        for (const quint16 port : silentPorts)
            list += QByteArray("127.0.0.1:") + QByteArray::number(port) + "@HTTP\r\n";
        QCOMPARE(cli.Run({u"import"_s, cli.WriteList(u"l.txt"_s, list)}).exitCode, 0);
        const QByteArray before = readFile(cli.StoreFile());

        QProcess verify;
        cli.Start(verify, {u"verify"_s, u"--site"_s, m_destination.url(u"/"_s), u"--expect"_s,
                           u"welcome home"_s, u"--threads"_s, u"6"_s, u"--format"_s, u"json"_s});
        QVERIFY(verify.waitForStarted());
        // The working proxy has answered and its row is counted: its worker then takes the last
        // row. The silent ones hold all six workers.
        QTRY_VERIFY_WITH_TIMEOUT(lastSilent.hasPendingConnections(), 10000);
        QCOMPARE(verify.state(), QProcess::Running);
        QElapsedTimer clock;
        clock.start();
        ::kill(pid_t(verify.processId()), SIGINT);
        QVERIFY(verify.waitForFinished(5000));
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(verify.exitStatus(), QProcess::NormalExit);
        QCOMPARE(verify.exitCode(), 1);
        QVERIFY(QString::fromUtf8(verify.readAllStandardError()).contains(u"验证已停止：1 个代理验证完毕"_s));

        const QMap<QString, QJsonObject> rows = RowsByProxy(verify.readAllStandardOutput());
        QCOMPARE(rows.size(), 7);
        QVERIFY(rows.value(m_tinyproxy.Address() + u"@HTTP"_s).value(u"score"_s).toInt() > 0);
        for (const quint16 port : silentPorts) {
            const QJsonObject row = rows.value(u"127.0.0.1:%1@HTTP"_s.arg(port));
            QCOMPARE(row.value(u"state"_s).toString(), u"untested"_s);
            QCOMPARE(row.value(u"sites"_s).toArray(), QJsonArray());
        }
        QCOMPARE(readFile(cli.StoreFile()), before);
    }

private:
    ScriptedHttpServer m_destination;
    TinyProxyPeer m_tinyproxy;
    MicroSocksPeer m_socks5;
    SshSocksPeer m_sshSocks;
    quint16 m_closed = 0;
};

TARNWICK_TEST(TestCliVerify)

#include "tst_cli_verify.moc"
