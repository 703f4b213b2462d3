#include "TestWindows.h"
#include "common/FreshRegistry.h"
#include "common/TestRegistry.h"

#include "res/resource.h"
#include "ui/CProxyManagerDlg.h"

#include <QHeaderView>
#include <QTableView>
#include <QTest>

#include <memory>

// The manager dialog's list as the user drives it with the mouse.
class TestManagerDlgList : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::FreshRegistry> m_registry;

    static QStringList hosts(const ProxyListModel& model) {
        QStringList result;
        for (int row = 0; row < model.Count(); ++row)
            result << model.Text(row, ProxyListModel::ColHost);
        return result;
    }

    static void clickHeader(QTableView* view, int column) {
        QHeaderView* header = view->horizontalHeader();
        const QPoint centre(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                            header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centre);
    }

private Q_SLOTS:
    void init() { m_registry = std::make_unique<testsupport::FreshRegistry>(); }
    void cleanup() { m_registry.reset(); }

    // A click on a column header sorts by that column ascending; a second click reverses it.
    void headerClicksSortAndReverse() {
        ProgramState state;
        CProxyManagerDlg dlg(state);
        QVERIFY(dlg.Create());
        auto* view = dlg.findChild<QTableView*>();
        QVERIFY(view);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        for (const char* line : {"61.10.2.3:80", "9.1.1.1:80", "61.1.2.3:80", "10.0.0.1:80"})
            QCOMPARE(state.Model().AddProxy(QString::fromLatin1(line), false), 1);

        clickHeader(view, ProxyListModel::ColHost);
        QCOMPARE(hosts(state.Model()), QStringList({"9.1.1.1", "10.0.0.1", "61.1.2.3", "61.10.2.3"}));
        QCOMPARE(state.Model().SortState(ProxyListModel::ColHost), 1);

        clickHeader(view, ProxyListModel::ColHost);
        QCOMPARE(hosts(state.Model()), QStringList({"61.10.2.3", "61.1.2.3", "10.0.0.1", "9.1.1.1"}));
        QCOMPARE(state.Model().SortState(ProxyListModel::ColHost), 2);
        QCOMPARE(state.Model().SortState(ProxyListModel::ColPort), 0);
    }
};
TARNWICK_TEST(TestManagerDlgList)

#include "tst_managerdlg.moc"
