#include "common/TestRegistry.h"

#include "proxy/IVerifyCounters.h"
#include "proxy/ProxyListModel.h"
#include "proxy/ProxyParser.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

namespace {

const QString kMarker = QStringLiteral("<保留代理>");

class FixedCounters : public IVerifyCounters {
public:
    int running = 0, verified = 0, available = 0, remaining = 0;
    int runningJobs() const override { return running; }
    int verifiedCount() const override { return verified; }
    int availableCount() const override { return available; }
    int remainingCount() const override { return remaining; }
};

int checkedRows(const ProxyListModel& model) {
    int n = 0;
    for (int row = 0; row < model.Count(); ++row)
        n += model.IsChecked(row) ? 1 : 0;
    return n;
}

// The selection model that the view shares must hold exactly the rows the model calls selected.
bool selectionAgrees(const ProxyListModel& model) {
    QItemSelectionModel* selection = model.selectionModel();
    for (int row = 0; row < model.Count(); ++row) {
        if (selection->isSelected(model.index(row, 0)) != model.IsSelected(row))
            return false;
    }
    return true;
}

QString rowKey(const ProxyListModel& model, int row) {
    return MakeProxyKey(model.Text(row, ProxyListModel::ColHost), model.Text(row, ProxyListModel::ColPort),
                        model.Text(row, ProxyListModel::ColType));
}

} // namespace

class TestProxyListModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void addingTwiceGivesAddedThenDuplicate() {
        ProxyListModel model;
        QCOMPARE(model.AddProxy("10.0.0.1:80@HTTP", false), 1);
        QCOMPARE(model.AddProxy("10.0.0.1:80@HTTP", false), 0);
        QCOMPARE(model.Count(), 1);
        QCOMPARE(model.AddProxy("10.0.0.1", false), -1);
        QCOMPARE(model.AddProxy("10.0.0.1:80@telnet", false), -1);
        QCOMPARE(model.Count(), 1);
    }

    void newEntryHasItsInitialFields() {
        ProxyListModel model;
        QSignalSpy added(&model, &ProxyListModel::proxyAdded);
        QCOMPARE(model.AddProxy(" 10.0.0.1 : 8080 @ socks5 ; first ", false), 1);
        QCOMPARE(model.Text(0, ProxyListModel::ColHost), QStringLiteral("10.0.0.1"));
        QCOMPARE(model.Text(0, ProxyListModel::ColPort), QStringLiteral("8080"));
        QCOMPARE(model.Text(0, ProxyListModel::ColType), QStringLiteral("SOCKS5"));
        QCOMPARE(model.Text(0, ProxyListModel::ColStatus), QStringLiteral("未验证"));
        QCOMPARE(model.Text(0, ProxyListModel::ColDescription), QStringLiteral("first"));
        QCOMPARE(model.Text(0, ProxyListModel::ColResult), QString());
        QCOMPARE(model.Score(0), -1);
        QVERIFY(!model.IsChecked(0));
        QVERIFY(model.IsSelected(0));
        QCOMPARE(added.count(), 1);

        model.SetSelected(0, false);
        QCOMPARE(model.AddProxy("10.0.0.2:80", true), 1);
        QVERIFY(!model.IsSelected(0)); // the others keep their selection
        QVERIFY(model.IsSelected(1));
        QVERIFY(model.IsChecked(1));
        QCOMPARE(model.FavouriteCount(), 1);
        QCOMPARE(added.count(), 2);
        QCOMPARE(model.AddProxy("10.0.0.2:80", true), 0);
        QCOMPARE(model.AddProxy("nonsense", true), -1);
        QCOMPARE(added.count(), 2); // only appended entries are announced
        QCOMPARE(model.SelectedRows(), QList<int>({1}));
        QCOMPARE(model.data(model.index(1, 0), Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(model.data(model.index(1, 3), ProxyListModel::ScoreRole).toInt(), -1);
    }

    void selectionOfABurstReachesTheSelectionModel() {
        ProxyListModel model;
        for (int i = 0; i < 50; ++i)
            model.AddProxy(QStringLiteral("10.1.0.%1:80").arg(i), false);
        QItemSelectionModel* selection = model.selectionModel();
        QCOMPARE(selection->selectedRows().size(), 50);
        model.AddProxy("10.2.0.1:80", false);
        QTRY_VERIFY(selection->isRowSelected(50, {})); // reached through the event loop alone
    }

    void viewAndModelShareTheSelection() {
        ProxyListModel model;
        for (int i = 0; i < 6; ++i)
            model.AddProxy(QStringLiteral("10.0.0.%1:80").arg(i), false);
        QItemSelectionModel* selection = model.selectionModel();
        selection->select(model.index(2, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QCOMPARE(model.SelectedRows(), QList<int>({2}));
        selection->select(QItemSelection(model.index(4, 0), model.index(5, 5)), QItemSelectionModel::Select);
        QCOMPARE(model.SelectedRows(), QList<int>({2, 4, 5}));
        // A row counts as selected by its first cell.
        selection->select(model.index(5, 3), QItemSelectionModel::Deselect);
        QVERIFY(model.IsSelected(5));
        selection->select(model.index(1, 2), QItemSelectionModel::Select);
        QVERIFY(!model.IsSelected(1));
        model.SetSelected(0, true);
        model.SetSelected(2, false);
        QTRY_VERIFY(selection->isSelected(model.index(0, 0)));
        QVERIFY(!selection->isSelected(model.index(2, 0)));
        QVERIFY(selectionAgrees(model));
    }

    void largeScatteredSelectionsStayRight() {
        ProxyListModel model;
        for (int i = 0; i < 1200; ++i)
            model.AddProxy(QStringLiteral("10.0.%1.%2:80").arg(i / 256).arg(i % 256), false);
        for (int row = 0; row < model.Count(); ++row) {
            model.SetSelected(row, row % 2 == 0);
            model.SetScore(row, row % 7);
        }
        QVERIFY(selectionAgrees(model));
        model.selectionModel()->setCurrentIndex(model.index(7, 0), QItemSelectionModel::NoUpdate);
        model.RemoveProxy(3);
        model.RemoveProxy(0);
        QCOMPARE(model.Count(), 1198);
        QVERIFY(!model.IsSelected(0)); // the former row 1
        QVERIFY(model.IsSelected(1));  // the former row 2
        QCOMPARE(model.selectionModel()->currentIndex().row(), 5);
        QVERIFY(selectionAgrees(model));
        const QList<int> before = model.SelectedRows();
        model.MoveRow(0, 1198);
        model.MoveRow(1197, 0);
        QCOMPARE(model.SelectedRows(), before);
        model.SortList(ProxyListModel::ColStatus, 1);
        QCOMPARE(model.SelectedRows().size(), before.size());
        QVERIFY(selectionAgrees(model));
    }

    void socks4AndSocks5AreOneProxy() {
        ProxyListModel model;
        QCOMPARE(model.AddProxy("10.0.0.1:1080@SOCKS4 ;kept", false), 1);
        QCOMPARE(model.AddProxy("10.0.0.1:1080@SOCKS5 ;other", false), 0);
        QCOMPARE(model.Count(), 1);
        QCOMPARE(model.GetProxyDescription(0), QStringLiteral("kept"));
    }

    void lineWithoutTypeLeavesAnHttpEntryAlone() {
        ProxyListModel model;
        QCOMPARE(model.AddProxy("10.0.0.1:80@HTTP ;kept", false), 1);
        QCOMPARE(model.AddProxy("10.0.0.1:80 ;other", false), 0);
        QCOMPARE(model.GetProxyDescription(0), QStringLiteral("kept"));
        // An entry without type has a text without "@", which the line text never equals.
        QCOMPARE(model.AddProxy("10.0.0.2:80 ;kept", false), 1);
        QCOMPARE(model.AddProxy("10.0.0.2:80 ;other", false), 0);
        QCOMPARE(model.GetProxyDescription(1), QStringLiteral("kept"));
        QCOMPARE(model.AddProxy("10.0.0.2:80@http ;other", false), 0);
        QCOMPARE(model.GetProxyDescription(1), QStringLiteral("kept"));
    }

    void duplicateWithSameTypeReplacesTheDescription() {
        ProxyListModel model;
        QCOMPARE(model.AddProxy("Host.Example:80@HTTP ;old", false), 1);
        model.SetScore(0, 42);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QCOMPARE(model.AddProxy("host.example:80@http ;new one", false), 0);
        QCOMPARE(model.GetProxyDescription(0), QStringLiteral("new one"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(model.Score(0), 42);
        QCOMPARE(model.Text(0, ProxyListModel::ColHost), QStringLiteral("Host.Example"));
        // Also with an empty description; a reserved entry loses its marker and stays checked.
        model.SetReserved(0, true);
        QVERIFY(model.IsReserved(0));
        QVERIFY(model.IsChecked(0));
        QCOMPARE(model.AddProxy("HOST.EXAMPLE:80@HTTP", false), 0);
        QCOMPARE(model.GetProxyDescription(0), QString());
        QVERIFY(!model.IsReserved(0));
        QVERIFY(model.IsChecked(0));
        QCOMPARE(model.FavouriteCount(), 1);
        // The favourite flag of a duplicate changes nothing.
        model.SetChecked(0, false);
        QCOMPARE(model.AddProxy("HOST.EXAMPLE:80@HTTP ;x", true), 0);
        QVERIFY(!model.IsChecked(0));
        QCOMPARE(model.FavouriteCount(), 0);
    }

    void removedAndClearedProxiesCanComeBack() {
        ProxyListModel model;
        model.AddProxy("10.0.0.1:80", true);
        model.AddProxy("10.0.0.2:80", false);
        model.AddProxy("10.0.0.3:80", true);
        QCOMPARE(model.FavouriteCount(), 2);
        model.RemoveProxy(0);
        QCOMPARE(model.FavouriteCount(), 1);
        QVERIFY(!model.ContainsKey("10.0.0.1:80@HTTP"));
        QCOMPARE(model.GetProxyText(0, false), QStringLiteral("10.0.0.2:80"));
        QCOMPARE(model.AddProxy("10.0.0.1:80", false), 1);
        model.RemoveProxy(3); // out of range: nothing happens
        model.RemoveProxy(-1);
        QCOMPARE(model.Count(), 3);
        model.ClearProxies();
        QCOMPARE(model.Count(), 0);
        QCOMPARE(model.FavouriteCount(), 0);
        QVERIFY(!model.ContainsKey("10.0.0.2:80@HTTP"));
        QCOMPARE(model.AddProxy("10.0.0.2:80", true), 1);
        QCOMPARE(model.AddProxy("10.0.0.3:80", true), 1);
        QCOMPARE(model.FavouriteCount(), 2);
    }

    void removingManyIsRemovingEach() {
        QRandomGenerator random(5);
        for (int round = 0; round < 30; ++round) {
            ProxyListModel batch, single;
            QAbstractItemModelTester tester(&batch, QAbstractItemModelTester::FailureReportingMode::QtTest);
            const int count = int(random.bounded(40));
            for (int i = 0; i < count; ++i) {
                const QString line = QStringLiteral("10.0.0.%1:80 ;d").arg(i);
                const bool favourite = random.bounded(2) == 1, selected = random.bounded(3) == 0;
                for (ProxyListModel* model : {&batch, &single}) {
                    model->AddProxy(line, favourite);
                    model->SetSelected(i, selected);
                }
            }
            QList<int> rows;
            if (round % 2) {
                rows = single.SelectedRows();
                batch.RemoveSelectedProxies();
            } else {
                for (int i = 0; i < 10; ++i)
                    rows << int(random.bounded(count + 3)) - 1; // with repeats and rows out of range
                batch.RemoveProxies(rows);
                std::sort(rows.begin(), rows.end());
                rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
            }
            for (qsizetype i = rows.size() - 1; i >= 0; --i)
                single.RemoveProxy(rows[i]);
            QCOMPARE(batch.Count(), single.Count());
            for (int row = 0; row < batch.Count(); ++row) {
                QCOMPARE(batch.GetProxyText(row, true), single.GetProxyText(row, true));
                QCOMPARE(batch.IsChecked(row), single.IsChecked(row));
                QCOMPARE(batch.IsSelected(row), single.IsSelected(row));
            }
            QCOMPARE(batch.FavouriteCount(), checkedRows(batch));
            for (int i = 0; i < count; ++i) {
                const QString key = QStringLiteral("10.0.0.%1:80@HTTP").arg(i);
                QCOMPARE(batch.ContainsKey(key), single.ContainsKey(key));
            }
            QVERIFY(selectionAgrees(batch));
        }
    }

    void proxyTextForms() {
        ProxyListModel model;
        model.AddProxy("10.0.0.1:80", false);
        model.AddProxy("10.0.0.2:81@socks4 ;北京 电信", false);
        QCOMPARE(model.GetProxyText(0, false), QStringLiteral("10.0.0.1:80"));
        QCOMPARE(model.GetProxyText(0, true), QStringLiteral("10.0.0.1:80"));
        QCOMPARE(model.GetProxyText(1, false), QStringLiteral("10.0.0.2:81@SOCKS4"));
        QCOMPARE(model.GetProxyText(1, true), QStringLiteral("10.0.0.2:81@SOCKS4 ;北京 电信"));
        QCOMPARE(model.GetProxyText(2, true), QString());
        QCOMPARE(model.GetProxyText(-1, false), QString());
        QCOMPARE(model.GetProxyDescription(2), QString());
        QVERIFY(!model.IsReserved(5));
        // What GetProxyText writes, AddProxy reads back as the same entry.
        ProxyListModel copy;
        for (int row = 0; row < model.Count(); ++row)
            QCOMPARE(copy.AddProxy(model.GetProxyText(row, true), false), 1);
        for (int row = 0; row < model.Count(); ++row)
            QCOMPARE(copy.GetProxyText(row, true), model.GetProxyText(row, true));
    }

    void reservedMarker() {
        ProxyListModel model;
        model.AddProxy("10.0.0.1:80 ;<保留代理>kept", false);
        model.AddProxy("10.0.0.2:80 ;<保留代>", false);
        model.AddProxy("10.0.0.3:80 ; <保留代理>", false);
        model.AddProxy("10.0.0.4:80", false);
        QVERIFY(model.IsReserved(0));
        QVERIFY(!model.IsChecked(0)); // the marker alone does not tick the box
        QVERIFY(!model.IsReserved(1));
        QVERIFY(model.IsReserved(2)); // the description is trimmed by the parser
        QVERIFY(!model.IsReserved(3));

        model.SetReserved(3, true);
        QCOMPARE(model.GetProxyDescription(3), kMarker);
        QVERIFY(model.IsChecked(3));
        model.SetReserved(3, true); // already reserved: nothing changes
        QCOMPARE(model.GetProxyDescription(3), kMarker);
        model.SetReserved(0, false);
        QCOMPARE(model.GetProxyDescription(0), QStringLiteral("kept"));
        model.SetReserved(1, false);
        QCOMPARE(model.GetProxyDescription(1), QStringLiteral("<保留代>"));
    }

    void reservedEntryCannotBeUnchecked() {
        ProxyListModel model;
        model.AddProxy("10.0.0.1:80", false);
        model.AddProxy("10.0.0.2:80", false);
        model.SetReserved(0, true);
        QCOMPARE(model.FavouriteCount(), 1);
        model.SetChecked(0, false);
        QVERIFY(model.IsChecked(0));
        QCOMPARE(model.FavouriteCount(), 1);
        QVERIFY(model.setData(model.index(0, 0), Qt::Unchecked, Qt::CheckStateRole)); // as the view does
        QVERIFY(model.IsChecked(0));
        QCOMPARE(model.FavouriteCount(), 1);
        QVERIFY(model.setData(model.index(1, 0), Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(model.FavouriteCount(), 2);
        QVERIFY(model.flags(model.index(0, 0)).testFlag(Qt::ItemIsUserCheckable));
        QVERIFY(!model.flags(model.index(0, 1)).testFlag(Qt::ItemIsUserCheckable));
    }

    void kindCommandsApplyToTheSelection() {
        ProxyListModel model;
        for (int i = 1; i <= 4; ++i)
            model.AddProxy(QStringLiteral("10.0.0.%1:80 ;d%1").arg(i), false);
        for (int row = 0; row < 4; ++row)
            model.SetSelected(row, row % 2 == 0);
        model.SetSelectedReserved();
        QVERIFY(model.IsReserved(0) && model.IsChecked(0));
        QVERIFY(!model.IsReserved(1) && !model.IsChecked(1));
        QVERIFY(model.IsReserved(2) && model.IsChecked(2));
        QCOMPARE(model.GetProxyDescription(2), kMarker + "d3");
        QCOMPARE(model.FavouriteCount(), 2);

        model.SetSelected(0, false);
        model.SetSelectedNormal(); // row 2: reserved to normal
        QCOMPARE(model.GetProxyDescription(2), QStringLiteral("d3"));
        QVERIFY(!model.IsChecked(2));
        QCOMPARE(model.FavouriteCount(), 1);
        QCOMPARE(model.StatusText(), QStringLiteral("代理服务器列表(代理总数:4, 常用代理:1)"));

        model.SetSelected(0, true);
        model.SetSelected(2, false);
        model.SetSelectedFavourite(); // row 0: reserved to favourite
        QCOMPARE(model.GetProxyDescription(0), QStringLiteral("d1"));
        QVERIFY(model.IsChecked(0));
        QCOMPARE(model.FavouriteCount(), 1);
    }

    void statusTextForms() {
        ProxyListModel model;
        QSignalSpy spy(&model, &ProxyListModel::statusTextChanged);
        model.UpdateStatusText();
        QCOMPARE(model.StatusText(), QStringLiteral("代理服务器列表"));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.last().at(0).toString(), QStringLiteral("代理服务器列表"));
        model.AddProxy("10.0.0.1:80", false);
        model.AddProxy("10.0.0.2:80", true);
        model.AddProxy("10.0.0.3:80", false);
        model.UpdateStatusText();
        QCOMPARE(model.StatusText(), QStringLiteral("代理服务器列表(代理总数:3, 常用代理:1)"));

        FixedCounters counters;
        counters.verified = 7;
        counters.available = 2;
        counters.remaining = 11;
        model.SetVerifyCounters(&counters);
        model.UpdateStatusText();
        QCOMPARE(model.StatusText(), QStringLiteral("代理服务器列表(代理总数:3, 常用代理:1)"));
        counters.running = 3;
        model.UpdateStatusText();
        QCOMPARE(model.StatusText(), QStringLiteral("代理服务器列表(已验证:7, 可用:2, 未验证:11)"));
        QCOMPARE(spy.last().at(0).toString(), model.StatusText());
        model.ClearProxies();
        model.UpdateStatusText();
        QCOMPARE(model.StatusText(), QStringLiteral("代理服务器列表"));
        model.SetVerifyCounters(nullptr);
    }

    void checkChangesUpdateTheStatusText() {
        ProxyListModel model;
        model.AddProxy("10.0.0.1:80", false);
        QSignalSpy spy(&model, &ProxyListModel::statusTextChanged);
        model.SetChecked(0, true);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(model.StatusText(), QStringLiteral("代理服务器列表(代理总数:1, 常用代理:1)"));
        model.SetChecked(0, true); // no change, no rule
        QCOMPARE(spy.count(), 1);
    }

    void headers() {
        ProxyListModel model;
        const QStringList headers = {"代理服务器地址", "端口", "类型", "验证状态", "说明", "验证结果"};
        const QList<int> widths = {115, 45, 50, 100, 100, 300};
        QCOMPARE(model.columnCount(), 6);
        for (int column = 0; column < 6; ++column) {
            QCOMPARE(model.headerData(column, Qt::Horizontal).toString(), headers[column]);
            QCOMPARE(ProxyListModel::ColumnWidth(column), widths[column]);
        }
        QCOMPARE(ProxyListModel::ReservedMarker(), kMarker);
    }

    // Random sequences of every operation; after each the key set and the favourite count must
    // match a recount of the rows, and the model must keep Qt's model rules.
    void invariantsHoldUnderRandomOperations() {
        QRandomGenerator random(20261222);
        for (int round = 0; round < 20; ++round) {
            ProxyListModel model;
            QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
            QSet<QString> everyKey;
            const QStringList types = {"",       "@HTTP", "@http",  "@SOCKS4", "@socks5",
                                       "@SOCKS", "@FTP",  "@https", "@bogus"};
            const QStringList descriptions = {"", " ;x", " ;<保留代理>r", " ;北京", " ;<保留代理>"};
            for (int step = 0; step < 300; ++step) {
                const int op = int(random.bounded(100));
                const int count = model.Count();
                const int row = count ? int(random.bounded(count)) : 0;
                if (op < 40) {
                    const QString host = random.bounded(2)
                                             ? QStringLiteral("10.0.0.%1").arg(random.bounded(6))
                                             : QStringLiteral("Host%1.example").arg(random.bounded(3));
                    const QString line = host + QStringLiteral(":%1").arg(80 + random.bounded(3)) +
                                         types[int(random.bounded(types.size()))] +
                                         descriptions[int(random.bounded(descriptions.size()))];
                    const bool wasKnown = [&] {
                        QString h, p, t, d;
                        return ParseProxy(line, h, p, t, d) && model.ContainsKey(MakeProxyKey(h, p, t));
                    }();
                    const int result = model.AddProxy(line, random.bounded(2) == 1);
                    QVERIFY(result >= -1 && result <= 1);
                    if (result == 0)
                        QVERIFY(wasKnown);
                    if (result == 1) {
                        QVERIFY(!wasKnown);
                        everyKey.insert(rowKey(model, model.Count() - 1));
                    }
                } else if (op < 49 && count) {
                    model.RemoveProxy(row);
                } else if (op < 50) {
                    model.RemoveSelectedProxies();
                } else if (op < 52) {
                    model.ClearProxies();
                } else if (op < 65 && count) {
                    const bool wasReserved = model.IsReserved(row), wasChecked = model.IsChecked(row);
                    const bool check = random.bounded(2) == 1;
                    if (random.bounded(2))
                        model.SetChecked(row, check);
                    else
                        model.setData(model.index(row, 0), check ? Qt::Checked : Qt::Unchecked,
                                      Qt::CheckStateRole);
                    QCOMPARE(model.IsChecked(row), check || (wasReserved && wasChecked));
                } else if (op < 75 && count) {
                    model.SetSelected(row, random.bounded(2) == 1);
                } else if (op < 80) {
                    model.SetSelectedReserved();
                } else if (op < 85) {
                    model.SetSelectedFavourite();
                } else if (op < 90) {
                    model.SetSelectedNormal();
                } else if (op < 93 && count) {
                    model.SetReserved(row, random.bounded(2) == 1);
                } else if (op < 94 && count) {
                    model.MoveRow(row, int(random.bounded(count + 1)));
                } else if (op < 96 && count) {
                    // As a view does it: straight on the shared selection model.
                    const int last = qMin(count - 1, row + int(random.bounded(4)));
                    const QItemSelectionModel::SelectionFlags flags[] = {
                        QItemSelectionModel::ClearAndSelect, QItemSelectionModel::Select,
                        QItemSelectionModel::Deselect, QItemSelectionModel::Toggle};
                    model.selectionModel()->select(QItemSelection(model.index(row, 0), model.index(last, 0)),
                                                   flags[random.bounded(4)] | QItemSelectionModel::Rows);
                    QVERIFY(selectionAgrees(model));
                } else if (count) {
                    model.SetScore(row, int(random.bounded(5)) - 1);
                    model.SortList(int(random.bounded(6)), int(random.bounded(2)));
                }

                QCOMPARE(model.FavouriteCount(), checkedRows(model));
                QSet<QString> rowKeys;
                for (int r = 0; r < model.Count(); ++r) {
                    const QString key = rowKey(model, r);
                    QVERIFY2(!rowKeys.contains(key), qPrintable(key));
                    rowKeys.insert(key);
                }
                for (const QString& key : std::as_const(everyKey))
                    QCOMPARE(model.ContainsKey(key), rowKeys.contains(key));
                if (random.bounded(8) == 0)
                    QVERIFY(selectionAgrees(model));
            }
        }
    }
};
TARNWICK_TEST(TestProxyListModel)

// An entry's login: kept with the entry and handed to a verification, never shown in a column, a
// tool tip or the list's texts.
class TestProxyListLogins : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The status line names the desktop's proxy while no run goes on.
    void statusTextNamesTheProxyInUse() {
        ProxyListModel model;
        QCOMPARE(model.AddProxy(QStringLiteral("127.0.0.1:8080"), true), 1);
        model.UpdateStatusText();
        QCOMPARE(model.StatusText(), QStringLiteral("代理服务器列表(代理总数:1, 常用代理:1)"));
        QSignalSpy changed(&model, &ProxyListModel::statusTextChanged);
        model.SetProxyInUse(QStringLiteral("127.0.0.1:8080@HTTP"));
        QCOMPARE(model.StatusText(),
                 QStringLiteral("代理服务器列表(代理总数:1, 常用代理:1, 使用中:127.0.0.1:8080@HTTP)"));
        QCOMPARE(changed.size(), 1);
        model.SetProxyInUse(QStringLiteral("127.0.0.1:8080@HTTP")); // no change, no signal
        QCOMPARE(changed.size(), 1);
        model.SetProxyInUse(QString());
        QCOMPARE(model.StatusText(), QStringLiteral("代理服务器列表(代理总数:1, 常用代理:1)"));
    }

    void theLoginIsMaskedEverywhere() {
        ProxyListModel model;
        QAbstractItemModelTester tester(&model);
        QCOMPARE(model.AddProxy(QStringLiteral("alice:s3cret@127.0.0.1:1080@SOCKS5 ;office"), false), 1);
        QCOMPARE(model.AddProxy(QStringLiteral("127.0.0.2:8080"), false), 1);
        QCOMPARE(model.data(model.index(0, ProxyListModel::ColHost)).toString(),
                 QStringLiteral("127.0.0.1 (****)"));
        QCOMPARE(model.data(model.index(1, ProxyListModel::ColHost)).toString(), QStringLiteral("127.0.0.2"));
        QVERIFY(!model.data(model.index(0, ProxyListModel::ColHost), Qt::ToolTipRole).toString().isEmpty());
        QVERIFY(model.data(model.index(1, ProxyListModel::ColHost), Qt::ToolTipRole).isNull());
        for (int column = 0; column < ProxyListModel::ColumnCount; ++column) {
            for (const int role : {int(Qt::DisplayRole), int(Qt::ToolTipRole), int(Qt::EditRole)}) {
                const QString shown = model.data(model.index(0, column), role).toString();
                QVERIFY2(!shown.contains(u"alice") && !shown.contains(u"s3cret"), qPrintable(shown));
            }
            QVERIFY(!model.Text(0, column).contains(u"alice"));
        }
        QCOMPARE(model.GetProxyText(0, true), QStringLiteral("127.0.0.1:1080@SOCKS5 ;office"));
        QCOMPARE(model.Text(0, ProxyListModel::ColType), QStringLiteral("SOCKS5"));
        QVERIFY(model.HasLogin(0));
        QVERIFY(!model.HasLogin(1));
        QCOMPARE(model.Endpoint(0)->user, QStringLiteral("alice"));
        QCOMPARE(model.Endpoint(0)->password, QStringLiteral("s3cret"));
        QCOMPARE(model.LoginText(0), QStringLiteral("alice:s3cret"));
        // The sort goes by the host text, not by what the column shows.
        model.SortList(ProxyListModel::ColHost, 0);
        QCOMPARE(model.GetProxyText(0, false), QStringLiteral("127.0.0.2:8080"));
        QCOMPARE(model.Endpoint(1)->user, QStringLiteral("alice"));
    }

    // The login belongs to the proxy, not to the line: the same proxy given again with a login
    // takes it (still a duplicate), one given without keeps the old one.
    void aLaterLineOfTheProxyGivesItsLogin() {
        ProxyListModel model;
        QCOMPARE(model.AddProxy(QStringLiteral("127.0.0.1:1080@SOCKS4"), false), 1);
        QCOMPARE(model.AddProxy(QStringLiteral("socks5://bob:pw@127.0.0.1:1080"), false), 0);
        QCOMPARE(model.Count(), 1);
        QCOMPARE(model.Endpoint(0)->user, QStringLiteral("bob"));
        QCOMPARE(model.Endpoint(0)->kind, ProxyTypeSocks4); // identity and texts stay
        QCOMPARE(model.AddProxy(QStringLiteral("127.0.0.1:1080@SOCKS"), false), 0);
        QCOMPARE(model.Endpoint(0)->user, QStringLiteral("bob"));
        model.SetLogin(0, QString(), QStringLiteral("x"));
        QVERIFY(!model.HasLogin(0));
        QVERIFY(model.Endpoint(0)->password.isEmpty());
    }

    // The new kinds have their own type texts, and keys like the others: SOCKS4A is a SOCKS proxy,
    // TLS one of its own; an IPv6 host is written in brackets.
    void newKindsInTheList() {
        ProxyListModel model;
        QCOMPARE(model.AddProxy(QStringLiteral("socks4a://127.0.0.1:1080"), false), 1);
        QCOMPARE(model.AddProxy(QStringLiteral("127.0.0.1:1080@SOCKS5"), false), 0);
        QCOMPARE(model.AddProxy(QStringLiteral("https://127.0.0.1:443"), false), 1);
        QCOMPARE(model.AddProxy(QStringLiteral("127.0.0.1:443@HTTPS"), false), 1);
        QCOMPARE(model.AddProxy(QStringLiteral("[::1]:8080@tls"), false), 1);
        QCOMPARE(model.AddProxy(QStringLiteral("[::1]:8080@TLS ;本机"), false), 0);
        QCOMPARE(model.Text(0, ProxyListModel::ColType), QStringLiteral("SOCKS4A"));
        QCOMPARE(model.Text(1, ProxyListModel::ColType), QStringLiteral("TLS"));
        QCOMPARE(model.GetProxyText(3, true), QStringLiteral("[::1]:8080@TLS ;本机"));
        QVERIFY(model.ContainsKey(QStringLiteral("127.0.0.1:1080@SOCKS")));
        QVERIFY(model.ContainsKey(QStringLiteral("[::1]:8080@TLS")));
        QCOMPARE(model.Endpoint(3)->host, QStringLiteral("::1"));
        model.SortList(ProxyListModel::ColType, 1);
        QCOMPARE(model.Text(0, ProxyListModel::ColType), QStringLiteral("HTTPS"));
        QCOMPARE(model.Text(1, ProxyListModel::ColType), QStringLiteral("SOCKS4A"));
    }
};
TARNWICK_TEST(TestProxyListLogins)

#include "tst_ProxyListModel.moc"
