#include "common/FreshRegistry.h"
#include "common/MessageBoxRecorder.h"
#include "common/TestRegistry.h"
#include "sysproxy/GSettingsTestEnvironment.h"
#include "ui/TestWindows.h"
#include "x11/X11Tools.h"

#include "res/resource.h"
#include "settings/Profile.h"
#include "settings/SettingNames.h"
#include "sysproxy/GnomeSystemProxy.h"
#include "ui/CProxyManagerDlg.h"
#include "ui/CRunSettingsDlg.h"
#include "ui/PopupMenu.h"
#include "ui/XcbDesktopWindows.h"

#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cstring>
#include <memory>

using x11test::DoubleClick;
using x11test::RunTool;
using x11test::WaitFor;

namespace {

constexpr int kSize = 33;

// A floating window that keeps a record of its timer steps.
class RecordingFloatWnd : public testsupport::OwnStateFloatWnd {
public:
    int visibilityTicks = 0;
    QList<int> opacities;
    QList<int> trayIcons;
    int managerShown = 0;
    bool recordManagerOnly = false;

    void UpdateVisibility() override {
        CFloatWnd::UpdateVisibility();
        ++visibilityTicks;
    }
    void FadeStep() override {
        CFloatWnd::FadeStep();
        opacities << CurrentOpacity();
    }
    void TrayBlinkStep() override {
        CFloatWnd::TrayBlinkStep();
        trayIcons << Tray().IconId();
    }
    void ShowManager() override {
        ++managerShown;
        if (!recordManagerOnly)
            CFloatWnd::ShowManager();
    }
};

// A plain XCB connection of the test's own, for what the program never asks (shapes, trees).
class XConnection {
public:
    XConnection() : m_connection(xcb_connect(nullptr, nullptr)) {}
    ~XConnection() { xcb_disconnect(m_connection); }
    xcb_connection_t* get() const { return m_connection; }

    QRegion BoundingShape(xcb_window_t window) const {
        QRegion region;
        xcb_shape_get_rectangles_reply_t* reply = xcb_shape_get_rectangles_reply(
            m_connection, xcb_shape_get_rectangles(m_connection, window, XCB_SHAPE_SK_BOUNDING), nullptr);
        if (!reply)
            return region;
        const xcb_rectangle_t* rects = xcb_shape_get_rectangles_rectangles(reply);
        for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply); ++i)
            region += QRect(rects[i].x, rects[i].y, rects[i].width, rects[i].height);
        std::free(reply);
        return region;
    }

    // The window's parent on the server; 0 for the root.
    xcb_window_t Parent(xcb_window_t window) const {
        xcb_query_tree_reply_t* reply =
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr);
        if (!reply)
            return 0;
        const xcb_window_t parent = reply->parent == reply->root ? 0 : reply->parent;
        std::free(reply);
        return parent;
    }
    QList<xcb_window_t> Children(xcb_window_t window) const {
        QList<xcb_window_t> children;
        xcb_query_tree_reply_t* reply =
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr);
        if (!reply)
            return children;
        const xcb_window_t* ids = xcb_query_tree_children(reply);
        for (int i = 0; i < xcb_query_tree_children_length(reply); ++i)
            children << ids[i];
        std::free(reply);
        return children;
    }
    QPoint AbsolutePosition(xcb_window_t window) const {
        xcb_translate_coordinates_reply_t* reply = xcb_translate_coordinates_reply(
            m_connection, xcb_translate_coordinates(m_connection, window, Root(), 0, 0), nullptr);
        if (!reply)
            return QPoint(-99999, -99999);
        const QPoint position(reply->dst_x, reply->dst_y);
        std::free(reply);
        return position;
    }

    // The innermost window under the pointer.
    xcb_window_t WindowUnderPointer() const {
        xcb_window_t window = Root();
        for (;;) {
            xcb_query_pointer_reply_t* reply =
                xcb_query_pointer_reply(m_connection, xcb_query_pointer(m_connection, window), nullptr);
            const xcb_window_t child = reply ? reply->child : xcb_window_t(XCB_WINDOW_NONE);
            std::free(reply);
            if (child == XCB_WINDOW_NONE)
                return window;
            window = child;
        }
    }

    // The windows the window manager has taken (_NET_CLIENT_LIST of the root).
    QList<xcb_window_t> ManagedWindows() const {
        QList<xcb_window_t> windows;
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            m_connection,
            xcb_get_property(m_connection, 0, Root(), Atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 0, 4096),
            nullptr);
        if (!reply)
            return windows;
        const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
        for (int i = 0; i < xcb_get_property_value_length(reply) / int(sizeof(xcb_window_t)); ++i)
            windows << ids[i];
        std::free(reply);
        return windows;
    }

    // Openbox reads its events in order and answers _NET_REQUEST_FRAME_EXTENTS for a window it does
    // not manage by setting _NET_FRAME_EXTENTS on it: once the answer is there, the window manager
    // has handled everything that reached the server before the request (a map, a button release).
    bool WindowManagerCaughtUp(int timeoutMs = 10000) {
        const xcb_atom_t extents = Atom("_NET_FRAME_EXTENTS");
        if (m_probe == XCB_WINDOW_NONE) {
            m_probe = xcb_generate_id(m_connection);
            xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_probe, Root(), 0, 0, 1, 1, 0,
                              XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        }
        xcb_delete_property(m_connection, m_probe, extents);
        xcb_client_message_event_t request{};
        request.response_type = XCB_CLIENT_MESSAGE;
        request.format = 32;
        request.window = m_probe;
        request.type = Atom("_NET_REQUEST_FRAME_EXTENTS");
        xcb_send_event(m_connection, 0, Root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&request));
        xcb_flush(m_connection);
        return WaitFor(
            [&] {
                xcb_get_property_reply_t* reply = xcb_get_property_reply(
                    m_connection, xcb_get_property(m_connection, 0, m_probe, extents, XCB_ATOM_ANY, 0, 4),
                    nullptr);
                const bool answered = reply && reply->value_len > 0;
                std::free(reply);
                return answered;
            },
            timeoutMs);
    }

private:
    xcb_window_t Root() const { return xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root; }
    xcb_atom_t Atom(const char* name) const {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_probe = XCB_WINDOW_NONE; // unmapped, for WindowManagerCaughtUp
};

QString hex(quint64 id) {
    return QStringLiteral("0x%1").arg(id, 0, 16);
}

// Puts the window in front once the window manager has taken it: before that it ignores the request.
bool activate(const XConnection& x, XcbDesktopWindows& desktop, quint64 window) {
    if (!WaitFor([&] { return x.ManagedWindows().contains(static_cast<xcb_window_t>(window)); }, 10000))
        return false;
    RunTool(QStringLiteral("xdotool"),
            {QStringLiteral("windowactivate"), QStringLiteral("--sync"), hex(window)});
    return WaitFor([&] { return desktop.ForegroundWindow() == window; }, 5000);
}

void movePointer(const QPoint& global) {
    RunTool(QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
}

QString helperPath(const char* name) {
    return QStringLiteral(TARNWICK_BINARY_DIR "/tests/") + QString::fromLatin1(name);
}

// The widget of Qt's tray icon that has a window, docked into the tray host or not; null when
// there is none.
QWidget* trayIconWidget() {
    for (QWidget* widget : QApplication::allWidgets()) {
        if (widget->inherits("QSystemTrayIconSys") && widget->internalWinId())
            return widget;
    }
    return nullptr;
}

// The window of Qt's tray icon; 0 when there is none.
quint64 trayIconWindow() {
    const QWidget* widget = trayIconWidget();
    return widget ? widget->internalWinId() : 0;
}

// What the screen shows of the tray icon.
QImage trayIconOnScreen() {
    return QGuiApplication::primaryScreen()->grabWindow(trayIconWindow()).toImage();
}

// The tray icon's window is on the screen with the icon painted into it: the picture holds more
// than the tray host's plain background.
bool trayIconPainted() {
    const QWidget* widget = trayIconWidget();
    if (!widget || !widget->windowHandle() || !widget->windowHandle()->isExposed())
        return false;
    const QImage shown = trayIconOnScreen();
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            if (shown.pixel(x, y) != shown.pixel(0, 0))
                return true;
        }
    }
    return false;
}

// How many tray icon windows the program has on the display.
int trayIconWindowCount() {
    int count = 0;
    for (QWidget* widget : QApplication::allWidgets())
        count += widget->inherits("QSystemTrayIconSys") && widget->internalWinId();
    return count;
}

// True when one of the window's ancestors belongs to the tray host.
bool dockedInTrayHost(const XConnection& x, XcbDesktopWindows& desktop, quint64 window) {
    for (xcb_window_t parent = x.Parent(static_cast<xcb_window_t>(window)); parent != 0;
         parent = x.Parent(parent)) {
        const std::optional<QStringList> hint = desktop.ClassHint(parent);
        if (hint && hint->contains(QStringLiteral("trayer")))
            return true;
    }
    return false;
}

// The run settings as stored: the start reads them.
void storeRunSettings(bool browserOnly, bool trayIcon) {
    WriteProfileInt(settings::kAdvancedSettings, settings::kBrowserOnly, browserOnly ? 1 : 0);
    WriteProfileInt(settings::kAdvancedSettings, settings::kTrayIcon, trayIcon ? 1 : 0);
}

// A small top-level window of the test's own, shown and exposed.
bool showPlainWindow(QWidget& window, const QString& title) {
    window.setWindowTitle(title);
    window.resize(120, 80);
    window.show();
    return QTest::qWaitForWindowExposed(&window);
}

void placeSavedPosition(int left, int top) {
    WriteProfileInt(settings::kWindowPosition, settings::kWindowPosLeft, left);
    WriteProfileInt(settings::kWindowPosition, settings::kWindowPosTop, top);
}

bool waitShownAt(RecordingFloatWnd& wnd, const XConnection& x) {
    return WaitFor(
        [&] {
            return wnd.isVisible() && wnd.internalWinId() &&
                   x.AbsolutePosition(static_cast<xcb_window_t>(wnd.internalWinId())) ==
                       wnd.geometry().topLeft();
        },
        5000);
}

// A popup menu runs its own event loop (QMenu::exec), so what the test does with the open menu
// runs from a timer inside that loop. True once `act` ran and the menu closed again.
bool withNextPopup(const std::function<void()>& open, const std::function<void(QMenu*)>& act) {
    bool acted = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (acted || !menu || !menu->isVisible())
            return;
        acted = true;
        poll.stop();
        act(menu);
    });
    poll.start();
    open();
    return WaitFor([&] { return acted && QApplication::activePopupWidget() == nullptr; }, 8000);
}

// Handles what is pending, a repaint among it, then asks the server something on the program's own
// connection: the answer comes after everything the program sent before, its painting included.
void paintedOnTheServer() {
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, 1, 1);
}

// Counts the drag events a window gets: an enter or a move over it.
class DragEventCounter : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove)
            ++count;
        return QObject::eventFilter(watched, event);
    }
};

// The texts of a menu's items (separators left out), or of its checked items only.
QStringList menuTexts(QMenu* menu, bool checkedOnly) {
    QStringList texts;
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator() && (!checkedOnly || action->isChecked()))
            texts << action->text();
    }
    return texts;
}

} // namespace

// The floating window and its tray icon on a real X server with a window manager and a tray host.
class TestX11FloatWnd : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::FreshRegistry> m_registry;
    std::unique_ptr<XConnection> m_x;
    std::unique_ptr<XcbDesktopWindows> m_desktop;
    QByteArray m_gsettingsHome;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(x11test::Session(), "no private X server");
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        m_x = std::make_unique<XConnection>();
        m_desktop = XcbDesktopWindows::Open(QString());
        QVERIFY(m_desktop);
        // GIO fixes the keyfile's place at its first use: in the runner's folder, which outlives
        // every test's own settings folder; `gsettings` is then run with that folder too.
        m_gsettingsHome = qgetenv("XDG_CONFIG_HOME");
        QVERIFY(GnomeSystemProxy().IsAvailable());
    }
    void init() {
        m_registry = std::make_unique<testsupport::FreshRegistry>();
        movePointer(QPoint(5, 700));
    }
    void cleanup() { m_registry.reset(); }

    void shapeOnTheServerAndPaintedPixels() {
        placeSavedPosition(400, 300);
        RecordingFloatWnd wnd;
        storeRunSettings(false, false);
        QVERIFY(wnd.Create());
        QVERIFY(waitShownAt(wnd, *m_x));
        const QRegion shape = m_x->BoundingShape(static_cast<xcb_window_t>(wnd.winId()));
        QCOMPARE(shape.boundingRect(), QRect(0, 0, kSize, kSize));
        for (const QPoint corner : {QPoint(0, 0), QPoint(32, 0), QPoint(0, 32), QPoint(32, 32)})
            QVERIFY2(!shape.contains(corner),
                     qPrintable(QStringLiteral("corner %1,%2").arg(corner.x()).arg(corner.y())));
        for (const QPoint inside : {QPoint(16, 16), QPoint(16, 0), QPoint(0, 16), QPoint(32, 16),
                                    QPoint(16, 32), QPoint(5, 1), QPoint(3, 3)})
            QVERIFY2(shape.contains(inside),
                     qPrintable(QStringLiteral("inside %1,%2").arg(inside.x()).arg(inside.y())));

        // The pointer on a corner is over what lies below; inside it is over the window.
        const auto windowUnderPointer = [](const QPoint& at) {
            const QString location = RunTool(QStringLiteral("xdotool"),
                                             {QStringLiteral("mousemove"), QString::number(at.x()),
                                              QString::number(at.y()), QStringLiteral("getmouselocation")});
            return location.section(QLatin1String("window:"), 1).trimmed().toULongLong();
        };
        // The window manager's frame around the window is what the root window holds.
        quint64 frame = wnd.winId();
        while (const xcb_window_t parent = m_x->Parent(static_cast<xcb_window_t>(frame)))
            frame = parent;
        QVERIFY(windowUnderPointer(QPoint(400, 300)) != frame);
        QVERIFY(windowUnderPointer(QPoint(432, 332)) != frame);
        QCOMPARE(windowUnderPointer(QPoint(416, 316)), frame);
        QCOMPARE(windowUnderPointer(QPoint(403, 303)), frame);

        // On the screen the corners show what lies below the window.
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0, 398, 298, 37, 37).toImage();
        QCOMPARE(screen.pixelColor(2, 2), screen.pixelColor(0, 0));
        QCOMPARE(screen.pixelColor(2 + 16, 2), QColor(Qt::black)); // the outline

        QImage painted(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
        painted.fill(Qt::transparent);
        wnd.render(&painted, QPoint(), QRegion(), QWidget::DrawChildren);
        QCOMPARE(painted.pixelColor(16, 0), QColor(Qt::black));
        QCOMPARE(painted.pixelColor(32, 16), QColor(Qt::black));
        // The shape holds exactly the painted pixels: nothing unpainted shows at a corner.
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x)
                QVERIFY2(shape.contains(QPoint(x, y)) == (qAlpha(painted.pixel(x, y)) != 0),
                         qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
        }
        const QImage icon = QIcon(QStringLiteral(":/icons/132.png")).pixmap(32, 32).toImage();
        int compared = 0;
        for (int y = 0; y < icon.height(); ++y) {
            for (int x = 0; x < icon.width(); ++x) {
                if (qAlpha(icon.pixel(x, y)) == 255) {
                    QCOMPARE(painted.pixel(x, y + 1), icon.pixel(x, y));
                    ++compared;
                }
            }
        }
        QVERIFY(compared > 100);
    }

    // What the window manager and taskbars read: a utility window without a frame, above the
    // others, left out of the taskbar and the pager (window switchers follow them).
    void windowKindOnTheServer() {
        placeSavedPosition(400, 300);
        RecordingFloatWnd wnd;
        storeRunSettings(false, false);
        QVERIFY(wnd.Create());
        QVERIFY(waitShownAt(wnd, *m_x));
        const auto kind = [&] {
            return RunTool(QStringLiteral("xprop"),
                           {QStringLiteral("-id"), hex(wnd.winId()), QStringLiteral("_NET_WM_WINDOW_TYPE"),
                            QStringLiteral("_NET_WM_STATE")});
        };
        for (int shown = 0; shown < 2; ++shown) {
            QVERIFY(
                WaitFor([&] { return kind().contains(QLatin1String("_NET_WM_STATE_SKIP_PAGER")); }, 3000));
            const QString properties = kind();
            QVERIFY2(properties.contains(QLatin1String("= _NET_WM_WINDOW_TYPE_UTILITY")),
                     qPrintable(properties));
            for (const char* state :
                 {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"})
                QVERIFY2(properties.contains(QLatin1String(state)), qPrintable(properties));
            // Hidden by the rule and shown again, it is still left out.
            wnd.HideFloatWnd(true);
            QVERIFY(WaitFor([&] { return !kind().contains(QLatin1String("_NET_WM_STATE_ABOVE")); }, 3000));
            wnd.HideFloatWnd(false);
        }
    }

    void browserRuleFollowsTheWindowInFront() {
        QProcess helper;
        helper.start(helperPath("x11_foreign_windows"),
                     {"ie", "IEFrame", "Internet Explorer", "Navigator", "Firefox", "Mozilla Firefox",
                      "navigator", "firefox", "Mozilla Firefox", "xterm", "XTerm", "myie 3 - 首页", "gedit",
                      "Gedit", "notes.txt - gedit"});
        QVERIFY(helper.waitForStarted());
        QList<quint64> ids;
        QVERIFY(WaitFor(
            [&] {
                while (helper.canReadLine())
                    ids << helper.readLine().trimmed().toULongLong(nullptr, 16);
                return ids.size() >= 5;
            },
            10000));
        QCOMPARE(ids.size(), 5);
        const quint64 ie = ids[0], firefoxOld = ids[1], firefox = ids[2], myie = ids[3], editor = ids[4];

        placeSavedPosition(900, 100);
        RecordingFloatWnd wnd;
        storeRunSettings(true, false);
        QVERIFY(wnd.Create());
        wnd.show();
        const QList<std::pair<quint64, bool>> sequence = {
            {editor, false}, {ie, true},      {editor, false}, {firefoxOld, true}, {editor, false},
            {firefox, true}, {editor, false}, {myie, true},    {editor, false}};
        for (const auto& [window, visible] : sequence) {
            QVERIFY2(activate(*m_x, *m_desktop, window), qPrintable(hex(window)));
            const int ticks = wnd.visibilityTicks;
            QVERIFY2(WaitFor([&] { return wnd.isVisible() == visible; }, 3000), qPrintable(hex(window)));
            QVERIFY2(wnd.visibilityTicks - ticks <= 2,
                     qPrintable(QString::number(wnd.visibilityTicks - ticks)));
        }
        // The program's own manager dialog in front keeps the window visible.
        wnd.ShowManager();
        QVERIFY(WaitFor([&] { return m_desktop->ForegroundWindow() == wnd.ManagerDlg().winId(); }, 5000));
        QVERIFY(WaitFor([&] { return wnd.isVisible(); }, 3000));
        QTest::qWait(350); // a few more ticks of the rule, which must not hide it meanwhile
        QVERIFY(wnd.isVisible());
        wnd.ManagerDlg().hide();
        helper.closeWriteChannel();
        QVERIFY(helper.waitForFinished(5000));
    }

    // The window in front as window managers leave it on the root: _NET_ACTIVE_WINDOW stored as a
    // CARDINAL, as "nothing active", or not at all, where the input focus tells.
    void frontWindowReaderTakesEveryFormOfTheActiveWindow() {
        QWidget window;
        QVERIFY(showPlainWindow(window, QStringLiteral("front window")));
        const quint64 id = window.winId();
        QVERIFY(activate(*m_x, *m_desktop, id));
        const auto setActive = [](const QString& value) {
            RunTool(QStringLiteral("xprop"),
                    {QStringLiteral("-root"), QStringLiteral("-f"), QStringLiteral("_NET_ACTIVE_WINDOW"),
                     QStringLiteral("32c"), QStringLiteral("-set"), QStringLiteral("_NET_ACTIVE_WINDOW"),
                     value});
        };
        const auto activeType = [] {
            return RunTool(QStringLiteral("xprop"),
                           {QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")});
        };

        setActive(QString::number(id));
        QVERIFY2(activeType().contains(QStringLiteral("CARDINAL")), qPrintable(activeType()));
        QCOMPARE(m_desktop->ForegroundWindow(), id);

        setActive(QStringLiteral("0"));
        QCOMPARE(m_desktop->ForegroundWindow(), quint64(0));

        RunTool(QStringLiteral("xprop"),
                {QStringLiteral("-root"), QStringLiteral("-remove"), QStringLiteral("_NET_ACTIVE_WINDOW")});
        QVERIFY2(activeType().contains(QStringLiteral("not found")), qPrintable(activeType()));
        QCOMPARE(m_desktop->ForegroundWindow(), id); // it still has the input focus

        // The window manager writes it again at the next activation.
        QWidget next;
        QVERIFY(showPlainWindow(next, QStringLiteral("next window")));
        QVERIFY(activate(*m_x, *m_desktop, next.winId()));
        QVERIFY2(activeType().contains(QStringLiteral("WINDOW")), qPrintable(activeType()));
    }

    // The manager's download and verify dialogs in front keep the window visible, as the manager
    // does; the run settings and the about dialog count like any other program's window.
    void ownDialogsInFrontFollowTheBrowserRule() {
        placeSavedPosition(900, 100);
        RecordingFloatWnd wnd;
        storeRunSettings(true, false);
        QVERIFY(wnd.Create());
        wnd.show();
        wnd.ShowManager();
        QVERIFY(WaitFor([&] { return m_desktop->ForegroundWindow() == wnd.ManagerDlg().winId(); }, 5000));
        QVERIFY(WaitFor([&] { return wnd.isVisible(); }, 3000));

        const auto inFront = [&](QDialog& dialog, bool keepsVisible) {
            const QString name = QString::fromLatin1(dialog.metaObject()->className());
            if (!WaitFor([&] { return m_desktop->ForegroundWindow() == dialog.winId(); }, 5000))
                return name + QStringLiteral(" never came in front");
            if (!WaitFor([&] { return wnd.isVisible() == keepsVisible; }, 3000))
                return name + (keepsVisible ? QStringLiteral(" hid the window") : QStringLiteral(" kept it"));
            QTest::qWait(350); // a few more ticks of the rule, which must not change it meanwhile
            return wnd.isVisible() == keepsVisible ? QString() : name + QStringLiteral(" changed it later");
        };
        CProxyManagerDlg& manager = wnd.ManagerDlg();
        const QList<std::pair<QDialog*, bool>> dialogs = {{&manager.DownloadSettingsDlg(), true},
                                                          {&manager.RunSettingsDlg(), false},
                                                          {&manager.VerifySettingsDlg(), true},
                                                          {&manager.DownloadProgressDlg(), true}};
        for (const auto& [dialog, keepsVisible] : dialogs) {
            dialog->show();
            dialog->raise();
            dialog->activateWindow();
            const QString fault = inFront(*dialog, keepsVisible);
            dialog->hide();
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
            QVERIFY(WaitFor([&] { return m_desktop->ForegroundWindow() == manager.winId(); }, 5000));
            QVERIFY(WaitFor([&] { return wnd.isVisible(); }, 3000));
        }

        // The about dialog runs modal inside the manager's command.
        QString aboutFault = QStringLiteral("the about dialog was not shown");
        QTimer::singleShot(0, &manager, [&] {
            auto* about = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (about == nullptr)
                return;
            aboutFault = inFront(*about, false);
            about->reject();
        });
        manager.OnAbout();
        QVERIFY2(aboutFault.isEmpty(), qPrintable(aboutFault));
        manager.hide();
    }

    // In a Wayland session the program runs on Xwayland, whose X server does not know the window
    // in front: without a compositor that lists its windows (none here) the rule has no source and
    // the window stays visible, an editor in front or not.
    void waylandSessionKeepsTheWindowVisible_data() {
        QTest::addColumn<QByteArray>("variable");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("ruleReads");
        QTest::newRow("WAYLAND_DISPLAY") << QByteArray("WAYLAND_DISPLAY") << QByteArray("wayland-0") << false;
        QTest::newRow("XDG_SESSION_TYPE=wayland")
            << QByteArray("XDG_SESSION_TYPE") << QByteArray("wayland") << false;
        QTest::newRow("XDG_SESSION_TYPE=x11") << QByteArray("XDG_SESSION_TYPE") << QByteArray("x11") << true;
    }
    void waylandSessionKeepsTheWindowVisible() {
        QFETCH(QByteArray, variable);
        QFETCH(QByteArray, value);
        QFETCH(bool, ruleReads);
        QProcess helper;
        helper.start(helperPath("x11_foreign_windows"), {"gedit", "Gedit", "notes.txt - gedit"});
        QVERIFY(helper.waitForStarted());
        QVERIFY(WaitFor([&] { return helper.canReadLine(); }, 5000));
        const quint64 editor = helper.readLine().trimmed().toULongLong(nullptr, 16);
        QVERIFY(activate(*m_x, *m_desktop, editor));

        qputenv(variable.constData(), value);
        const auto restore = qScopeGuard([&] { qunsetenv(variable.constData()); });
        QCOMPARE(XcbDesktopWindows::ForCurrentDisplay() != nullptr, ruleReads);
        placeSavedPosition(700, 100);
        RecordingFloatWnd wnd;
        storeRunSettings(true, false);
        QVERIFY(wnd.Create());
        QCOMPARE(wnd.Desktop() != nullptr, ruleReads);
        QVERIFY(WaitFor([&] { return wnd.visibilityTicks >= 3; }, 3000));
        QCOMPARE(wnd.isVisible(), !ruleReads);
        helper.closeWriteChannel();
        QVERIFY(helper.waitForFinished(5000));
    }

    void fadingFollowsThePointer() {
        placeSavedPosition(500, 400);
        RecordingFloatWnd wnd;
        storeRunSettings(false, false);
        QVERIFY(wnd.Create());
        QVERIFY(waitShownAt(wnd, *m_x));
        QVERIFY(WaitFor([&] { return wnd.opacities.size() >= 9; }, 5000));
        QCOMPARE(wnd.opacities.mid(0, 9), QList<int>({231, 207, 183, 159, 135, 111, 87, 80, 80}));
        const QString wanted = QString::number(qRound64(80 / 255.0 * 0xffffffffU));
        QVERIFY(RunTool(QStringLiteral("xprop"),
                        {QStringLiteral("-id"), hex(wnd.winId()), QStringLiteral("_NET_WM_WINDOW_OPACITY")})
                    .endsWith(wanted));

        movePointer(QPoint(500, 400)); // a corner: outside the shape, inside the square
        wnd.opacities.clear();
        QVERIFY(WaitFor([&] { return wnd.opacities.size() >= 5; }, 5000));
        QCOMPARE(wnd.opacities.mid(0, 5), QList<int>({137, 194, 251, 255, 255}));
        movePointer(QPoint(560, 460));
        wnd.opacities.clear();
        QVERIFY(WaitFor([&] { return wnd.opacities.size() >= 3; }, 5000));
        QCOMPARE(wnd.opacities.mid(0, 3), QList<int>({231, 207, 183}));
    }

    void trayIconDocksAndBlinksWhileVerifying() {
        // A proxy that takes connections and never answers keeps the verification running.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        QList<QTcpSocket*> held;
        connect(&silent, &QTcpServer::newConnection, this, [&] {
            while (QTcpSocket* socket = silent.nextPendingConnection())
                held << socket;
        });

        storeRunSettings(false, true);
        RecordingFloatWnd wnd;
        QVERIFY(wnd.Create());
        QVERIFY(WaitFor(
            [&] { return trayIconWindow() != 0 && dockedInTrayHost(*m_x, *m_desktop, trayIconWindow()); },
            10000));
        QCOMPARE(wnd.Tray().Icon()->toolTip(), QStringLiteral("塔恩维克\n不使用代理"));
        QVERIFY(WaitFor([&] { return wnd.trayIcons.size() >= 2 && trayIconPainted(); }, 10000));
        QVERIFY(!wnd.trayIcons.isEmpty());
        for (const int icon : wnd.trayIcons)
            QCOMPARE(icon, IDR_MAINFRAME); // no verification: no blinking
        const QImage still = trayIconOnScreen();

        wnd.State().Model().AddProxy(QStringLiteral("127.0.0.1:%1").arg(silent.serverPort()), false);
        wnd.VerifyAll();
        QVERIFY(wnd.VerificationRunning());
        wnd.trayIcons.clear();
        // The alternate icon as the screen shows it: taken once its picture has reached the screen,
        // while the alternate icon is up.
        QImage blinkFrame;
        QVERIFY(WaitFor(
            [&] {
                if (!wnd.trayIcons.isEmpty() && wnd.trayIcons.last() == IDI_TRAY_ALTERNATE &&
                    blinkFrame.isNull()) {
                    const QImage shown = trayIconOnScreen();
                    if (shown != still)
                        blinkFrame = shown;
                }
                return wnd.trayIcons.size() >= 4;
            },
            10000));
        QCOMPARE(wnd.trayIcons.mid(0, 4),
                 QList<int>({IDI_TRAY_ALTERNATE, IDR_MAINFRAME, IDI_TRAY_ALTERNATE, IDR_MAINFRAME}));
        QVERIFY(!blinkFrame.isNull());
        QVERIFY(blinkFrame != still);
        QCOMPARE(wnd.CurrentOpacity(), 255); // opaque while verifying, the pointer away

        wnd.State().Scheduler().StopVerify();
        QVERIFY(WaitFor([&] { return !wnd.VerificationRunning(); }, 5000));
        wnd.trayIcons.clear();
        QVERIFY(WaitFor([&] { return wnd.trayIcons.size() >= 3; }, 5000));
        QCOMPARE(wnd.trayIcons.last(), IDR_MAINFRAME);
        QCOMPARE(wnd.trayIcons.mid(1), QList<int>({IDR_MAINFRAME, IDR_MAINFRAME}));
        QTRY_COMPARE_WITH_TIMEOUT(trayIconOnScreen(), still, 10000);
        qDeleteAll(held);
    }

    void trayIconOffDocksNothing() {
        RecordingFloatWnd wnd;
        storeRunSettings(false, false);
        QVERIFY(wnd.Create());
        QTest::qWait(1000); // the program's timers run for a second: no icon may come meanwhile
        QVERIFY(!wnd.Tray().Icon());
        QCOMPARE(trayIconWindow(), quint64(0));
        // Switched on by the run settings, it docks; off again, it leaves the tray host.
        wnd.State().Run().SetTrayIcon(true);
        Q_EMIT wnd.State().Run().trayIconApplied(true);
        QVERIFY(WaitFor(
            [&] { return trayIconWindow() != 0 && dockedInTrayHost(*m_x, *m_desktop, trayIconWindow()); },
            10000));
        Q_EMIT wnd.State().Run().trayIconApplied(false);
        QVERIFY(WaitFor([&] { return trayIconWindow() == 0; }, 5000));
    }

    // The run settings dialog's OK, as the user presses it: with the box ticked while the icon is
    // docked there is still one icon; unticked it leaves the tray host, ticked again it docks.
    void runSettingsOkKeepsOneTrayIcon() {
        storeRunSettings(false, true);
        RecordingFloatWnd wnd;
        QVERIFY(wnd.Create());
        const auto docked = [&] {
            return trayIconWindow() != 0 && dockedInTrayHost(*m_x, *m_desktop, trayIconWindow());
        };
        QVERIFY(WaitFor(docked, 10000));
        CRunSettingsDlg& dialog = wnd.ManagerDlg().RunSettingsDlg();
        auto* trayBox = qobject_cast<QCheckBox*>(dialog.Control(IDC_RS_TRAY_ICON));
        const auto pressOk = [&](bool ticked) {
            wnd.ManagerDlg().OnRunSettings();
            trayBox->setChecked(ticked);
            QTest::mouseClick(qobject_cast<QPushButton*>(dialog.Control(IDC_BUTTON_OK)), Qt::LeftButton);
        };
        pressOk(true);
        QTest::qWait(500); // a second icon would dock within this time
        QCOMPARE(trayIconWindowCount(), 1);
        QVERIFY(docked());
        pressOk(false);
        QVERIFY(WaitFor([&] { return trayIconWindow() == 0; }, 5000));
        QCOMPARE(GetProfileInt(settings::kAdvancedSettings, settings::kTrayIcon, -1), 0);
        pressOk(true);
        QVERIFY(WaitFor(docked, 10000));
        QCOMPARE(trayIconWindowCount(), 1);
    }

    // The docked icon clicked through the pointer: a double click opens the manager, the right
    // button IDR_MAIN_MENU at the pointer.
    void trayIconClicksThroughThePointer() {
        storeRunSettings(false, true);
        placeSavedPosition(300, 500);
        RecordingFloatWnd wnd;
        wnd.recordManagerOnly = true;
        QVERIFY(wnd.Create());
        QVERIFY(WaitFor(
            [&] { return trayIconWindow() != 0 && dockedInTrayHost(*m_x, *m_desktop, trayIconWindow()); },
            10000));
        // The tray host lays its icons out after taking one: the pointer goes onto the icon until the
        // icon holds still under it.
        QPoint icon;
        QVERIFY(WaitFor(
            [&] {
                const QPoint at =
                    m_x->AbsolutePosition(static_cast<xcb_window_t>(trayIconWindow())) + QPoint(8, 8);
                const bool settled = at == icon;
                icon = at;
                movePointer(icon);
                return settled && trayIconPainted() &&
                       m_x->WindowUnderPointer() == static_cast<xcb_window_t>(trayIconWindow());
            },
            10000));
        DoubleClick();
        QVERIFY(WaitFor([&] { return wnd.managerShown == 1; }, 3000));

        // The double-click time passes: the right click is a click of its own.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QStringList texts;
        QRect menuRect;
        QVERIFY(withNextPopup(
            [] { RunTool(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("3")}); },
            [&](QMenu* menu) {
                texts = menuTexts(menu, false);
                menuRect = menu->geometry();
                RunTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
            }));
        QCOMPARE(texts.value(0), QStringLiteral("参数设置"));
        // At the pointer; near the screen's right edge Qt moves it left until it fits.
        QCOMPARE(menuRect.top(), icon.y());
        QVERIFY2(
            menuRect.left() == icon.x() || menuRect.right() == 1279,
            qPrintable(
                QStringLiteral("%1,%2 %3 wide").arg(menuRect.x()).arg(menuRect.y()).arg(menuRect.width())));
        QCOMPARE(wnd.managerShown, 1);
    }

    // A desktop without a tray: the program runs without its icon and says nothing; a tray host
    // that comes later takes the icon.
    void noTrayHostNothingSaid() {
        testsupport::MessageBoxRecorder boxes;
        x11test::Session()->StopTrayHost();
        const auto restart = qScopeGuard([] { x11test::Session()->StartTrayHost(); });
        QVERIFY(WaitFor([] { return !QSystemTrayIcon::isSystemTrayAvailable(); }, 10000));
        storeRunSettings(false, true);
        RecordingFloatWnd wnd;
        QVERIFY(wnd.Create());
        QVERIFY(waitShownAt(wnd, *m_x));
        QTest::qWait(500); // the program runs a while: nothing may be said nor docked meanwhile
        QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
        QVERIFY(boxes.Shown().isEmpty());
        QVERIFY(trayIconWindow() == 0 || !dockedInTrayHost(*m_x, *m_desktop, trayIconWindow()));

        QVERIFY(x11test::Session()->StartTrayHost());
        QVERIFY(WaitFor(
            [&] { return trayIconWindow() != 0 && dockedInTrayHost(*m_x, *m_desktop, trayIconWindow()); },
            10000));
        QVERIFY(boxes.Shown().isEmpty());
    }

    // ---- where the window is, and what the mouse does to it

    void positionIsSavedAsItIsAndBroughtBackOnScreen_data() {
        QTest::addColumn<QPoint>("saved");
        QTest::addColumn<QPoint>("shown");
        QTest::newRow("on screen") << QPoint(300, 200) << QPoint(300, 200);
        QTest::newRow("right of every screen") << QPoint(5000, 300) << QPoint(1280 - kSize, 300);
        QTest::newRow("above and left") << QPoint(-400, -90) << QPoint(0, 0);
        QTest::newRow("far below") << QPoint(100, 90000) << QPoint(100, 800 - kSize);
    }
    void positionIsSavedAsItIsAndBroughtBackOnScreen() {
        QFETCH(QPoint, saved);
        QFETCH(QPoint, shown);
        placeSavedPosition(saved.x(), saved.y());
        {
            RecordingFloatWnd wnd;
            storeRunSettings(false, false);
            QVERIFY(wnd.Create());
            QVERIFY(waitShownAt(wnd, *m_x));
            QCOMPARE(m_x->AbsolutePosition(static_cast<xcb_window_t>(wnd.winId())), shown);
            // The window manager is done with the window, and the program knows where it put it.
            QVERIFY(m_x->WindowManagerCaughtUp());
            QVERIFY(WaitFor(
                [&] {
                    return m_x->AbsolutePosition(static_cast<xcb_window_t>(wnd.winId())) ==
                           wnd.geometry().topLeft();
                },
                10000));
            wnd.SaveAndRemoveTrayIcon(); // not dragged during the run
        }
        QCOMPARE(GetProfileInt(settings::kWindowPosition, settings::kWindowPosLeft, -1), shown.x());
        QCOMPARE(GetProfileInt(settings::kWindowPosition, settings::kWindowPosTop, -1), shown.y());
    }

    void positionIsSavedWhileHiddenByTheBrowserRule() {
        placeSavedPosition(640, 420);
        RecordingFloatWnd wnd;
        storeRunSettings(true, false);
        QVERIFY(wnd.Create());
        QVERIFY(WaitFor([&] { return wnd.visibilityTicks >= 3; }, 3000));
        wnd.SaveAndRemoveTrayIcon();
        QCOMPARE(GetProfileInt(settings::kWindowPosition, settings::kWindowPosLeft, -1), 640);
        QCOMPARE(GetProfileInt(settings::kWindowPosition, settings::kWindowPosTop, -1), 420);
    }

    // Double clicks through the X test extension, as quick as a program makes them.
    void quickDoubleClicksOpenTheManager() {
        placeSavedPosition(600, 300);
        RecordingFloatWnd wnd;
        wnd.recordManagerOnly = true;
        storeRunSettings(false, false);
        QVERIFY(wnd.Create());
        QVERIFY(waitShownAt(wnd, *m_x));
        movePointer(QPoint(616, 316));
        constexpr int kTries = 20;
        for (int i = 0; i < kTries; ++i) {
            DoubleClick();
            QVERIFY2(WaitFor([&] { return wnd.managerShown == i + 1; }, 10000),
                     qPrintable(QStringLiteral("double click %1 of %2 not seen").arg(i + 1).arg(kTries)));
            QTest::qWait(QApplication::doubleClickInterval() + 50); // the next pair is no triple click
        }
        QCOMPARE(wnd.managerShown, kTries);
        QCOMPARE(m_x->AbsolutePosition(static_cast<xcb_window_t>(wnd.winId())), QPoint(600, 300));

        // The manager opened for real comes in front, active, for the window manager as well.
        wnd.recordManagerOnly = false;
        DoubleClick();
        QVERIFY(WaitFor(
            [&] {
                return wnd.ManagerDlg().isVisible() && wnd.ManagerDlg().isActiveWindow() &&
                       m_desktop->ForegroundWindow() == wnd.ManagerDlg().winId();
            },
            5000));
        wnd.ManagerDlg().hide();
    }

    void dragMovesByThePointerAndStaysOnScreen() {
        placeSavedPosition(600, 300);
        RecordingFloatWnd wnd;
        storeRunSettings(false, false);
        QVERIFY(wnd.Create());
        QVERIFY(waitShownAt(wnd, *m_x));
        const auto onServer = [&] { return m_x->AbsolutePosition(static_cast<xcb_window_t>(wnd.winId())); };
        const auto wholeOnScreen = [&] {
            return QRect(0, 0, 1280, 800).contains(QRect(onServer(), QSize(kSize, kSize)));
        };
        // True once the window manager (or the program) took the move and handled the release.
        const auto drag = [&](const QPoint& from, const QList<QPoint>& path) {
            const QPoint before = onServer();
            movePointer(from);
            RunTool(QStringLiteral("xdotool"), {QStringLiteral("mousedown"), QStringLiteral("1")});
            bool taken = false;
            for (const QPoint& point : path) {
                movePointer(point);
                if (taken || (point - from).manhattanLength() < QApplication::startDragDistance())
                    continue;
                // Past the drag distance the program hands the move to the window manager, which
                // follows only the motions that come after it took the pointer: the pointer shakes
                // by a pixel until the window leaves its place.
                taken = WaitFor(
                    [&] {
                        movePointer(point + QPoint(1, 0));
                        movePointer(point);
                        return onServer() != before;
                    },
                    10000);
            }
            RunTool(QStringLiteral("xdotool"), {QStringLiteral("mouseup"), QStringLiteral("1")});
            return m_x->WindowManagerCaughtUp() && taken;
        };
        // The window follows the pointer by the whole way, the drag distance included.
        QVERIFY(drag(QPoint(616, 316), {QPoint(620, 320), QPoint(650, 340), QPoint(816, 416)}));
        QTRY_COMPARE_WITH_TIMEOUT(onServer(), QPoint(800, 400), 10000);
        // Thrown at the screen's corners, it stays whole on the screen.
        QVERIFY(drag(QPoint(816, 416), {QPoint(900, 500), QPoint(1279, 799)}));
        QTRY_VERIFY2_WITH_TIMEOUT(wholeOnScreen(),
                                  qPrintable(QStringLiteral("%1,%2").arg(onServer().x()).arg(onServer().y())),
                                  10000);
        const QPoint lowerRight = onServer();
        QVERIFY(drag(lowerRight + QPoint(16, 16), {QPoint(900, 500), QPoint(0, 0)}));
        QTRY_VERIFY2_WITH_TIMEOUT(wholeOnScreen(),
                                  qPrintable(QStringLiteral("%1,%2").arg(onServer().x()).arg(onServer().y())),
                                  10000);
        const QPoint upperLeft = onServer();
        QTRY_COMPARE_WITH_TIMEOUT(wnd.geometry().topLeft(), upperLeft, 10000);
        wnd.SaveAndRemoveTrayIcon();
        QCOMPARE(GetProfileInt(settings::kWindowPosition, settings::kWindowPosLeft, -1), upperLeft.x());
    }

    // ---- IDR_MAIN_MENU on the screen, picked with the pointer

    void mainMenuPickSwitchesTheGnomeProxy() {
        qputenv("XDG_CURRENT_DESKTOP", "GNOME");
        const QByteArray testHome = qgetenv("XDG_CONFIG_HOME");
        const auto resetGnome = [&] {
            qputenv("XDG_CONFIG_HOME", m_gsettingsHome);
            sysproxytest::ResetProxySettings();
            qputenv("XDG_CONFIG_HOME", testHome);
            // This process reads the keyfile again once it saw the change.
            WaitFor([] { return GnomeSystemProxy(false).ReadProxyEnable() == 0; }, 5000);
        };
        resetGnome();
        // The next tests start on a desktop without a proxy, whatever this one leaves.
        const auto atEnd = qScopeGuard([&] {
            resetGnome();
            qunsetenv("XDG_CURRENT_DESKTOP");
        });
        placeSavedPosition(300, 300);
        GnomeSystemProxy gnome;
        RecordingFloatWnd wnd;
        wnd.State().SetSystemProxyBackend(&gnome);
        storeRunSettings(false, false);
        QVERIFY(wnd.Create());
        wnd.State().Model().AddProxy(QStringLiteral("10.0.0.1:3128 ;北京"), true);
        wnd.State().Model().AddProxy(QStringLiteral("10.0.0.3:8080"), true);
        QVERIFY(waitShownAt(wnd, *m_x));
        const auto rightClick = [] {
            movePointer(QPoint(316, 316));
            RunTool(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("3")});
        };

        QStringList texts;
        QStringList checked;
        QPoint menuAt;
        QVERIFY(withNextPopup(rightClick, [&](QMenu* menu) {
            menuAt = menu->geometry().topLeft();
            texts = menuTexts(menu, false);
            checked = menuTexts(menu, true);
            QAction* second = nullptr;
            for (QAction* action : menu->actions()) {
                if (popupmenu::CommandOf(action) == ID_PROXY_FIRST + 1)
                    second = action;
            }
            QVERIFY(second);
            movePointer(menu->mapToGlobal(menu->actionGeometry(second).center()));
            RunTool(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("1")});
        }));
        QCOMPARE(texts, QStringList({"参数设置", "验证全部代理", "退出程序", "不使用代理",
                                     "10.0.0.1:3128(北京)", "10.0.0.3:8080"}));
        QCOMPARE(checked, QStringList({"不使用代理"}));
        QCOMPARE(menuAt, QPoint(316, 316)); // where the click was
        QVERIFY(WaitFor([&] { return wnd.CurrentProxy() == QStringLiteral("10.0.0.3:8080"); }, 5000));
        qputenv("XDG_CONFIG_HOME", m_gsettingsHome);
        QCOMPARE(sysproxytest::GSettingsGet(QStringLiteral("org.gnome.system.proxy"), QStringLiteral("mode")),
                 QStringLiteral("'manual'"));
        QCOMPARE(
            sysproxytest::GSettingsGet(QStringLiteral("org.gnome.system.proxy.http"), QStringLiteral("host")),
            QStringLiteral("'10.0.0.3'"));
        QCOMPARE(
            sysproxytest::GSettingsGet(QStringLiteral("org.gnome.system.proxy.http"), QStringLiteral("port")),
            QStringLiteral("8080"));
        qputenv("XDG_CONFIG_HOME", testHome);

        // The next popup shows the check mark at the proxy picked.
        QVERIFY(withNextPopup(rightClick, [&](QMenu* menu) {
            checked = menuTexts(menu, true);
            RunTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
        }));
        QCOMPARE(checked, QStringList({"10.0.0.3:8080"}));
    }

    // ---- the pictures in docs/: TARNWICK_SCREENSHOT_DIR=folder takes them

    void screenshotsOfTheDesktopAndTheTray() {
        const QString folder = qEnvironmentVariable("TARNWICK_SCREENSHOT_DIR");
        if (folder.isEmpty())
            QSKIP("TARNWICK_SCREENSHOT_DIR names the folder for the pictures");
        RunTool(QStringLiteral("xsetroot"), {QStringLiteral("-solid"), QStringLiteral("#3a6ea5")});
        QProcess browser;
        browser.start(helperPath("x11_foreign_windows"), {"navigator", "firefox", "Mozilla Firefox"});
        QVERIFY(browser.waitForStarted());
        QVERIFY(WaitFor([&] { return browser.canReadLine(); }, 5000));
        const quint64 browserWindow = browser.readLine().trimmed().toULongLong(nullptr, 16);
        RunTool(QStringLiteral("xdotool"), {QStringLiteral("windowsize"), hex(browserWindow),
                                            QStringLiteral("900"), QStringLiteral("560")});
        RunTool(QStringLiteral("xdotool"), {QStringLiteral("windowmove"), hex(browserWindow),
                                            QStringLiteral("60"), QStringLiteral("80")});
        QVERIFY(activate(*m_x, *m_desktop, browserWindow));

        placeSavedPosition(900, 120);
        RecordingFloatWnd wnd;
        storeRunSettings(true, true);
        QVERIFY(wnd.Create());
        wnd.State().Model().AddProxy(QStringLiteral("10.0.0.1:3128 ;北京市 电信"), true);
        wnd.State().Model().AddProxy(QStringLiteral("10.0.0.2:1080@SOCKS5 ;上海市 联通"), true);
        wnd.State().Model().AddProxy(QStringLiteral("10.0.0.3:8080 ;广东省 移动"), true);
        wnd.OnCommand(ID_PROXY_FIRST); // the first proxy in use, as a pick in the menu does
        QVERIFY(waitShownAt(wnd, *m_x));
        QVERIFY(WaitFor(
            [&] { return trayIconWindow() != 0 && dockedInTrayHost(*m_x, *m_desktop, trayIconWindow()); },
            10000));
        QVERIFY(WaitFor(trayIconPainted, 10000));
        QVERIFY(m_x->WindowManagerCaughtUp());

        const QString desktopShot = folder + QStringLiteral("/floating-window-menu.png");
        QVERIFY(withNextPopup(
            [] {
                movePointer(QPoint(916, 136));
                RunTool(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("3")});
            },
            [&](QMenu* menu) {
                QVERIFY(WaitFor([&] { return menu->windowHandle() && menu->windowHandle()->isExposed(); },
                                10000));
                const QPoint lastItem = menu->geometry().topLeft() + QPoint(40, menu->height() - 12);
                movePointer(lastItem);
                QVERIFY(WaitFor(
                    [&] {
                        return menu->activeAction() != nullptr &&
                               menu->activeAction() == menu->actionAt(menu->mapFromGlobal(lastItem));
                    },
                    10000));
                paintedOnTheServer();
                RunTool(QStringLiteral("import"),
                        {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("-crop"),
                         QStringLiteral("1280x640+0+0"), QStringLiteral("+repage"), desktopShot});
                RunTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
            }));
        QVERIFY(!QImage(desktopShot).isNull());

        // The tray host with the program's icon docked, the top right corner of the screen.
        const QString trayShot = folder + QStringLiteral("/tray-host.png");
        RunTool(QStringLiteral("import"),
                {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("-crop"),
                 QStringLiteral("200x44+1080+0"), QStringLiteral("+repage"), trayShot});
        QVERIFY(!QImage(trayShot).isNull());
        browser.closeWriteChannel();
        browser.waitForFinished(3000);
    }

    // ---- a real drag from another program over XDND

    void dropFromAnotherProgram_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("ctrl");
        QTest::addColumn<QString>("summary"); // empty: nothing dropped
        QTest::newRow("three lines")
            << "text" << false
            << QString::asprintf(
                   "拖动进来的代理共%d条，其中\n  成功加入：%3d条\n  重复项目：%3d条\n  错误项目：%3d条", 3,
                   1, 1, 1);
        QTest::newRow("Ctrl held") << "text" << true << QString();
        QTest::newRow("a file") << "file" << false << QString();
    }
    void dropFromAnotherProgram() {
        QFETCH(QString, mode);
        QFETCH(bool, ctrl);
        QFETCH(QString, summary);
        testsupport::MessageBoxRecorder boxes;
        placeSavedPosition(800, 200);
        RecordingFloatWnd wnd;
        storeRunSettings(false, false);
        QVERIFY(wnd.Create());
        QVERIFY(waitShownAt(wnd, *m_x));

        QProcess source;
        source.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const QString payload = mode == QLatin1String("file")
                                    ? QStringLiteral(TARNWICK_SOURCE_DIR "/README.md")
                                    : QStringLiteral("10.0.0.1:3128\\n10.0.0.1:3128\\nhello");
        source.start(helperPath("x11_drag_source"), {mode, payload});
        QVERIFY(source.waitForStarted());
        QVERIFY(WaitFor([&] { return source.canReadLine(); }, 10000));
        const quint64 sourceWindow = source.readLine().trimmed().mid(6).toULongLong(nullptr, 16);
        QVERIFY(sourceWindow != 0);
        QVERIFY(WaitFor(
            [&] { return m_x->AbsolutePosition(static_cast<xcb_window_t>(sourceWindow)).x() > 0; }, 10000));
        QVERIFY(m_x->WindowManagerCaughtUp()); // it has placed the window for good
        const QPoint start = m_x->AbsolutePosition(static_cast<xcb_window_t>(sourceWindow)) + QPoint(40, 40);
        DragEventCounter toldOfTheDrag;
        wnd.installEventFilter(&toldOfTheDrag);
        movePointer(start);
        RunTool(QStringLiteral("xdotool"), {QStringLiteral("mousedown"), QStringLiteral("1")});
        if (ctrl)
            RunTool(QStringLiteral("xdotool"), {QStringLiteral("keydown"), QStringLiteral("ctrl")});
        const QPoint target(816, 216);
        for (int step = 1; step <= 8; ++step)
            movePointer(start + (target - start) * step / 8);
        // The source sends the next position only once the target answered the last one: the
        // pointer shakes by a pixel until the floating window has been told of the drag over it
        // (and has answered: its answer leaves before the release).
        QVERIFY(WaitFor(
            [&] {
                movePointer(target + QPoint(1, 0));
                movePointer(target);
                return toldOfTheDrag.count > 0;
            },
            10000));
        RunTool(QStringLiteral("xdotool"), {QStringLiteral("mouseup"), QStringLiteral("1")});
        if (ctrl)
            RunTool(QStringLiteral("xdotool"), {QStringLiteral("keyup"), QStringLiteral("ctrl")});
        QVERIFY(WaitFor([&] { return source.canReadLine(); }, 10000)); // "done <action>"
        const QByteArray done = source.readLine().trimmed();
        if (summary.isEmpty()) {
            QTest::qWait(300); // a drop would be handled and summed up within this time
            QVERIFY(boxes.Shown().isEmpty());
            QCOMPARE(wnd.State().Model().Count(), 0);
            QCOMPARE(done, QByteArray("done 0"));
        } else {
            QVERIFY(WaitFor([&] { return !boxes.Shown().isEmpty(); }, 5000));
            QCOMPARE(boxes.Shown().first().caption, QStringLiteral("添加结果"));
            QCOMPARE(boxes.Shown().first().text, summary);
            QCOMPARE(wnd.State().Model().Count(), 1);
            QCOMPARE(done, QByteArray("done 2")); // moved
        }
        source.kill();
        source.waitForFinished(3000);
    }
};
TARNWICK_TEST(TestX11FloatWnd)

#include "tst_x11_floatwnd.moc"
