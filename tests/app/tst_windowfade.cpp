// The floating window's fade without a window: each tick's step toward opaque or translucent,
// whether the opacity changed (the window is told only then) and the target of the last tick.
#include "common/TestRegistry.h"

#include "app/WindowFade.h"

#include <QTest>

class TestWindowFade : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void ticks_data() {
        QTest::addColumn<QString>("ticks"); // '+' the window to be seen clearly, '-' not
        QTest::addColumn<QList<int>>("opacities");
        QTest::addColumn<QList<int>>("changed");
        QTest::addColumn<int>("target");
        QTest::newRow("seen clearly from the start: nothing changes")
            << QStringLiteral("++") << QList<int>{255, 255} << QList<int>{0, 0} << 255;
        QTest::newRow("out to 80 in steps of 24, then it stays")
            << QStringLiteral("---------") << QList<int>{231, 207, 183, 159, 135, 111, 87, 80, 80}
            << QList<int>{1, 1, 1, 1, 1, 1, 1, 1, 0} << 80;
        QTest::newRow("back in steps of 57, never past opaque")
            << QStringLiteral("--------++++++")
            << QList<int>{231, 207, 183, 159, 135, 111, 87, 80, 137, 194, 251, 255, 255, 255}
            << QList<int>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0} << 255;
        QTest::newRow("turning half-way")
            << QStringLiteral("--+-") << QList<int>{231, 207, 255, 231} << QList<int>{1, 1, 1, 1} << 80;
    }
    void ticks() {
        QFETCH(QString, ticks);
        QFETCH(QList<int>, opacities);
        QFETCH(QList<int>, changed);
        QFETCH(int, target);
        WindowFade fade;
        QList<int> seen;
        QList<int> told;
        for (const QChar tick : ticks) {
            told << (fade.Tick(tick == u'+') ? 1 : 0);
            seen << fade.Opacity();
        }
        QCOMPARE(seen, opacities);
        QCOMPARE(told, changed);
        QCOMPARE(fade.Target(), target);
    }

    // A step toward a target outside 0..255 stops at the end of the range.
    void stepsStayInRange() {
        WindowFade fade;
        QVERIFY(!fade.StepTo(400, 57));
        QCOMPARE(fade.Opacity(), 255);
        QVERIFY(fade.StepTo(-20, 300));
        QCOMPARE(fade.Opacity(), 0);
        QVERIFY(!fade.StepTo(-1, 1));
        QVERIFY(fade.StepTo(10, 4));
        QCOMPARE(fade.Opacity(), 4);
    }
};
TARNWICK_TEST(TestWindowFade)

#include "tst_windowfade.moc"
