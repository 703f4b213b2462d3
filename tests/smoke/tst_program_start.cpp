// The desktop program started as a user starts it from a terminal: --help and --version answer
// without a display, and a display that cannot be reached ends it with one line on standard error
// and exit code 1, never with Qt's abort.
#include "common/TestRegistry.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

struct ProgramRun {
    bool finished = false;
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    int exitCode = -1;
    QString out;
    QString err;
};

// The environment of a terminal without a desktop session: no display of either kind and no
// platform chosen; `extra` adds what a row needs.
QProcessEnvironment WithoutDisplay(const QStringList& extra) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name :
         {u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s, u"QT_QPA_PLATFORM"_s, u"XDG_SESSION_TYPE"_s})
        environment.remove(name);
    for (const QString& assignment : extra)
        environment.insert(assignment.section(u'=', 0, 0), assignment.section(u'=', 1));
    return environment;
}

ProgramRun RunProgram(const QStringList& arguments, const QProcessEnvironment& environment) {
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(TARNWICK_BINARY_DIR "/tarnwick"), arguments);
    ProgramRun run;
    run.finished = program.waitForFinished(30000);
    if (!run.finished) {
        program.kill();
        program.waitForFinished();
    }
    run.exitStatus = program.exitStatus();
    run.exitCode = program.exitCode();
    run.out = QString::fromUtf8(program.readAllStandardOutput());
    run.err = QString::fromUtf8(program.readAllStandardError());
    return run;
}

// An X display number nothing listens on.
QString UnusedDisplay() {
    for (int number = 917; number < 1017; ++number) {
        if (!QFileInfo::exists(u"/tmp/.X11-unix/X%1"_s.arg(number)) &&
            !QFileInfo::exists(u"/tmp/.X%1-lock"_s.arg(number)))
            return u":%1"_s.arg(number);
    }
    return {};
}

} // namespace

class TestProgramStart : public QObject {
    Q_OBJECT
    QTemporaryDir m_runtime; // a runtime folder without a Wayland socket in it

private Q_SLOTS:
    void answersWithoutDisplay_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("firstLine");
        QTest::newRow("--help") << QStringList{u"--help"_s} << u"用法：tarnwick [选项]"_s;
        QTest::newRow("-h") << QStringList{u"-h"_s} << u"用法：tarnwick [选项]"_s;
        QTest::newRow("--version") << QStringList{u"--version"_s}
                                   << QStringLiteral("tarnwick " TARNWICK_VERSION);
        QTest::newRow("after a Qt option") << QStringList{u"-platform"_s, u"xcb"_s, u"--version"_s}
                                           << QStringLiteral("tarnwick " TARNWICK_VERSION);
    }
    void answersWithoutDisplay() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, firstLine);
        const ProgramRun run = RunProgram(arguments, WithoutDisplay({}));
        QVERIFY(run.finished);
        QCOMPARE(run.exitStatus, QProcess::NormalExit);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err, QString());
        QCOMPARE(run.out.section(u'\n', 0, 0), firstLine);
        QVERIFY2(run.out.endsWith(u'\n'), qPrintable(run.out));
    }

    void helpNamesEveryOption() {
        const ProgramRun run = RunProgram({u"--help"_s}, WithoutDisplay({}));
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains(u"\n  -h, --help "_s), qPrintable(run.out));
        QVERIFY2(run.out.contains(u"\n  --version "_s), qPrintable(run.out));
        QVERIFY2(run.out.contains(u"tarnwick-cli"_s), qPrintable(run.out));
    }

    void endsWithOneLineWithoutDisplay_data() {
        QVERIFY(m_runtime.isValid());
        const QString unused = UnusedDisplay();
        QVERIFY(!unused.isEmpty());
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QStringList>("saying");
        QTest::newRow("no display named")
            << QStringList{} << QStringList{u"DISPLAY 和 WAYLAND_DISPLAY 都没有设置"_s};
        QTest::newRow("no X server on the display")
            << QStringList{u"DISPLAY="_s + unused} << QStringList{u"“xcb”"_s, u"DISPLAY="_s + unused};
        QTest::newRow("no compositor on the Wayland display")
            << QStringList{u"WAYLAND_DISPLAY=tarnwick-test-none"_s, u"XDG_SESSION_TYPE=wayland"_s,
                           u"XDG_RUNTIME_DIR="_s + m_runtime.path()}
            << QStringList{u"WAYLAND_DISPLAY=tarnwick-test-none"_s};
        QTest::newRow("a platform Qt does not have")
            << QStringList{u"QT_QPA_PLATFORM=tarnwick-no-such-platform"_s}
            << QStringList{u"“tarnwick-no-such-platform”"_s, u"没有设置 DISPLAY 和 WAYLAND_DISPLAY"_s};
    }
    void endsWithOneLineWithoutDisplay() {
        QFETCH(QStringList, environment);
        QFETCH(QStringList, saying);
        const ProgramRun run = RunProgram({}, WithoutDisplay(environment));
        QVERIFY(run.finished);
        QCOMPARE(run.exitStatus, QProcess::NormalExit);
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, QString());
        QVERIFY2(run.err.startsWith(u"tarnwick: "_s), qPrintable(run.err));
        QVERIFY2(run.err.endsWith(u'\n') && run.err.count(u'\n') == 1, qPrintable(run.err));
        QVERIFY2(run.err.contains(u"tarnwick-cli"_s), qPrintable(run.err));
        for (const QString& words : saying)
            QVERIFY2(run.err.contains(words), qPrintable(run.err));
    }
};
TARNWICK_TEST(TestProgramStart)

#include "tst_program_start.moc"
