#pragma once
// How the program lives on the desktop: the floating window visible only while a browser is in
// front, the tray icon, a shortcut on the desktop, the start with the session. The first two are
// stored in the section "Advanced Settings"; the other two are read back from the desktop each time
// (the desktop entry exists, the autostart entry starts something). The run settings dialog edits
// them; the floating window reads BrowserOnly() at every visibility check and TrayIcon() when it
// decides on its tray icon.
#include <QObject>

class RunSettings : public QObject {
    Q_OBJECT
public:
    explicit RunSettings(QObject* parent = nullptr);

    bool BrowserOnly() const { return m_browserOnly; }
    bool TrayIcon() const { return m_trayIcon; }
    bool AutoRun() const { return m_autoRun; }
    bool DesktopIcon() const { return m_desktopIcon; }
    void SetBrowserOnly(bool on) { m_browserOnly = on; }
    void SetTrayIcon(bool on) { m_trayIcon = on; }
    void SetAutoRun(bool on) { m_autoRun = on; }
    void SetDesktopIcon(bool on) { m_desktopIcon = on; }

    // The stored values and the desktop's state. A desktop folder that cannot be found leaves the
    // shortcut flag as it was.
    void LoadRunSettings();
    // Every step on every call, changed or not: both numbers written, trayIconApplied emitted, the
    // desktop entry written (and marked trusted) or deleted, the autostart entry written with the
    // running program's path or deleted. Failures are passed over in silence: the flags keep the
    // user's choice and the next load shows the real state.
    void ApplyRunSettings();

    // The program file that the shortcut and the autostart entry start; the running program's
    // file unless set (tests start a program of their choice).
    QString ProgramFile() const;
    void SetProgramFile(const QString& path) { m_programFile = path; }

Q_SIGNALS:
    // On every apply: the tray icon is to be shown (added unless it is there) or removed.
    void trayIconApplied(bool shown);

private:
    bool m_browserOnly = false;
    bool m_trayIcon = false;
    bool m_autoRun = false;
    bool m_desktopIcon = false;
    QString m_programFile;
};
