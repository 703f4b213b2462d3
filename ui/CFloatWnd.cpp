#include "ui/CFloatWnd.h"

#include "app/RegistryHelpers.h"
#include "app/SettingNames.h"
#include "app/SettingsStore.h"
#include "platform/Registry.h"
#include "platform/SystemProxy.h"
#include "res/ResIcons.h"
#include "res/StringTable.h"
#include "res/resource.h"
#include "sysproxy/ProxyMenu.h"
#include "sysproxy/ProxyMenuBuilder.h"
#include "util/MessageBox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>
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

CFloatWnd::CFloatWnd() : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint) {
    m_timers.setHandler([this](int id) { OnTimer(id); });
    // The end of a verification run applies the best proxy through the main window.
    m_managerDlg.m_scheduler.SetSwitchSystemProxy([this](const QString& text) { SwitchSystemProxy(text); });
    connect(&m_proxySwitcher, &SystemProxySwitcher::iconChanged, this, &CFloatWnd::SetFloatIcon);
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
    LoadSettings();
    if (CurrentScheduleSettings().autoDownload)
        StartListDownload();
    m_timers.start(IDT_SCHEDULED_DOWNLOAD, PERIOD_SCHEDULED_DOWNLOAD_MS);
    m_timers.start(IDT_SCHEDULED_REVERIFY, PERIOD_SCHEDULED_REVERIFY_MS);
    if (TrayIconOn())
        AddTrayIcon();
    return true;
}

// An automatic list download: the list URL into the job, "Download.txt" in the data folder, and the
// job's wait starts; the progress stays hidden.
void CFloatWnd::StartListDownload() {
    m_managerDlg.m_listDownloader.StartListDownload(false);
}

void CFloatWnd::OnTimer(int id) {
    switch (id) {
    case IDT_UPDATE_VISIBILITY:
        UpdateVisibility();
        break;
    case IDT_SCHEDULED_DOWNLOAD:
        if (m_counters.HourTick(CurrentScheduleSettings())) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            StartListDownload();
            QApplication::restoreOverrideCursor();
        }
        break;
    case IDT_SCHEDULED_REVERIFY: {
        const ScheduleSettings schedule = CurrentScheduleSettings();
        if (m_counters.MinuteTick(schedule)) {
            if (schedule.favouritesOnly) {
                SelectFavourites();
                VerifySelected();
            } else {
                VerifyAll();
            }
        }
        break;
    }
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
    if (OnProxyMenuCommand(id, m_managerDlg.m_model,
                           [this](const QString& text) { SwitchSystemProxy(text); }))
        return;
    switch (id) {
    case ID_SETTINGS:
        ShowManager();
        break;
    case ID_NO_PROXY:
        m_currentProxy.clear();
        SwitchSystemProxy(m_currentProxy);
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

CFloatWnd::SystemProxyTexts CFloatWnd::ReadSystemProxyTexts() const {
    SystemProxy& desktop = m_proxySwitcher.Backend();
    return {desktop.ReadProxyServer(), QString::number(desktop.ReadProxyEnable())};
}

void CFloatWnd::SwitchSystemProxy(const QString& text) {
    // The switcher sets the icon through its signal; m_currentProxy stays the window's own record.
    m_proxySwitcher.SetCurrentProxy(m_currentProxy);
    m_proxySwitcher.SwitchSystemProxy(text);
    m_currentProxy = m_proxySwitcher.CurrentProxy();
}

void CFloatWnd::LoadSettings() {
    const SystemProxyTexts texts = ReadSystemProxyTexts();
    const settingsstore::SystemProxy system =
        settingsstore::ParseSystemProxy(texts.proxyServer, texts.proxyEnable);
    m_currentProxy = system.serverText;
    if (!system.serverText.isEmpty())
        m_managerDlg.m_model.AddProxy(system.serverText, true);
    if (system.enabled) {
        SetFloatIcon(IDI_PROXY_ON);
    } else {
        m_currentProxy.clear();
    }

    const QPoint position = settingsstore::LoadWindowPosition(workArea(*this));
    setGeometry(position.x(), position.y(), settingsstore::kFloatWindowSize, settingsstore::kFloatWindowSize);
    update();

    settingsstore::LoadProxyList(m_managerDlg.m_model);
    m_managerDlg.m_model.UpdateStatusText();
}

void CFloatWnd::SaveSettings() {
    ++m_settingsSaveCount;
    settingsstore::SaveWindowPosition(pos());
    settingsstore::SaveProxyList(m_managerDlg.m_model);
    // The session may end right after this: write the store now rather than at the next idle moment.
    Registry::instance().flush();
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
    if (m_currentProxy.isEmpty())
        items.CheckMenuItem(ID_NO_PROXY, true);
    m_managerDlg.BuildProxyMenu(items, m_currentProxy);

    QMenu menu(this);
    for (const ProxyMenuItem& item : items.Items()) {
        if (item.command == 0) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(item.text);
        action->setCheckable(item.checked);
        action->setChecked(item.checked);
        const int id = item.command;
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    }
    menu.exec(globalPosition);
}
