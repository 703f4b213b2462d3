#pragma once
// The application object: the single-instance guard, the start-up order and the main window.
// Constructed once, after the QApplication, by main().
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

    // False ends the program before its message loop runs: a second instance ends here silently.
    // A lock that cannot be taken for another reason is reported, and the program runs.
    bool InitInstance(const QString& lockPath = SingleInstanceLock::defaultLockPath());
    // Releases the single-instance lock and writes the settings store; gives the exit code.
    int ExitInstance(int exitCode);

    ProgramState m_state;
    CFloatWnd m_mainWnd{m_state};

private:
    static void ExportDesktopIcon();

    SingleInstanceLock m_instanceLock;
    std::unique_ptr<SignalWatcher> m_signals;
};
