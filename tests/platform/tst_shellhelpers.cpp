#include "common/TestFiles.h"
#include "common/TestRegistry.h"

#include "platform/ShellHelpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using testsupport::readFile;
using testsupport::writeFile;

namespace {

// Sets environment variables for one test and puts them back afterwards.
class EnvironmentGuard {
public:
    // Runs also when a failed QVERIFY or QCOMPARE returns early from the test, so the changed
    // environment does not reach the next one.
    ~EnvironmentGuard() {
        for (auto it = m_saved.cbegin(); it != m_saved.cend(); ++it) {
            if (it.value().isNull())
                qunsetenv(it.key().constData());
            else
                qputenv(it.key().constData(), it.value());
        }
    }
    void set(const char* name, const QString& value) {
        remember(name);
        qputenv(name, value.toUtf8());
    }
    void unset(const char* name) {
        remember(name);
        qunsetenv(name);
    }

private:
    // Stores a value on the first change of a variable only. Saving again on a later set or unset
    // would replace the original with a value the test itself put there.
    void remember(const char* name) {
        if (!m_saved.contains(name))
            m_saved.insert(name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray());
    }
    // Original values by variable name. Null means the variable was not set; one that was set but
    // empty is stored as empty and not null, which lets the destructor tell the two apart.
    QMap<QByteArray, QByteArray> m_saved;
};

// Takes the first line that starts with the key and '=', so "Name" does not match a localized
// "Name[zh]=" line. The value comes back raw, with its escapes still in place, and a missing key
// gives a null string.
QString desktopEntryValue(const QByteArray& entry, const QByteArray& key) {
    for (const QByteArray& line : entry.split('\n'))
        if (line.startsWith(key + '='))
            return QString::fromUtf8(line.mid(key.size() + 1));
    return {};
}

} // namespace

class TestShellHelpers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void programFolderEndsInOneSlash() {
        const QString folder = GetProgramFolder();
        QCOMPARE(folder, QCoreApplication::applicationDirPath() + QLatin1Char('/'));
        QVERIFY(!folder.endsWith(QLatin1String("//")));
    }

    // The folder is everything up to and including the last slash, or "./" without one, so a file
    // name can be appended to the result directly.
    void folderOfFile_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("folder");
        QTest::newRow("at the root: one slash") << "/tarnwick"
                                                << "/";
        QTest::newRow("installed") << "/usr/bin/tarnwick"
                                   << "/usr/bin/";
        QTest::newRow("Chinese folder") << "/home/用户/塔恩维克/tarnwick"
                                        << "/home/用户/塔恩维克/";
        QTest::newRow("no folder") << "tarnwick"
                                   << "./";
    }
    void folderOfFile() {
        QFETCH(QString, file);
        QFETCH(QString, folder);
        QCOMPARE(FolderOfFile(file), folder);
    }

    void desktopFolder_data() {
        QTest::addColumn<QString>("environment"); // XDG_DESKTOP_DIR, "-" for unset
        QTest::addColumn<QByteArray>("userDirs"); // contents of user-dirs.dirs, empty for none
        QTest::addColumn<QString>("expected");    // below the temporary HOME ("~")
        // The value already ends in a slash and must not get a second one; "~/Env" in the next row
        // has none and gets it.
        QTest::newRow("environment") << "~/Arbeitsfläche/" << QByteArray() << "~/Arbeitsfläche/";
        QTest::newRow("environment wins")
            << "~/Env" << QByteArray("XDG_DESKTOP_DIR=\"$HOME/Dirs\"\n") << "~/Env/";
        QTest::newRow("user-dirs relative to HOME")
            << "-"
            << QByteArray("# comment\nXDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\nXDG_DESKTOP_DIR=\"$HOME/桌面\"\n")
            << "~/桌面/";
        // The test expands "~" before it writes the file, so the helper reads a full path here.
        // "$HOME" in the row above reaches the helper as it stands and has to be expanded there.
        QTest::newRow("user-dirs absolute")
            << "-" << QByteArray("XDG_DESKTOP_DIR=\"~/Elsewhere\"\n") << "~/Elsewhere/";
        // The file exists but has no desktop line, which must lead to the default below HOME just
        // as a missing file would.
        QTest::newRow("fallback") << "-" << QByteArray("XDG_MUSIC_DIR=\"$HOME/Music\"\n") << "~/Desktop/";
    }
    void desktopFolder() {
        QFETCH(QString, environment);
        QFETCH(QByteArray, userDirs);
        QFETCH(QString, expected);
        QTemporaryDir home;
        EnvironmentGuard env;
        env.set("HOME", home.path());
        // Keeps a value from the calling environment from deciding which user-dirs.dirs is read.
        env.set("XDG_CONFIG_HOME", home.filePath(".config"));
        const auto expand = [&](QString s) { return s.replace(QLatin1String("~"), home.path()); };
        if (environment == QLatin1String("-"))
            env.unset("XDG_DESKTOP_DIR");
        else
            env.set("XDG_DESKTOP_DIR", expand(environment));
        if (!userDirs.isEmpty())
            writeFile(home.filePath(".config/user-dirs.dirs"), expand(QString::fromUtf8(userDirs)).toUtf8());
        QString folder;
        QVERIFY(GetDesktopFolder(folder));
        QCOMPARE(folder, expand(expected));
    }

    // With all three variables gone there is nothing to derive a desktop from. The helper must
    // report failure without touching its output argument, and creating a shortcut must fail too.
    void unresolvableDesktopLeavesTheStringAlone() {
        EnvironmentGuard env;
        env.unset("XDG_DESKTOP_DIR");
        env.unset("HOME");
        env.unset("XDG_CONFIG_HOME");
        QString folder = QStringLiteral("unchanged");
        QVERIFY(!GetDesktopFolder(folder));
        QCOMPARE(folder, QStringLiteral("unchanged"));
        QVERIFY(!CreateDesktopShortcut(QStringLiteral("/usr/bin/tarnwick"),
                                       QStringLiteral("塔恩维克.desktop"), QStringLiteral("x"), 1));
    }

    void shortcutIsAnExecutableDesktopEntry() {
        QString desktop;
        QVERIFY(GetDesktopFolder(desktop));
        QVERIFY(desktop.startsWith(qEnvironmentVariable("HOME"))); // the runner's temporary HOME
        const QString target = QStringLiteral("/opt/塔恩 维克/bin/tarn\"wick$1%");
        QVERIFY(CreateDesktopShortcut(target, QStringLiteral("塔恩维克.desktop"),
                                      QStringLiteral("代理服务器工具"), 1));
        const QString file = desktop + QStringLiteral("塔恩维克.desktop");
        const QByteArray entry = readFile(file);
        QVERIFY(entry.startsWith("[Desktop Entry]\n"));
        QCOMPARE(desktopEntryValue(entry, "Type"), QStringLiteral("Application"));
        QCOMPARE(desktopEntryValue(entry, "Name"), QStringLiteral("塔恩维克"));
        QCOMPARE(desktopEntryValue(entry, "Comment"), QStringLiteral("代理服务器工具"));
        QCOMPARE(desktopEntryValue(entry, "Exec"),
                 QStringLiteral("\"/opt/塔恩 维克/bin/tarn\\\\\"wick\\\\$1%%\""));
        QCOMPARE(desktopEntryValue(entry, "Icon"),
                 QStringLiteral("tarnwick")); // no icon file yet: the theme name
        struct stat st{};
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &st), 0);
        QVERIFY(st.st_mode & S_IXUSR);

        // A second call replaces the first entry; the icon file, once written, is named by path.
        writeFile(DesktopIconFile(), "png");
        QVERIFY(CreateDesktopShortcut(QStringLiteral("/usr/bin/tarnwick"), QStringLiteral("塔恩维克.desktop"),
                                      QStringLiteral("second"), 1));
        const QByteArray second = readFile(file);
        QCOMPARE(desktopEntryValue(second, "Exec"), QStringLiteral("\"/usr/bin/tarnwick\""));
        QCOMPARE(desktopEntryValue(second, "Comment"), QStringLiteral("second"));
        QCOMPARE(desktopEntryValue(second, "Icon"), DesktopIconFile());
        QFile::remove(DesktopIconFile());
        QCOMPARE(QDir(desktop).entryList(QDir::Files).filter(QStringLiteral("塔恩维克")).size(), 1);
    }

    // A link planted where an entry goes is replaced by the entry, never written through: the file
    // it points at keeps its bytes and mode, and a dangling one makes no file where it points.
    void entriesReplaceALinkAtTheirPath_data() {
        QTest::addColumn<bool>("autostart"); // else the desktop shortcut
        QTest::addColumn<bool>("dangling");
        QTest::newRow("shortcut, link to a file") << false << false;
        QTest::newRow("shortcut, dangling link") << false << true;
        QTest::newRow("autostart entry, link to a file") << true << false;
        QTest::newRow("autostart entry, dangling link") << true << true;
    }
    void entriesReplaceALinkAtTheirPath() {
        QFETCH(bool, autostart);
        QFETCH(bool, dangling);
        QTemporaryDir elsewhere;
        const QString target = elsewhere.filePath(QStringLiteral("precious"));
        if (!dangling) {
            writeFile(target, "keep me");
            QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        }
        QString folder;
        QVERIFY(autostart ? GetAutostartFolder(folder) : GetDesktopFolder(folder));
        QVERIFY(QDir().mkpath(folder));
        const QString entry =
            folder + (autostart ? QStringLiteral("Tarnwick.desktop") : QStringLiteral("塔恩维克.desktop"));
        QFile::remove(entry);
        QVERIFY(QFile::link(target, entry));

        const QString program = QStringLiteral("/usr/bin/tarnwick");
        QVERIFY(autostart ? CreateAutostartEntry(program, QStringLiteral("Tarnwick.desktop"),
                                                 QStringLiteral("塔恩维克"), QStringLiteral("x"))
                          : CreateDesktopShortcut(program, QStringLiteral("塔恩维克.desktop"),
                                                  QStringLiteral("x"), 1));
        struct stat st{};
        QCOMPARE(::lstat(QFile::encodeName(entry).constData(), &st), 0);
        QVERIFY(S_ISREG(st.st_mode));
        QCOMPARE(int(st.st_mode & 07777), autostart ? 0644 : 0755);
        QCOMPARE(desktopEntryValue(readFile(entry), "Exec"), QStringLiteral("\"/usr/bin/tarnwick\""));
        if (dangling) {
            QVERIFY(!QFileInfo::exists(target));
        } else {
            QCOMPARE(readFile(target), QByteArray("keep me"));
            QCOMPARE(::stat(QFile::encodeName(target).constData(), &st), 0);
            QCOMPARE(int(st.st_mode & 07777), 0600);
        }
        QCOMPARE(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 dangling ? QStringList() : QStringList{QStringLiteral("precious")});
        QCOMPARE(QDir(folder)
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                     .filter(QStringLiteral(".desktop")),
                 QStringList{entry.mid(folder.size())}); // no temporary file left beside it
        QVERIFY(QFile::remove(entry));
    }

    // Puts the same file name into folders of rising priority, so the answer has to move from sys2
    // to sys1 and then to the user's folder.
    void dataFolders() {
        QTemporaryDir root;
        EnvironmentGuard env;
        env.set("XDG_DATA_HOME", root.filePath("data"));
        env.set("XDG_DATA_DIRS", root.filePath("sys1") + QLatin1Char(':') + root.filePath("sys2"));
        const QString userData = GetUserDataFolder();
        QCOMPARE(userData, root.filePath("data/Tarnwick/"));
        // The test has not created this folder; the call above must have done so.
        QVERIFY(QFileInfo(userData).isDir());

        QVERIFY(FindDataFile(QStringLiteral("wry.dll")).isEmpty());
        writeFile(root.filePath("sys2/Tarnwick/wry.dll"), "2");
        QCOMPARE(FindDataFile(QStringLiteral("wry.dll")), root.filePath("sys2/Tarnwick/wry.dll"));
        writeFile(root.filePath("sys1/Tarnwick/wry.dll"), "1");
        QCOMPARE(FindDataFile(QStringLiteral("wry.dll")), root.filePath("sys1/Tarnwick/wry.dll"));
        writeFile(userData + QStringLiteral("wry.dll"), "u");
        QCOMPARE(FindDataFile(QStringLiteral("wry.dll")), userData + QStringLiteral("wry.dll"));
        QVERIFY(FindDataFile(QStringLiteral("../data/Tarnwick/wry.dll")).isEmpty());
        // The program folder comes first.
        const QString beside = GetProgramFolder() + QStringLiteral("tst-beside.dat");
        // Both folders hold the name, so the result shows which one is searched first. This copy
        // lies outside the temporary folder and has to be removed by hand.
        writeFile(beside, "p");
        writeFile(userData + QStringLiteral("tst-beside.dat"), "u");
        QCOMPARE(FindDataFile(QStringLiteral("tst-beside.dat")), beside);
        QFile::remove(beside);
    }
};
TARNWICK_TEST(TestShellHelpers)

#include "tst_shellhelpers.moc"
