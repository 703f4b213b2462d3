#pragma once
// The main window: a tiny round tool window floating above the others, showing whether a proxy is
// in use. It shows the program's state (held by the application), owns the manager dialog, drives
// all periodic work through its timers and saves the settings once when the program ends.
#include "app/ProgramState.h"
#include "app/TimerTable.h"
#include "ui/CProxyManagerDlg.h"

#include <QPixmap>
#include <QPoint>
#include <QWidget>
#include <functional>

class CFloatWnd : public QWidget {
    Q_OBJECT
public:
    explicit CFloatWnd(ProgramState& state);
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
    ProgramState& State() const { return m_state; }
    // The entry text of the proxy applied to the desktop; empty for none.
    QString CurrentProxy() const { return m_state.CurrentProxy(); }

    // How the program's message loop is told to end (posted); tests replace it.
    using QuitFunction = std::function<void(int exitCode)>;
    static QuitFunction SetQuitFunction(QuitFunction quit);

    CProxyManagerDlg m_managerDlg;

    // Seams filled by the parts that own these operations.
    virtual void UpdateVisibility() {} // timer 1: the browser-only rule
    virtual void FadeStep() {}         // timer 4321: fading
    virtual void TrayBlinkStep() {}    // timer 5432: tray blinking
    virtual bool TrayIconOn() const { return m_managerDlg.TrayIconSetting(); }
    virtual void AddTrayIcon() {}
    virtual void RemoveTrayIcon() {}                   // deletes tray icon 101, added or not
    virtual bool RegisterDropTarget() { return true; } // text dropped on the window
    // Applies a proxy, or none (empty text), to the desktop; the icon follows.
    virtual void SwitchSystemProxy(const QString& text);
    virtual void ShowMainMenu(const QPoint& globalPosition); // menu 129
    virtual void ShowManager();
    virtual void VerifyAll() { m_state.VerifyAll(); }
    virtual void QuitVerifyWorkers() { m_state.QuitVerifyWorkers(); }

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
    // The saved position, brought into the work area, and the final size.
    void PlaceAtSavedPosition();
    void OnExit();
    static void PostQuit(int exitCode);

    ProgramState& m_state;
    int m_floatIconId = 0;
    QPixmap m_floatIcon;
    int m_closed = 0;
    int m_settingsSaveCount = 0;
    bool m_created = false;
    TimerTable m_timers;
    QPoint m_dragOffset;
    bool m_dragging = false;
};
