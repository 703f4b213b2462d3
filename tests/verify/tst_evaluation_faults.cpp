// The evaluation at its edges: times formatted exactly as the C library prints them, and sums of
// points that do not fit into 32 bits.
#include "common/TestRegistry.h"

#include "proxy/ProxyListModel.h"
#include "verify/VerifyEvaluation.h"

#include <QTest>

#include <clocale>
#include <cstdio>
#include <limits>

namespace {

constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr int kIntMin = std::numeric_limits<int>::min();

QString CPrintf(double seconds) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f;", seconds);
    return QString::fromLatin1(text);
}

} // namespace

class TestEvaluationFaults : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { std::setlocale(LC_NUMERIC, "C"); }

    void timesAreFormattedAsCDoes_data() {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("0.25, a tie, rounds to even") << 0.25 << QStringLiteral("0.2;");
        QTest::newRow("0.75, a tie, rounds to even") << 0.75 << QStringLiteral("0.8;");
        QTest::newRow("1.25") << 1.25 << QStringLiteral("1.2;");
        QTest::newRow("0.35 is a little below") << 0.35 << QStringLiteral("0.3;");
        QTest::newRow("0.45 is a little above") << 0.45 << QStringLiteral("0.5;");
        QTest::newRow("1.26") << 1.26 << QStringLiteral("1.3;");
        QTest::newRow("59.96") << 59.96 << QStringLiteral("60.0;");
    }
    void timesAreFormattedAsCDoes() {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        const JobEvaluation e = EvaluateSites({{9, seconds}}, false);
        QCOMPARE(e.status + QLatin1Char(';'), text);
        QVERIFY(e.resultText.endsWith(text));
    }

    // Every whole-millisecond time a probe can measure in a minute, against the C library.
    void everyMillisecondTimeMatchesC() {
        for (int ms = 0; ms <= 60000; ++ms) {
            const double seconds = static_cast<double>(ms) * 0.001;
            const JobEvaluation e = EvaluateSites({{9, seconds}}, false);
            if (e.status + QLatin1Char(';') != CPrintf(seconds))
                QFAIL(qPrintable(
                    QStringLiteral("%1 ms: %2 instead of %3").arg(ms).arg(e.status, CPrintf(seconds))));
        }
    }

    // Each term is clamped; the sum of five of them is kept in 64 bits and then clamped.
    void sumsDoNotOverflow() {
        const QList<SiteOutcome> fast(5, SiteOutcome{9, -1e12});
        const JobEvaluation best = EvaluateSites(fast, false);
        QVERIFY(best.success);
        QCOMPARE(best.score, kIntMax - 100);
        QCOMPARE(EvaluateSites(fast, true).score, kIntMax); // reserved: 100 more, still no overflow

        const QList<SiteOutcome> slow(5, SiteOutcome{9, 1e12});
        QCOMPARE(EvaluateSites(slow, false).score, 1); // success is at least 1

        QCOMPARE(TimeThreshold(100000000.0, 5), kIntMin + 100);
        QCOMPARE(TimeThreshold(-100000000.0, 5), kIntMax - 100);
        QCOMPARE(TimeThreshold(4.5, 2), 1110 + 832);
    }
};
TARNWICK_TEST(TestEvaluationFaults)

#include "tst_evaluation_faults.moc"
