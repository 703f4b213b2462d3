#include "common/TestRegistry.h"

#include "app/BrowserRule.h"

#include <QTest>

namespace {

// A desktop of a few known windows that counts the queries the rule makes.
class KnownWindows : public DesktopWindows {
public:
    WindowId foreground = 0;
    QHash<WindowId, QString> classes;
    QHash<WindowId, QString> titles;
    QList<WindowId> programWindows; // the windows the desktop itself names as the program's
    int foregroundQueries = 0;
    int classQueries = 0;
    int titleQueries = 0;

    WindowId ForegroundWindow() override {
        ++foregroundQueries;
        return foreground;
    }
    std::optional<QString> ClassName(WindowId window) override {
        ++classQueries;
        if (!classes.contains(window))
            return std::nullopt;
        return classes.value(window);
    }
    QString Title(WindowId window) override {
        ++titleQueries;
        return titles.value(window);
    }
    bool IsProgramWindow(WindowId window) override { return programWindows.contains(window); }
};

} // namespace

class TestBrowserRule : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void classListKeepsTheClassicOrderAndEndsWithTheMarker() {
        const QStringList& classes = browserrule::BrowserClasses();
        QCOMPARE(classes.mid(0, 4),
                 QStringList({"IEFrame", "TfrmMain", "Afx:400000:8:10011:0:4940301", "OpWindow"}));
        QCOMPARE(classes.last(), QStringLiteral("<NoMoreBrowsers>"));
        for (const char* linux :
             {"firefox", "Firefox", "Chromium", "Google-chrome", "Microsoft-edge", "Brave-browser",
              "Vivaldi-stable", "Opera", "LibreWolf", "Epiphany", "Falkon"})
            QVERIFY2(classes.indexOf(QString::fromLatin1(linux)) < classes.size() - 1, linux);
        QVERIFY(!browserrule::IsBrowserClass(QStringLiteral("<NoMoreBrowsers>")));
    }

    void visibility_data() {
        QTest::addColumn<QString>("className"); // "-" for a window without class
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("own");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<int>("classQueries");
        QTest::addColumn<int>("titleQueries");
        QTest::newRow("IEFrame") << "IEFrame"
                                 << "" << false << true << 1 << 0;
        QTest::newRow("OpWindow") << "OpWindow"
                                  << "" << false << true << 1 << 0;
        QTest::newRow("Firefox") << "Firefox"
                                 << "Mozilla Firefox" << false << true << 1 << 0;
        QTest::newRow("case counts in classes") << "ieframe"
                                                << "" << false << false << 1 << 1;
        QTest::newRow("editor") << "Gedit"
                                << "notes.txt - gedit" << false << false << 1 << 1;
        QTest::newRow("myie title") << "Gedit"
                                    << "myie - start" << false << true << 1 << 1;
        QTest::newRow("MyIE title, no class") << "-"
                                              << "MyIE2" << false << true << 1 << 1;
        QTest::newRow("short title") << "-"
                                     << "MyI" << false << false << 1 << 1;
        QTest::newRow("own window") << "Tarnwick"
                                    << "" << true << true << 0 << 0;
        QTest::newRow("marker as class") << "<NoMoreBrowsers>"
                                         << "" << false << false << 1 << 1;
    }
    void visibility() {
        QFETCH(QString, className);
        QFETCH(QString, title);
        QFETCH(bool, own);
        QFETCH(bool, visible);
        QFETCH(int, classQueries);
        QFETCH(int, titleQueries);
        KnownWindows desktop;
        desktop.foreground = 0x400001;
        if (className != QLatin1String("-"))
            desktop.classes.insert(desktop.foreground, className);
        desktop.titles.insert(desktop.foreground, title);
        const QList<DesktopWindows::WindowId> ownWindows =
            own ? QList<DesktopWindows::WindowId>{0x400001, 0x500001}
                : QList<DesktopWindows::WindowId>{0x500001};
        QCOMPARE(browserrule::ShowsFloatWindow(&desktop, ownWindows), visible);
        QCOMPARE(desktop.foregroundQueries, 1);
        QCOMPARE(desktop.classQueries, classQueries);
        QCOMPARE(desktop.titleQueries, titleQueries);
    }

    // A Wayland compositor names each window by its app id, and the program's own by the
    // program's: those count as the program's windows, whatever their id.
    void waylandAppIds_data() {
        QTest::addColumn<QString>("appId");
        QTest::addColumn<bool>("program");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<int>("classQueries");
        QTest::newRow("the program's window") << "tarnwick" << true << true << 0;
        QTest::newRow("firefox") << "firefox" << false << true << 1;
        QTest::newRow("org.mozilla.firefox") << "org.mozilla.firefox" << false << true << 1;
        QTest::newRow("chromium") << "chromium" << false << true << 1;
        QTest::newRow("google-chrome") << "google-chrome" << false << true << 1;
        QTest::newRow("org.kde.falkon") << "org.kde.falkon" << false << true << 1;
        QTest::newRow("org.gnome.Epiphany") << "org.gnome.Epiphany" << false << true << 1;
        QTest::newRow("an editor") << "org.gnome.TextEditor" << false << false << 1;
        QTest::newRow("a terminal") << "foot" << false << false << 1;
    }
    void waylandAppIds() {
        QFETCH(QString, appId);
        QFETCH(bool, program);
        QFETCH(bool, visible);
        QFETCH(int, classQueries);
        KnownWindows desktop;
        desktop.foreground = 7;
        desktop.classes.insert(7, appId);
        if (program)
            desktop.programWindows << 7;
        QCOMPARE(browserrule::ShowsFloatWindow(&desktop, {0x500001}), visible);
        QCOMPARE(desktop.classQueries, classQueries);
    }

    void noForegroundWindowHidesAndNoSourceShows() {
        KnownWindows desktop;
        QVERIFY(!browserrule::ShowsFloatWindow(&desktop, {0x500001}));
        QVERIFY(browserrule::ShowsFloatWindow(nullptr, {}));
    }
};
TARNWICK_TEST(TestBrowserRule)

#include "tst_browserrule.moc"
