#include "ui/CFloatWnd.h"

#include "app/SettingsStore.h"
#include "platform/Registry.h"
#include "res/ResIcons.h"
#include "res/StringTable.h"
#include "res/resource.h"
#include "settings/RegistryHelpers.h"
#include "settings/SettingNames.h"
#include "sysproxy/ProxyMenu.h"
#include "sysproxy/ProxyMenuBuilder.h"
#include "sysproxy/SystemProxy.h"
#include "ui/PopupMenu.h"
#include "util/MessageBox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QWindow>

namespace {

constexpr int kCreateLeft = 730;
constexpr int kCreateTop = 38;
constexpr int kCreateSize = 32;
constexpr int kCornerEllipse = 10; // corner ellipses of 10 by 10 pixels

CFloatWnd::QuitFunction& quitFunction() {
    static CFloatWnd::QuitFunction quit;
    return quit;
}

QRegion roundWindowRegion() {
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, settingsstore::kFloatWindowSize, settingsstore::kFloatWindowSize),
                        kCornerEllipse / 2.0, kCornerEllipse / 2.0);
    return QRegion(path.toFillPolygon().toPolygon());
}

QRect workArea(const QWidget& window) {
    QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return QRect(0, 0, 1024, 768);
    const QRect available = screen->availableGeometry();
    return available.isValid() ? available : screen->geometry();
}

} // namespace

CFloatWnd::CFloatWnd(ProgramState& state)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint), m_managerDlg(state), m_state(state) {
    m_timers.setHandler([this](int id) { OnTimer(id); });
    connect(&m_state, &ProgramState::proxyIconChanged, this, &CFloatWnd::SetFloatIcon);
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
    setAcceptDrops(true);
    setCursor(Qt::ArrowCursor);
    setGeometry(kCreateLeft, kCreateTop, kCreateSize, kCreateSize);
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
        ShowMessageBox(QStringLiteral("建立OleDropTarget失败"), QStringLiteral("Tarnwick"), MB_OK);
    m_state.Start();
    PlaceAtSavedPosition();
    m_timers.start(IDT_SCHEDULED_DOWNLOAD, PERIOD_SCHEDULED_DOWNLOAD_MS);
    m_timers.start(IDT_SCHEDULED_REVERIFY, PERIOD_SCHEDULED_REVERIFY_MS);
    if (TrayIconOn())
        AddTrayIcon();
    return true;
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
    const QPoint position = m_state.LoadWindowPosition(workArea(*this));
    setGeometry(position.x(), position.y(), settingsstore::kFloatWindowSize, settingsstore::kFloatWindowSize);
    update();
}

void CFloatWnd::SaveSettings() {
    ++m_settingsSaveCount;
    m_state.SaveSettings(pos());
}

void CFloatWnd::SetFloatIcon(int iconId) {
    m_floatIconId = iconId;
    m_floatIcon = LoadResPixmap(iconId);
    update();
}

void CFloatWnd::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRect(0, 0, width() - 1, height() - 1), kCornerEllipse / 2.0,
                            kCornerEllipse / 2.0);
    painter.drawPixmap(0, 1, m_floatIcon);
}

void CFloatWnd::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Moving as if the caption had been grabbed; where the window manager cannot, by hand.
    if (windowHandle() && windowHandle()->startSystemMove())
        return;
    m_dragging = true;
    m_dragOffset = event->globalPosition().toPoint() - pos();
}

void CFloatWnd::mouseMoveEvent(QMouseEvent* event) {
    if (m_dragging && (event->buttons() & Qt::LeftButton))
        move(event->globalPosition().toPoint() - m_dragOffset);
}

void CFloatWnd::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}

void CFloatWnd::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        ShowManager();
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
