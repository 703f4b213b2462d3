#include "x11/X11Tools.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

namespace x11test {
namespace {

testsupport::XvfbSession*& current() {
    static testsupport::XvfbSession* session = nullptr;
    return session;
}

} // namespace

testsupport::XvfbSession* Session() {
    return current();
}

void SetSession(testsupport::XvfbSession* session) {
    current() = session;
}

bool WaitFor(const std::function<bool()>& predicate, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!predicate()) {
        if (deadline.hasExpired())
            return false;
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
    return true;
}

QString RunTool(const QString& program, const QStringList& arguments, int timeoutMs) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        process.kill();
        process.waitForFinished(1000);
        return QString();
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

void DoubleClick() {
    const QString down = QStringLiteral("mousedown"), up = QStringLiteral("mouseup"),
                  left = QStringLiteral("1");
    RunTool(QStringLiteral("xdotool"), {down, left, up, left, down, left, up, left});
}

} // namespace x11test
