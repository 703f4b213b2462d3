// The conventions of command-line tools that tarnwick-cli follows, through the real executable:
// --version, -q/--quiet, "-" for standard input and output, the versioned JSON and the CSV
// scripts read, downloads through the environment's proxy, and the bash completion.
#include "CliRunner.h"
#include "common/LoopbackPorts.h"
#include "common/ScriptedHttpServer.h"
#include "common/TestRegistry.h"
#include "common/TinyProxyPeer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

using namespace testsupport;

namespace {

const QByteArray kList = "10.0.0.1:3128@HTTP ;北京\r\n"
                         "10.0.0.2:1080@SOCKS5\r\n"
                         "10.0.0.3:8080 ;<保留代理>kept\r\n";
const QByteArray kExported = "10.0.0.1:3128@HTTP\r\n10.0.0.2:1080@SOCKS5\r\n10.0.0.3:8080\r\n";

// The command line in `folder` as its working folder, `input` on its standard input.
CliResult RunIn(const CliRunner& cli, const QString& folder, const QStringList& args,
                const QByteArray& input = {}) {
    QProcess process;
    process.setProcessEnvironment(cli.Environment());
    process.setWorkingDirectory(folder);
    process.start(CliRunner::CliProgram(), args);
    process.write(input);
    process.closeWriteChannel();
    CliResult result;
    result.finished = process.waitForFinished(60000);
    if (!result.finished) {
        process.kill();
        process.waitForFinished();
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

QStringList WithFolder(QStringList args, const CliRunner& cli) {
    for (QString& arg : args)
        arg.replace(u"%DIR%"_s, cli.Path(u"home"_s));
    return args;
}

QJsonObject Document(const CliResult& r) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(r.out.toUtf8(), &error);
    return error.error == QJsonParseError::NoError ? document.object() : QJsonObject();
}

QJsonArray Proxies(const CliResult& r) {
    return Document(r).value(u"proxies"_s).toArray();
}

QSet<QString> Keys(const QJsonObject& o) {
    const QStringList keys = o.keys();
    return {keys.cbegin(), keys.cend()};
}

// The row of one proxy ("address:port") in a JSON list.
QJsonObject RowOf(const QJsonArray& rows, const QString& proxy) {
    for (const QJsonValue& v : rows) {
        const QJsonObject o = v.toObject();
        if (o.value(u"address"_s).toString() + u':' + QString::number(o.value(u"port"_s).toInt()) == proxy)
            return o;
    }
    return {};
}

bool IsInteger(const QJsonValue& v) {
    return v.isDouble() && v.toDouble() == double(v.toInteger());
}

} // namespace

class TestCliConventions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void versionIsTheProgramsVersion_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("--version") << QStringList{u"--version"_s};
        QTest::newRow("after --quiet") << QStringList{u"--quiet"_s, u"--version"_s};
    }
    void versionIsTheProgramsVersion() {
        QFETCH(QStringList, args);
        CliRunner cli;
        const CliResult r = cli.Run(args);
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, u"tarnwick-cli " TARNWICK_VERSION "\n"_s);
        QVERIFY(r.err.isEmpty());
    }

    // Each command that tells a summary on standard error, with and without -q/--quiet (before the
    // command or among its options): the same result, the same output, no summary.
    void quietLeavesOutSummaries_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("out");
        QTest::newRow("import a file") << QStringList{u"import"_s, u"%DIR%/more.txt"_s} << QByteArray()
                                       << u"成功加入： 1条"_s << QString();
        QTest::newRow("import standard input")
            << QStringList{u"import"_s, u"-"_s} << QByteArray("10.0.0.9:80\n") << u"成功加入： 1条"_s
            << QString();
        QTest::newRow("export a file") << QStringList{u"export"_s, u"%DIR%/out.txt"_s} << QByteArray()
                                       << u"成功保存代理服务器信息共3条"_s << QString();
        QTest::newRow("export standard output")
            << QStringList{u"export"_s, u"-"_s} << QByteArray() << u"成功保存代理服务器信息共3条"_s
            << QString::fromUtf8(kExported);
    }
    void quietLeavesOutSummaries() {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, input);
        QFETCH(QString, summary);
        QFETCH(QString, out);
        const QList<QPair<QStringList, QStringList>> placements = {
            {{}, {}}, {{u"-q"_s}, {}}, {{u"--quiet"_s}, {}}, {{}, {u"-q"_s}}, {{}, {u"--quiet"_s}}};
        for (const auto& [before, after] : placements) {
            const bool quiet = !before.isEmpty() || !after.isEmpty();
            CliRunner cli;
            writeFile(cli.Path(u"home/more.txt"_s), "10.0.0.9:80\r\n");
            const CliResult stored = RunIn(cli, cli.Path(u"home"_s), {u"-q"_s, u"import"_s, u"-"_s}, kList);
            QCOMPARE(stored.exitCode, 0);
            QVERIFY2(stored.err.isEmpty(), qPrintable(stored.err));

            const CliResult r =
                RunIn(cli, cli.Path(u"home"_s), before + WithFolder(args, cli) + after, input);
            const QString context = (before + args + after).join(u' ') + u": "_s + r.err;
            QVERIFY2(r.exitCode == 0, qPrintable(context));
            QCOMPARE(r.out, out);
            if (quiet)
                QVERIFY2(r.err.isEmpty(), qPrintable(context));
            else
                QVERIFY2(r.err.contains(summary), qPrintable(context));
        }
    }

    void quietStillTellsErrorsInOneLine_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("error");
        QTest::newRow("a missing file")
            << QStringList{u"import"_s, u"%DIR%/none.txt"_s} << QByteArray() << u"打开失败"_s;
        QTest::newRow("import of standard input that is no list")
            << QStringList{u"import"_s, u"-"_s} << QByteArray("hello\nworld\n")
            << u"文件[标准输入]不是代理数据列表文件"_s;
        QTest::newRow("verify of standard input that is no list")
            << QStringList{u"verify"_s, u"-"_s} << QByteArray("hello\n")
            << u"文件[标准输入]不是代理数据列表文件"_s;
        QTest::newRow("an export that cannot be written")
            << QStringList{u"export"_s, u"%DIR%/no/such/folder/x.txt"_s} << QByteArray() << u"x.txt"_s;
    }
    void quietStillTellsErrorsInOneLine() {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, input);
        QFETCH(QString, error);
        CliRunner cli;
        QCOMPARE(RunIn(cli, cli.Path(u"home"_s), {u"-q"_s, u"import"_s, u"-"_s}, kList).exitCode, 0);
        const CliResult r =
            RunIn(cli, cli.Path(u"home"_s), QStringList{u"-q"_s} + WithFolder(args, cli), input);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.startsWith(u"tarnwick-cli: "_s) && r.err.contains(error), qPrintable(r.err));
        QCOMPARE(r.err.count(u'\n'), 1);
        QVERIFY(r.out.isEmpty());
    }

    void dashIsStandardInputAndOutput() {
        CliRunner cli;
        const QString home = cli.Path(u"home"_s);
        const CliResult imported = RunIn(cli, home, {u"import"_s, u"-"_s}, kList);
        QCOMPARE(imported.exitCode, 0);
        QCOMPARE(Proxies(cli.Run({u"list"_s, u"--format"_s, u"json"_s})).size(), 3);

        const CliResult all = RunIn(cli, home, {u"export"_s, u"-"_s});
        QCOMPARE(all.exitCode, 0);
        QCOMPARE(all.out.toUtf8(), kExported);
        QVERIFY2(!QFile::exists(home + u"/-"_s), "export - wrote a file named -");
        const CliResult reserved =
            RunIn(cli, home, {u"export"_s, u"--selected-kind"_s, u"reserved"_s, u"-"_s});
        QCOMPARE(reserved.out.toUtf8(), QByteArray("10.0.0.3:8080\r\n"));

        // One user's export read by another's import from standard input.
        CliRunner other;
        QCOMPARE(RunIn(other, other.Path(u"home"_s), {u"import"_s, u"-"_s}, all.out.toUtf8()).exitCode, 0);
        QCOMPARE(RunIn(other, other.Path(u"home"_s), {u"export"_s, u"-"_s}).out, all.out);

        // A file really named "-" is reached as ./-, both ways.
        writeFile(home + u"/-"_s, "10.9.9.9:80\r\n");
        QCOMPARE(RunIn(cli, home, {u"import"_s, u"./-"_s, u"--replace"_s}).exitCode, 0);
        const QJsonArray rows = Proxies(cli.Run({u"list"_s, u"--format"_s, u"json"_s}));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.at(0).toObject().value(u"address"_s).toString(), u"10.9.9.9"_s);
        QCOMPARE(RunIn(cli, home, {u"import"_s, u"-"_s}, kList).exitCode, 0);
        const CliResult toFile = RunIn(cli, home, {u"export"_s, u"./-"_s});
        QCOMPARE(toFile.exitCode, 0);
        QVERIFY(toFile.out.isEmpty());
        QCOMPARE(readFile(home + u"/-"_s), QByteArray("10.9.9.9:80\r\n") + kExported);
    }
};

// The JSON documents and the CSV, against real proxies on 127.0.0.1 for the results of a run.
class TestCliJsonSchema : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_destination.start());
        m_destination.setPage("/", "<html>welcome home</html>");
        m_destination.setPage("/other", "<html>another page</html>");
        QVERIFY2(m_tinyproxy.Start(), qPrintable(m_tinyproxy.Output()));
        m_closed = FreeLoopbackPort();
        QVERIFY(m_closed != 0);
    }

    void listJsonFollowsTheSchema() {
        CliRunner cli;
        QCOMPARE(
            cli.RunWithInput({u"import"_s, u"-"_s}, kList + "alice:secret@10.0.0.4:8000@HTTP\r\n").exitCode,
            0);
        const CliResult r = cli.Run({u"list"_s, u"--format"_s, u"json"_s});
        QCOMPARE(r.exitCode, 0);
        const QJsonObject document = Document(r);
        QCOMPARE(Keys(document), (QSet<QString>{u"version"_s, u"proxies"_s}));
        QVERIFY(IsInteger(document.value(u"version"_s)));
        QCOMPARE(document.value(u"version"_s).toInt(), 1);
        const QJsonArray rows = document.value(u"proxies"_s).toArray();
        QCOMPARE(rows.size(), 4);
        const QSet<QString> fields = {u"address"_s,     u"port"_s,  u"type"_s,        u"kind"_s, u"state"_s,
                                      u"description"_s, u"score"_s, u"bestSeconds"_s, u"sites"_s};
        for (const QJsonValue& v : rows) {
            const QJsonObject row = v.toObject();
            QCOMPARE(Keys(row), fields);
            QVERIFY(row.value(u"address"_s).isString());
            QVERIFY(IsInteger(row.value(u"port"_s)));
            QVERIFY(row.value(u"type"_s).isString());
            QVERIFY(row.value(u"description"_s).isString());
            QCOMPARE(row.value(u"state"_s).toString(), u"untested"_s);
            QVERIFY(IsInteger(row.value(u"score"_s)));
            QVERIFY(row.value(u"bestSeconds"_s).isNull());
            QCOMPARE(row.value(u"sites"_s).toArray(), QJsonArray());
        }
        const QJsonObject first = RowOf(rows, u"10.0.0.1:3128"_s);
        QCOMPARE(first.value(u"port"_s).toInt(), 3128);
        QCOMPARE(first.value(u"type"_s).toString(), u"HTTP"_s);
        QCOMPARE(first.value(u"kind"_s).toString(), u"normal"_s);
        QCOMPARE(first.value(u"description"_s).toString(), u"北京"_s);
        QCOMPARE(RowOf(rows, u"10.0.0.3:8080"_s).value(u"type"_s).toString(), QString());
        QCOMPARE(RowOf(rows, u"10.0.0.3:8080"_s).value(u"kind"_s).toString(), u"reserved"_s);
        // A login never leaves the list: the address is the host alone.
        QCOMPARE(RowOf(rows, u"10.0.0.4:8000"_s).value(u"address"_s).toString(), u"10.0.0.4"_s);
        QVERIFY2(!r.out.contains(u"secret"_s) && !r.out.contains(u"alice"_s), qPrintable(r.out));

        const CliResult csv = cli.Run({u"list"_s, u"--format"_s, u"csv"_s});
        const QStringList lines = csv.out.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines.at(0), u"address,port,type,kind,state,description,result,score,seconds"_s);
        QCOMPARE(lines.at(3), u"10.0.0.3,8080,,reserved,untested,<保留代理>kept,,-1,"_s);
        QVERIFY2(!csv.out.contains(u"secret"_s), qPrintable(csv.out));

        // An empty list is a document too.
        CliRunner empty;
        const QJsonObject none = Document(empty.Run({u"list"_s, u"--format"_s, u"json"_s}));
        QCOMPARE(none.value(u"version"_s).toInt(), 1);
        QVERIFY(none.value(u"proxies"_s).isArray());
        QCOMPARE(none.value(u"proxies"_s).toArray().size(), 0);
    }

    // verify of a list on standard input: each site's result as an object, the best time a number,
    // the codes untranslated, and no site password.
    void verifyJsonGivesEachSite() {
        CliRunner cli;
        const CliResult r = cli.RunWithInput(VerifyArgs(u"json"_s), VerifyInput());
        QCOMPARE(r.exitCode, 0);
        const QJsonObject document = Document(r);
        QCOMPARE(document.value(u"version"_s).toInt(), 1);
        const QJsonArray rows = document.value(u"proxies"_s).toArray();
        QCOMPARE(rows.size(), 2);
        QVERIFY2(!r.out.contains(u"secret"_s), qPrintable(r.out));

        const QJsonObject passed = RowOf(rows, m_tinyproxy.Address());
        QCOMPARE(passed.value(u"state"_s).toString(), u"ok"_s);
        QVERIFY(IsInteger(passed.value(u"score"_s)) && passed.value(u"score"_s).toInt() > 0);
        const QJsonArray sites = passed.value(u"sites"_s).toArray();
        QCOMPARE(sites.size(), 2);
        const QJsonObject home = sites.at(0).toObject();
        QCOMPARE(Keys(home), (QSet<QString>{u"site"_s, u"code"_s, u"seconds"_s}));
        QCOMPARE(home.value(u"site"_s).toString(), m_destination.url(u"/"_s));
        QCOMPARE(home.value(u"code"_s).toString(), u"ok"_s);
        QVERIFY(home.value(u"seconds"_s).isDouble());
        QVERIFY(home.value(u"seconds"_s).toDouble() >= 0 && home.value(u"seconds"_s).toDouble() < 30);
        const QJsonObject other = sites.at(1).toObject();
        QCOMPARE(other.value(u"site"_s).toString(), m_destination.url(u"/other"_s));
        QCOMPARE(other.value(u"code"_s).toString(), u"mismatch"_s);
        QVERIFY(other.value(u"seconds"_s).isDouble());
        QVERIFY(passed.value(u"bestSeconds"_s).isDouble());
        QCOMPARE(passed.value(u"bestSeconds"_s).toDouble(), home.value(u"seconds"_s).toDouble());

        const QJsonObject failed = RowOf(rows, u"127.0.0.1:%1"_s.arg(m_closed));
        QCOMPARE(failed.value(u"state"_s).toString(), u"failed"_s);
        QCOMPARE(failed.value(u"score"_s).toInt(), 0);
        QVERIFY(failed.value(u"bestSeconds"_s).isNull());
        const QJsonArray failedSites = failed.value(u"sites"_s).toArray();
        QCOMPARE(failedSites.size(), 2);
        QCOMPARE(failedSites.at(0).toObject().value(u"code"_s).toString(), u"connect-failed"_s);
        QVERIFY(failedSites.at(0).toObject().value(u"seconds"_s).isNull());
        // A proxy that cannot be reached ends its job: the second site is not probed.
        QCOMPARE(failedSites.at(1).toObject().value(u"code"_s).toString(), u"untested"_s);
    }

    void verifyCsvHasScoreAndTime() {
        CliRunner cli;
        const CliResult r = cli.RunWithInput(VerifyArgs(u"csv"_s), VerifyInput());
        QCOMPARE(r.exitCode, 0);
        const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(0), u"address,port,type,kind,state,description,result,score,seconds"_s);
        QMap<QString, QStringList> byPort;
        for (const QString& line : lines.mid(1)) {
            const QStringList fields = line.split(u',');
            QCOMPARE(fields.size(), 9);
            byPort.insert(fields.at(1), fields);
        }
        const QStringList passed = byPort.value(QString::number(m_tinyproxy.Port()));
        QCOMPARE(passed.at(4), u"ok"_s);
        QVERIFY2(passed.at(7).toInt() > 0, qPrintable(passed.join(u',')));
        QVERIFY2(QRegularExpression(u"^\\d+\\.\\d{3}$"_s).match(passed.at(8)).hasMatch(),
                 qPrintable(passed.at(8)));
        const QStringList failed = byPort.value(QString::number(m_closed));
        QCOMPARE(failed.at(4), u"failed"_s);
        QCOMPARE(failed.at(7), u"0"_s);
        QCOMPARE(failed.at(8), QString());
    }

    // On a terminal a run shows its progress line, rewritten in place, before the table; -q leaves
    // the progress out and keeps the table.
    void quietVerifyShowsNoProgress() {
        CliRunner cli;
        const QString file = cli.WriteList(u"l.txt"_s, VerifyInput());
        const QStringList run = {
            u"verify"_s, file, u"--site"_s, m_destination.url(u"/"_s), u"--expect"_s, u"welcome home"_s};
        const CliResult shown = cli.RunOnTerminal(run);
        QCOMPARE(shown.exitCode, 0);
        QVERIFY2(shown.out.contains(u"\r\x1b[K已验证 2/2"_s), qPrintable(shown.out));
        const CliResult quiet = cli.RunOnTerminal(QStringList{u"-q"_s} + run);
        QCOMPARE(quiet.exitCode, 0);
        QVERIFY2(!quiet.out.contains(u"已验证"_s), qPrintable(quiet.out));
        QVERIFY2(quiet.out.contains(u"代理服务器地址"_s) &&
                     quiet.out.contains(m_tinyproxy.Address().section(u':', 0, 0)),
                 qPrintable(quiet.out));
    }

    void statusJsonCarriesTheVersion() {
        CliRunner cli;
        const QJsonObject status = Document(cli.Run({u"status"_s, u"--format"_s, u"json"_s}));
        QVERIFY(IsInteger(status.value(u"version"_s)));
        QCOMPARE(status.value(u"version"_s).toInt(), 1);
        QCOMPARE(status.value(u"enabled"_s).toBool(true), false);
    }

private:
    QStringList VerifyArgs(const QString& format) const {
        const QString withLogin = u"http://user:secret@127.0.0.1:%1/other"_s.arg(m_destination.port());
        return {u"verify"_s,    u"-"_s,
                u"--site"_s,    m_destination.url(u"/"_s),
                u"--expect"_s,  u"welcome home"_s,
                u"--site"_s,    withLogin,
                u"--expect"_s,  u"welcome home"_s,
                u"--format"_s,  format,
                u"--threads"_s, u"2"_s};
    }
    QByteArray VerifyInput() const {
        return (m_tinyproxy.Address() + u"\r\n127.0.0.1:%1\r\n"_s.arg(m_closed)).toUtf8();
    }

    ScriptedHttpServer m_destination;
    TinyProxyPeer m_tinyproxy;
    quint16 m_closed = 0;
};

// import URL through the proxy that the environment names, with tinyproxy on 127.0.0.1 as that
// proxy: tinyproxy logs each request it forwards.
class TestCliEnvironmentProxy : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_lists.start());
        m_lists.setPage("/list.txt", "10.0.0.7:8080@HTTP\r\n10.0.0.8:1080@SOCKS4\r\n");
        QVERIFY2(m_proxy.Start(), qPrintable(m_proxy.Output()));
        QVERIFY2(m_desktopProxy.Start(), qPrintable(m_desktopProxy.Output()));
    }

    void downloadsTakeTheEnvironmentsProxy_data() {
        QTest::addColumn<QStringList>("environment"); // NAME=VALUE, %PROXY% the proxy's address
        QTest::addColumn<bool>("throughProxy");
        QTest::newRow("none") << QStringList{} << false;
        QTest::newRow("http_proxy") << QStringList{u"http_proxy=http://%PROXY%"_s} << true;
        QTest::newRow("http_proxy without a scheme") << QStringList{u"http_proxy=%PROXY%"_s} << true;
        QTest::newRow("all_proxy") << QStringList{u"all_proxy=http://%PROXY%"_s} << true;
        QTest::newRow("HTTP_PROXY in capitals is not read")
            << QStringList{u"HTTP_PROXY=http://%PROXY%"_s} << false;
        QTest::newRow("https_proxy is for https:// only")
            << QStringList{u"https_proxy=http://%PROXY%"_s} << false;
        QTest::newRow("no_proxy names the host")
            << QStringList{u"http_proxy=http://%PROXY%"_s, u"no_proxy=localhost,127.0.0.1"_s} << false;
        QTest::newRow("NO_PROXY names its block")
            << QStringList{u"http_proxy=http://%PROXY%"_s, u"NO_PROXY=127.0.0.0/8"_s} << false;
        QTest::newRow("no_proxy of other hosts")
            << QStringList{u"http_proxy=http://%PROXY%"_s, u"no_proxy=lists.invalid,10.0.0.0/8"_s} << true;
    }
    void downloadsTakeTheEnvironmentsProxy() {
        QFETCH(QStringList, environment);
        QFETCH(bool, throughProxy);
        CliRunner cli;
        for (QString assignment : environment) {
            assignment.replace(u"%PROXY%"_s, m_proxy.Address());
            cli.SetVariable(assignment.section(u'=', 0, 0), assignment.section(u'=', 1));
        }
        const int requests = m_lists.requestCount("/list.txt");
        const int forwarded = Forwarded(m_proxy);
        const CliResult r = cli.Run({u"import"_s, m_lists.url(u"/list.txt"_s)});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(m_lists.requestCount("/list.txt"), requests + 1);
        QTRY_COMPARE(Forwarded(m_proxy), forwarded + (throughProxy ? 1 : 0));
        QCOMPARE(Proxies(cli.Run({u"list"_s, u"--format"_s, u"json"_s})).size(), 2);
    }

    // A download's progress line on a terminal, which -q leaves out.
    void quietDownloadShowsNoProgress() {
        CliRunner cli;
        const CliResult shown = cli.RunOnTerminal({u"import"_s, m_lists.url(u"/list.txt"_s)});
        QCOMPARE(shown.exitCode, 0);
        QVERIFY2(shown.out.contains(u"KB / "_s), qPrintable(shown.out));
        const CliResult quiet = cli.RunOnTerminal({u"import"_s, m_lists.url(u"/list.txt"_s), u"--quiet"_s});
        QCOMPARE(quiet.exitCode, 0);
        QVERIFY2(quiet.out.isEmpty(), qPrintable(quiet.out));
    }

    // A proxy of the desktop (here the program's own store) comes before the environment's.
    void desktopProxyComesFirst() {
        CliRunner cli;
        QCOMPARE(cli.Run({u"switch"_s, m_desktopProxy.Address() + u"@HTTP"_s}).exitCode, 0);
        cli.SetVariable(u"http_proxy"_s, u"http://"_s + m_proxy.Address());
        const int viaDesktop = Forwarded(m_desktopProxy);
        const int viaEnvironment = Forwarded(m_proxy);
        const CliResult r = cli.Run({u"import"_s, m_lists.url(u"/list.txt"_s)});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QTRY_COMPARE(Forwarded(m_desktopProxy), viaDesktop + 1);
        QCOMPARE(Forwarded(m_proxy), viaEnvironment);

        // Once the desktop uses no proxy, the environment's applies again.
        QCOMPARE(cli.Run({u"off"_s}).exitCode, 0);
        QVERIFY2(cli.Run({u"import"_s, m_lists.url(u"/list.txt"_s)}).exitCode == 0, "import after off");
        QTRY_COMPARE(Forwarded(m_proxy), viaEnvironment + 1);
        QCOMPARE(Forwarded(m_desktopProxy), viaDesktop + 1);
    }

    // An https:// list goes through https_proxy or HTTPS_PROXY: the proxy is asked to connect.
    void httpsListsTakeTheHttpsProxy_data() {
        QTest::addColumn<QString>("variable");
        QTest::newRow("https_proxy") << u"https_proxy"_s;
        QTest::newRow("HTTPS_PROXY") << u"HTTPS_PROXY"_s;
    }
    void httpsListsTakeTheHttpsProxy() {
        QFETCH(QString, variable);
        const quint16 port = FreeLoopbackPort();
        QVERIFY(port != 0);
        CliRunner cli;
        cli.SetVariable(variable, u"http://"_s + m_proxy.Address());
        const QString connect = u"CONNECT 127.0.0.1:%1"_s.arg(port);
        const qsizetype before = m_proxy.Log().count(connect);
        // Nothing listens behind the proxy: the download fails, after the proxy was asked.
        const CliResult r = cli.Run({u"import"_s, u"https://127.0.0.1:%1/list.txt"_s.arg(port)});
        QCOMPARE(r.exitCode, 1);
        QTRY_COMPARE(m_proxy.Log().count(connect), before + 1);
    }

private:
    int Forwarded(const TinyProxyPeer& proxy) const {
        return int(proxy.Log().count(u"GET "_s + m_lists.url(u"/list.txt"_s)));
    }

    ScriptedHttpServer m_lists;
    TinyProxyPeer m_proxy;
    TinyProxyPeer m_desktopProxy;
};

// res/tarnwick-cli.bash-completion, sourced into bash after bash-completion's own functions and
// called as bash calls it, with COMP_WORDS and COMP_CWORD.
class TestCliBashCompletion : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(QFile::exists(kBashCompletion),
                 "bash-completion is not installed: run scripts/install-deps.sh");
        QVERIFY(m_dir.isValid());
        writeFile(m_dir.filePath(u"list.txt"_s), "10.0.0.1:80\r\n");
        writeFile(m_dir.filePath(u"lists.csv"_s), "");
        QVERIFY(QDir().mkpath(m_dir.filePath(u"listing"_s)));
    }

    void completes_data() {
        QTest::addColumn<QStringList>("words"); // the last one is completed; %DIR% the test folder
        QTest::addColumn<QStringList>("expected");
        const QStringList commands = {u"list"_s,      u"import"_s, u"export"_s, u"verify"_s, u"switch"_s,
                                      u"off"_s,       u"status"_s, u"judge"_s,  u"-h"_s,     u"--help"_s,
                                      u"--version"_s, u"-q"_s,     u"--quiet"_s};
        const QStringList files = {u"%DIR%/list.txt"_s, u"%DIR%/listing"_s, u"%DIR%/lists.csv"_s};
        QTest::newRow("commands") << QStringList{QString()} << commands;
        QTest::newRow("a command's beginning") << QStringList{u"ver"_s} << QStringList{u"verify"_s};
        QTest::newRow("after -q") << QStringList{u"-q"_s, u"im"_s} << QStringList{u"import"_s};
        QTest::newRow("an option") << QStringList{u"list"_s, u"--f"_s} << QStringList{u"--format"_s};
        QTest::newRow("list formats") << QStringList{u"list"_s, u"--format"_s, QString()}
                                      << QStringList{u"table"_s, u"csv"_s, u"json"_s};
        QTest::newRow("verify formats") << QStringList{u"verify"_s, u"--format"_s, QString()}
                                        << QStringList{u"text"_s, u"json"_s, u"csv"_s};
        QTest::newRow("a format after =")
            << QStringList{u"status"_s, u"--format"_s, u"="_s, u"j"_s} << QStringList{u"json"_s};
        QTest::newRow("kinds") << QStringList{u"export"_s, u"--selected-kind"_s, QString()}
                               << QStringList{u"favourite"_s, u"normal"_s, u"reserved"_s};
        QTest::newRow("a number is not guessed")
            << QStringList{u"verify"_s, u"--threads"_s, QString()} << QStringList{};
        QTest::newRow("import FILE") << QStringList{u"import"_s, u"%DIR%/li"_s} << files;
        QTest::newRow("export FILE after an option")
            << QStringList{u"-q"_s, u"export"_s, u"--selected-kind"_s, u"normal"_s, u"%DIR%/list."_s}
            << QStringList{u"%DIR%/list.txt"_s};
        QTest::newRow("verify FILE") << QStringList{u"verify"_s, u"%DIR%/lists"_s}
                                     << QStringList{u"%DIR%/lists.csv"_s};
        QTest::newRow("judge URL is not a file") << QStringList{u"judge"_s, u"%DIR%/li"_s} << QStringList{};
        QTest::newRow("judge FILE after the URL")
            << QStringList{u"judge"_s, u"http://127.0.0.1/"_s, u"%DIR%/list.t"_s}
            << QStringList{u"%DIR%/list.txt"_s};
        QTest::newRow("switch takes no file") << QStringList{u"switch"_s, u"%DIR%/li"_s} << QStringList{};
    }
    void completes() {
        QFETCH(QStringList, words);
        QFETCH(QStringList, expected);
        for (QString& word : words)
            word.replace(u"%DIR%"_s, m_dir.path());
        for (QString& word : expected)
            word.replace(u"%DIR%"_s, m_dir.path());
        QStringList replies = Complete(words);
        replies.sort();
        expected.sort();
        QCOMPARE(replies, expected);
    }

    // Every option a command's --help lists is offered after "--", and nothing else.
    void offersEveryOptionOfTheHelp_data() {
        QTest::addColumn<QString>("command");
        for (const char* c : {"list", "import", "export", "verify", "switch", "off", "status", "judge"})
            QTest::newRow(c) << QString::fromLatin1(c);
    }
    void offersEveryOptionOfTheHelp() {
        QFETCH(QString, command);
        CliRunner cli;
        const CliResult help = cli.Run({command, u"--help"_s});
        QCOMPARE(help.exitCode, 0);
        QStringList listed;
        static const QRegularExpression option(u"(?:^|[ ,])(--[a-z-]+)"_s);
        for (const QString& line : help.out.split(u'\n')) {
            if (!line.trimmed().startsWith(u'-'))
                continue;
            for (auto it = option.globalMatch(line.section(u"  "_s, 1, 1)); it.hasNext();)
                listed << it.next().captured(1);
        }
        listed.removeDuplicates();
        listed.sort();
        QVERIFY2(listed.contains(u"--help"_s) && listed.contains(u"--quiet"_s), qPrintable(help.out));
        QStringList offered = Complete({command, u"--"_s});
        offered.sort();
        QCOMPARE(offered, listed);
    }

private:
    static inline const QString kBashCompletion = u"/usr/share/bash-completion/bash_completion"_s;

    // The completions bash offers for the words after "tarnwick-cli", the last being completed.
    static QStringList Complete(const QStringList& words) {
        const QString script =
            u"source %1; source %2; COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); _tarnwick_cli; "
            "printf '%s\\n' \"${COMPREPLY[@]}\""_s.arg(
                kBashCompletion, QStringLiteral(TARNWICK_SOURCE_DIR "/res/tarnwick-cli.bash-completion"));
        QProcess bash;
        bash.start(u"bash"_s, QStringList{u"-c"_s, script, u"bash"_s, u"tarnwick-cli"_s} + words);
        if (!bash.waitForFinished(20000))
            return {u"<bash did not finish>"_s};
        const QString err = QString::fromUtf8(bash.readAllStandardError());
        if (!err.isEmpty())
            return {u"<bash: "_s + err + u'>'};
        return QString::fromUtf8(bash.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }

    QTemporaryDir m_dir;
};

TARNWICK_TEST(TestCliConventions)
TARNWICK_TEST(TestCliJsonSchema)
TARNWICK_TEST(TestCliEnvironmentProxy)
TARNWICK_TEST(TestCliBashCompletion)

#include "tst_cli_conventions.moc"
