// The language of the real tarnwick-cli: English where the locale asks for it (LC_ALL, then
// LC_MESSAGES, then LANG, the first one set and not empty, starting with "en"), Chinese for any
// other. Its --help, its error lines, its summaries and the table's headings follow the locale;
// what scripts read (JSON, CSV headers and codes, exit codes) is the same byte for byte.
#include "CliRunner.h"
#include "common/LoopbackPorts.h"
#include "common/ScriptedHttpServer.h"
#include "common/TestRegistry.h"
#include "common/TinyProxyPeer.h"
#include "util/Translation.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

using namespace testsupport;

namespace {

// The locale's variables of every later run of `cli`; an empty value counts as not set.
void UseLocale(CliRunner& cli, const QString& lcAll, const QString& lcMessages, const QString& lang) {
    cli.SetVariable(u"LC_ALL"_s, lcAll);
    cli.SetVariable(u"LC_MESSAGES"_s, lcMessages);
    cli.SetVariable(u"LANG"_s, lang);
}

void UseEnglish(CliRunner& cli) {
    UseLocale(cli, QString(), QString(), u"en_US.UTF-8"_s);
}

void UseChinese(CliRunner& cli) {
    UseLocale(cli, QString(), QString(), u"C.UTF-8"_s);
}

// Chinese characters or full-width punctuation: what an English text never holds.
bool HasChinese(const QString& text) {
    static const QRegularExpression chinese(u"[\\x{3000}-\\x{303F}\\x{4E00}-\\x{9FFF}\\x{FF00}-\\x{FF60}]"_s);
    return text.contains(chinese);
}

QString FirstLine(const QString& text) {
    return text.section(u'\n', 0, 0);
}

const QStringList kCommands = {u"list"_s,   u"import"_s, u"export"_s, u"verify"_s,
                               u"switch"_s, u"off"_s,    u"status"_s, u"judge"_s};

} // namespace

class TestCliLanguage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_destination.start());
        m_destination.setPage("/", "<html><title>Loopback home</title>welcome home</html>");
        QVERIFY2(m_tinyproxy.Start(), qPrintable(m_tinyproxy.Output()));
        m_closed = FreeLoopbackPort();
        m_closedAgain = FreeLoopbackPort();
        QVERIFY(m_closed != 0 && m_closedAgain != 0 && m_closed != m_closedAgain);
    }

    void languageFollowsTheLocale_data() {
        QTest::addColumn<QString>("lcAll");
        QTest::addColumn<QString>("lcMessages");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<bool>("english");
        QTest::newRow("LANG en_US") << QString() << QString() << u"en_US.UTF-8"_s << true;
        QTest::newRow("LANG en_GB") << QString() << QString() << u"en_GB.UTF-8"_s << true;
        QTest::newRow("LANG en") << QString() << QString() << u"en"_s << true;
        QTest::newRow("LC_MESSAGES before LANG") << QString() << u"en_US.UTF-8"_s << u"C.UTF-8"_s << true;
        QTest::newRow("LC_ALL before LANG") << u"en_US.UTF-8"_s << QString() << u"zh_CN.UTF-8"_s << true;
        QTest::newRow("LC_ALL before LC_MESSAGES") << u"en_US.UTF-8"_s << u"C.UTF-8"_s << QString() << true;
        QTest::newRow("LC_ALL C over LANG en") << u"C.UTF-8"_s << QString() << u"en_US.UTF-8"_s << false;
        QTest::newRow("LC_MESSAGES zh over LANG en")
            << QString() << u"zh_CN.UTF-8"_s << u"en_US.UTF-8"_s << false;
        QTest::newRow("LANG zh_CN") << QString() << QString() << u"zh_CN.UTF-8"_s << false;
        QTest::newRow("LANG C") << QString() << QString() << u"C.UTF-8"_s << false;
        QTest::newRow("LANG de_DE") << QString() << QString() << u"de_DE.UTF-8"_s << false;
        QTest::newRow("nothing set") << QString() << QString() << QString() << false;
    }

    // The program's help, a command's help with the headings of Qt's parser, and an error line.
    void languageFollowsTheLocale() {
        QFETCH(QString, lcAll);
        QFETCH(QString, lcMessages);
        QFETCH(QString, lang);
        QFETCH(bool, english);
        CliRunner cli;
        UseLocale(cli, lcAll, lcMessages, lang);

        const CliResult help = cli.Run({u"--help"_s});
        QCOMPARE(help.exitCode, 0);
        QCOMPARE(FirstLine(help.out), english ? u"Usage: tarnwick-cli <command> [options]"_s
                                              : u"用法：tarnwick-cli <命令> [选项]"_s);

        const CliResult verifyHelp = cli.Run({u"verify"_s, u"--help"_s});
        QCOMPARE(verifyHelp.exitCode, 0);
        QCOMPARE(FirstLine(verifyHelp.out), english ? u"Usage: tarnwick-cli verify [options] [FILE]"_s
                                                    : u"用法：tarnwick-cli verify [选项] [FILE]"_s);
        QVERIFY2(verifyHelp.out.contains(english ? u"\nOptions:\n"_s : u"\n选项：\n"_s),
                 qPrintable(verifyHelp.out));
        QVERIFY2(verifyHelp.out.contains(english ? u"\nArguments:\n"_s : u"\n参数：\n"_s),
                 qPrintable(verifyHelp.out));
        QVERIFY2(verifyHelp.out.contains(english ? u"Show this help"_s : u"显示这个帮助"_s),
                 qPrintable(verifyHelp.out));

        const CliResult unknown = cli.Run({u"nope"_s});
        QCOMPARE(unknown.exitCode, 2);
        QCOMPARE(unknown.out, QString());
        QCOMPARE(unknown.err,
                 english
                     ? u"tarnwick-cli: Unknown command \"nope\" (tarnwick-cli --help lists all commands)\n"_s
                     : u"tarnwick-cli: 未知的命令“nope”（tarnwick-cli --help 列出所有命令）\n"_s);
    }

    // Every word of every command's help is English, Qt's own included, and so is a usage error
    // Qt's parser words.
    void everyHelpIsEnglishThroughout() {
        CliRunner cli;
        UseEnglish(cli);
        for (const QString& command : kCommands) {
            const CliResult help = cli.Run({command, u"--help"_s});
            QCOMPARE(help.exitCode, 0);
            QVERIFY2(FirstLine(help.out).startsWith(u"Usage: tarnwick-cli %1 [options]"_s.arg(command)),
                     qPrintable(help.out));
            QVERIFY2(!HasChinese(help.out), qPrintable(help.out));
            QCOMPARE(help.err, QString());
        }
        const CliResult program = cli.Run({u"--help"_s});
        QVERIFY2(!HasChinese(program.out), qPrintable(program.out));

        const CliResult badOption = cli.Run({u"list"_s, u"--bogus"_s});
        QCOMPARE(badOption.exitCode, 2);
        QCOMPARE(badOption.err, u"tarnwick-cli: Unknown option 'bogus'. (see tarnwick-cli list --help)\n"_s);
        const CliResult badFormat = cli.Run({u"list"_s, u"--format"_s, u"xml"_s});
        QCOMPARE(badFormat.exitCode, 2);
        QCOMPARE(badFormat.err,
                 u"tarnwick-cli: Unknown output format \"xml\" (see tarnwick-cli list --help)\n"_s);
    }

    // In Chinese, Qt's parser speaks Chinese too, and the help keeps the words of the program.
    void chineseHelpKeepsItsHeadings() {
        CliRunner cli;
        UseChinese(cli);
        for (const QString& command : kCommands) {
            const CliResult help = cli.Run({command, u"--help"_s});
            QCOMPARE(help.exitCode, 0);
            QVERIFY2(FirstLine(help.out).startsWith(u"用法：tarnwick-cli %1 [选项]"_s.arg(command)),
                     qPrintable(help.out));
            QVERIFY2(help.out.contains(u"\n选项：\n"_s), qPrintable(help.out));
            QVERIFY2(!help.out.contains(u"Options:"_s) && !help.out.contains(u"[options]"_s),
                     qPrintable(help.out));
        }
        const CliResult badOption = cli.Run({u"list"_s, u"--bogus"_s});
        QCOMPARE(badOption.exitCode, 2);
        // Qt's words as Qt's installed Chinese catalogue has them ("未知选项“bogus”。" with Qt 6.4).
        QVERIFY(InstallTranslations(UiLanguage::Chinese));
        const QString qtText =
            QCoreApplication::translate("QCommandLineParser", "Unknown option '%1'.").arg(u"bogus"_s);
        QVERIFY2(HasChinese(qtText), qPrintable(qtText));
        QCOMPARE(badOption.err, u"tarnwick-cli: %1（用法见 tarnwick-cli list --help）\n"_s.arg(qtText));
    }

    // Errors, summaries and the table are English; the user's own texts (descriptions) stay as
    // they are.
    void errorsSummariesAndTableAreEnglish() {
        CliRunner cli;
        UseEnglish(cli);
        const QString missing = cli.Path(u"missing.txt"_s);
        const CliResult noFile = cli.Run({u"verify"_s, missing});
        QCOMPARE(noFile.exitCode, 1);
        QCOMPARE(noFile.err, u"tarnwick-cli: Cannot open the file [%1]\n"_s.arg(missing));

        const CliResult noProxy = cli.Run({u"verify"_s});
        QCOMPARE(noProxy.exitCode, 1);
        QCOMPARE(noProxy.err, u"tarnwick-cli: The list holds no proxy\n"_s);

        const CliResult status = cli.Run({u"status"_s});
        QCOMPARE(status.exitCode, 0);
        QCOMPARE(status.out, u"Current proxy: No proxy\nKept in: Tarnwick's own settings file\n"_s);

        const QString http = m_tinyproxy.Address() + u"@HTTP"_s;
        const QString closed = u"127.0.0.1:%1@HTTP"_s.arg(m_closed);
        const QByteArray list = (http + u" ;北京\r\n"_s + closed + u"\r\n"_s).toUtf8();
        const CliResult import = cli.Run({u"import"_s, cli.WriteList(u"l.txt"_s, list)});
        QCOMPARE(import.exitCode, 0);
        // The summary of the import.
        QVERIFY2(!import.err.isEmpty() && !HasChinese(import.err), qPrintable(import.err));

        // A run's summary of what it changed in the stored list: the working proxy became a
        // favourite.
        const CliResult run = cli.Run({u"verify"_s, u"--site"_s, m_destination.url(u"/"_s), u"--expect"_s,
                                       u"welcome home"_s, u"--threads"_s, u"4"_s});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(
            run.err.contains(u"tarnwick-cli: Changes to the list after the run: 0 proxies deleted, 1 made "
                             "favourites, 0 favourites unticked\n"_s),
            qPrintable(run.err));
        QVERIFY2(!HasChinese(run.err), qPrintable(run.err));

        // The table's headings and kinds; the user's description is the user's.
        const QString reserved = u"127.0.0.1:%1 ;<保留代理>kept\r\n"_s.arg(m_closedAgain);
        QCOMPARE(cli.Run({u"import"_s, cli.WriteList(u"r.txt"_s, reserved.toUtf8())}).exitCode, 0);
        const CliResult table = cli.Run({u"list"_s});
        QCOMPARE(table.exitCode, 0);
        const QStringList lines = table.out.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines.first().simplified(), u"Proxy server Port Type Kind State Description Result"_s);
        for (const QString& kind : {u"Favourite"_s, u"Normal"_s, u"Reserved"_s})
            QVERIFY2(table.out.contains(u"  %1  "_s.arg(kind)), qPrintable(table.out));
        QVERIFY2(table.out.contains(u"北京"_s), qPrintable(table.out));

        const CliResult off = cli.Run({u"off"_s});
        QCOMPARE(off.exitCode, 0);
        QCOMPARE(off.out, u"Set to no proxy (Tarnwick's own settings file)\n"_s);
    }

    // JSON, CSV and exit codes are what scripts read: the same bytes whatever the language.
    void machineReadableOutputIsTheSameInEveryLanguage() {
        CliRunner cli;
        const QString closed = u"127.0.0.1:%1@HTTP"_s.arg(m_closed);
        const QByteArray list =
            (closed + u" ;北京\r\n10.0.0.2:1080@SOCKS5\r\n10.0.0.3:8080 ;<保留代理>kept, \"quoted\"\r\n"_s)
                .toUtf8();
        const QString file = cli.WriteList(u"l.txt"_s, list);
        QCOMPARE(cli.Run({u"import"_s, file, u"--favourite"_s}).exitCode, 0);
        const QList<QStringList> commands = {
            {u"list"_s, u"--format"_s, u"json"_s},
            {u"list"_s, u"--format"_s, u"csv"_s},
            {u"status"_s, u"--format"_s, u"json"_s},
            // Only the closed port: nothing in it depends on a time.
            {u"verify"_s, cli.WriteList(u"closed.txt"_s, (closed + u"\r\n"_s).toUtf8()), u"--site"_s,
             m_destination.url(u"/"_s), u"--expect"_s, u"welcome home"_s, u"--format"_s, u"json"_s},
        };
        for (const QStringList& command : commands) {
            UseChinese(cli);
            const CliResult chinese = cli.Run(command);
            UseEnglish(cli);
            const CliResult english = cli.Run(command);
            QVERIFY2(!chinese.out.isEmpty(), qPrintable(command.join(u' ')));
            QCOMPARE(english.out.toUtf8(), chinese.out.toUtf8());
            QCOMPARE(english.exitCode, chinese.exitCode);
        }

        // A run's CSV, its result field included: the row's own (source) text, whatever the
        // language. Two closed ports, one with a description CSV quotes.
        const QString closedAgain = u"127.0.0.1:%1"_s.arg(m_closedAgain);
        const QString runFile = cli.WriteList(
            u"run.txt"_s, (closed + u" ;北京\r\n"_s + closedAgain + u" ;kept, \"quoted\"\r\n"_s).toUtf8());
        const QStringList csvRun = {
            u"verify"_s,   runFile,           u"--site"_s,   m_destination.url(u"/"_s),
            u"--expect"_s, u"welcome home"_s, u"--format"_s, u"csv"_s};
        UseChinese(cli);
        const CliResult chinese = cli.Run(csvRun);
        UseEnglish(cli);
        const CliResult english = cli.Run(csvRun);
        QCOMPARE(english.exitCode, 1); // no proxy passed
        QCOMPARE(chinese.exitCode, 1);
        QCOMPARE(english.out.toUtf8(), chinese.out.toUtf8());
        const QStringList lines = english.out.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.first(), u"address,port,type,kind,state,description,result,score,seconds"_s);
        // In the run's order, each with the source text of its result.
        const QString first = u"\n127.0.0.1,%1,HTTP,normal,failed,北京,[0]"_s.arg(m_closed);
        const QString second =
            u"\n127.0.0.1,%1,,normal,failed,\"kept, \"\"quoted\"\"\",[0]"_s.arg(m_closedAgain);
        QVERIFY2(english.out.contains(first) && english.out.contains(second), qPrintable(english.out));
        // The same run's lines for people are English.
        const CliResult text = cli.Run(
            {u"verify"_s, runFile, u"--site"_s, m_destination.url(u"/"_s), u"--expect"_s, u"welcome home"_s});
        QCOMPARE(text.exitCode, 1);
        QCOMPARE(text.err, u"tarnwick-cli: No proxy passed the verification\n"_s);
        QVERIFY2(!text.out.isEmpty() && !HasChinese(text.out), qPrintable(text.out));
    }

private:
    ScriptedHttpServer m_destination;
    TinyProxyPeer m_tinyproxy;
    quint16 m_closed = 0;
    quint16 m_closedAgain = 0;
};

TARNWICK_TEST(TestCliLanguage)

#include "tst_cli_language.moc"
