#include "ui/CFloatWnd.h"

#include "app/BrowserRule.h"
#include "app/ManagerCommands.h"
#include "app/SettingsStore.h"
#include "platform/Registry.h"
#include "proxy/ProxyParser.h"
#include "res/ResIcons.h"
#include "res/StringTable.h"
#include "res/resource.h"
#include "settings/RegistryHelpers.h"
#include "settings/SettingNames.h"
#include "sysproxy/ProxyMenu.h"
#include "sysproxy/ProxyMenuBuilder.h"
#include "sysproxy/SystemProxy.h"
#include "ui/PopupMenu.h"
#include "ui/WaylandDesktopWindows.h"
#include "ui/WindowManagerHints.h"
#include "ui/WindowManagerMove.h"
#include "ui/XcbDesktopWindows.h"
#include "util/MessageBox.h"

#include <QApplication>
#include <QBitmap>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

namespace {

constexpr int kCreateLeft = 730;
constexpr int kCreateTop = 38;
constexpr int kCreateSize = 32;
constexpr int kCornerEllipse = 10; // corner ellipses of 10 by 10 pixels

// The manager's dialogs that keep the floating window visible while they are in front.
constexpr const char* kRuleDialogClasses[] = {"CDownloadProgressDlg", "CDownloadSettingsDlg",
                                              "CVerifySettingsDlg"};

CFloatWnd::QuitFunction& quitFunction() {
    static CFloatWnd::QuitFunction quit;
    return quit;
}

// The outline with its white inside, as the window paints it.
void paintRoundOutline(QPainter& painter, int size) {
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRect(0, 0, size - 1, size - 1), kCornerEllipse / 2.0, kCornerEllipse / 2.0);
}

// Exactly the pixels the outline covers, drawn by the same painter: a region made from the
// rounded rectangle's polygon kept a pixel or two outside the outline at three corners, which
// showed white there.
QRegion roundWindowRegion() {
    const int size = settingsstore::kFloatWindowSize;
    QImage painted(size, size, QImage::Format_ARGB32_Premultiplied);
    painted.fill(Qt::transparent);
    QPainter painter(&painted);
    paintRoundOutline(painter, size);
    painter.end();
    return QRegion(QBitmap::fromImage(painted.createAlphaMask()));
}

// The screen's area the window must stay in: the screen under its centre, else the nearest one.
QRect screenAreaFor(const QRect& window) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return QRect(0, 0, 1024, 768);
    QScreen* best = nullptr;
    qint64 bestDistance = std::numeric_limits<qint64>::max();
    for (QScreen* screen : screens) {
        const QRect area = screen->geometry();
        if (area.contains(window.center()))
            return screen->availableGeometry().isValid() ? screen->availableGeometry() : area;
        const QPoint delta = area.center() - window.center();
        const qint64 distance = qint64(delta.x()) * delta.x() + qint64(delta.y()) * delta.y();
        if (distance < bestDistance) {
            bestDistance = distance;
            best = screen;
        }
    }
    return best->availableGeometry().isValid() ? best->availableGeometry() : best->geometry();
}

QPoint clampInto(const QRect& window, const QRect& area) {
    const int x =
        std::clamp(window.x(), area.left(), std::max(area.left(), area.right() + 1 - window.width()));
    const int y =
        std::clamp(window.y(), area.top(), std::max(area.top(), area.bottom() + 1 - window.height()));
    return QPoint(x, y);
}

void addNativeId(QList<DesktopWindows::WindowId>& ids, const QWidget* widget) {
    if (widget && widget->internalWinId())
        ids << static_cast<DesktopWindows::WindowId>(widget->internalWinId());
}

// Where the browser rule reads the window in front: in a Wayland session the compositor's list of
// windows (also for the program on Xwayland, whose X server knows only X11 programs), else the X11
// display. The program's own windows go by its desktop entry on Wayland, by its class on Xwayland.
std::unique_ptr<DesktopWindows> desktopWindowsOfTheSession() {
    if (XcbDesktopWindows::InWaylandSession())
        return WaylandDesktopWindows::Open(
            QString(), {QGuiApplication::desktopFileName(), QCoreApplication::applicationName()});
    return XcbDesktopWindows::ForCurrentDisplay();
}

// Qt's Wayland windows cannot be faded: it says so on each try.
bool platformFades() {
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace

CFloatWnd::CFloatWnd(ProgramState& state)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_state(state),
      m_managerDlg(state) {
    // Shown by the browser rule without taking the focus from the browser in front.
    setAttribute(Qt::WA_ShowWithoutActivating);
    m_timers.setHandler([this](int id) { OnTimer(id); });
    m_dropTarget.SetOwner(this);
    connect(&m_state, &ProgramState::proxyIconChanged, this, &CFloatWnd::SetFloatIcon);
    connect(&m_state, &ProgramState::currentProxyChanged, &m_tray, &TrayIcon::SetProxyInUse);
    // Where the desktop shows no notifications, the tray icon's balloon says it.
    connect(&m_state, &ProgramState::noticeNotShown, &m_tray, &TrayIcon::ShowMessage);
    connect(&m_tray, &TrayIcon::managerRequested, this, [this] { ShowManager(); });
    connect(&m_tray, &TrayIcon::mainMenuRequested, this, [this](const QPoint& globalPosition) {
        activateWindow();
        ShowMainMenu(globalPosition);
    });
    // The run settings' OK adds or removes the tray icon at once; adding one already there adds none.
    connect(&m_state.Run(), &RunSettings::trayIconApplied, this, [this](bool shown) {
        if (shown)
            AddTrayIcon();
        else
            RemoveTrayIcon();
    });
}

CFloatWnd::~CFloatWnd() {
    // Workers still held end on their own; the program does not wait for them.
    QuitVerifyWorkers();
}

CFloatWnd::QuitFunction CFloatWnd::SetQuitFunction(QuitFunction quit) {
    QuitFunction previous = std::move(quitFunction());
    quitFunction() = std::move(quit);
    return previous;
}

void CFloatWnd::PostQuit(int exitCode) {
    if (quitFunction()) {
        quitFunction()(exitCode);
        return;
    }
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [exitCode] { QCoreApplication::exit(exitCode); }, Qt::QueuedConnection);
}

bool CFloatWnd::Create() {
    if (m_created)
        return true;
    setWindowTitle(LoadResString(IDS_APP_TITLE));
    setWindowIcon(LoadResIcon(IDR_MAINFRAME));
    setAttribute(Qt::WA_TranslucentBackground, false);
    setCursor(Qt::ArrowCursor);
    setGeometry(kCreateLeft, kCreateTop, kCreateSize, kCreateSize);
    if (!m_desktop)
        m_desktop = desktopWindowsOfTheSession();
    if (!OnCreate())
        return false;
    m_created = true;
    m_timers.start(IDT_UPDATE_VISIBILITY, PERIOD_UPDATE_VISIBILITY_MS);
    m_timers.start(IDT_FADE, PERIOD_FADE_MS);
    m_timers.start(IDT_TRAY_BLINK, PERIOD_TRAY_BLINK_MS);
    return true;
}

bool CFloatWnd::OnCreate() {
    setMask(roundWindowRegion());
    SetFloatIcon(IDI_PROXY_OFF);
    if (!m_managerDlg.Create())
        return false;
    if (!RegisterDropTarget())
        ShowMessageBox(tr("建立OleDropTarget失败"), QStringLiteral("Tarnwick"), MB_OK);
    m_state.Start();
    PlaceAtSavedPosition();
    m_timers.start(IDT_SCHEDULED_DOWNLOAD, PERIOD_SCHEDULED_DOWNLOAD_MS);
    m_timers.start(IDT_SCHEDULED_REVERIFY, PERIOD_SCHEDULED_REVERIFY_MS);
    if (TrayIconOn())
        AddTrayIcon();
    return true;
}

void CFloatWnd::SetDesktopWindows(std::unique_ptr<DesktopWindows> desktop) {
    m_desktop = std::move(desktop);
}

void CFloatWnd::OnTimer(int id) {
    switch (id) {
    case IDT_UPDATE_VISIBILITY:
        UpdateVisibility();
        break;
    case IDT_SCHEDULED_DOWNLOAD:
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_state.OnHourTick();
        QApplication::restoreOverrideCursor();
        break;
    case IDT_SCHEDULED_REVERIFY:
        m_state.OnMinuteTick();
        break;
    case IDT_FADE:
        FadeStep();
        break;
    case IDT_TRAY_BLINK:
        TrayBlinkStep();
        break;
    default:
        break;
    }
}

void CFloatWnd::OnCommand(int id) {
    if (OnProxyMenuCommand(id, m_state.Model(), [this](const QString& text) { SwitchSystemProxy(text); }))
        return;
    switch (id) {
    case ID_SETTINGS:
        ShowManager();
        break;
    case ID_NO_PROXY:
        SwitchSystemProxy(QString());
        break;
    case ID_EXIT:
        OnExit();
        break;
    case ID_VERIFY_ALL:
        VerifyAll();
        break;
    default:
        break;
    }
}

void CFloatWnd::OnExit() {
    QuitVerifyWorkers();
    SaveAndRemoveTrayIcon();
    PostQuit(0);
}

void CFloatWnd::SaveAndRemoveTrayIcon() {
    if (m_closed)
        return;
    SaveSettings();
    RemoveTrayIcon();
    m_closed = 1;
}

void CFloatWnd::OnQueryEndSession() {
    SaveAndRemoveTrayIcon();
}

void CFloatWnd::OnTerminationSignal() {
    SaveAndRemoveTrayIcon();
    PostQuit(0);
}

void CFloatWnd::closeEvent(QCloseEvent* event) {
    SaveAndRemoveTrayIcon();
    event->accept();
    PostQuit(0); // closing the main window ends the program
}

void CFloatWnd::SwitchSystemProxy(const QString& text) {
    if (text.isEmpty())
        m_state.UseNoProxy();
    else
        m_state.SwitchSystemProxy(text);
}

void CFloatWnd::LoadSettings() {
    m_state.LoadSettings();
    PlaceAtSavedPosition();
}

void CFloatWnd::PlaceAtSavedPosition() {
    const QPoint saved = m_state.LoadWindowPosition(QRect(-1000000, -1000000, 2000000, 2000000));
    const QRect window(saved, QSize(settingsstore::kFloatWindowSize, settingsstore::kFloatWindowSize));
    const QPoint onScreen = clampInto(window, screenAreaFor(window));
    setGeometry(onScreen.x(), onScreen.y(), settingsstore::kFloatWindowSize, settingsstore::kFloatWindowSize);
    update();
}

void CFloatWnd::SaveSettings() {
    ++m_settingsSaveCount;
    // The window's place on the screen as the display has it (the window manager may have moved it).
    m_state.SaveSettings(geometry().topLeft());
}

void CFloatWnd::KeepOnScreen() {
    const QRect window = geometry();
    const QPoint onScreen = clampInto(window, screenAreaFor(window));
    if (onScreen != window.topLeft())
        move(onScreen);
}

void CFloatWnd::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (m_created && isVisible())
        KeepOnScreen();
}

void CFloatWnd::SetFloatIcon(int iconId) {
    m_floatIconId = iconId;
    m_floatIcon = LoadResPixmap(iconId);
    update();
}

void CFloatWnd::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintRoundOutline(painter, width());
    painter.drawPixmap(0, 1, m_floatIcon);
}

// ---- visibility

void CFloatWnd::showEvent(QShowEvent* event) {
    // Before each map: the window manager forgets these states whenever the rule hides the window.
    windowmanagerhints::SkipTaskbarAndPager(this);
    QWidget::showEvent(event);
}

void CFloatWnd::setVisible(bool visible) {
    // Something else showing the window (the normal show at the end of the start) leaves it hidden
    // while the browser rule hides it.
    if (visible && m_created && m_hidden)
        return;
    QWidget::setVisible(visible);
}

void CFloatWnd::HideFloatWnd(bool hide) {
    if (hide) {
        if (isVisible())
            QWidget::setVisible(false);
        m_hidden = 1;
        return;
    }
    m_hidden = 0;
    if (!isVisible()) {
        QWidget::setVisible(true);
        raise();
    }
}

QList<DesktopWindows::WindowId> CFloatWnd::OwnRuleWindows() const {
    QList<DesktopWindows::WindowId> ids;
    addNativeId(ids, this);
    addNativeId(ids, &m_managerDlg);
    for (const QDialog* dialog : m_managerDlg.findChildren<QDialog*>()) {
        for (const char* className : kRuleDialogClasses) {
            if (dialog->inherits(className))
                addNativeId(ids, dialog);
        }
    }
    return ids;
}

void CFloatWnd::UpdateVisibility() {
    if (!m_state.Run().BrowserOnly()) {
        HideFloatWnd(false);
        return;
    }
    HideFloatWnd(!browserrule::ShowsFloatWindow(m_desktop.get(), OwnRuleWindows()));
}

// ---- fading

bool CFloatWnd::VerificationRunning() const {
    return m_state.Scheduler().runningJobs() > 0;
}

void CFloatWnd::FadeStep() {
    const QRect square(geometry().topLeft(), QSize(width(), height())); // corners included
    if (m_fade.Tick(square.contains(QCursor::pos()) || VerificationRunning()))
        ShowOpacity();
}

void CFloatWnd::FadeTo(int target, int step) {
    if (m_fade.StepTo(target, step))
        ShowOpacity();
}

void CFloatWnd::ShowOpacity() {
    // Without a compositor the display shows the window opaque; the value is kept all the same.
    if (platformFades())
        setWindowOpacity(m_fade.Opacity() / double(WindowFade::kOpaque));
}

// ---- mouse

void CFloatWnd::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_leftPressed = true;
    m_dragging = false;
    m_pressPosition = event->globalPosition().toPoint();
    m_dragOffset = m_pressPosition - geometry().topLeft();
}

void CFloatWnd::mouseMoveEvent(QMouseEvent* event) {
    if (!m_leftPressed || !(event->buttons() & Qt::LeftButton))
        return;
    const QPoint global = event->globalPosition().toPoint();
    if (!m_dragging) {
        if ((global - m_pressPosition).manhattanLength() < QApplication::startDragDistance())
            return;
        // The window manager moves it as if the caption had been grabbed at the press; where it
        // cannot, the window is moved by hand.
        if (windowmanagermove::Start(this, m_pressPosition)) {
            m_leftPressed = false;
            return;
        }
        m_dragging = true;
    }
    FollowPointer(global);
}

void CFloatWnd::FollowPointer(const QPoint& global) {
    // The offset into the window was taken at the press, from the window's place at that time.
    const QRect target(global - m_dragOffset, size());
    move(clampInto(target, screenAreaFor(target)));
}

void CFloatWnd::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_leftPressed = false;
        m_dragging = false;
    }
    QWidget::mouseReleaseEvent(event);
}

void CFloatWnd::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_leftPressed = false;
        ShowManager();
    }
}

void CFloatWnd::contextMenuEvent(QContextMenuEvent* event) {
    ShowMainMenu(event->globalPos());
}

void CFloatWnd::ShowManager() {
    if (!(m_managerDlg.windowFlags() & Qt::WindowStaysOnTopHint))
        m_managerDlg.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    m_managerDlg.show();
    m_managerDlg.raise();
    m_managerDlg.activateWindow();
}

void CFloatWnd::ShowMainMenu(const QPoint& globalPosition) {
    ProxyMenu items = ProxyMenu::MainMenu();
    PrepareMainMenu(m_state.Model(), items, m_state.CurrentProxy());
    popupmenu::TrackPopupMenu(items, globalPosition, this, [this](int command) { OnCommand(command); });
}

// ---- drag and drop

bool CFloatWnd::RegisterDropTarget() {
    setAcceptDrops(true);
    return acceptDrops();
}

void CFloatWnd::dragEnterEvent(QDragEnterEvent* event) {
    const Qt::DropAction action = m_dropTarget.OnDragEnter(event->mimeData(), event->modifiers());
    if (action == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    event->setDropAction(action);
    event->accept();
}

void CFloatWnd::dragMoveEvent(QDragMoveEvent* event) {
    const Qt::DropAction action = m_dropTarget.OnDragOver(event->mimeData(), event->modifiers());
    if (action == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    event->setDropAction(action);
    event->accept();
}

void CFloatWnd::dropEvent(QDropEvent* event) {
    // Ctrl still held at the release: the drop is refused, as the drag over showed.
    if (m_dropTarget.OnDragOver(event->mimeData(), event->modifiers()) == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    m_dropTarget.OnDrop(event->mimeData(), event->dropAction());
    event->acceptProposedAction();
}

bool CFloatWnd::event(QEvent* event) {
    if (event->type() == WM_PROXY_DROPPED) {
        OnProxyDropped(static_cast<CProxyDropTarget::DroppedEvent*>(event)->Text());
        return true;
    }
    return QWidget::event(event);
}

void CFloatWnd::OnProxyDropped(const QString& droppedText) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const ProxyTextCounts counts = AddProxyLines(m_state.Model(), droppedText);
    QApplication::restoreOverrideCursor();
    ShowAddedSummary(counts, ProxyTextSource::Drop);
}
