#include "main/CProxyApp.h"

#include "platform/RegFileRegistry.h"
#include "platform/Registry.h"
#include "platform/ShellHelpers.h"
#include "res/ResIcons.h"
#include "res/resource.h"
#include "util/MessageBox.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QSessionManager>

#include <csignal>
#include <cstdio>

CProxyApp::CProxyApp() = default;

CProxyApp::~CProxyApp() = default;

void CProxyApp::SetApplicationIdentity() {
    QCoreApplication::setApplicationName(QStringLiteral("Tarnwick"));
    QCoreApplication::setOrganizationName(QStringLiteral("Quillmoor"));
    // The installed entry, tarnwick.desktop: a Wayland compositor finds the icon and the name
    // of the window through it.
    QGuiApplication::setDesktopFileName(QStringLiteral("tarnwick"));
}

bool CProxyApp::InitInstance(const QString& lockPath) {
    // A write past a file-size limit fails (EFBIG) and is reported like any failed save, instead of
    // ending the program with the session's changes unsaved.
    std::signal(SIGXFSZ, SIG_IGN);
    switch (m_instanceLock.acquire(lockPath)) {
    case SingleInstanceLock::Outcome::HeldByRunningOne:
        // Another instance runs: it shows its manager. A command of the command line that changes
        // the store holds it only until it ends, and has no window to bring forward: say so.
        if (m_instanceLock.runningHolder() == SingleInstanceLock::Holder::CommandLine)
            ShowMessageBox(CommandLineHoldsTheStoreText(m_instanceLock.runningProcessNote()), {},
                           MB_OK | MB_ICONINFORMATION);
        else
            InstanceRequests::AskToShowManager(lockPath);
        return false;
    case SingleInstanceLock::Outcome::Unavailable:
        ShowMessageBox(QCoreApplication::translate(
                           "CProxyApp",
                           "无法确认塔恩维克是否已在运行：%1。\n\n程序照常启动。如果已有一个塔恩维克在运行，"
                           "请退出其中一个，以免两者的设置互相覆盖。")
                           .arg(m_instanceLock.errorString()),
                       {}, MB_OK | MB_ICONWARNING);
        break;
    case SingleInstanceLock::Outcome::Acquired:
        break;
    }
    ExportDesktopIcon();
    m_state.AnnounceRuns(true);
    if (!m_mainWnd.Create())
        return false;
    m_mainWnd.show();
    if (m_instanceLock.isHeld() && m_instanceRequests.Listen(lockPath))
        QObject::connect(&m_instanceRequests, &InstanceRequests::showManagerRequested, &m_mainWnd,
                         [this] { m_mainWnd.ShowManager(); });

    // The session ends: the session manager asks to save, or the process gets SIGTERM or SIGHUP.
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QObject::connect(gui, &QGuiApplication::commitDataRequest, &m_mainWnd,
                         [this](QSessionManager&) { m_mainWnd.OnQueryEndSession(); });
        gui->setQuitOnLastWindowClosed(false); // the manager dialog may be the last window closed
    }
    m_signals = std::make_unique<SignalWatcher>();
    QObject::connect(m_signals.get(), &SignalWatcher::terminationRequested, &m_mainWnd,
                     [this](int) { m_mainWnd.OnTerminationSignal(); });
    return true;
}

QString CProxyApp::CommandLineHoldsTheStoreText(const QString& processNote) {
    return QCoreApplication::translate("CProxyApp",
                                       "塔恩维克的命令行程序 tarnwick-cli 正在修改代理列表或设置%1。\n\n"
                                       "请等这个命令结束后再启动塔恩维克。")
        .arg(processNote);
}

void CProxyApp::ExportDesktopIcon() {
    // Desktop entries name the program icon by file; write it once where they can find it.
    const QString file = DesktopIconFile();
    if (!QFileInfo::exists(file))
        LoadResIcon(IDR_MAINFRAME).pixmap(64, 64).save(file, "PNG");
}

int CProxyApp::ExitInstance(int exitCode) {
    m_signals.reset();
    // Written before the lock goes, so that no command of the command line writes in between.
    const bool saved = Registry::instance().flush();
    m_instanceRequests.Close();
    m_instanceLock.release();
    if (saved)
        return exitCode;
    // The last save: nobody may be there to answer a box (the session is ending), so the failure
    // goes to standard error and into the exit code. A store that is read only for the run was
    // never to be written, and said so at the start.
    const auto* file = dynamic_cast<const RegFileRegistry*>(&Registry::instance());
    const QString reason = file ? file->lastSaveError() : QString();
    if (reason.isEmpty())
        return exitCode;
    std::fprintf(stderr, "tarnwick: %s\n",
                 QCoreApplication::translate("CProxyApp", "无法保存设置到 %1：%2")
                     .arg(file->filePath(), reason)
                     .toUtf8()
                     .constData());
    return exitCode != 0 ? exitCode : 1;
}
