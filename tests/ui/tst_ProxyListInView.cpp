#include "common/TestRegistry.h"

#include "proxy/ProxyListModel.h"
#include "proxy/ProxyParser.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTest>

namespace {

int checkedRows(const ProxyListModel& model) {
    int n = 0;
    for (int row = 0; row < model.Count(); ++row)
        n += model.IsChecked(row) ? 1 : 0;
    return n;
}

QString rowKey(const ProxyListModel& model, int row) {
    return MakeProxyKey(model.Text(row, ProxyListModel::ColHost), model.Text(row, ProxyListModel::ColPort),
                        model.Text(row, ProxyListModel::ColType));
}

// Where the default delegate draws a cell's check box, which is where it takes clicks on it.
// Where the default delegate draws a cell's check box, which is where it takes clicks on it.
class CheckBoxLocator : public QStyledItemDelegate {
public:
    QPoint centre(QAbstractItemView& view, const QModelIndex& index) {
        QStyleOptionViewItem option;
        option.initFrom(view.viewport());
        option.rect = view.visualRect(index);
        option.widget = &view;
        initStyleOption(&option, index);
        return view.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &view).center();
    }
};

} // namespace

// The model behind a real list view, driven by the mouse as a user drives it.
class TestProxyListInView : public QObject {
    Q_OBJECT
    ProxyListModel* m_model = nullptr;
    QTableView* m_view = nullptr;

    void clickCheckBox(int row) {
        CheckBoxLocator locator;
        QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {},
                          locator.centre(*m_view, m_model->index(row, 0)));
    }
    void clickCell(int row, int column) {
        QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {},
                          m_view->visualRect(m_model->index(row, column)).center());
    }
    bool invariantsHold() const {
        if (m_model->FavouriteCount() != checkedRows(*m_model))
            return false;
        for (int row = 0; row < m_model->Count(); ++row) {
            if (!m_model->ContainsKey(rowKey(*m_model, row)))
                return false;
        }
        return true;
    }

private Q_SLOTS:
    void init() {
        m_model = new ProxyListModel;
        m_model->AddProxy("10.0.0.1:80 ;<保留代理>kept", false);
        m_model->AddProxy("10.0.0.2:80", false);
        m_model->AddProxy("10.0.0.3:80@socks5", true);
        m_model->SetReserved(0, false);
        m_model->SetReserved(0, true); // reserved and checked
        m_model->UpdateStatusText();
        m_view = new QTableView;
        m_view->setModel(m_model);
        m_view->setSelectionModel(m_model->selectionModel());
        m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        m_view->resize(700, 300);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view));
    }
    void cleanup() {
        delete m_view;
        delete m_model;
    }

    void clickingACheckBoxRunsTheCheckChangeRule() {
        QCOMPARE(m_model->FavouriteCount(), 2);
        QSignalSpy status(m_model, &ProxyListModel::statusTextChanged);
        clickCheckBox(1);
        QVERIFY(m_model->IsChecked(1));
        QCOMPARE(m_model->FavouriteCount(), 3);
        QCOMPARE(m_model->StatusText(), QStringLiteral("代理服务器列表(代理总数:3, 常用代理:3)"));
        QVERIFY(!status.isEmpty());
        clickCheckBox(2);
        QVERIFY(!m_model->IsChecked(2));
        QCOMPARE(m_model->FavouriteCount(), 2);
        // A reserved entry stays ticked, and the view shows it ticked.
        clickCheckBox(0);
        QVERIFY(m_model->IsChecked(0));
        QCOMPARE(m_model->FavouriteCount(), 2);
        QCOMPARE(m_model->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(m_model->StatusText(), QStringLiteral("代理服务器列表(代理总数:3, 常用代理:2)"));
        QVERIFY(invariantsHold());
    }

    void clicksSelectRowsOfTheModel() {
        clickCell(1, 3);
        QCOMPARE(m_model->SelectedRows(), QList<int>({1}));
        QTest::mouseClick(m_view->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          m_view->visualRect(m_model->index(2, 4)).center());
        QCOMPARE(m_model->SelectedRows(), QList<int>({1, 2}));
        m_model->SortList(ProxyListModel::ColHost, 0); // the rows turn over, the selection follows them
        QCOMPARE(m_model->SelectedRows(), QList<int>({0, 1}));
        QCOMPARE(m_model->Text(0, ProxyListModel::ColHost), QStringLiteral("10.0.0.3"));
        m_model->RemoveSelectedProxies();
        QCOMPARE(m_model->Count(), 1);
        QVERIFY(m_model->IsReserved(0));
        QCOMPARE(m_model->FavouriteCount(), 1);
        QVERIFY(invariantsHold());
    }

    void theIdentityColumnsCannotBeEdited() {
        m_view->setEditTriggers(QAbstractItemView::AllEditTriggers);
        for (int column = ProxyListModel::ColHost; column <= ProxyListModel::ColType; ++column) {
            const QModelIndex index = m_model->index(2, column);
            QVERIFY(!m_model->flags(index).testFlag(Qt::ItemIsEditable));
            QVERIFY(!m_model->setData(index, QStringLiteral("10.9.9.9"), Qt::EditRole));
            QVERIFY(!m_model->setData(index, QStringLiteral("10.9.9.9"), Qt::DisplayRole));
            QTest::ignoreMessage(QtWarningMsg, "edit: editing failed");
            m_view->edit(index);
            QVERIFY(!m_view->findChild<QLineEdit*>()); // no editor opened
        }
        QCOMPARE(m_model->GetProxyText(2, false), QStringLiteral("10.0.0.3:80@SOCKS5"));
        QVERIFY(m_model->ContainsKey("10.0.0.3:80@SOCKS"));
        QCOMPARE(m_model->AddProxy("10.0.0.3:80@SOCKS4", false), 0);
        QVERIFY(invariantsHold());
    }
};
TARNWICK_TEST(TestProxyListInView)

#include "tst_ProxyListInView.moc"
