// Runner for an area's test executable: every registered class in turn, inside private XDG folders
// so that no test ever touches the real user's settings, data or desktop.
#include "TestRegistry.h"
#include "util/CurlFiberLoop.h"

#ifdef TARNWICK_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication; // areas outside the interface never need a display
#endif
#ifdef TARNWICK_TEST_X11
#include "x11/X11Tools.h"
#endif
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstring>
#include <vector>

namespace testsupport {
namespace {

// The tests themselves, Qt's event loops within them included, need a thread's stack.
constexpr std::size_t kTestFiberStackBytes = 16 * 1024 * 1024;

struct RegisteredTest {
    const char* name;
    TestFactory factory;
};

// A static inside the function exists from its first use, so test files may register during static
// initialisation in whatever order they run.
std::vector<RegisteredTest>& registeredTests() {
    static std::vector<RegisteredTest> tests;
    return tests;
}

// The system-wide data and configuration folders are private too: an installed package's location
// file or autostart entry must not reach the tests. The desktop's settings schemas, which the
// switch of the GNOME proxy needs, are the one thing still taken from the machine.
void useSchemasOnly(const QString& root) {
    const QString systemDataDirs =
        qEnvironmentVariable("XDG_DATA_DIRS") + QStringLiteral(":/usr/local/share:/usr/share");
    if (qEnvironmentVariableIsEmpty("GSETTINGS_SCHEMA_DIR")) {
        for (const QString& dir : systemDataDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
            const QString schemas = dir + QStringLiteral("/glib-2.0/schemas");
            if (QFileInfo::exists(schemas + QStringLiteral("/gschemas.compiled"))) {
                qputenv("GSETTINGS_SCHEMA_DIR", schemas.toUtf8());
                break;
            }
        }
    }
    for (const char* name : {"XDG_DATA_DIRS", "XDG_CONFIG_DIRS"}) {
        const QString dir = root + QLatin1Char('/') + QString::fromLatin1(name).toLower();
        QDir().mkpath(dir);
        qputenv(name, dir.toUtf8());
    }
}

void usePrivateFolders(const QString& root) {
    const char* names[] = {"HOME",           "XDG_CONFIG_HOME", "XDG_DATA_HOME",
                           "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "XDG_STATE_HOME"};
    for (const char* name : names) {
        const QString dir = root + QLatin1Char('/') + QString::fromLatin1(name).toLower();
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv(name, dir.toUtf8());
    }
    useSchemasOnly(root);
    qputenv("XDG_DESKTOP_DIR", (root + QStringLiteral("/home/Desktop")).toUtf8());
    qunsetenv("XDG_CURRENT_DESKTOP");
    qunsetenv("KDE_FULL_SESSION");
    qunsetenv("KDE_SESSION_VERSION");
    qunsetenv("DESKTOP_SESSION");
    // Nothing reaches the machine's session bus (the keyring on it above all): a test that needs a
    // bus starts one of its own. Without the variable the private $XDG_RUNTIME_DIR has no bus. A
    // child run of a test is handed its parent's private bus in TARNWICK_TEST_PRIVATE_BUS too.
    if (qgetenv("DBUS_SESSION_BUS_ADDRESS") != qgetenv("TARNWICK_TEST_PRIVATE_BUS"))
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("GSETTINGS_BACKEND", "memory");
    // Downloads take a proxy from the environment when the desktop names none: the tests' loopback
    // peers are reached directly unless a test names a proxy itself.
    for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "ftp_proxy", "FTP_PROXY",
                             "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"})
        qunsetenv(name);
}

// The tests see the program's texts in Chinese, the language of the code, whatever the developer's
// locale: the locale's variables choose the language of the program and of its child processes
// (util/Translation.h), and C.UTF-8 is the one UTF-8 locale every Debian system has. A test that
// wants English sets LANG for its child process or calls InstallTranslations(UiLanguage::English).
void useChineseLocale() {
    qunsetenv("LC_ALL");
    qunsetenv("LC_MESSAGES");
    qputenv("LANG", "C.UTF-8");
}

} // namespace

int registerTest(const char* name, TestFactory factory) {
    registeredTests().push_back({name, std::move(factory)});
    return static_cast<int>(registeredTests().size());
}

} // namespace testsupport

// Usage: tst_area [--class Name] [Qt Test options and test function names]
int main(int argc, char** argv) {
    QTemporaryDir root;
    if (!root.isValid()) {
        std::fprintf(stderr, "cannot create a temporary folder for the test run\n");
        return 1;
    }
    testsupport::usePrivateFolders(root.path());
    testsupport::useChineseLocale();
#ifdef TARNWICK_TEST_X11
    // A desktop of the area's own, up before the application connects to it and ended after it.
    testsupport::XvfbSession display({QSize(1280, 800), true});
    if (!display.Start()) {
        std::fprintf(stderr, "the private X server did not start: %s\n", qPrintable(display.Log()));
        return 1;
    }
    display.UseInThisProcess();
    x11test::SetSession(&display);
    qputenv("QT_QPA_PLATFORM", "xcb");
#else
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif

    const char* onlyClass = nullptr;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--class") == 0 && i + 1 < argc) {
            onlyClass = argv[++i];
            continue;
        }
        args.push_back(argv[i]);
    }
    int appArgc = static_cast<int>(args.size());
    TestApplication app(appArgc, args.data());

    int failures = 0;
    auto runClasses = [&] {
        for (const auto& test : testsupport::registeredTests()) {
            if (onlyClass && std::strcmp(onlyClass, test.name) != 0)
                continue;
            std::unique_ptr<QObject> object = test.factory();
            failures += QTest::qExec(object.get(), static_cast<int>(args.size()), args.data());
        }
    };
    if (qEnvironmentVariableIsSet("TARNWICK_TEST_CURL_FIBER")) {
        // Every test function on a fiber, as the command line's probes run: each transfer of the
        // main thread then waits on the fiber loop's multi handle.
        CurlFiberLoop loop(testsupport::kTestFiberStackBytes);
        if (!loop.Spawn(runClasses)) {
            std::fprintf(stderr, "cannot make the fiber the tests run on\n");
            return 1;
        }
        loop.Run();
    } else {
        runClasses();
    }
    return failures == 0 ? 0 : 1;
}
