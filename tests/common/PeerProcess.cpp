#include "PeerProcess.h"

#include "LoopbackPorts.h"

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace testsupport {

PeerProcess::PeerProcess() = default;

PeerProcess::~PeerProcess() {
    Stop();
}

QString PeerProcess::WorkDir() const {
    return m_dir.path();
}

bool PeerProcess::Start(const QString& program, const QStringList& arguments, const QList<quint16>& ports,
                        int timeoutMs) {
    Stop();
    m_output.clear();
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->setWorkingDirectory(m_dir.path());
    m_process->setChildProcessModifier([] {
        // Its own process group, so that Stop() reaches the processes it forks; and it dies
        // with the test program.
        ::setsid();
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    });
    m_process->start(program, arguments);
    if (!m_process->waitForStarted(timeoutMs)) {
        m_output = m_process->errorString();
        m_process.reset();
        return false;
    }
    for (const quint16 port : ports) {
        if (!WaitUntilAccepting(port, timeoutMs) || m_process->state() != QProcess::Running) {
            Stop();
            return false;
        }
    }
    return true;
}

void PeerProcess::Stop() {
    if (!m_process) {
        return;
    }
    if (m_process->state() != QProcess::NotRunning) {
        const qint64 pid = m_process->processId();
        if (pid > 0) {
            ::kill(static_cast<pid_t>(-pid), SIGKILL); // the whole group
        }
        m_process->kill();
        m_process->waitForFinished(5000);
    }
    m_output += QString::fromLocal8Bit(m_process->readAll());
    m_process.reset();
}

void PeerProcess::Terminate(int timeoutMs) {
    if (m_process && m_process->state() != QProcess::NotRunning) {
        const qint64 pid = m_process->processId();
        if (pid > 0) {
            ::kill(static_cast<pid_t>(-pid), SIGTERM);
        }
        m_process->waitForFinished(timeoutMs);
    }
    Stop();
}

bool PeerProcess::IsRunning() const {
    return m_process && m_process->state() == QProcess::Running;
}

qint64 PeerProcess::ProcessId() const {
    return IsRunning() ? m_process->processId() : 0;
}

QString PeerProcess::Output() const {
    if (m_process) {
        m_output += QString::fromLocal8Bit(m_process->readAll());
    }
    return m_output;
}

} // namespace testsupport
