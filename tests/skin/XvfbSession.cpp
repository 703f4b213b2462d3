#include "XvfbSession.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <unistd.h>

namespace testsupport {

namespace {

const QStringList& neededPrograms() {
    static const QStringList programs{QStringLiteral("Xvfb"),    QStringLiteral("openbox"),
                                      QStringLiteral("xdotool"), QStringLiteral("xwininfo"),
                                      QStringLiteral("xprop"),   QStringLiteral("import")};
    return programs;
}

// A pointer step needs a moment for the server, the window manager and the client to see it.
constexpr int kSettleMs = 150;

} // namespace

QStringList XvfbSession::MissingPrograms() {
    QStringList missing;
    for (const QString& program : neededPrograms())
        if (QStandardPaths::findExecutable(program).isEmpty())
            missing << program;
    return missing;
}

bool XvfbSession::Start() {
    // Displays from a number of this process's own, so that parallel test programs do not meet.
    for (int attempt = 0; attempt < 20; ++attempt) {
        const int number = 300 + (static_cast<int>(::getpid()) * 7 + attempt * 13) % 600;
        if (QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
            continue;
        m_display = QStringLiteral(":%1").arg(number);
        if (!m_server.Start(QStandardPaths::findExecutable(QStringLiteral("Xvfb")),
                            {m_display, QStringLiteral("-screen"), QStringLiteral("0"),
                             QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                             QStringLiteral("tcp")},
                            {}))
            continue;
        const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
        QDeadlineTimer deadline(10000);
        while (!QFileInfo::exists(socket) && m_server.IsRunning() && !deadline.hasExpired())
            QThread::msleep(20);
        if (m_server.IsRunning() && QFileInfo::exists(socket))
            break;
        m_log += m_server.Output();
        m_server.Stop();
        m_display.clear();
    }
    if (m_display.isEmpty()) {
        m_log += QStringLiteral("no free display for Xvfb\n");
        return false;
    }
    if (!m_windowManager.Start(QStandardPaths::findExecutable(QStringLiteral("env")),
                               {QStringLiteral("DISPLAY=") + m_display, QStringLiteral("openbox")}, {}) ||
        !WaitForWindowManager(10000)) {
        m_log += m_windowManager.Output();
        m_log += QStringLiteral("openbox did not come up\n");
        return false;
    }
    return true;
}

bool XvfbSession::WaitForWindowManager(int timeoutMs) const {
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired() && m_windowManager.IsRunning()) {
        if (Run(QStringLiteral("xprop"),
                {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                .contains(QStringLiteral("window id")))
            return true;
        QThread::msleep(50);
    }
    return false;
}

QString XvfbSession::Run(const QString& program, const QStringList& arguments, int timeoutMs) const {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    process.setProcessEnvironment(environment);
    process.start(QStandardPaths::findExecutable(program), arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

qulonglong XvfbSession::FindWindow(const QString& title, int timeoutMs) const {
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        const QString found =
            Run(QStringLiteral("xdotool"),
                {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                 QStringLiteral("^") + title + QStringLiteral("$")})
                .trimmed();
        if (!found.isEmpty())
            return found.section(QLatin1Char('\n'), 0, 0).toULongLong();
        QThread::msleep(50);
    }
    return 0;
}

QRect XvfbSession::WindowRect(qulonglong window) const {
    const QString info = Run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window)});
    const auto value = [&info](const char* name) {
        const QRegularExpression pattern(QString::fromLatin1(name) + QStringLiteral(":\\s+(-?\\d+)"));
        const QRegularExpressionMatch match = pattern.match(info);
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    };
    if (!info.contains(QStringLiteral("IsViewable")))
        return {};
    return QRect(value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"),
                 value("Height"));
}

void XvfbSession::MovePointer(QPoint to) const {
    Run(QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(to.x()), QString::number(to.y())});
    QThread::msleep(kSettleMs);
}

void XvfbSession::PressButton() const {
    Run(QStringLiteral("xdotool"), {QStringLiteral("mousedown"), QStringLiteral("1")});
    QThread::msleep(kSettleMs);
}

void XvfbSession::ReleaseButton() const {
    Run(QStringLiteral("xdotool"), {QStringLiteral("mouseup"), QStringLiteral("1")});
    QThread::msleep(kSettleMs);
}

QString XvfbSession::Screenshot(const QString& file) const {
    Run(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), file});
    return file;
}

} // namespace testsupport
