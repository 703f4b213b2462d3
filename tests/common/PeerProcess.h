#pragma once
// One external server program run for a test: started in a temporary working folder, waited for
// until its port accepts, and killed (with every process it forked) when the object goes away,
// also when a test fails half-way. Should the test program itself die, the kernel kills the peer.
//
//     testsupport::PeerProcess peer;
//     QVERIFY2(peer.Start("/usr/bin/microsocks", {"-i", "127.0.0.1", "-p", "1080"}, 1080), "...");
//
// Each kind of peer (TinyProxyPeer, MicroSocksPeer, SshSocksPeer, FtpPeer, MisbehavingPeer,
// HttpDestinationPeer) is a LoopbackPeer that wraps it.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace testsupport {

class PeerProcess {
public:
    PeerProcess();
    ~PeerProcess(); // Stop()
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    // The temporary folder the program runs in (for config, log and pid files); exists before
    // Start() so that configs can be written into it.
    QString WorkDir() const;
    QString WorkFile(const QString& name) const { return WorkDir() + QLatin1Char('/') + name; }

    // Starts program and waits until every one of ports accepts; false (with the program stopped
    // and its output kept for Output()) when it did not come up within timeoutMs.
    bool Start(const QString& program, const QStringList& arguments, const QList<quint16>& ports,
               int timeoutMs = 10000);
    void Stop();
    // Asks the program and every process it forked to end (SIGTERM), so that they can remove what
    // they made outside their folder (an X server's lock file and sockets, say); Stop() after
    // `timeoutMs` for whatever is left.
    void Terminate(int timeoutMs = 3000);
    bool IsRunning() const;
    // The program's process id; 0 while it does not run.
    qint64 ProcessId() const;
    // What the program wrote to stdout and stderr so far.
    QString Output() const;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_process;
    mutable QString m_output;
};

} // namespace testsupport
