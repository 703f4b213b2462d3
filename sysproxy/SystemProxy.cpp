#include "sysproxy/SystemProxy.h"

#include "sysproxy/GnomeSystemProxy.h"
#include "sysproxy/KdeSystemProxy.h"
#include "sysproxy/StoreSystemProxy.h"
#include "util/MessageBox.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

namespace {

std::unique_ptr<SystemProxy>& currentInstance() {
    static std::unique_ptr<SystemProxy> backend;
    return backend;
}

QMutex& reportedMutex() {
    static QMutex mutex;
    return mutex;
}

QSet<QString>& reportedFailures() {
    static QSet<QString> texts;
    return texts;
}

} // namespace

std::unique_ptr<SystemProxy> SystemProxy::Create(DesktopKind desktop) {
    switch (desktop) {
    case DesktopKind::Gnome: {
        auto gnome = std::make_unique<GnomeSystemProxy>();
        if (gnome->IsAvailable())
            return gnome;
        break;
    }
    case DesktopKind::Kde:
        return std::make_unique<KdeSystemProxy>();
    case DesktopKind::None:
        break;
    }
    return std::make_unique<StoreSystemProxy>();
}

std::unique_ptr<SystemProxy> SystemProxy::Create(const DesktopSession& session) {
    std::unique_ptr<SystemProxy> backend;
    if (session.kind == DesktopKind::None) {
        auto gnome = std::make_unique<GnomeSystemProxy>();
        if (gnome->IsAvailable() && gnome->BackendPersists())
            backend = std::move(gnome);
        else
            backend = std::make_unique<StoreSystemProxy>();
    } else {
        backend = Create(session.kind);
    }
    backend->SetSession(session);
    return backend;
}

LoginWrite SystemProxy::WriteProxyLogin(const QString&, const ProxyLogin& login) {
    return login.IsEmpty() ? LoginWrite::Kept : LoginWrite::NoPlace;
}

DesktopSession SystemProxy::Session() const {
    return m_session.value_or(DesktopSession{Desktop(), {}, true});
}

SwitchReach SystemProxy::Reach() const {
    const DesktopSession session = Session();
    switch (Desktop()) {
    case DesktopKind::Kde:
        return session.chromiumReadsSettings ? SwitchReach::AllBrowsers : SwitchReach::ChromiumDoesNotFollow;
    case DesktopKind::Gnome:
        // Also on an unknown desktop the GNOME settings are written; Chromium reads them only where
        // it takes the session for GNOME (DESKTOP_SESSION=gnome without a desktop it knows).
        return session.chromiumReadsSettings ? SwitchReach::AllBrowsers : SwitchReach::ChromiumDoesNotFollow;
    case DesktopKind::None:
        break;
    }
    return SwitchReach::ProgramOnly;
}

SystemProxy& SystemProxy::instance() {
    std::unique_ptr<SystemProxy>& backend = currentInstance();
    if (!backend)
        backend = Create(DetectSession());
    return *backend;
}

void SystemProxy::setInstance(std::unique_ptr<SystemProxy> backend) {
    currentInstance() = std::move(backend);
}

bool SystemProxy::ReportWriteFailure(const QString& text) {
    {
        QMutexLocker lock(&reportedMutex());
        if (reportedFailures().contains(text))
            return false;
        reportedFailures().insert(text);
    }
    ShowMessageBox(text, QCoreApplication::translate("SystemProxy", "无法完成操作"), MB_OK | MB_ICONWARNING);
    return false;
}

void SystemProxy::ForgetReportedWriteFailures() {
    QMutexLocker lock(&reportedMutex());
    reportedFailures().clear();
}

bool SystemProxy::ReportUnsupportedProxy(const QString& proxyServer) {
    return ReportWriteFailure(
        QCoreApplication::translate("SystemProxy",
                                    "桌面的代理设置只有 HTTP、HTTPS、FTP 和 SOCKS 代理，无法使用代理“%1”，"
                                    "浏览器和其他程序将不使用代理。")
            .arg(proxyServer));
}
