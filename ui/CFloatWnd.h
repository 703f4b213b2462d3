#pragma once
// The main window: a tiny round tool window floating above the others, showing whether a proxy is
// in use. It owns the manager dialog, drives all periodic work through its timers and saves the
// settings once when the program ends.
#include "app/ScheduleCounters.h"
#include "app/TimerTable.h"
#include "sysproxy/SystemProxySwitcher.h"
#include "ui/CProxyManagerDlg.h"

#include <QPixmap>
#include <QPoint>
#include <QWidget>
#include <functional>

class CFloatWnd : public QWidget {
    Q_OBJECT
public:
    CFloatWnd();
    ~CFloatWnd() override;

    // Creates the window: the creation handler (manager dialog, settings, timers 2 and 3, tray
    // icon), then timers 1, 4321 and 5432. False when the window could not be created.
    bool Create();

    // The handlers of the window's timers and commands.
    void OnTimer(int id);
    void OnCommand(int id);
    // The end-of-session step, effective once per run: saves the settings, removes the tray icon.
    void SaveAndRemoveTrayIcon();
    // The session is ending (the session manager asks to save): save; the session may end.
    void OnQueryEndSession();
    // SIGTERM or SIGHUP: save, then end the program.
    void OnTerminationSignal();

    void LoadSettings();
    void SaveSettings();
    void SetFloatIcon(int iconId);
    int FloatIconId() const { return m_floatIconId; }
    bool IsClosed() const { return m_closed != 0; }
    int SettingsSaveCount() const { return m_settingsSaveCount; }
    TimerTable& Timers() { return m_timers; }
    const ScheduleCounters& Counters() const { return m_counters; }

    // How the program's message loop is told to end (posted); tests replace it.
    using QuitFunction = std::function<void(int exitCode)>;
    static QuitFunction SetQuitFunction(QuitFunction quit);

    // Members, in the order the program knows them.
    int m_hidden = 1;        // 1 while hidden by the browser-only rule
    int m_targetAlpha = 255; // the opacity the window fades toward
    QString m_currentProxy;  // the entry text of the proxy applied to the system; empty for none
    CProxyManagerDlg m_managerDlg;
    SystemProxySwitcher m_proxySwitcher; // writes the desktop's proxy settings, reads them at start
    // Process-wide state.
    int m_trayBlinkState = 0;
    int m_currentOpacity = 255;

    // The system proxy texts that LoadSettings starts from.
    struct SystemProxyTexts {
        QString proxyServer; // "ProxyServer"
        QString proxyEnable; // "ProxyEnable" as decimal text
    };

    // Seams filled by the parts that own these operations.
    virtual void UpdateVisibility() {} // timer 1: the browser-only rule
    virtual void FadeStep() {}         // timer 4321: fading
    virtual void TrayBlinkStep() {}    // timer 5432: tray blinking
    virtual bool TrayIconOn() const { return m_managerDlg.TrayIconSetting(); }
    virtual void AddTrayIcon() {}
    virtual void RemoveTrayIcon() {}                   // deletes tray icon 101, added or not
    virtual void StartListDownload();                  // start-up and timer 2
    virtual bool RegisterDropTarget() { return true; } // text dropped on the window
    // Applies a proxy, or none (empty text), to the desktop; sets m_currentProxy and the icon.
    virtual void SwitchSystemProxy(const QString& text);
    virtual void ShowMainMenu(const QPoint& globalPosition); // menu 129
    virtual void ShowManager();
    virtual SystemProxyTexts ReadSystemProxyTexts() const; // where the system proxy is read from
    virtual ScheduleSettings CurrentScheduleSettings() const {
        return m_managerDlg.CurrentScheduleSettings();
    }
    virtual void SelectFavourites() { m_managerDlg.SelectFavourites(); }
    virtual void VerifySelected() { m_managerDlg.VerifySelected(); }
    virtual void VerifyAll() { m_managerDlg.VerifyAll(); }
    virtual void QuitVerifyWorkers() { m_managerDlg.QuitVerifyWorkers(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    bool OnCreate();
    void OnExit();
    static void PostQuit(int exitCode);

    int m_floatIconId = 0;
    QPixmap m_floatIcon;
    int m_closed = 0;
    int m_settingsSaveCount = 0;
    bool m_created = false;
    ScheduleCounters m_counters;
    TimerTable m_timers;
    QPoint m_dragOffset;
    bool m_dragging = false;
};
