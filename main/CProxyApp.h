#pragma once
// The application object: the single-instance guard, the start-up order and the main window.
// Constructed once, after the QApplication, by main().
#include "app/InstanceRequests.h"
#include "app/SignalWatcher.h"
#include "app/SingleInstanceLock.h"
#include "ui/CFloatWnd.h"

#include <memory>

class CProxyApp {
public:
    CProxyApp();
    ~CProxyApp();
    CProxyApp(const CProxyApp&) = delete;
    CProxyApp& operator=(const CProxyApp&) = delete;

    // The names the program goes by. It has no display name: Qt's X11 integration would add one to
    // every caption ("请确认 — 塔恩维克"), and the taskbar and the window manager are to show each
    // caption as it is.
    static void SetApplicationIdentity();

    // False ends the program before its message loop runs: a second instance asks the running one
    // to show its manager and ends here, a start while a command of the command line changes the
    // store ends with a word on it. A lock
    // that cannot be taken for another reason is reported, and the program runs.
    bool InitInstance(const QString& lockPath = SingleInstanceLock::defaultLockPath());
    // Writes the settings store and releases the single-instance lock; gives the exit code, 1 in
    // place of 0 when the store could not be written (said on standard error, never in a box).
    int ExitInstance(int exitCode);

    ProgramState m_state;
    CFloatWnd m_mainWnd{m_state};

private:
    static void ExportDesktopIcon();
    static QString CommandLineHoldsTheStoreText(const QString& processNote);

    SingleInstanceLock m_instanceLock;
    InstanceRequests m_instanceRequests;
    std::unique_ptr<SignalWatcher> m_signals;
};
