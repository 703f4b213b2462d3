#include "app/TimerTable.h"

#include <QTimer>
#include <algorithm>

TimerTable::TimerTable(QObject* parent) : QObject(parent) {}

TimerTable::~TimerTable() = default;

void TimerTable::setHandler(Handler handler) {
    m_handler = std::move(handler);
}

void TimerTable::start(int id, int periodMs, bool singleShot) {
    Entry& entry = m_timers[id];
    if (!entry.timer) {
        entry.timer = new QTimer(this);
        connect(entry.timer, &QTimer::timeout, this, [this, id] {
            if (isSingleShot(id))
                stop(id);
            if (m_handler)
                m_handler(id);
        });
    }
    entry.order = m_nextOrder++;
    entry.timer->setSingleShot(singleShot);
    entry.timer->setTimerType(Qt::CoarseTimer);
    entry.timer->start(periodMs);
}

void TimerTable::stop(int id) {
    const auto it = m_timers.find(id);
    if (it == m_timers.end())
        return;
    it->timer->stop();
}

bool TimerTable::isActive(int id) const {
    const auto it = m_timers.constFind(id);
    return it != m_timers.cend() && it->timer->isActive();
}

int TimerTable::period(int id) const {
    return isActive(id) ? m_timers.value(id).timer->interval() : -1;
}

bool TimerTable::isSingleShot(int id) const {
    const auto it = m_timers.constFind(id);
    return it != m_timers.cend() && it->timer->isSingleShot();
}

QList<int> TimerTable::activeIds() const {
    QList<int> ids;
    for (auto it = m_timers.cbegin(); it != m_timers.cend(); ++it)
        if (it->timer->isActive())
            ids << it.key();
    std::sort(ids.begin(), ids.end(),
              [this](int a, int b) { return m_timers.value(a).order < m_timers.value(b).order; });
    return ids;
}

void TimerTable::fire(int id) {
    if (isSingleShot(id))
        stop(id);
    if (m_handler)
        m_handler(id);
}
