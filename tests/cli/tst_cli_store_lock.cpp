// One store, no lost writes: while the desktop program runs (offscreen, a real process) the
// command line refuses to change the list, the settings or the desktop's proxy and only reads;
// once it has ended, the command line writes.
#include "CliRunner.h"
#include "common/TestRegistry.h"

#include "app/SingleInstanceLock.h"

#include <QProcess>
#include <QTest>

#include <csignal>
#include <unistd.h>

using namespace Qt::StringLiterals;

using namespace testsupport;

class TestCliStoreLock : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void refusedWhileTheDesktopProgramRunsThenWrites() {
        CliRunner cli;
        QCOMPARE(cli.Run({u"import"_s, cli.WriteList(u"a.txt"_s, "127.0.0.1:9@HTTP\r\n")}).exitCode, 0);

        QProcess gui;
        gui.setProcessEnvironment(cli.Environment());
        gui.setProcessChannelMode(QProcess::MergedChannels);
        gui.start(CliRunner::GuiProgram(), {});
        QVERIFY(gui.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(cli.LockFile()), 15000);
        // Its window is made and its timers run: the offscreen platform says so at the first fade
        // step, which it cannot show.
        QByteArray guiOutput;
        QTRY_VERIFY_WITH_TIMEOUT((guiOutput += gui.readAllStandardOutput()).contains("window opacity"),
                                 15000);
        QTest::qWait(600); // a setting changed at the start reaches the file with the store's deferred save
        const QString storeWhileRunning = cli.Store();

        const QString second = cli.WriteList(u"b.txt"_s, "127.0.0.2:8080@HTTP\r\n");
        for (const QStringList& args :
             {QStringList{u"import"_s, second}, QStringList{u"switch"_s, u"127.0.0.1:9@HTTP"_s},
              QStringList{u"off"_s}, QStringList{u"export"_s, u"--flashget"_s}}) {
            const CliResult refused = cli.Run(args);
            QCOMPARE(refused.exitCode, 1);
            QVERIFY2(refused.err.contains(u"塔恩维克正在运行"_s), qPrintable(refused.err));
            QCOMPARE(refused.err.count(u'\n'), 1);
        }
        // Reading goes on.
        const CliResult listed = cli.Run({u"list"_s, u"--format"_s, u"csv"_s});
        QCOMPARE(listed.exitCode, 0);
        QVERIFY2(listed.out.contains(u"127.0.0.1,9,HTTP"_s), qPrintable(listed.out));
        QCOMPARE(cli.Run({u"export"_s, cli.Path(u"out.txt"_s)}).exitCode, 0);
        QCOMPARE(readFile(cli.Path(u"out.txt"_s)), QByteArray("127.0.0.1:9@HTTP\r\n"));
        // A verification of the stored list runs, and is neither stored nor applied (no proxy
        // passes it, which its exit code tells).
        const CliResult verified = cli.Run({u"verify"_s, u"--site"_s, u"http://127.0.0.1:1/"_s, u"--expect"_s,
                                            u"x"_s, u"--threads"_s, u"2"_s});
        QCOMPARE(verified.exitCode, 1);
        QVERIFY2(verified.err.contains(u"没有代理通过验证"_s), qPrintable(verified.err));
        QVERIFY2(verified.err.contains(u"这次只读取设置"_s), qPrintable(verified.err));
        QVERIFY2(verified.out.contains(u"127.0.0.1:9@HTTP\t"_s), qPrintable(verified.out));
        QCOMPARE(cli.Store(), storeWhileRunning);
        QVERIFY(gui.state() == QProcess::Running);

        ::kill(pid_t(gui.processId()), SIGTERM);
        QVERIFY(gui.waitForFinished(15000));
        QVERIFY(!QFile::exists(cli.LockFile()));

        const CliResult written = cli.Run({u"import"_s, second});
        QCOMPARE(written.exitCode, 0);
        QVERIFY2(cli.Store().contains(u"127.0.0.2:8080@HTTP"_s), qPrintable(cli.Store()));
        QVERIFY(cli.Store().contains(u"127.0.0.1:9@HTTP"_s));
    }

    // Two commands that change the store never write at once: the second is refused, or reads only,
    // and is told that another command holds the store, not the desktop program.
    void anotherCommandHoldingTheStoreIsNamed() {
        CliRunner cli;
        QCOMPARE(cli.Run({u"import"_s, cli.WriteList(u"a.txt"_s, "127.0.0.1:9@HTTP\r\n")}).exitCode, 0);
        const QString before = cli.Store();
        SingleInstanceLock command; // a long command holding the store, as tarnwick-cli takes it
        QCOMPARE(command.acquire(cli.LockFile(), SingleInstanceLock::Holder::CommandLine),
                 SingleInstanceLock::Outcome::Acquired);
        const QString other = u"另一个 tarnwick-cli 命令正在修改代理列表或设置（进程 %1）"_s.arg(::getpid());

        const CliResult refused =
            cli.Run({u"import"_s, cli.WriteList(u"b.txt"_s, "127.0.0.2:8080@HTTP\r\n")});
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.err.contains(other), qPrintable(refused.err));
        QVERIFY2(!refused.err.contains(u"塔恩维克正在运行"_s), qPrintable(refused.err));
        const CliResult verified = cli.Run({u"verify"_s, u"--site"_s, u"http://127.0.0.1:1/"_s, u"--expect"_s,
                                            u"x"_s, u"--threads"_s, u"2"_s});
        QCOMPARE(verified.exitCode, 1); // no proxy passed
        QVERIFY2(verified.err.contains(other + u"：这次只读取设置"_s), qPrintable(verified.err));
        QCOMPARE(cli.Store(), before);

        command.release();
        QCOMPARE(cli.Run({u"import"_s, cli.Path(u"b.txt"_s)}).exitCode, 0);
        QVERIFY(cli.Store().contains(u"127.0.0.2:8080@HTTP"_s));
    }

    void readingNeverTakesTheLock() {
        // The lock is the desktop program's own: a command line that only reads never takes it.
        CliRunner cli;
        QProcess reader;
        cli.Start(reader, {u"list"_s});
        QVERIFY(reader.waitForFinished(20000));
        QCOMPARE(reader.exitCode(), 0);
        QVERIFY(!QFile::exists(cli.LockFile()));
    }
};

TARNWICK_TEST(TestCliStoreLock)

#include "tst_cli_store_lock.moc"
