#include "common/TestRegistry.h"

#include "proxy/NaturalCompare.h"
#include "proxy/ProxyListModel.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QTest>

#include <climits>

namespace {

// Reduces a comparison to -1, 0 or 1, since CompareNatural also returns larger differences. Each
// bool counts as 0 or 1, so -3 becomes 0 - 1 = -1.
int sign(int value) {
    return (value > 0) - (value < 0);
}

// Everything a row holds, to compare two lists row by row.
QString rowState(const ProxyListModel& model, int row) {
    // The score and both flags join the texts, so a sort that moves the texts but leaves a check
    // mark or a selection behind gives a different string.
    QStringList parts;
    for (int column = 0; column < ProxyListModel::ColumnCount; ++column)
        parts << model.Text(row, column);
    parts << QString::number(model.Score(row)) << (model.IsChecked(row) ? "checked" : "-")
          << (model.IsSelected(row) ? "selected" : "-");
    return parts.join(u'|');
}

QStringList listState(const ProxyListModel& model) {
    // An empty model gives an empty list. QCOMPARE names the first index at which two string lists
    // differ, which here is the row that went wrong.
    QStringList rows;
    for (int row = 0; row < model.Count(); ++row)
        rows << rowState(model, row);
    return rows;
}

// The sort as an insertion sort that moves one row at a time: the order SortList must give.
void referenceSort(ProxyListModel& model, int column, int flag) {
    // Rows in front of i are already placed. Row i goes in front of the first row j it has to
    // precede, or stays where it is if there is none, so the comparison used below also decides
    // the order of equal rows.
    for (int i = 1; i < model.Count(); ++i) {
        // A negative score gets no turn of its own, but later rows can still pass it. With flag 0,
        // scores 5, -1, 3 become 3, 5, -1, while 5, -1, 9 stay as they are because 9 is below
        // neither 5 nor -1.
        if (column == ProxyListModel::ColStatus && model.Score(i) < 0)
            continue;
        for (int j = 0; j < i; ++j) {
            bool before;
            if (column == ProxyListModel::ColStatus) {
                // The status column goes by score, not by its text. A set flag puts the highest
                // score first, and >= places a later equal row in front of the earlier one; flag 0
                // puts the lowest first and leaves equal rows in their order.
                before = flag ? model.Score(i) >= model.Score(j) : model.Score(i) < model.Score(j);
            } else {
                const int order = CompareNatural(model.Text(i, column), model.Text(j, column));
                // Text columns treat ties the other way round. A set flag sorts upwards and keeps
                // equal rows in order, while flag 0 sorts downwards and reverses them: "a", "A",
                // "b" ends as "b", "A", "a".
                before = flag ? order < 0 : order >= 0;
            }
            if (before) {
                // Here i is greater than j, so the row lands exactly on j and rows j to i - 1
                // slide down by one. Nothing behind i changes, which is why the outer loop can
                // simply go on with i + 1.
                model.MoveRow(i, j);
                break;
            }
        }
    }
}

// Fills both models with the same random rows, rich in equal keys.
void fillRandom(QRandomGenerator& random, int rows, ProxyListModel& a, ProxyListModel& b) {
    // The pools hold values that compare as equal but are spelled differently, such as "abc" and
    // "ABC" or "80" and "080". A wrong order among equal rows is therefore visible in the row
    // texts.
    const QStringList hosts = {"10.0.0.1", "10.0.0.10", "10.0.0.9", "61.1.2.3", "61.10.2.3", "abc",
                               "ABC",      "a-b",       "中文",     "北京",     "x",         "[x]"};
    const QStringList ports = {"80", "080", "8080", "3128", "9", "10", "0010", "1080"};
    const QStringList types = {"", "@HTTP", "@HTTPS", "@SOCKS4", "@SOCKS5", "@FTP", "@GOPHER"};
    const QStringList texts = {"",          "a",    "A",          "b",          "a-b", "ab",  "(a)",
                               "a\n-b",     "中",   "中文",       "丄",         "乤",  "9",   "10",
                               "x 9",       "x 10", "x09",        "--",         "a.b", "a:b", "-",
                               "北京 电信", "Z",    "2147483647", "99999999999"};
    auto pick = [&](const QStringList& list) { return list[int(random.bounded(list.size()))]; };
    int added = 0;
    while (added < rows) {
        const QString line = pick(hosts) + u':' + pick(ports) + pick(types);
        const int result = a.AddProxy(line, false);
        QCOMPARE(b.AddProxy(line, false), result); // a duplicate may replace a description: in both
        // Only a result of 1 counts as a new row, so refused lines are drawn again until the
        // requested number is reached. The row index below relies on both models being empty at
        // the start and on new rows going to the end.
        if (result != 1)
            continue;
        const int row = added++;
        // The values are drawn once, before the loop over the models. Drawing them inside it would
        // give the two models different rows.
        const QString status = pick(texts), description = pick(texts), result5 = pick(texts);
        // Gives -3 to 6, so unverified rows with a negative score are mixed in with the scored
        // ones and equal scores are common.
        const int score = int(random.bounded(10)) - 3;
        const bool checked = random.bounded(2) == 1, selected = random.bounded(2) == 1;
        for (ProxyListModel* model : {&a, &b}) {
            model->SetText(row, ProxyListModel::ColStatus, status);
            model->SetText(row, ProxyListModel::ColDescription, description);
            model->SetText(row, ProxyListModel::ColResult, result5);
            model->SetScore(row, score);
            model->SetChecked(row, checked);
            model->SetSelected(row, selected);
        }
    }
}

} // namespace

class TestCompareNatural : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void order_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("expected"); // sign
        QTest::newRow("9 before 10") << "9"
                                     << "10" << -1;
        QTest::newRow("addresses by part value") << "61.1.2.3"
                                                 << "61.10.2.3" << -1;
        QTest::newRow("leading zeros are the same number") << "x09"
                                                           << "x 9" << 0;
        QTest::newRow("ascii case ignored") << "abc"
                                            << "ABC" << 0;
        QTest::newRow("letters by folded byte") << "a"
                                                << "B" << -1;
        QTest::newRow("separators skipped") << "a-_!~`';,+=()[]{}^& \tb"
                                            << "ab" << 0;
        QTest::newRow("blank skipped") << "a b"
                                       << "ab" << 0;
        QTest::newRow("full stop counts") << "a.b"
                                          << "ab" << -1;
        QTest::newRow("colon counts") << "a:b"
                                      << "a.b" << 1;
        QTest::newRow("number before character") << "1"
                                                 << "a" << -1;
        QTest::newRow("number before chinese") << "1"
                                               << "中" << -1;
        QTest::newRow("chinese before ascii") << "中文"
                                              << "A" << -1;
        QTest::newRow("chinese before punctuation") << "北京"
                                                    << "." << -1;
        QTest::newRow("empty before all") << ""
                                          << "a" << -1;
        QTest::newRow("empty before separators") << ""
                                                 << "--" << -1;
        QTest::newRow("empty equals empty") << ""
                                            << "" << 0;
        QTest::newRow("separators only are equal") << "--"
                                                   << "_" << 0;
        QTest::newRow("trailing separator after text is longer") << "a-"
                                                                 << "a" << 1;
        QTest::newRow("trailing separators are equal") << "a-"
                                                       << "a--" << 0;
        QTest::newRow("prefix is smaller") << "ab"
                                           << "abc" << -1;
        QTest::newRow("line feed skipped in front") << "a\n-b"
                                                    << "ab" << 0;
        QTest::newRow("line feed behind a separator counts") << "a-\nb"
                                                             << "ab" << -1;
        QTest::newRow("long digit runs stay large") << "99999999999"
                                                    << "2147483646" << 1;
        QTest::newRow("ports") << "0080"
                               << "80" << 0;
        // A double-byte character is one character: its trail byte is neither folded nor skipped.
        QTest::newRow("trail byte not case folded") << "乤"
                                                    << "丄" << 1;
        QTest::newRow("trail byte not a separator") << "亄"
                                                    << "亇" << -1;
    }
    void order() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, expected);
        QCOMPARE(sign(CompareNatural(a, b)), expected);
        QCOMPARE(sign(CompareNatural(b, a)), -expected);
        // The sort key orders exactly the same way.
        const NaturalSortKey ka = MakeNaturalSortKey(a), kb = MakeNaturalSortKey(b);
        QCOMPARE(ka < kb, expected < 0);
        QCOMPARE(kb < ka, expected > 0);
    }

    void returnsDifferences() {
        // These are exact values, not signs: 9 - 10 is -1, neighbouring letters differ by 1, and
        // an empty text against "abc" gives minus the three characters left over.
        QCOMPARE(CompareNatural("9", "10"), -1);
        QCOMPARE(CompareNatural("b", "a"), 1);
        QCOMPARE(CompareNatural("", "abc"), -3);
        QCOMPARE(CompareNatural("x", "x"), 0);
    }

    void keyAgreesWithComparisonOnRandomTexts() {
        // The fixed seed makes a failing pair come back on the next run.
        QRandomGenerator random(7);
        // A small alphabet of digits, both cases, separators and double-byte characters makes
        // equal and nearly equal texts frequent. Each character is a single QChar, so picking by
        // index cannot split one.
        const QString alphabet = QStringLiteral("aAbZ09 1-_.:()\n\t中丄乤亄亇");
        auto text = [&] {
            QString s;
            // Lengths run from 0 to 6, so empty texts are compared as well.
            const int n = int(random.bounded(7));
            for (int i = 0; i < n; ++i)
                s += alphabet[int(random.bounded(alphabet.size()))];
            return s;
        };
        for (int i = 0; i < 20000; ++i) {
            const QString a = text(), b = text();
            const int order = sign(CompareNatural(a, b));
            const NaturalSortKey ka = MakeNaturalSortKey(a), kb = MakeNaturalSortKey(b);
            // The key offers only a less-than, so the sign is rebuilt from two calls: neither key
            // being smaller means 0.
            const int keyOrder = ka < kb ? -1 : (kb < ka ? 1 : 0);
            if (order != keyOrder)
                QFAIL(qPrintable(QStringLiteral("'%1' vs '%2': %3 / %4").arg(a, b).arg(order).arg(keyOrder)));
        }
    }
};
TARNWICK_TEST(TestCompareNatural)

class TestSortList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void matchesTheInsertionSort_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("flag");
        for (int column = 0; column < ProxyListModel::ColumnCount; ++column) {
            for (int flag = 0; flag <= 1; ++flag)
                QTest::addRow("column %d flag %d", column, flag) << column << flag;
        }
    }
    void matchesTheInsertionSort() {
        QFETCH(int, column);
        QFETCH(int, flag);
        // Each data row gets its own fixed seed, for example 1000 + 3 * 2 + 1 = 1007 for column 3
        // with flag 1, so a failure can be repeated by running that row alone.
        QRandomGenerator random(uint(1000 + column * 2 + flag));
        for (int round = 0; round < 40; ++round) {
            ProxyListModel sorted, reference;
            // The tester follows the model's signals through the filling and sorting and reports a
            // broken row change as a test failure. It watches only the model that SortList works
            // on.
            QAbstractItemModelTester tester(&sorted, QAbstractItemModelTester::FailureReportingMode::QtTest);
            // Between 0 and 44 rows, so empty and single-row lists are sorted too.
            fillRandom(random, int(random.bounded(45)), sorted, reference);
            // Sorting a sorted list again, by another column first, must also agree.
            if (round % 3 == 0) {
                // The earlier sort leaves an order that the second one has to respect among equal
                // rows. Both models get it, or they would start the compared sort from different
                // orders.
                const int first = int(random.bounded(6));
                sorted.SortList(first, 1);
                referenceSort(reference, first, 1);
            }
            const int favourites = sorted.FavouriteCount();
            sorted.SortList(column, flag);
            referenceSort(reference, column, flag);
            QCOMPARE(listState(sorted), listState(reference));
            for (int row = 0; row < sorted.Count(); ++row) // the view's selection moved with the rows
                QCOMPARE(sorted.selectionModel()->isSelected(sorted.index(row, 0)), sorted.IsSelected(row));
            QCOMPARE(sorted.FavouriteCount(), favourites);
            QCOMPARE(reference.FavouriteCount(), favourites);
        }
    }

    void scoreSortPutsBetterRowsInFrontOfUnverifiedOnes() {
        ProxyListModel model;
        // Tracing flag 1: -1 gets no turn, then 9 is at least 5 and moves to the front, which
        // gives 9, 5, -1. The favourite is the row with -1, so its check mark has to travel from
        // row 1 to row 2.
        const int scores[] = {5, -1, 9};
        for (int i = 0; i < 3; ++i) {
            model.AddProxy(QStringLiteral("10.0.0.%1:80").arg(i + 1), i == 1);
            model.SetScore(i, scores[i]);
        }
        model.UpdateStatusText();
        const QString status = model.StatusText();
        model.SortList(ProxyListModel::ColStatus, 1);
        QCOMPARE(model.Score(0), 9);
        QCOMPARE(model.Score(1), 5);
        QCOMPARE(model.Score(2), -1);
        QVERIFY(model.IsChecked(2));
        QCOMPARE(model.FavouriteCount(), 1);
        model.UpdateStatusText();
        // Sorting changes no counts, so a status text built anew has to be the same as before.
        QCOMPARE(model.StatusText(), status);
        // The line was added without a type, but its key carries @HTTP. The lookup has to work
        // after the rows have moved.
        QVERIFY(model.ContainsKey("10.0.0.2:80@HTTP"));
    }

    void sortStateAndHeaderClicks() {
        ProxyListModel model;
        model.AddProxy("10.0.0.2:80", false);
        model.AddProxy("10.0.0.10:80", false);
        model.AddProxy("10.0.0.1:80", false);
        for (int column = 0; column < 6; ++column)
            QCOMPARE(model.SortState(column), 0);
        // The first click sorts with flag 1, giving 1, 2, 10 by number. Further clicks on the same
        // column alternate, and SortState reports 1 for flag 1, 2 for flag 0 and 0 for a column
        // that is not the sorted one.
        model.SortByHeaderClick(0);
        QCOMPARE(model.GetProxyText(0, false), QStringLiteral("10.0.0.1:80"));
        QCOMPARE(model.GetProxyText(2, false), QStringLiteral("10.0.0.10:80"));
        QCOMPARE(model.SortState(0), 1);
        model.SortByHeaderClick(0);
        QCOMPARE(model.GetProxyText(0, false), QStringLiteral("10.0.0.10:80"));
        QCOMPARE(model.SortState(0), 2);
        model.SortByHeaderClick(0);
        QCOMPARE(model.GetProxyText(0, false), QStringLiteral("10.0.0.1:80"));
        QCOMPARE(model.SortState(0), 1);
        model.SortByHeaderClick(1);
        QCOMPARE(model.SortState(0), 0);
        QCOMPARE(model.SortState(1), 1);
        // A direct call updates the state like a click does, and the column sorted before falls
        // back to 0.
        model.SortList(ProxyListModel::ColStatus, 0);
        QCOMPARE(model.SortState(1), 0);
        QCOMPARE(model.SortState(3), 2);
        model.SortList(6, 1); // no such column: nothing changes
        model.SortList(-1, 1);
        QCOMPARE(model.SortState(3), 2);
    }

    void moveRowKeepsTheWholeRow() {
        ProxyListModel model;
        for (int i = 0; i < 5; ++i)
            model.AddProxy(QStringLiteral("10.0.0.%1:80 ;d%1").arg(i), i % 2 == 0);
        for (int i = 0; i < 5; ++i) {
            model.SetScore(i, i * 10);
            model.SetSelected(i, i == 1);
        }
        // NoUpdate sets the current row without touching the selection, so the two are followed
        // separately.
        model.selectionModel()->setCurrentIndex(model.index(1, 0), QItemSelectionModel::NoUpdate);
        const QString moved = rowState(model, 1);
        // The target is a gap counted before the row is taken out: 0 1 2 3 4 becomes 0 2 3 1 4,
        // and the row ends at index 3.
        model.MoveRow(1, 4); // source before target: ends one above the target
        QCOMPARE(rowState(model, 3), moved);
        QCOMPARE(model.selectionModel()->currentIndex().row(), 3);
        model.MoveRow(3, 0);
        QCOMPARE(rowState(model, 0), moved);
        const QString last = rowState(model, 4);
        model.MoveRow(4, 5); // to the end: already there
        model.MoveRow(4, 4);
        QCOMPARE(rowState(model, 4), last);
        // A target equal to the row count means behind the last row. The order goes from 1 0 2 3 4
        // to 0 2 3 4 1.
        model.MoveRow(0, 5);
        QCOMPARE(rowState(model, 4), moved);
        // There are five rows, so source 7 does not exist and target 6 is one past the last valid
        // gap. Both calls must leave the list alone.
        model.MoveRow(7, 0); // out of range
        model.MoveRow(0, 6);
        QCOMPARE(model.FavouriteCount(), 3);
        QCOMPARE(model.SelectedRows(), QList<int>({4}));
        for (int i = 0; i < 5; ++i)
            QVERIFY(model.ContainsKey(QStringLiteral("10.0.0.%1:80@HTTP").arg(i)));
    }
};
TARNWICK_TEST(TestSortList)

#include "tst_SortList.moc"
