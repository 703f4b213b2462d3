#pragma once
// Window timers keyed by their numbers (IDT_* in res/resource.h): start, stop, read the period, and
// fire one by hand (tests and callers that need "as if the timer had ticked").
#include <QHash>
#include <QObject>
#include <functional>

class QTimer;

class TimerTable : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(int id)>;

    explicit TimerTable(QObject* parent = nullptr);
    ~TimerTable() override;

    // Called with the timer's number at every tick.
    void setHandler(Handler handler);

    // Starts timer `id` with `periodMs`, replacing it when it already runs.
    void start(int id, int periodMs, bool singleShot = false);
    void stop(int id);
    bool isActive(int id) const;
    // The period of a running timer; -1 when it is not running.
    int period(int id) const;
    bool isSingleShot(int id) const;
    // The numbers of the running timers, in the order they were started.
    QList<int> activeIds() const;
    // Runs the handler for `id` now, as a tick would (a one-shot timer stops first).
    void fire(int id);

private:
    struct Entry {
        QTimer* timer = nullptr;
        qint64 order = 0;
    };
    QHash<int, Entry> m_timers;
    qint64 m_nextOrder = 0;
    Handler m_handler;
};
