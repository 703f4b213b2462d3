#pragma once
// Turns SIGTERM, SIGHUP and SIGINT (the session or the terminal ending the program) into a Qt
// signal on the event loop: the handler only writes a byte into a pipe, and a socket notifier
// reads it on the thread that created the watcher. One watcher may exist at a time.
#include <QObject>

class QSocketNotifier;

class SignalWatcher : public QObject {
    Q_OBJECT
public:
    explicit SignalWatcher(QObject* parent = nullptr);
    ~SignalWatcher() override; // restores the previous handlers

    bool isInstalled() const { return m_notifier != nullptr; }

Q_SIGNALS:
    void terminationRequested(int signalNumber);

private:
    void readPipe();

    QSocketNotifier* m_notifier = nullptr;
};
