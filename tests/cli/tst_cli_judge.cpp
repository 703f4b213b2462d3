// `judge` through the real executable: HTTP proxies of the stored list or a file, through real
// tinyproxy instances that add, pass or hide the forwarding headers, against a judge page on
// 127.0.0.1 that echoes the request headers it received.
#include "CliRunner.h"
#include "common/LoopbackPorts.h"
#include "common/MicroSocksPeer.h"
#include "common/MisbehavingPeer.h"
#include "common/TestRegistry.h"
#include "common/TinyProxyPeer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;

using namespace testsupport;

class TestCliJudge : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void classesEveryHttpProxy() {
        MisbehavingPeer judge;
        QVERIFY2(judge.Start(MisbehavingPeer::Mode::HeaderEcho), qPrintable(judge.Output()));
        TinyProxyPeer hides, passes, adds;
        QVERIFY2(hides.Start(), qPrintable(hides.Output()));
        QVERIFY2(passes.Start(0, {u"DisableViaHeader No"_s}), qPrintable(passes.Output()));
        QVERIFY2(adds.Start(0, {u"AddHeader \"X-Forwarded-For\" \"10.1.2.3\""_s}), qPrintable(adds.Output()));
        MicroSocksPeer socks;
        QVERIFY2(socks.Start(), qPrintable(socks.Output()));
        const QString dead = u"127.0.0.1:%1"_s.arg(FreeLoopbackPort());

        CliRunner cli;
        const QByteArray list =
            (hides.Address() + u"@HTTP\r\n"_s + passes.Address() + u"\r\n"_s + adds.Address() +
             u"@HTTPS\r\n"_s + socks.Address() + u"@SOCKS5\r\n"_s + dead + u"\r\n"_s)
                .toUtf8();
        QCOMPARE(cli.Run({u"import"_s, cli.WriteList(u"l.txt"_s, list)}).exitCode, 0);
        const QByteArray before = readFile(cli.StoreFile());
        const QString url = u"http://127.0.0.1:%1/judge"_s.arg(judge.Port());

        const CliResult r = cli.Run({u"judge"_s, url, u"--threads"_s, u"3"_s});
        QCOMPARE(r.exitCode, 0);
        QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
        lines.sort();
        QStringList expected = {hides.Address() + u"@HTTP\telite"_s, passes.Address() + u"\tanonymous"_s,
                                adds.Address() + u"@HTTPS\ttransparent"_s, dead + u"\tfailed"_s};
        expected.sort();
        QCOMPARE(lines, expected); // the SOCKS proxy is not judged
        QCOMPARE(readFile(cli.StoreFile()), before);

        // A list file instead of the stored list, and JSON.
        const QString file = cli.WriteList(u"f.txt"_s, (passes.Address() + u"\r\n"_s).toUtf8());
        const CliResult json = cli.Run({u"judge"_s, url, file, u"--format"_s, u"json"_s});
        QCOMPARE(json.exitCode, 0);
        const QJsonObject document = QJsonDocument::fromJson(json.out.toUtf8()).object();
        QCOMPARE(document.value(u"version"_s).toInt(), 1);
        const QJsonArray rows = document.value(u"proxies"_s).toArray();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.at(0).toObject().value(u"anonymity"_s).toString(), u"anonymous"_s);
        // The same list on standard input.
        const CliResult piped = cli.RunWithInput({u"judge"_s, url, u"-"_s}, readFile(file));
        QCOMPARE(piped.exitCode, 0);
        QCOMPARE(piped.out, passes.Address() + u"\tanonymous\n"_s);

        // A proxy that passes on an address the machine does not have itself (the router's, say)
        // is transparent once the command line is told that address is ours.
        TinyProxyPeer tells;
        QVERIFY2(tells.Start(0, {u"AddHeader \"X-Real-IP\" \"203.0.113.5\""_s}), qPrintable(tells.Output()));
        const QString telling = cli.WriteList(u"m.txt"_s, (tells.Address() + u"\r\n"_s).toUtf8());
        const CliResult unknown = cli.Run({u"judge"_s, url, telling});
        QVERIFY2(unknown.out.endsWith(u"\tanonymous\n"_s), qPrintable(unknown.out));
        const CliResult known = cli.Run({u"judge"_s, url, telling, u"--my-address"_s, u"203.0.113.5"_s});
        QVERIFY2(known.out.endsWith(u"\ttransparent\n"_s), qPrintable(known.out));

        const CliResult noHttp = cli.Run(
            {u"judge"_s, url, cli.WriteList(u"s.txt"_s, (socks.Address() + u"@SOCKS5\r\n"_s).toUtf8())});
        QCOMPARE(noHttp.exitCode, 1);
        QVERIFY2(noHttp.err.contains(u"没有 HTTP 代理"_s), qPrintable(noHttp.err));
    }
};

TARNWICK_TEST(TestCliJudge)

#include "tst_cli_judge.moc"
