#include "common/TestRegistry.h"

#include "proxy/ProxyListModel.h"
#include "verify/VerifyEvaluation.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using Sites = QList<SiteOutcome>;

struct Row {
    const char* text;
    int score;
    bool reserved = false;
};

// A list whose rows carry the given scores, all unticked except the reserved ones.
void Fill(ProxyListModel& list, const QList<Row>& rows) {
    for (const Row& r : rows) {
        QCOMPARE(list.AddProxy(QString::fromUtf8(r.text), false), 1);
        const int row = list.Count() - 1;
        if (r.reserved)
            list.SetReserved(row, true);
        list.SetScore(row, r.score);
    }
}

QStringList Ticked(const ProxyListModel& list) {
    QStringList hosts;
    for (int row = 0; row < list.Count(); ++row)
        if (list.IsChecked(row))
            hosts << list.GetProxyText(row, false);
    return hosts;
}

QStringList Texts(const ProxyListModel& list) {
    QStringList texts;
    for (int row = 0; row < list.Count(); ++row)
        texts << list.GetProxyText(row, false);
    return texts;
}

VerifySettings NoEndActions() {
    VerifySettings s;
    s.useBest = 0;
    s.deleteFailed = 0;
    s.resetFavourites = 0;
    return s;
}

} // namespace

Q_DECLARE_METATYPE(Sites)
Q_DECLARE_METATYPE(VerifySettings)

class TestVerifyEvaluation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void evaluateSites_data() {
        QTest::addColumn<Sites>("sites");
        QTest::addColumn<bool>("reserved");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("score");
        QTest::newRow("instant") << Sites{{9, 0.0}} << false << u"0.0"_s << u"[1200]0.0;"_s << 1200;
        QTest::newRow("59.96 s still usable")
            << Sites{{9, 59.96}} << false << u"60.0"_s << u"[1]60.0;"_s << 1;
        QTest::newRow("slower than a minute")
            << Sites{{9, 75.0}, {8, 50.0}} << false << u"75.0;?"_s << u"[1]75.0;不匹配;"_s << 1;
        QTest::newRow("found then mismatch")
            << Sites{{9, 1.26}, {8, 50.0}} << false << u"1.3;?"_s << u"[1174]1.3;不匹配;"_s << 1174;
        QTest::newRow("weights of five sites")
            << Sites{{9, 10.0}, {9, 10.0}, {9, 10.0}, {9, 10.0}, {9, 10.0}} << false
            << u"10.0;10.0;10.0;10.0;10.0"_s << u"[2850]10.0;10.0;10.0;10.0;10.0;"_s
            << 50 * (20 + 15 + 10 + 7 + 5);
        QTest::newRow("no handle costs points")
            << Sites{{1, 50.0}, {9, 0.0}} << false << u"X;0.0"_s << u"[800]超时;0.0;"_s << 900 - 100;
        QTest::newRow("unknown code costs points")
            << Sites{{9, 0.0}, {12, 50.0}} << false << u"0.0;X"_s << u"[1125]0.0;超时;"_s << 1200 - 75;
        QTest::newRow("every failure text")
            << Sites{{0, 50.0}, {2, 50.0}, {3, 50.0}, {4, 50.0}, {5, 50.0}} << false << u"不可用"_s
            << u"[0]未验证;目的网站不支持此协议的验证;目的网站地址无效;无法连接代理服务器;协议不可用;"_s << 0;
        QTest::newRow("send, password, mismatch")
            << Sites{{6, 50.0}, {7, 50.0}, {8, 50.0}} << false << u"不可用"_s
            << u"[0]无法取回目的文件;密码不匹配;不匹配;"_s << 0;
        QTest::newRow("an untrusted certificate fails the whole proxy")
            << Sites{{9, 1.0}, {10, 50.0}} << false << u"不可用"_s
            << u"[0]1.0;证书不可信，代理可能窃看HTTPS内容;"_s << 0;
        QTest::newRow("reserved and intercepting") << Sites{{10, 50.0}, {9, 1.0}} << true << u"不可用"_s
                                                   << u"[100]证书不可信，代理可能窃看HTTPS内容;1.0;"_s << 100;
        QTest::newRow("failed no-handle job is not negative")
            << Sites{{1, 50.0}} << false << u"不可用"_s << u"[0]超时;"_s << 0;
        QTest::newRow("reserved and failed") << Sites{{4, 50.0}, {0, 50.0}} << true << u"不可用"_s
                                             << u"[100]无法连接代理服务器;未验证;"_s << 100;
        QTest::newRow("reserved and usable")
            << Sites{{9, 30.0}} << true << u"30.0"_s << u"[700]30.0;"_s << 700;
        QTest::newRow("job without sites") << Sites{} << false << u"不可用"_s << u"[0]"_s << 0;
    }
    void evaluateSites() {
        QFETCH(Sites, sites);
        QFETCH(bool, reserved);
        const JobEvaluation e = EvaluateSites(sites, reserved);
        QTEST(e.status, "status");
        QTEST(e.resultText, "result");
        QTEST(e.score, "score");
    }

    void evaluateJobWritesTheRow() {
        ProxyListModel list;
        Fill(list, {{"127.0.0.1:3128", -1}, {"127.0.0.1:3129 ;<保留代理>", -1}});
        QVERIFY(list.IsReserved(1));
        QVERIFY(EvaluateJob({{9, 1.26}, {8, 50.0}}, list, 0));
        QCOMPARE(list.Text(0, ProxyListModel::ColStatus), u"1.3;?"_s);
        QCOMPARE(list.Text(0, ProxyListModel::ColResult), u"[1174]1.3;不匹配;"_s);
        QCOMPARE(list.Score(0), 1174);
        QVERIFY(!EvaluateJob({{4, 50.0}}, list, 1));
        QCOMPARE(list.Score(1), 100);
        QCOMPARE(list.Text(1, ProxyListModel::ColStatus), u"不可用"_s);
        QVERIFY(!EvaluateJob({{9, 1.0}}, list, 2)); // no such row: nothing written
    }

    void threshold() {
        QCOMPARE(TimeThreshold(4.5, 2), 1110 + 832);
        QCOMPARE(TimeThreshold(4.5, 0), 0);
        QCOMPARE(TimeThreshold(0.0, 1), 1200);
    }

    void deleteFailedKeepsUnverifiedAndReserved() {
        ProxyListModel list;
        Fill(list, {{"10.0.0.1:80", 0},
                    {"10.0.0.2:80", -1},
                    {"10.0.0.3:80", 0},
                    {"10.0.0.4:80", 0},
                    {"10.0.0.5:80 ;<保留代理>", 100, true},
                    {"10.0.0.6:80", 500}});
        VerifySettings s = NoEndActions();
        s.deleteFailed = 1;
        FinishVerifyRun(list, s, 1, {});
        QCOMPARE(Texts(list), (QStringList{u"10.0.0.6:80"_s, u"10.0.0.5:80"_s, u"10.0.0.2:80"_s}));
        QVERIFY(!list.ContainsKey(u"10.0.0.1:80@HTTP"_s));
        QCOMPARE(list.AddProxy(u"10.0.0.1:80"_s, false), 1); // can be added again
    }

    void sortsByScoreEvenWithoutActions() {
        ProxyListModel list;
        Fill(list, {{"10.0.0.1:80", -1}, {"10.0.0.2:80", 5}, {"10.0.0.3:80", 0}, {"10.0.0.4:80", 900}});
        FinishVerifyRun(list, NoEndActions(), 1, {});
        QCOMPARE(Texts(list),
                 (QStringList{u"10.0.0.4:80"_s, u"10.0.0.2:80"_s, u"10.0.0.3:80"_s, u"10.0.0.1:80"_s}));
    }

    // Favourite reset over a fixed list: (rule settings) -> the rows left ticked.
    void resetFavourites_data() {
        QTest::addColumn<VerifySettings>("settings");
        QTest::addColumn<QStringList>("ticked");
        VerifySettings base = NoEndActions();
        base.resetFavourites = 1;
        base.bestOnly = 0;
        base.timeRule = 0;
        base.typesRule = 0;
        const QStringList usable{u"10.0.0.1:80"_s,       u"10.0.0.2:1080@SOCKS5"_s, u"10.0.0.3:21@FTP"_s,
                                 u"10.0.0.9:80@HTTPS"_s, u"10.0.0.4:80"_s,          u"10.0.0.5:80"_s};
        QTest::newRow("no rule: every usable row") << base << usable;

        VerifySettings best = base;
        best.bestOnly = 1;
        best.bestCount = 2;
        QTest::newRow("best two, reserved does not count")
            << best << QStringList{u"10.0.0.1:80"_s, u"10.0.0.2:1080@SOCKS5"_s, u"10.0.0.5:80"_s};
        best.bestCount = 0;
        QTest::newRow("best count 0 keeps only reserved") << best << QStringList{u"10.0.0.5:80"_s};

        VerifySettings time = base;
        time.timeRule = 1;
        time.timeLimit = 4.5; // two sites: 1942
        QTest::newRow("threshold 1942")
            << time << QStringList{u"10.0.0.1:80"_s, u"10.0.0.2:1080@SOCKS5"_s, u"10.0.0.5:80"_s};

        VerifySettings types = base;
        types.typesRule = 1;
        types.httpType = 1;
        types.socksType = 0;
        types.ftpType = 0;
        QTest::newRow("HTTP types") << types
                                    << QStringList{u"10.0.0.1:80"_s, u"10.0.0.9:80@HTTPS"_s, u"10.0.0.4:80"_s,
                                                   u"10.0.0.5:80"_s};
        types.httpType = 0;
        types.ftpType = 1;
        QTest::newRow("FTP types") << types
                                   << QStringList{u"10.0.0.1:80"_s, u"10.0.0.3:21@FTP"_s, u"10.0.0.4:80"_s,
                                                  u"10.0.0.5:80"_s};
        types.ftpType = 0;
        QTest::newRow("all types cleared") << types << QStringList{u"10.0.0.5:80"_s};
    }
    // A TLS proxy is an HTTP proxy and a SOCKS4a proxy a SOCKS one for the types rule.
    void typesRuleKnowsTlsAndSocks4a_data() {
        QTest::addColumn<int>("httpType");
        QTest::addColumn<int>("socksType");
        QTest::addColumn<QStringList>("ticked");
        QTest::newRow("HTTP types") << 1 << 0 << QStringList{u"10.0.0.1:443@TLS"_s};
        QTest::newRow("SOCKS types") << 0 << 1 << QStringList{u"10.0.0.2:1080@SOCKS4A"_s};
        QTest::newRow("both") << 1 << 1 << QStringList{u"10.0.0.1:443@TLS"_s, u"10.0.0.2:1080@SOCKS4A"_s};
    }
    void typesRuleKnowsTlsAndSocks4a() {
        QFETCH(int, httpType);
        QFETCH(int, socksType);
        VerifySettings settings = NoEndActions();
        settings.resetFavourites = 1;
        settings.bestOnly = 0;
        settings.timeRule = 0;
        settings.typesRule = 1;
        settings.httpType = httpType;
        settings.socksType = socksType;
        settings.ftpType = 0;
        ProxyListModel list;
        Fill(list, {{"10.0.0.1:443@TLS", 2000}, {"10.0.0.2:1080@SOCKS4A", 1900}});
        FinishVerifyRun(list, settings, 1, {});
        QTEST(Ticked(list), "ticked");
    }

    void resetFavourites() {
        QFETCH(VerifySettings, settings);
        ProxyListModel list;
        // Already in score order, so the sort changes nothing.
        Fill(list, {{"10.0.0.1:80", 2000},
                    {"10.0.0.2:1080@SOCKS5", 1942},
                    {"10.0.0.3:21@FTP", 1941},
                    {"10.0.0.9:80@HTTPS", 1500},
                    {"10.0.0.4:80", 300},
                    {"10.0.0.5:80 ;<保留代理>", 100, true},
                    {"10.0.0.6:80", 0},
                    {"10.0.0.7:80", -1}});
        // Start from everything ticked: the reset must also untick.
        for (int row = 0; row < list.Count(); ++row)
            list.SetChecked(row, true);
        FinishVerifyRun(list, settings, 2, {});
        QTEST(Ticked(list), "ticked");
        QCOMPARE(list.FavouriteCount(), Ticked(list).size());
    }

    void useBest_data() {
        QTest::addColumn<QList<int>>("scores");
        QTest::addColumn<bool>("reservedLast");
        QTest::addColumn<QString>("applied");
        QTest::newRow("highest score") << QList<int>{5, 800, 0} << false << u"10.0.0.2:3128@SOCKS4"_s;
        QTest::newRow("failed reserved row is the best left")
            << QList<int>{0, 0, 100} << true << u"10.0.0.3:8080"_s;
        QTest::newRow("nothing usable") << QList<int>{0, -1, 0} << false << QString();
    }
    void useBest() {
        QFETCH(QList<int>, scores);
        QFETCH(bool, reservedLast);
        ProxyListModel list;
        Fill(list, {{"10.0.0.1:80", scores[0]},
                    {"10.0.0.2:3128@SOCKS4", scores[1]},
                    {reservedLast ? "10.0.0.3:8080 ;<保留代理>" : "10.0.0.3:8080", scores[2], reservedLast}});
        VerifySettings s; // defaults: use best and reset favourites on
        s.deleteFailed = 1;
        QStringList switched;
        FinishVerifyRun(list, s, 1, [&](const QString& text) { switched << text; });
        QFETCH(QString, applied);
        QCOMPARE(switched, applied.isEmpty() ? QStringList{} : QStringList{applied});
    }

    void onlyUnverifiedRowsLeftAppliesNothing() {
        ProxyListModel list;
        Fill(list, {{"10.0.0.1:80", 0}, {"10.0.0.2:80", -1}});
        VerifySettings s;
        s.deleteFailed = 1;
        int switches = 0;
        FinishVerifyRun(list, s, 1, [&](const QString&) { ++switches; });
        QCOMPARE(switches, 0);
        QCOMPARE(list.Count(), 1);
    }
};
TARNWICK_TEST(TestVerifyEvaluation)

#include "tst_verify_evaluation.moc"
