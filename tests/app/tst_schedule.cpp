#include "common/TestRegistry.h"

#include "app/SingleInstanceLock.h"
#include "app/TimerTable.h"
#include "settings/ScheduleCounters.h"

#include <QTemporaryDir>
#include <QTest>

using Ticks = QList<int>;

class TestScheduleCounters : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void hourTicks_data() {
        QTest::addColumn<bool>("autoDownload");
        QTest::addColumn<int>("interval");
        QTest::addColumn<Ticks>("firing"); // the ticks (from 1) of 9 at which a download starts
        QTest::newRow("every third hour") << true << 3 << Ticks{3, 6, 9};
        QTest::newRow("interval 1: every hour") << true << 1 << Ticks{1, 2, 3, 4, 5, 6, 7, 8, 9};
        QTest::newRow("interval 0: every hour") << true << 0 << Ticks{1, 2, 3, 4, 5, 6, 7, 8, 9};
        QTest::newRow("negative interval: every hour") << true << -5 << Ticks{1, 2, 3, 4, 5, 6, 7, 8, 9};
        QTest::newRow("off: never") << false << 3 << Ticks{};
        QTest::newRow("off with interval 0: never") << false << 0 << Ticks{};
    }
    void hourTicks() {
        QFETCH(bool, autoDownload);
        QFETCH(int, interval);
        QFETCH(Ticks, firing);
        ScheduleCounters counters;
        ScheduleSettings settings;
        settings.autoDownload = autoDownload;
        settings.autoDownloadInterval = interval;
        settings.reverify = true; // the other feature does not matter
        Ticks fired;
        for (int tick = 1; tick <= 9; ++tick)
            if (counters.HourTick(settings))
                fired << tick;
        QCOMPARE(fired, firing);
        QCOMPARE(counters.MinuteCounter(), 0);
    }

    void minuteTicks_data() {
        QTest::addColumn<bool>("reverify");
        QTest::addColumn<int>("interval");
        QTest::addColumn<Ticks>("firing"); // of 30 ticks
        QTest::newRow("every tenth minute") << true << 10 << Ticks{10, 20, 30};
        QTest::newRow("interval 0: every minute") << true << 0 << [] {
            Ticks all;
            for (int i = 1; i <= 30; ++i)
                all << i;
            return all;
        }();
        QTest::newRow("off: never") << false << 10 << Ticks{};
    }
    void minuteTicks() {
        QFETCH(bool, reverify);
        QFETCH(int, interval);
        QFETCH(Ticks, firing);
        ScheduleCounters counters;
        ScheduleSettings settings;
        settings.reverify = reverify;
        settings.reverifyInterval = interval;
        Ticks fired;
        for (int tick = 1; tick <= 30; ++tick)
            if (counters.MinuteTick(settings))
                fired << tick;
        QCOMPARE(fired, firing);
    }

    void countersRunWhileTheFeatureIsOff() {
        ScheduleCounters counters;
        ScheduleSettings settings; // re-verification off
        settings.reverifyInterval = 10;
        for (int tick = 0; tick < 60; ++tick)
            QVERIFY(!counters.MinuteTick(settings));
        QCOMPARE(counters.MinuteCounter(), 60);
        settings.reverify = true; // switched on after an hour: the next tick verifies
        QVERIFY(counters.MinuteTick(settings));
        QCOMPARE(counters.MinuteCounter(), 0);
        for (int tick = 1; tick < 10; ++tick)
            QVERIFY(!counters.MinuteTick(settings));
        QVERIFY(counters.MinuteTick(settings));
    }
};
TARNWICK_TEST(TestScheduleCounters)

class TestTimerTable : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void startFireAndStop() {
        TimerTable timers;
        QList<int> fired;
        timers.setHandler([&](int id) { fired << id; });
        timers.start(4321, 150);
        timers.start(2, 3600000);
        timers.start(5, 5000, true);
        QCOMPARE(timers.activeIds(), QList<int>({4321, 2, 5}));
        QCOMPARE(timers.period(4321), 150);
        QCOMPARE(timers.period(2), 3600000);
        QCOMPARE(timers.period(7), -1);

        timers.fire(2);
        timers.fire(5); // a one-shot timer stops when it fires
        QCOMPARE(fired, QList<int>({2, 5}));
        QVERIFY(timers.isActive(2));
        QVERIFY(!timers.isActive(5));

        timers.start(4321, 20); // restarting replaces the period
        QCOMPARE(timers.period(4321), 20);
        QTRY_VERIFY(fired.count(4321) >= 2);
        timers.stop(4321);
        QVERIFY(!timers.isActive(4321));
        QCOMPARE(timers.activeIds(), QList<int>({2}));
    }

    void oneShotTicksOnce() {
        TimerTable timers;
        int ticks = 0;
        timers.setHandler([&](int) { ++ticks; });
        timers.start(1, 10, true);
        QTRY_COMPARE(ticks, 1);
        QTest::qWait(50); // five more periods: a one-shot timer does not tick again
        QCOMPARE(ticks, 1);
        QVERIFY(!timers.isActive(1));
    }
};
TARNWICK_TEST(TestTimerTable)

class TestSingleInstanceLock : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void secondHolderIsRefused() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Tarnwick_is_Running.lock"));
        SingleInstanceLock first;
        QVERIFY(first.tryAcquire(path));
        SingleInstanceLock second;
        QVERIFY(!second.tryAcquire(path));
        QVERIFY(!second.isHeld());
        first.release();
        QVERIFY(second.tryAcquire(path));
    }

    void lockLivesInTheRuntimeFolder() {
        QVERIFY(SingleInstanceLock::defaultLockPath().startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR")));
        QVERIFY(SingleInstanceLock::defaultLockPath().contains(QStringLiteral("Tarnwick_is_Running")));
        const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
        qunsetenv("XDG_RUNTIME_DIR");
        const QString fallback = SingleInstanceLock::defaultLockPath();
        qputenv("XDG_RUNTIME_DIR", saved);
        QVERIFY(fallback.startsWith(QDir::tempPath()));
        QVERIFY(fallback.contains(QStringLiteral("Tarnwick_is_Running")));
    }
};
TARNWICK_TEST(TestSingleInstanceLock)

#include "tst_schedule.moc"
