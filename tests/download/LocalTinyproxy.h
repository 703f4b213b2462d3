/*
 * Runs tinyproxy as a child process on a port the system picked. start() makes up to five
 * attempts, each of which finds a port, writes the configuration, launches the program and polls
 * until a connection succeeds; a failed attempt is stopped before the next. The port, log and
 * process state always belong to the latest attempt.
 */
#pragma once
// A real tinyproxy on 127.0.0.1 for the download tests, started in the foreground with an
// unprivileged configuration (its log and pid file in a temporary folder) and stopped with the
// fixture. log() reads what it wrote, so a test can see that a request went through it.
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

class LocalTinyproxy {
public:
    ~LocalTinyproxy() { stop(); }

    static bool available() { return !QStandardPaths::findExecutable(QStringLiteral("tinyproxy")).isEmpty(); }

    bool start() {
        // The port is free only until another process takes it between the probe and tinyproxy's
        // own bind, so each attempt picks a new one.
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (startOnce())
                return true;
            stop();
        }
        return false;
    }

    void stop() {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        // A polite stop gets three seconds before the process is killed.
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }

    quint16 port() const { return m_port; }
    QString proxyServerText() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }

    QString log() const {
        QFile file(m_dir.filePath(QStringLiteral("tinyproxy.log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private:
    bool startOnce() {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0))
            return false;
        m_port = probe.serverPort();
        // Released first, or tinyproxy could not bind the same port.
        probe.close();

        const QString config = m_dir.filePath(QStringLiteral("tinyproxy.conf"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        file.write(QStringLiteral("Port %1\nListen 127.0.0.1\nTimeout 30\nLogFile \"%2\"\nLogLevel Info\n"
                                  "PidFile \"%3\"\nMaxClients 20\nAllow 127.0.0.1\n")
                       .arg(m_port)
                       .arg(m_dir.filePath(QStringLiteral("tinyproxy.log")),
                            m_dir.filePath(QStringLiteral("tinyproxy.pid")))
                       .toUtf8());
        file.close();

        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral("tinyproxy"), {QStringLiteral("-d"), QStringLiteral("-c"), config});
        if (!m_process.waitForStarted(3000))
            return false;
        // An accepted connection is the sign of readiness. Fifty rounds of at most 100 ms
        // connecting and 50 ms waiting give up after about 7.5 seconds.
        for (int wait = 0; wait < 50; ++wait) {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, m_port);
            if (socket.waitForConnected(100))
                return true;
            // A process that has already exited ends the attempt at once.
            if (m_process.state() == QProcess::NotRunning)
                return false;
            QTest::qWait(50);
        }
        return false;
    }

    // Declared before the process, so the folder with its configuration and log outlives it.
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
};
