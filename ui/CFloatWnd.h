#pragma once
// The main window: a tiny round tool window floating above the others, showing whether a proxy is
// in use. It shows the program's state (held by the application), owns the manager dialog and the
// tray icon, drives all periodic work through its timers and saves the settings once when the
// program ends. The fade's numbers are WindowFade's, the tray icon's own work TrayIcon's.
#include "app/ProgramState.h"
#include "app/TimerTable.h"
#include "app/WindowFade.h"
#include "platform/DesktopWindows.h"
#include "ui/CProxyDropTarget.h"
#include "ui/CProxyManagerDlg.h"
#include "ui/TrayIcon.h"

#include <QPixmap>
#include <QPoint>
#include <QWidget>
#include <functional>
#include <memory>

class CFloatWnd : public QWidget {
    Q_OBJECT
public:
    explicit CFloatWnd(ProgramState& state);
    ~CFloatWnd() override;

    // Creates the window: the creation handler (manager dialog, settings, IDT_SCHEDULED_DOWNLOAD
    // and IDT_SCHEDULED_REVERIFY, tray icon), then IDT_UPDATE_VISIBILITY, IDT_FADE and
    // IDT_TRAY_BLINK. False when the window could not be created.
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

    // The manager dialog, made by Create() and shown by ShowManager().
    CProxyManagerDlg& ManagerDlg() { return m_managerDlg; }
    const CProxyManagerDlg& ManagerDlg() const { return m_managerDlg; }

    // IDT_UPDATE_VISIBILITY, the browser-only rule: visible while a browser or one of the program's own
    // windows is in front (always, with the rule off or where the window in front cannot be read).
    virtual void UpdateVisibility();
    // Hides the window (and takes it off the top) or shows it above the others, not activated.
    void HideFloatWnd(bool hide);
    bool IsHiddenByRule() const { return m_hidden != 0; }
    // Where the browser rule reads the window in front; null where none can be read. Create()
    // takes the display's own source unless one was set.
    void SetDesktopWindows(std::unique_ptr<DesktopWindows> desktop);
    DesktopWindows* Desktop() const { return m_desktop.get(); }
    // The program's windows that keep the floating window visible when they are in front: this
    // window, the manager dialog and its download progress, download settings and verify
    // settings dialogs, those that exist on the display.
    QList<DesktopWindows::WindowId> OwnRuleWindows() const;

    // IDT_FADE: opaque (step 57) while the pointer is over the window's square or a verification
    // runs, else toward 80 (step 24).
    virtual void FadeStep();
    // One step of `step` toward `target` (limited to 0..255). The opacity is stored even where
    // the display cannot show it.
    void FadeTo(int target, int step);
    int CurrentOpacity() const { return m_fade.Opacity(); }
    int TargetAlpha() const { return m_fade.Target(); }

    // The tray icon: the window decides when it is there (the tray icon setting, the run settings'
    // apply, the end of the session) and whether its IDT_TRAY_BLINK tick blinks (the setting on
    // and a verification running); the icon's double click opens the manager, its right click
    // makes this window active and shows the main menu at the pointer.
    TrayIcon& Tray() { return m_tray; }
    const TrayIcon& Tray() const { return m_tray; }
    virtual void TrayBlinkStep() { m_tray.BlinkStep(TrayIconOn() && VerificationRunning()); }
    virtual bool TrayIconOn() const { return m_state.Run().TrayIcon(); }
    virtual void AddTrayIcon() { m_tray.Add(); }
    virtual void RemoveTrayIcon() { m_tray.Remove(); }

    virtual bool RegisterDropTarget();
    CProxyDropTarget& DropTarget() { return m_dropTarget; }
    // WM_PROXY_DROPPED: every line of the text is added as a normal entry, then the summary.
    void OnProxyDropped(const QString& text);

    // Applies a proxy, or none (empty text), to the desktop; the icon follows.
    virtual void SwitchSystemProxy(const QString& text);
    virtual void ShowMainMenu(const QPoint& globalPosition); // IDR_MAIN_MENU
    virtual void ShowManager();
    virtual void VerifyAll() { m_state.VerifyAll(); }
    virtual void QuitVerifyWorkers() { m_state.QuitVerifyWorkers(); }
    bool VerificationRunning() const;

    void setVisible(bool visible) override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool OnCreate();
    // The saved position, brought onto a screen, and the final size.
    void PlaceAtSavedPosition();
    // Moves the window back onto the screen nearest to it when part of it left every screen.
    void KeepOnScreen();
    // Moves the window under the pointer by the offset taken at the press, kept on the screen.
    void FollowPointer(const QPoint& global);
    void ShowOpacity();
    void OnExit();
    static void PostQuit(int exitCode);

    ProgramState& m_state;
    CProxyManagerDlg m_managerDlg;
    TrayIcon m_tray;
    int m_hidden = 1;
    int m_floatIconId = 0;
    QPixmap m_floatIcon;
    WindowFade m_fade;
    int m_closed = 0;
    int m_settingsSaveCount = 0;
    bool m_created = false;
    bool m_showingByRule = false;
    TimerTable m_timers;
    std::unique_ptr<DesktopWindows> m_desktop;
    CProxyDropTarget m_dropTarget;
    // A left press waits for the pointer to travel the drag distance before the window moves, so
    // that clicks and double clicks reach the window.
    QPoint m_pressPosition; // global
    bool m_leftPressed = false;
    QPoint m_dragOffset;
    bool m_dragging = false;
};
