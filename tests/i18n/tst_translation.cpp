// The language of the program's texts: the locale's rule, the English catalogues built into every
// program (one per part, from translations/*.ts), Qt's own texts in the same language, and the
// translation files themselves (complete, with the same placeholders as the Chinese source).
#include "common/TestRegistry.h"

#include "proxy/ProxyListModel.h"
#include "res/StringTable.h"
#include "res/resource.h"
#include "sysproxy/ProxyMenu.h"
#include "util/Translation.h"
#include "verify/VerifyEvaluation.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTest>
#include <QXmlStreamReader>

#include <algorithm>

namespace {

struct TranslatedText {
    QString context;
    QString source;
    QString translation;
    bool finished = true;
    bool numerus = false;
};

struct TranslationFile {
    QString language;
    QString sourceLanguage;
    QList<TranslatedText> texts;
    QString error;
};

TranslationFile readTranslationFile(const QString& path) {
    TranslationFile file;
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        file.error = in.errorString();
        return file;
    }
    QXmlStreamReader xml(&in);
    QString context;
    TranslatedText text;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = xml.name();
        if (name == u"TS") {
            file.language = xml.attributes().value(QLatin1String("language")).toString();
            file.sourceLanguage = xml.attributes().value(QLatin1String("sourcelanguage")).toString();
        } else if (name == u"name") { // only a context has one
            context = xml.readElementText();
        } else if (name == u"message") {
            text = TranslatedText{
                context, {}, {}, true, xml.attributes().value(QLatin1String("numerus")) == u"yes"};
        } else if (name == u"source") {
            text.source = xml.readElementText();
        } else if (name == u"translation") {
            const QStringView type = xml.attributes().value(QLatin1String("type"));
            if (type == u"vanished" || type == u"obsolete")
                continue; // texts no longer in the code
            text.finished = type != u"unfinished";
            // A numerus translation holds one <numerusform> per plural form, joined here.
            text.translation = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            file.texts << text;
        }
    }
    if (xml.hasError())
        file.error = xml.errorString();
    return file;
}

QStringList translationFiles() {
    const QDir folder(QStringLiteral(TARNWICK_SOURCE_DIR "/translations"));
    QStringList paths;
    for (const QString& name : folder.entryList({QStringLiteral("*.ts")}, QDir::Files, QDir::Name))
        paths << folder.filePath(name);
    return paths;
}

// The placeholders a text fills: %1 … %99 and the C formats of QString::asprintf.
QStringList placeholders(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral("%(\\d{1,2}|[-+ #0]*\\d*(?:\\.\\d+)?(?:ll|l|h)?[dius])"));
    QStringList found;
    for (auto it = pattern.globalMatch(text); it.hasNext();)
        found << it.next().captured(0);
    found.sort();
    return found;
}

} // namespace

class TestTranslation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { QVERIFY(InstallTranslations(UiLanguage::Chinese)); }

    // The first of LC_ALL, LC_MESSAGES and LANG that is set and not empty decides. A null column is
    // an unset variable, an empty one a variable set to nothing.
    void languageOfLocale_data() {
        QTest::addColumn<QByteArray>("lcAll");
        QTest::addColumn<QByteArray>("lcMessages");
        QTest::addColumn<QByteArray>("lang");
        QTest::addColumn<bool>("english");
        const QByteArray unset;
        const QByteArray empty("");
        QTest::newRow("nothing set") << unset << unset << unset << false;
        QTest::newRow("everything empty") << empty << empty << empty << false;
        QTest::newRow("LANG English") << unset << unset << QByteArray("en_US.UTF-8") << true;
        QTest::newRow("LANG a bare en") << unset << unset << QByteArray("en") << true;
        QTest::newRow("LANG British English") << unset << unset << QByteArray("en_GB.UTF-8") << true;
        QTest::newRow("LANG Chinese") << unset << unset << QByteArray("zh_CN.UTF-8") << false;
        QTest::newRow("LANG C.UTF-8") << unset << unset << QByteArray("C.UTF-8") << false;
        QTest::newRow("LANG POSIX") << unset << unset << QByteArray("POSIX") << false;
        QTest::newRow("LANG German") << unset << unset << QByteArray("de_DE.UTF-8") << false;
        QTest::newRow("LANG upper case EN is not en") << unset << unset << QByteArray("EN_US") << false;
        QTest::newRow("LC_ALL over LANG")
            << QByteArray("en_US.UTF-8") << unset << QByteArray("zh_CN.UTF-8") << true;
        QTest::newRow("LC_ALL Chinese over English")
            << QByteArray("zh_CN.UTF-8") << QByteArray("en_US.UTF-8") << QByteArray("en_US.UTF-8") << false;
        QTest::newRow("LC_MESSAGES over LANG")
            << unset << QByteArray("en_US.UTF-8") << QByteArray("C.UTF-8") << true;
        QTest::newRow("LC_MESSAGES C over English LANG")
            << unset << QByteArray("C") << QByteArray("en_US.UTF-8") << false;
        QTest::newRow("empty LC_ALL is passed over")
            << empty << QByteArray("en_US.UTF-8") << QByteArray("C") << true;
        QTest::newRow("empty LC_ALL and LC_MESSAGES fall to LANG")
            << empty << empty << QByteArray("en_US.UTF-8") << true;
    }
    void languageOfLocale() {
        QFETCH(QByteArray, lcAll);
        QFETCH(QByteArray, lcMessages);
        QFETCH(QByteArray, lang);
        QFETCH(bool, english);
        const UiLanguage expected = english ? UiLanguage::English : UiLanguage::Chinese;
        QCOMPARE(LanguageOfLocale(QString::fromLatin1(lcAll), QString::fromLatin1(lcMessages),
                                  QString::fromLatin1(lang)),
                 expected);

        // The same rule read from the environment, which is restored afterwards.
        const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
        const QByteArray values[] = {lcAll, lcMessages, lang};
        QByteArray saved[3];
        bool wasSet[3];
        for (int i = 0; i < 3; ++i) {
            wasSet[i] = qEnvironmentVariableIsSet(names[i]);
            saved[i] = qgetenv(names[i]);
            if (values[i].isNull())
                qunsetenv(names[i]);
            else
                qputenv(names[i], values[i]);
        }
        const UiLanguage fromEnvironment = LanguageOfEnvironment();
        for (int i = 0; i < 3; ++i) {
            if (wasSet[i])
                qputenv(names[i], saved[i]);
            else
                qunsetenv(names[i]);
        }
        QCOMPARE(fromEnvironment, expected);
    }

    // The test runner keeps every test in Chinese, whatever the developer's locale.
    void testsRunInChinese() {
        QVERIFY(!qEnvironmentVariableIsSet("LC_ALL"));
        QVERIFY(!qEnvironmentVariableIsSet("LC_MESSAGES"));
        QCOMPARE(qgetenv("LANG"), QByteArray("C.UTF-8"));
        QCOMPARE(LanguageOfEnvironment(), UiLanguage::Chinese);
    }

    // Every translation file is complete: each text has its translation, with the placeholders of
    // the source, in a file that says it translates Chinese into English ("_en.ts") or, for the two
    // tools' English texts, English into Chinese ("_zh.ts").
    void translationFilesAreComplete_data() {
        QTest::addColumn<QString>("path");
        const QStringList paths = translationFiles();
        QVERIFY(paths.size() >= 3);
        for (const QString& path : paths)
            QTest::newRow(qPrintable(QFileInfo(path).fileName())) << path;
    }
    void translationFilesAreComplete() {
        QFETCH(QString, path);
        const TranslationFile file = readTranslationFile(path);
        QVERIFY2(file.error.isEmpty(), qPrintable(file.error));
        const bool intoChinese = path.endsWith(QLatin1String("_zh.ts"));
        QVERIFY2(intoChinese || path.endsWith(QLatin1String("_en.ts")), qPrintable(path));
        QCOMPARE(file.language, intoChinese ? QStringLiteral("zh_CN") : QStringLiteral("en"));
        QCOMPARE(file.sourceLanguage, intoChinese ? QStringLiteral("en") : QStringLiteral("zh_CN"));
        QStringList faults;
        for (const TranslatedText& text : file.texts) {
            const QString where = text.context + QStringLiteral(": ") + text.source;
            if (!text.finished || text.translation.trimmed().isEmpty())
                faults << QStringLiteral("untranslated ") + where;
            else if (!text.numerus && placeholders(text.source) != placeholders(text.translation))
                faults << QStringLiteral("placeholders differ ") + where;
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // English brings the program's English texts from each part's catalogue and Qt's own English;
    // Chinese brings back the texts of the code and Qt's Chinese. The tools' texts go the other way:
    // their English is the code's, their Chinese comes from their catalogue.
    void englishAndBackToChinese_data() {
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("chinese");
        for (const QString& path : translationFiles()) {
            const TranslationFile file = readTranslationFile(path);
            const auto text =
                std::find_if(file.texts.cbegin(), file.texts.cend(), [](const TranslatedText& t) {
                    return t.finished && !t.numerus && !t.translation.isEmpty();
                });
            const bool found = text != file.texts.cend();
            const bool intoChinese = file.language == QLatin1String("zh_CN");
            const QString source = found ? text->source : QString();
            const QString translation = found ? text->translation : QString();
            QTest::newRow(qPrintable(QFileInfo(path).fileName()))
                << (found ? text->context : QString()) << source << (intoChinese ? source : translation)
                << (intoChinese ? translation : source);
        }
    }
    void englishAndBackToChinese() {
        QFETCH(QString, context);
        QFETCH(QString, source);
        QFETCH(QString, english);
        QFETCH(QString, chinese);
        QVERIFY2(!context.isEmpty(), "the file holds no translated text");
        const QByteArray contextBytes = context.toUtf8();
        const QByteArray sourceBytes = source.toUtf8();
        const auto translated = [&] { return QCoreApplication::translate(contextBytes, sourceBytes); };
        const auto qtCancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };

        QVERIFY(InstallTranslations(UiLanguage::Chinese));
        QCOMPARE(translated(), chinese);
        QCOMPARE(qtCancel(), QStringLiteral("取消"));

        QVERIFY(InstallTranslations(UiLanguage::English));
        QCOMPARE(InstalledLanguage(), UiLanguage::English);
        QVERIFY(InstallTranslations(UiLanguage::English)); // asking again changes nothing
        QCOMPARE(translated(), english);
        QCOMPARE(TranslateEarly(contextBytes, sourceBytes), english);
        QCOMPARE(qtCancel(), QStringLiteral("Cancel"));

        QVERIFY(InstallTranslations(UiLanguage::Chinese));
        QCOMPARE(InstalledLanguage(), UiLanguage::Chinese);
        QCOMPARE(translated(), chinese);
        QCOMPARE(qtCancel(), QStringLiteral("取消"));
    }

    // Qt's command-line errors, which the command-line programs print, follow the language too.
    void qtCommandLineErrorsFollow() {
        const auto unknownOption = [] {
            QCommandLineParser parser;
            parser.parse({QStringLiteral("program"), QStringLiteral("--no-such-option")});
            return parser.errorText();
        };
        // Qt's Chinese wording differs between its releases: any Chinese text naming the option.
        QVERIFY(InstallTranslations(UiLanguage::Chinese));
        const QString chinese = unknownOption();
        QVERIFY2(chinese.contains(QStringLiteral("no-such-option")) &&
                     chinese.contains(QRegularExpression(QStringLiteral("[\\x{4e00}-\\x{9fff}]"))),
                 qPrintable(chinese));
        QVERIFY(InstallTranslations(UiLanguage::English));
        QCOMPARE(unknownOption(), QStringLiteral("Unknown option 'no-such-option'."));
    }
};

// The core's texts in English: what the list shows, while the list's data (which the store saves and
// the command line reports) keeps the source texts; and the texts of the static tables, which are
// looked up when they are used, not when the program starts.
class TestCoreInEnglish : public QObject {
    Q_OBJECT

    static QString shown(const ProxyListModel& model, int row, int column) {
        return model.data(model.index(row, column), Qt::DisplayRole).toString();
    }

private Q_SLOTS:
    void cleanup() { QVERIFY(InstallTranslations(UiLanguage::Chinese)); }

    void listShowsEnglishAndKeepsItsData() {
        QVERIFY(InstallTranslations(UiLanguage::English));
        ProxyListModel model;
        QCOMPARE(model.AddProxy(QStringLiteral("127.0.0.2:8080"), false), int(ProxyListModel::AddAdded));
        QCOMPARE(model.AddProxy(QStringLiteral("127.0.0.3:3128 ;desk"), false),
                 int(ProxyListModel::AddAdded));
        model.SetReserved(1, true);
        QVERIFY(EvaluateJob(
            {SiteOutcome{VR_MISMATCH, 0}, SiteOutcome{VR_OK, 1.5}, SiteOutcome{VR_NO_HANDLE, 0}}, model, 0));

        // The data: the source texts, whatever the language.
        QCOMPARE(model.Text(1, ProxyListModel::ColStatus), QStringLiteral("未验证"));
        QCOMPARE(model.Text(1, ProxyListModel::ColDescription), QStringLiteral("<保留代理>desk"));
        QVERIFY2(model.Text(0, ProxyListModel::ColResult).endsWith(QStringLiteral("]不匹配;1.5;超时;")),
                 qPrintable(model.Text(0, ProxyListModel::ColResult)));

        // The view: the installed language.
        QCOMPARE(shown(model, 1, ProxyListModel::ColStatus), QStringLiteral("Not verified"));
        QCOMPARE(shown(model, 1, ProxyListModel::ColDescription), QStringLiteral("<Reserved>desk"));
        QVERIFY2(
            shown(model, 0, ProxyListModel::ColResult).endsWith(QStringLiteral("]Mismatch;1.5;Timeout;")),
            qPrintable(shown(model, 0, ProxyListModel::ColResult)));
        QCOMPARE(shown(model, 0, ProxyListModel::ColStatus),
                 model.Text(0, ProxyListModel::ColStatus)); // times
        QCOMPARE(model.headerData(ProxyListModel::ColResult, Qt::Horizontal).toString(),
                 QStringLiteral("Result"));
        model.UpdateStatusText();
        QCOMPARE(model.StatusText(), QStringLiteral("Proxy list (total:2, favourites:1)"));

        QVERIFY(InstallTranslations(UiLanguage::Chinese));
        QCOMPARE(shown(model, 1, ProxyListModel::ColDescription), QStringLiteral("<保留代理>desk"));
        QVERIFY(shown(model, 0, ProxyListModel::ColResult).endsWith(QStringLiteral("]不匹配;1.5;超时;")));
        model.UpdateStatusText();
        QCOMPARE(model.StatusText(), QStringLiteral("代理服务器列表(代理总数:2, 常用代理:1)"));
    }

    // The string table and the menu tables give the language installed when they are read.
    void tablesFollowTheLanguage() {
        QVERIFY(InstallTranslations(UiLanguage::English));
        QCOMPARE(LoadResString(IDS_APP_TITLE), QStringLiteral("Tarnwick"));
        QCOMPARE(LoadResSourceString(IDS_NOT_VERIFIED), QStringLiteral("未验证"));
        QCOMPARE(ProxyMenu::MainMenu().Items().constLast().text, QStringLiteral("No proxy"));
        QVERIFY(InstallTranslations(UiLanguage::Chinese));
        QCOMPARE(LoadResString(IDS_APP_TITLE), QStringLiteral("塔恩维克"));
        QCOMPARE(ProxyMenu::MainMenu().Items().constLast().text, QStringLiteral("不使用代理"));
        QCOMPARE(LoadResString(-1), QString());
    }
};

// The desktop program's answers before any window, in the language of the locale it is started in:
// --help comes before the application object, the no-display line while it is being made.
class TestProgramLanguage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void answersInTheLocalesLanguage_data() {
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("firstLine"); // of standard output for --help, of standard error else
        const QString chineseHelp = QStringLiteral("用法：tarnwick [选项]");
        const QString englishHelp = QStringLiteral("Usage: tarnwick [options]");
        const QString chineseNoDisplay =
            QStringLiteral("tarnwick: 找不到图形桌面：DISPLAY 和 WAYLAND_DISPLAY 都没有设置。"
                           "塔恩维克要在 X11 或 Wayland 桌面会话中运行；不需要桌面的工作可以用 "
                           "tarnwick-cli。");
        const QString englishNoDisplay = QStringLiteral(
            "tarnwick: No graphical desktop: neither DISPLAY nor WAYLAND_DISPLAY is set. Tarnwick runs in "
            "an X11 or Wayland desktop session; for work without a desktop use tarnwick-cli.");
        const QStringList help{QStringLiteral("--help")};
        QTest::newRow("help, C.UTF-8")
            << QStringList{QStringLiteral("LANG=C.UTF-8")} << help << 0 << chineseHelp;
        QTest::newRow("help, LANG English")
            << QStringList{QStringLiteral("LANG=en_US.UTF-8")} << help << 0 << englishHelp;
        QTest::newRow("help, LC_ALL Chinese over LANG English")
            << QStringList{QStringLiteral("LANG=en_US.UTF-8"), QStringLiteral("LC_ALL=zh_CN.UTF-8")} << help
            << 0 << chineseHelp;
        QTest::newRow("help, LC_MESSAGES English")
            << QStringList{QStringLiteral("LANG=C.UTF-8"), QStringLiteral("LC_MESSAGES=en_GB.UTF-8")} << help
            << 0 << englishHelp;
        QTest::newRow("no display, C.UTF-8")
            << QStringList{QStringLiteral("LANG=C.UTF-8")} << QStringList() << 1 << chineseNoDisplay;
        QTest::newRow("no display, English")
            << QStringList{QStringLiteral("LANG=en_US.UTF-8")} << QStringList() << 1 << englishNoDisplay;
    }
    void answersInTheLocalesLanguage() {
        QFETCH(QStringList, environment);
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, firstLine);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name :
             {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LC_ALL", "LC_MESSAGES", "LANG"})
            env.remove(QString::fromLatin1(name));
        for (const QString& assignment : environment)
            env.insert(assignment.section(u'=', 0, 0), assignment.section(u'=', 1));
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(TARNWICK_BINARY_DIR "/tarnwick"), arguments);
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), exitCode);
        const QByteArray output =
            exitCode == 0 ? program.readAllStandardOutput() : program.readAllStandardError();
        QCOMPARE(QString::fromUtf8(output).section(u'\n', 0, 0), firstLine);
    }
};

// Qt's notice that it switched a locale that is not UTF-8 to C.UTF-8 is dropped; every other
// message still reaches the handler installed before.
class TestQtLocaleNotice : public QObject {
    Q_OBJECT
    static QStringList& seen() {
        static QStringList messages;
        return messages;
    }
    static void record(QtMsgType, const QMessageLogContext&, const QString& message) { seen() << message; }

private Q_SLOTS:
    void onlyTheLocaleNoticeIsDropped() {
        const QtMessageHandler before = qInstallMessageHandler(record);
        DropQtLocaleNotice();
        qWarning("Detected locale \"C\" with character encoding \"ANSI_X3.4-1968\", which is not UTF-8.\n"
                 "Qt depends on a UTF-8 locale, and has switched to \"C.UTF-8\" instead.");
        qWarning("Detected locale ahead");
        qWarning("something else");
        qInstallMessageHandler(before);
        QCOMPARE(seen(),
                 QStringList({QStringLiteral("Detected locale ahead"), QStringLiteral("something else")}));
    }
};

TARNWICK_TEST(TestTranslation)
TARNWICK_TEST(TestQtLocaleNotice)
TARNWICK_TEST(TestCoreInEnglish)
TARNWICK_TEST(TestProgramLanguage)
#include "tst_translation.moc"
