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

using namespace testsupport;

class TestCliJudge : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void classesEveryHttpProxy() {
        MisbehavingPeer judge;
        QVERIFY2(judge.Start(MisbehavingPeer::Mode::HeaderEcho), qPrintable(judge.Output()));
        TinyProxyPeer hides, passes, adds;
        QVERIFY2(hides.Start(), qPrintable(hides.Output()));
        QVERIFY2(passes.Start(0, {u"DisableViaHeader No"_qs}), qPrintable(passes.Output()));
        QVERIFY2(adds.Start(0, {u"AddHeader \"X-Forwarded-For\" \"10.1.2.3\""_qs}),
                 qPrintable(adds.Output()));
        MicroSocksPeer socks;
        QVERIFY2(socks.Start(), qPrintable(socks.Output()));
        const QString dead = u"127.0.0.1:%1"_qs.arg(FreeLoopbackPort());

        CliRunner cli;
        const QByteArray list =
            (hides.Address() + u"@HTTP\r\n"_qs + passes.Address() + u"\r\n"_qs + adds.Address() +
             u"@HTTPS\r\n"_qs + socks.Address() + u"@SOCKS5\r\n"_qs + dead + u"\r\n"_qs)
                .toUtf8();
        QCOMPARE(cli.Run({u"import"_qs, cli.WriteList(u"l.txt"_qs, list)}).exitCode, 0);
        const QByteArray before = readFile(cli.StoreFile());
        const QString url = u"http://127.0.0.1:%1/judge"_qs.arg(judge.Port());

        const CliResult r = cli.Run({u"judge"_qs, url, u"--threads"_qs, u"3"_qs});
        QCOMPARE(r.exitCode, 0);
        QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
        lines.sort();
        QStringList expected = {hides.Address() + u"@HTTP\telite"_qs, passes.Address() + u"\tanonymous"_qs,
                                adds.Address() + u"@HTTPS\ttransparent"_qs, dead + u"\tfailed"_qs};
        expected.sort();
        QCOMPARE(lines, expected); // the SOCKS proxy is not judged
        QCOMPARE(readFile(cli.StoreFile()), before);

        // A list file instead of the stored list, and JSON.
        const QString file = cli.WriteList(u"f.txt"_qs, (passes.Address() + u"\r\n"_qs).toUtf8());
        const CliResult json = cli.Run({u"judge"_qs, url, file, u"--format"_qs, u"json"_qs});
        QCOMPARE(json.exitCode, 0);
        const QJsonArray rows = QJsonDocument::fromJson(json.out.toUtf8()).array();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.at(0).toObject().value(u"anonymity"_qs).toString(), u"anonymous"_qs);

        // A proxy that passes on an address the machine does not have itself (the router's, say)
        // is transparent once the command line is told that address is ours.
        TinyProxyPeer tells;
        QVERIFY2(tells.Start(0, {u"AddHeader \"X-Real-IP\" \"203.0.113.5\""_qs}), qPrintable(tells.Output()));
        const QString telling = cli.WriteList(u"m.txt"_qs, (tells.Address() + u"\r\n"_qs).toUtf8());
        const CliResult unknown = cli.Run({u"judge"_qs, url, telling});
        QVERIFY2(unknown.out.endsWith(u"\tanonymous\n"_qs), qPrintable(unknown.out));
        const CliResult known = cli.Run({u"judge"_qs, url, telling, u"--my-address"_qs, u"203.0.113.5"_qs});
        QVERIFY2(known.out.endsWith(u"\ttransparent\n"_qs), qPrintable(known.out));

        const CliResult noHttp = cli.Run(
            {u"judge"_qs, url, cli.WriteList(u"s.txt"_qs, (socks.Address() + u"@SOCKS5\r\n"_qs).toUtf8())});
        QCOMPARE(noHttp.exitCode, 1);
        QVERIFY2(noHttp.err.contains(u"没有 HTTP 代理"_qs), qPrintable(noHttp.err));
    }
};

TARNWICK_TEST(TestCliJudge)

#include "tst_cli_judge.moc"
