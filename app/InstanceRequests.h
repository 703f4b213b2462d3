#pragma once
// The running desktop program listens on a local socket beside its single-instance lock; a second
// start asks it through that socket to show the proxy manager, raised and with the focus, and then
// ends. The lock stays the rule of who runs: only the holder of the lock listens, and it removes
// whatever a crashed holder left at the socket's path. Only requests from processes of the same
// user are answered, whatever the folder's rights (the temporary folder, where the lock lives
// without $XDG_RUNTIME_DIR, is shared by all users).
#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

class InstanceRequests : public QObject {
    Q_OBJECT
public:
    explicit InstanceRequests(QObject* parent = nullptr);
    ~InstanceRequests() override;

    // The socket's path for a lock file: the lock's path with ".socket" in place of ".lock".
    static QString SocketPathFor(const QString& lockPath);

    // Called by the holder of the lock. False when the socket cannot be made (a second start then
    // ends without a word, as it did before there was a socket).
    bool Listen(const QString& lockPath);
    void Close();

    // Called by a start that found the lock held by the desktop program: true when the running one
    // answered. Waits up to `timeoutMs` for the socket, which the holder makes once its windows are
    // made.
    static bool AskToShowManager(const QString& lockPath, int timeoutMs = 3000);

Q_SIGNALS:
    void showManagerRequested();

private:
    void takeConnection();
    void readRequest(QLocalSocket* socket);

    QLocalServer* m_server = nullptr;
};
