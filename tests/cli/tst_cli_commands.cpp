// The list, file and desktop-proxy commands of tarnwick-cli, through the real executable: what it
// prints, its exit code and the store it leaves.
#include "CliRunner.h"
#include "common/LoopbackPorts.h"
#include "common/ScriptedHttpServer.h"
#include "common/TestRegistry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;

using namespace testsupport;

namespace {

QJsonArray JsonRows(const CliResult& r) {
    return QJsonDocument::fromJson(r.out.toUtf8()).object().value(u"proxies"_s).toArray();
}

QStringList Proxies(const QJsonArray& rows) {
    QStringList out;
    for (const QJsonValue& v : rows) {
        const QJsonObject o = v.toObject();
        QString text = o.value(u"address"_s).toString() + u':' + QString::number(o.value(u"port"_s).toInt());
        if (!o.value(u"type"_s).toString().isEmpty())
            text += u'@' + o.value(u"type"_s).toString();
        out << text + u' ' + o.value(u"kind"_s).toString();
    }
    return out;
}

const QByteArray kList = "; a comment\r\n"
                         "10.0.0.1:3128@HTTP ;北京\r\n"
                         "10.0.0.2:1080@SOCKS5\r\n"
                         "10.0.0.3:8080 ;<保留代理>kept\r\n";

// What one of the desktop's own tools prints in the runner's session.
QString ToolOutput(const CliRunner& cli, const QString& program, const QStringList& arguments) {
    QProcess tool;
    tool.setProcessEnvironment(cli.Environment());
    tool.start(program, arguments);
    if (!tool.waitForFinished(20000))
        return {};
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

// A value as GNOME's own settings command reads it in the runner's session.
QString GSetting(const CliRunner& cli, const QString& schema, const QString& key) {
    return ToolOutput(cli, u"gsettings"_s, {u"get"_s, schema, key});
}

// KDE's own configuration reader: kreadconfig6 of KDE Frameworks 6 (Debian 13) or kreadconfig5 of
// KDE Frameworks 5 (Debian 12); scripts/install-deps.sh installs the one of the release.
QString KReadConfig() {
    for (const QString& name : {u"kreadconfig6"_s, u"kreadconfig5"_s})
        if (const QString path = QStandardPaths::findExecutable(name); !path.isEmpty())
            return path;
    return {};
}

// A proxy setting as KDE's own reader reads it from the runner's kioslaverc.
QString KdeSetting(const CliRunner& cli, const QString& key) {
    return ToolOutput(cli, KReadConfig(),
                      {u"--file"_s, u"kioslaverc"_s, u"--group"_s, u"Proxy Settings"_s, u"--key"_s, key});
}

// The desktop's proxy mode and HTTP proxy as its own tools read them back.
struct DesktopReading {
    QString mode;
    QString http;
};

DesktopReading ReadBack(const CliRunner& cli, const QString& backend) {
    if (backend == u"kde"_s)
        return {KdeSetting(cli, u"ProxyType"_s), KdeSetting(cli, u"httpProxy"_s)};
    return {GSetting(cli, u"org.gnome.system.proxy"_s, u"mode"_s),
            GSetting(cli, u"org.gnome.system.proxy.http"_s, u"host"_s) + u' ' +
                GSetting(cli, u"org.gnome.system.proxy.http"_s, u"port"_s)};
}

} // namespace

class TestCliProgram : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void linksNoWidgetsOrGui() {
        QProcess ldd;
        ldd.start(u"ldd"_s, {CliRunner::CliProgram()});
        QVERIFY(ldd.waitForFinished(20000));
        const QString libraries = QString::fromUtf8(ldd.readAllStandardOutput());
        QVERIFY2(libraries.contains(u"libQt6Core"_s), qPrintable(libraries));
        QVERIFY2(!libraries.contains(u"libQt6Widgets"_s), qPrintable(libraries));
        QVERIFY2(!libraries.contains(u"libQt6Gui"_s), qPrintable(libraries));
    }

    void usageErrorsExitWithTwoOnOneLine_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no command") << QStringList{};
        QTest::newRow("unknown command") << QStringList{u"frobnicate"_s};
        QTest::newRow("unknown option") << QStringList{u"list"_s, u"--colour"_s};
        QTest::newRow("bad format") << QStringList{u"list"_s, u"--format"_s, u"xml"_s};
        QTest::newRow("import without file") << QStringList{u"import"_s};
        QTest::newRow("export bad kind")
            << QStringList{u"export"_s, u"x.txt"_s, u"--selected-kind"_s, u"odd"_s};
        QTest::newRow("threads above 10000") << QStringList{u"verify"_s, u"--threads"_s, u"10001"_s};
        QTest::newRow("threads zero") << QStringList{u"verify"_s, u"--threads"_s, u"0"_s};
        QTest::newRow("site without expect") << QStringList{u"verify"_s, u"--site"_s, u"http://127.0.0.1/"_s};
        QTest::newRow("switch without proxy") << QStringList{u"switch"_s};
        QTest::newRow("judge without url") << QStringList{u"judge"_s};
        QTest::newRow("judge https url") << QStringList{u"judge"_s, u"https://127.0.0.1/"_s};
        QTest::newRow("judge threads above 2000")
            << QStringList{u"judge"_s, u"http://127.0.0.1/"_s, u"--threads"_s, u"2001"_s};
    }
    void usageErrorsExitWithTwoOnOneLine() {
        QFETCH(QStringList, args);
        CliRunner cli;
        const CliResult r = cli.Run(args);
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.startsWith(u"tarnwick-cli: "_s), qPrintable(r.err));
        QCOMPARE(r.err.count(u'\n'), 1);
        QVERIFY(r.out.isEmpty());
        QVERIFY2(!QFile::exists(cli.StoreFile()), "a bad command line must not write the store");
    }

    void topLevelHelpNamesEveryCommand() {
        CliRunner cli;
        const CliResult r = cli.Run({u"--help"_s});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.err.isEmpty());
        for (const char* c : {"list", "import", "export", "verify", "switch", "off", "status", "judge"})
            QVERIFY2(r.out.contains(u"\n  "_s + QString::fromLatin1(c) + u' '), qPrintable(r.out));
        QVERIFY2(r.out.contains(u"0 完成，1 失败，2 用法错误"_s), qPrintable(r.out));
    }

    void everyCommandHasHelp_data() {
        QTest::addColumn<QString>("command");
        for (const char* c : {"list", "import", "export", "verify", "switch", "off", "status", "judge"})
            QTest::newRow(c) << QString::fromLatin1(c);
    }
    void everyCommandHasHelp() {
        QFETCH(QString, command);
        CliRunner cli;
        const CliResult r = cli.Run({command, u"--help"_s});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.contains(u"tarnwick-cli "_s + command), qPrintable(r.out));
        QVERIFY(r.err.isEmpty());
    }
};

class TestCliListCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void importStoresAndListShowsTableCsvJson() {
        CliRunner cli;
        const CliResult imported = cli.Run({u"import"_s, cli.WriteList(u"list.txt"_s, kList)});
        QCOMPARE(imported.exitCode, 0);
        QVERIFY2(imported.err.contains(u"成功加入： 3条"_s), qPrintable(imported.err));
        const QString store = cli.Store();
        QVERIFY2(store.contains(u"\"UnfavoriteProxy_000\"=\"10.0.0.1:3128@HTTP ;北京\""_s),
                 qPrintable(store));
        // A line with the reserved marker is reserved by its description (added unticked, as the
        // desktop program's import adds it).
        QVERIFY(store.contains(u"\"UnfavoriteProxy_002\"=\"10.0.0.3:8080 ;<保留代理>kept\""_s));

        const CliResult json = cli.Run({u"list"_s, u"--format"_s, u"json"_s});
        QCOMPARE(json.exitCode, 0);
        QCOMPARE(Proxies(JsonRows(json)),
                 (QStringList{u"10.0.0.1:3128@HTTP normal"_s, u"10.0.0.2:1080@SOCKS5 normal"_s,
                              u"10.0.0.3:8080 reserved"_s}));
        QCOMPARE(JsonRows(json).at(0).toObject().value(u"state"_s).toString(), u"untested"_s);

        const CliResult csv = cli.Run({u"list"_s, u"--format"_s, u"csv"_s});
        QCOMPARE(csv.out.split(u'\n').at(0),
                 u"address,port,type,kind,state,description,result,score,seconds"_s);
        QCOMPARE(csv.out.split(u'\n').at(1), u"10.0.0.1,3128,HTTP,normal,untested,北京,,-1,"_s);

        const CliResult table = cli.Run({u"list"_s});
        const QStringList lines = table.out.split(u'\n');
        QVERIFY2(lines.at(0).startsWith(u"代理服务器地址"_s), qPrintable(table.out));
        QVERIFY(lines.at(3).contains(u"保留"_s));
        // Columns line up in terminal cells: the port column starts at the same cell in every row.
        QCOMPARE(lines.at(1).indexOf(u"3128"_s), lines.at(2).indexOf(u"1080"_s));
    }

    void importFavouriteReplaceAndRefusedFiles() {
        CliRunner cli;
        QCOMPARE(cli.Run({u"import"_s, cli.WriteList(u"a.txt"_s, kList)}).exitCode, 0);
        const CliResult replaced = cli.Run(
            {u"import"_s, cli.WriteList(u"b.txt"_s, "10.9.9.9:80\r\n"), u"--replace"_s, u"--favourite"_s});
        QCOMPARE(replaced.exitCode, 0);
        QCOMPARE(Proxies(JsonRows(cli.Run({u"list"_s, u"--format"_s, u"json"_s}))),
                 QStringList{u"10.9.9.9:80 favourite"_s});

        // Not a list, and no file at all: told, exit 1, and the stored list stays.
        const QString before = cli.Store();
        const CliResult notAList =
            cli.Run({u"import"_s, cli.WriteList(u"c.txt"_s, "hello\r\nworld\r\n"), u"--replace"_s});
        QCOMPARE(notAList.exitCode, 1);
        QVERIFY2(notAList.err.contains(u"不是代理数据列表文件"_s), qPrintable(notAList.err));
        const CliResult missing = cli.Run({u"import"_s, cli.Path(u"none.txt"_s)});
        QCOMPARE(missing.exitCode, 1);
        QVERIFY2(missing.err.contains(u"打开失败"_s), qPrintable(missing.err));
        QCOMPARE(cli.Store(), before);
    }

    // Today's list forms come in; a login is sealed in the store, never shown by `list`, and goes
    // into the user's own export.
    void importKeepsLoginsOutOfSightButInTheExport() {
        CliRunner cli;
        const QString list = cli.WriteList(u"today.txt"_s, "# a list of today\r\nproxy.test:8080\r\n"
                                                           "socks5://alice:s3cret@127.0.0.1:1080\r\n"
                                                           "127.0.0.2:3128:bob:hunter2\r\n");
        QCOMPARE(cli.Run({u"import"_s, list}).exitCode, 0);
        const CliResult json = cli.Run({u"list"_s, u"--format"_s, u"json"_s});
        QCOMPARE(Proxies(JsonRows(json)),
                 (QStringList{u"proxy.test:8080 normal"_s, u"127.0.0.1:1080@SOCKS5 normal"_s,
                              u"127.0.0.2:3128 normal"_s}));
        const CliResult table = cli.Run({u"list"_s});
        for (const QString& shown : {json.out, table.out, cli.Store()})
            QVERIFY2(!shown.contains(u"alice"_s) && !shown.contains(u"s3cret"_s) &&
                         !shown.contains(u"hunter2"_s),
                     qPrintable(shown));
        QCOMPARE(cli.Run({u"export"_s, cli.Path(u"out.txt"_s)}).exitCode, 0);
        QCOMPARE(
            readFile(cli.Path(u"out.txt"_s)),
            QByteArray(
                "proxy.test:8080\r\nalice:s3cret@127.0.0.1:1080@SOCKS5\r\nbob:hunter2@127.0.0.2:3128\r\n"));
    }

    void importFromUrlThroughTheDownloader() {
        ScriptedHttpServer server;
        QVERIFY(server.start());
        server.setPage("/proxy.txt", "10.0.0.7:8080@HTTP\r\n10.0.0.8:1080@SOCKS4\r\n");
        CliRunner cli;
        const CliResult r = cli.Run({u"import"_s, server.url(u"/proxy.txt"_s), u"--favourite"_s});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(server.requestCount("/proxy.txt"), 1);
        QVERIFY2(!r.err.contains(u"KB /"_s), qPrintable(r.err)); // no progress off a terminal
        QCOMPARE(Proxies(JsonRows(cli.Run({u"list"_s, u"--format"_s, u"json"_s}))),
                 (QStringList{u"10.0.0.7:8080@HTTP favourite"_s, u"10.0.0.8:1080@SOCKS4 favourite"_s}));
        // The downloaded file is kept where the desktop program keeps it.
        QVERIFY(QFile::exists(cli.Path(u"data/Tarnwick/Download.txt"_s)));
        // This download's choices are not stored as the download settings.
        QVERIFY2(!cli.Store().contains(u"\"Add to favorite after download\"=dword:00000001"_s),
                 qPrintable(cli.Store()));

        // On a terminal the download's progress is one line, rewritten in place.
        const CliResult shown = cli.RunOnTerminal({u"import"_s, server.url(u"/proxy.txt"_s)});
        QCOMPARE(shown.exitCode, 0);
        QVERIFY2(shown.out.contains(u"\r\x1b[K0 KB / 0 KB @ "_s), qPrintable(shown.out));

        // A failed download is one line, its cause after the message.
        const CliResult missing = cli.Run({u"import"_s, server.url(u"/gone.txt"_s)});
        QCOMPARE(missing.exitCode, 1);
        QCOMPARE(missing.err, u"tarnwick-cli: 下载中发生错误：服务器回答 HTTP 404\n"_s);
        const CliResult refused = cli.Run({u"import"_s, u"http://127.0.0.1:1/list.txt"_s});
        QCOMPARE(refused.exitCode, 1);
        QCOMPARE(refused.err, u"tarnwick-cli: 下载中发生错误：无法连接服务器\n"_s);
    }

    void exportKindsAndFlashGet() {
        CliRunner cli;
        QCOMPARE(cli.Run({u"import"_s, cli.WriteList(u"a.txt"_s, kList)}).exitCode, 0);
        const CliResult all = cli.Run({u"export"_s, cli.Path(u"all.txt"_s)});
        QCOMPARE(all.exitCode, 0);
        QCOMPARE(readFile(cli.Path(u"all.txt"_s)),
                 QByteArray("10.0.0.1:3128@HTTP\r\n10.0.0.2:1080@SOCKS5\r\n10.0.0.3:8080\r\n"));
        QCOMPARE(cli.Run({u"export"_s, cli.Path(u"r.txt"_s), u"--selected-kind"_s, u"reserved"_s}).exitCode,
                 0);
        QCOMPARE(readFile(cli.Path(u"r.txt"_s)), QByteArray("10.0.0.3:8080\r\n"));
        QCOMPARE(cli.Run({u"export"_s, cli.Path(u"n.txt"_s), u"--selected-kind"_s, u"normal"_s}).exitCode, 0);
        QCOMPARE(readFile(cli.Path(u"n.txt"_s)),
                 QByteArray("10.0.0.1:3128@HTTP\r\n10.0.0.2:1080@SOCKS5\r\n"));
        QCOMPARE(cli.Run({u"export"_s, cli.Path(u"f.txt"_s), u"--selected-kind"_s, u"favourite"_s}).exitCode,
                 0);
        QCOMPARE(readFile(cli.Path(u"f.txt"_s)), QByteArray());
        const CliResult unwritable = cli.Run({u"export"_s, cli.Path(u"no/such/dir/x.txt"_s)});
        QCOMPARE(unwritable.exitCode, 1);

        const CliResult flashget = cli.Run({u"export"_s, u"--flashget"_s});
        QCOMPARE(flashget.exitCode, 0);
        const QString store = cli.Store();
        QVERIFY2(store.contains(u"[HKEY_CURRENT_USER\\Software\\JetCar\\JetCar\\Proxy\\Proxy4]"_s),
                 qPrintable(store));
        QVERIFY(store.contains(u"\"Title\"=\"10.0.0.3:8080\""_s));
        QVERIFY(store.contains(u"\"Count\"=dword:00000005"_s));
    }

    void switchOffAndStatusThroughTheStoreBackend() {
        CliRunner cli;
        const CliResult on = cli.Run({u"switch"_s, u"10.0.0.2:1080@SOCKS5"_s});
        QCOMPARE(on.exitCode, 0);
        QVERIFY2(on.out.contains(u"塔恩维克自己的设置文件"_s), qPrintable(on.out));
        QVERIFY2(cli.Store().contains(u"\"ProxyServer\"=\"socks=10.0.0.2:1080\""_s), qPrintable(cli.Store()));
        QVERIFY(cli.Store().contains(u"\"ProxyEnable\"=dword:00000001"_s));

        const CliResult status = cli.Run({u"status"_s, u"--format"_s, u"json"_s});
        QCOMPARE(status.exitCode, 0);
        const QJsonObject o = QJsonDocument::fromJson(status.out.toUtf8()).object();
        QCOMPARE(o.value(u"proxy"_s).toString(), u"10.0.0.2:1080@SOCKS"_s);
        QCOMPARE(o.value(u"enabled"_s).toBool(), true);
        QCOMPARE(o.value(u"backend"_s).toString(), u"store"_s);

        const CliResult bad = cli.Run({u"switch"_s, u"10.0.0.1:99999"_s});
        QCOMPARE(bad.exitCode, 1);
        QVERIFY2(bad.err.contains(u"是一个无效的代理服务器项目"_s), qPrintable(bad.err));
        QVERIFY(cli.Store().contains(u"\"ProxyServer\"=\"socks=10.0.0.2:1080\""_s));

        const CliResult off = cli.Run({u"off"_s});
        QCOMPARE(off.exitCode, 0);
        QVERIFY(cli.Store().contains(u"\"ProxyEnable\"=dword:00000000"_s));
        QVERIFY2(cli.Run({u"status"_s}).out.contains(u"不使用代理"_s), "status after off");
    }

    // The switch and `off` as the desktop's own tools read them back, in each session the program
    // takes for KDE or GNOME: KDE by its name in XDG_CURRENT_DESKTOP or, without a desktop known
    // there, by KDE's session variables.
    void switchOffAndStatusReadBackByTheDesktopsTools_data() {
        QTest::addColumn<QStringList>("session"); // NAME=VALUE
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("told");      // where the switch says it went
        QTest::addColumn<QString>("manual");    // the mode read back after the switch
        QTest::addColumn<QString>("none");      // and after `off`
        QTest::addColumn<QString>("httpProxy"); // the HTTP proxy read back, %1 its port
        const QString kde = u"KDE 的代理设置（kioslaverc）"_s;
        QTest::newRow("KDE by XDG_CURRENT_DESKTOP") << QStringList{u"XDG_CURRENT_DESKTOP=KDE"_s} << u"kde"_s
                                                    << kde << u"1"_s << u"0"_s << u"http://127.0.0.1 %1"_s;
        QTest::newRow("KDE by KDE_FULL_SESSION")
            << QStringList{u"XDG_CURRENT_DESKTOP=X-Unknown"_s, u"KDE_FULL_SESSION=true"_s} << u"kde"_s << kde
            << u"1"_s << u"0"_s << u"http://127.0.0.1 %1"_s;
        QTest::newRow("KDE by KDE_SESSION_VERSION") << QStringList{u"KDE_SESSION_VERSION=6"_s} << u"kde"_s
                                                    << kde << u"1"_s << u"0"_s << u"http://127.0.0.1 %1"_s;
        QTest::newRow("GNOME") << QStringList{u"XDG_CURRENT_DESKTOP=GNOME"_s, u"GSETTINGS_BACKEND=keyfile"_s}
                               << u"gnome"_s << u"GNOME 的代理设置"_s << u"'manual'"_s << u"'none'"_s
                               << u"'127.0.0.1' %1"_s;
    }

    void switchOffAndStatusReadBackByTheDesktopsTools() {
        QFETCH(QStringList, session);
        QFETCH(QString, backend);
        QFETCH(QString, told);
        QFETCH(QString, manual);
        QFETCH(QString, none);
        QFETCH(QString, httpProxy);
        if (backend == u"kde"_s)
            QVERIFY2(!KReadConfig().isEmpty(),
                     "neither kreadconfig6 (libkf6config-bin) nor kreadconfig5 "
                     "(libkf5config-bin) is installed: run scripts/install-deps.sh");
        CliRunner cli;
        for (const QString& variable : session)
            cli.SetVariable(variable.section(u'=', 0, 0), variable.section(u'=', 1));
        const quint16 port = FreeLoopbackPort();
        QVERIFY(port != 0);

        const CliResult on = cli.Run({u"switch"_s, u"127.0.0.1:%1@HTTP"_s.arg(port)});
        QCOMPARE(on.exitCode, 0);
        QVERIFY2(on.out.contains(told), qPrintable(on.out + on.err));
        const DesktopReading switched = ReadBack(cli, backend);
        QCOMPARE(switched.mode, manual);
        QCOMPARE(switched.http, httpProxy.arg(port));

        const CliResult status = cli.Run({u"status"_s, u"--format"_s, u"json"_s});
        QCOMPARE(status.exitCode, 0);
        const QJsonObject o = QJsonDocument::fromJson(status.out.toUtf8()).object();
        QCOMPARE(o.value(u"backend"_s).toString(), backend);
        QCOMPARE(o.value(u"proxy"_s).toString(), u"127.0.0.1:%1"_s.arg(port)); // as the desktop keeps it
        QCOMPARE(o.value(u"enabled"_s).toBool(), true);

        const CliResult off = cli.Run({u"off"_s});
        QCOMPARE(off.exitCode, 0);
        QVERIFY2(off.out.contains(told), qPrintable(off.out + off.err));
        const DesktopReading ended = ReadBack(cli, backend);
        QCOMPARE(ended.mode, none);
        QCOMPARE(ended.http, httpProxy.arg(port)); // `off` keeps the proxy for the next switch
    }

    void switchThroughKioslavercAndItsFailure() {
        CliRunner cli;
        cli.SetVariable(u"XDG_CURRENT_DESKTOP"_s, u"KDE"_s);
        const CliResult on = cli.Run({u"switch"_s, u"10.0.0.2:1080@SOCKS5"_s});
        QCOMPARE(on.exitCode, 0);
        QVERIFY2(on.out.contains(u"KDE 的代理设置（kioslaverc）"_s), qPrintable(on.out + on.err));
        const QString kioslaverc = QString::fromUtf8(readFile(cli.Path(u"config/kioslaverc"_s)));
        QVERIFY2(kioslaverc.contains(u"ProxyType=1"_s), qPrintable(kioslaverc));
        QVERIFY2(kioslaverc.contains(u"socksProxy=socks://10.0.0.2 1080"_s), qPrintable(kioslaverc));
        const CliResult status = cli.Run({u"status"_s, u"--format"_s, u"json"_s});
        QCOMPARE(QJsonDocument::fromJson(status.out.toUtf8()).object().value(u"backend"_s).toString(),
                 u"kde"_s);

        // A kioslaverc that cannot be written: the switch fails, says why in one line, and the
        // desktop's proxy stays as it was.
        CliRunner blocked;
        blocked.SetVariable(u"XDG_CURRENT_DESKTOP"_s, u"KDE"_s);
        QVERIFY(QDir().mkpath(blocked.Path(u"config/kioslaverc"_s)));
        const CliResult failed = blocked.Run({u"switch"_s, u"10.0.0.2:1080@SOCKS5"_s});
        QCOMPARE(failed.exitCode, 1);
        QVERIFY(failed.out.isEmpty());
        QVERIFY2(failed.err.contains(blocked.Path(u"config/kioslaverc"_s)), qPrintable(failed.err));
        QCOMPARE(failed.err.count(u'\n'), 1);
        const CliResult after = blocked.Run({u"status"_s, u"--format"_s, u"json"_s});
        QCOMPARE(QJsonDocument::fromJson(after.out.toUtf8()).object().value(u"enabled"_s).toBool(), false);
    }

    // `switch` to a listed proxy with a login: GNOME gets the login in its authentication keys and
    // `off` clears them; KDE keeps none, which standard error says once, in the first run only.
    // The password shows nowhere in the output.
    void switchToAProxyWithALogin_data() {
        QTest::addColumn<QStringList>("session"); // NAME=VALUE
        QTest::addColumn<bool>("gnome");
        QTest::newRow("GNOME") << QStringList{u"XDG_CURRENT_DESKTOP=GNOME"_s, u"GSETTINGS_BACKEND=keyfile"_s}
                               << true;
        QTest::newRow("KDE") << QStringList{u"XDG_CURRENT_DESKTOP=KDE"_s, u"GSETTINGS_BACKEND=keyfile"_s}
                             << false;
    }
    void switchToAProxyWithALogin() {
        QFETCH(QStringList, session);
        QFETCH(bool, gnome);
        CliRunner cli;
        for (const QString& variable : session)
            cli.SetVariable(variable.section(u'=', 0, 0), variable.section(u'=', 1));
        const QString list = cli.Path(u"logins.txt"_s);
        writeFile(list, "li%3Ast%40er:p%40ss%25w%C3%B6rd@127.0.0.1:3128\n");
        QCOMPARE(cli.Run({u"import"_s, list}).exitCode, 0);
        const QString password = u"p@ss%wörd"_s;
        const QString told = u"没有保存用户名和密码的地方"_s;

        const CliResult first = cli.Run({u"switch"_s, u"127.0.0.1:3128"_s});
        const CliResult second = cli.Run({u"switch"_s, u"127.0.0.1:3128"_s});
        QCOMPARE(first.exitCode, 0);
        QCOMPARE(second.exitCode, 0);
        for (const CliResult& run : {first, second})
            QVERIFY2(!(run.out + run.err).contains(password), qPrintable(run.out + run.err));
        QCOMPARE(first.err.contains(told), !gnome);
        QVERIFY2(!second.err.contains(told), qPrintable(second.err));
        const QString http = u"org.gnome.system.proxy.http"_s;
        if (gnome) {
            QCOMPARE(GSetting(cli, http, u"use-authentication"_s), u"true"_s);
            QCOMPARE(GSetting(cli, http, u"authentication-user"_s), u"'li:st@er'"_s);
            QCOMPARE(GSetting(cli, http, u"authentication-password"_s), u"'p@ss%wörd'"_s);
        }
        QCOMPARE(cli.Run({u"off"_s}).exitCode, 0);
        QCOMPARE(GSetting(cli, http, u"use-authentication"_s), u"false"_s);
        QCOMPARE(GSetting(cli, http, u"authentication-password"_s), u"''"_s);
    }
};

TARNWICK_TEST(TestCliProgram)
TARNWICK_TEST(TestCliListCommands)

#include "tst_cli_commands.moc"
