// The language of the two tools follows the locale as the other programs' does: Chinese unless the
// locale is English, for their help and for their errors, with no English line left in Chinese and
// no Chinese in English (Qt's own texts, such as the reason a file cannot be read, included).
#include "common/TestRegistry.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};

ToolRun RunTool(const QString& program, const QStringList& arguments, const QString& locale) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(u"LC_ALL"_s);
    environment.remove(u"LC_MESSAGES"_s);
    environment.insert(u"LANG"_s, locale);
    QProcess tool;
    tool.setProcessEnvironment(environment);
    tool.start(program, arguments);
    ToolRun run;
    if (!tool.waitForFinished(30000)) {
        tool.kill();
        tool.waitForFinished();
        return run;
    }
    run.exitCode = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    run.out = QString::fromUtf8(tool.readAllStandardOutput());
    run.err = QString::fromUtf8(tool.readAllStandardError());
    return run;
}

bool HasChinese(const QString& text) {
    static const QRegularExpression han(u"[\\x{4e00}-\\x{9fff}]"_s);
    return text.contains(han);
}

} // namespace

class TestToolLanguage : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void followsTheLocale_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("onStandardOutput");
        QTest::addColumn<QString>("englishStart");
        QTest::addColumn<QString>("chineseStart");

        const QString mklocation = QStringLiteral(TARNWICK_MKLOCATION_PATH);
        const QString sitecheck = QStringLiteral(TARNWICK_SITECHECK_PATH);
        const QString missing = m_dir.filePath(u"missing/ranges.csv"_s);
        const QString output = m_dir.filePath(u"wry.dll"_s);
        struct Case {
            const char* name;
            QString program;
            QStringList arguments;
            int exitCode;
            bool onStandardOutput;
            QString englishStart;
            QString chineseStart;
        };
        const QList<Case> cases{
            {"mklocation help",
             mklocation,
             {u"--help"_s},
             0,
             true,
             u"Usage: tarnwick-mklocation"_s,
             u"用法：tarnwick-mklocation"_s},
            {"mklocation unreadable input",
             mklocation,
             {missing, output},
             1,
             false,
             u"tarnwick-mklocation: cannot read "_s,
             u"tarnwick-mklocation: 无法读取 "_s},
            {"sitecheck help",
             sitecheck,
             {u"--help"_s},
             0,
             true,
             u"usage: tarnwick-sitecheck"_s,
             u"用法：tarnwick-sitecheck"_s},
            {"sitecheck bad time limit",
             sitecheck,
             {u"--timeout"_s, u"soon"_s},
             2,
             false,
             u"usage: tarnwick-sitecheck"_s,
             u"用法：tarnwick-sitecheck"_s},
        };
        for (const Case& c : cases) {
            for (const char* locale : {"C.UTF-8", "zh_CN.UTF-8", "en_US.UTF-8"}) {
                QTest::addRow("%s, %s", c.name, locale)
                    << c.program << c.arguments << c.exitCode << c.onStandardOutput << c.englishStart
                    << c.chineseStart;
            }
        }
    }

    void followsTheLocale() {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(bool, onStandardOutput);
        QFETCH(QString, englishStart);
        QFETCH(QString, chineseStart);
        const QString locale = QString::fromLatin1(QTest::currentDataTag()).section(u", "_s, -1);
        const bool english = locale.startsWith(u"en"_s);

        const ToolRun run = RunTool(program, arguments, locale);
        QCOMPARE(run.exitCode, exitCode);
        const QString text = onStandardOutput ? run.out : run.err;
        QVERIFY2((onStandardOutput ? run.err : run.out).isEmpty(), qPrintable(run.out + run.err));
        QVERIFY2(text.startsWith(english ? englishStart : chineseStart), qPrintable(text));
        QVERIFY2(HasChinese(text) != english, qPrintable(text));
        if (!english) {
            // Every line says something in Chinese, apart from the lines that only hold a command.
            for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
                const QString said = line.trimmed();
                const bool command =
                    said.startsWith(u"tarnwick-mklocation --"_s) || said.startsWith(u"zcat "_s);
                QVERIFY2(command || HasChinese(said), qPrintable(u"an English line: "_s + said));
            }
        }
    }
};
TARNWICK_TEST(TestToolLanguage)

#include "tst_tool_language.moc"
