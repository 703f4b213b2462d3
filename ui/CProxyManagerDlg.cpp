#include "ui/CProxyManagerDlg.h"

#include "app/ProgramState.h"
#include "res/ResIcons.h"
#include "res/resource.h"
#include "ui/DialogUnits.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {

// The list's columns: header texts come from the model, widths in pixels.
constexpr int kColumnWidths[ProxyListModel::ColumnCount] = {115, 45, 50, 100, 100, 300};
constexpr int kDialogWidthDu = 379;
constexpr int kDialogHeightDu = 245;

} // namespace

CProxyManagerDlg::CProxyManagerDlg(ProgramState& state, QWidget* parent)
    : CSkinDialog(parent), m_state(state) {
    VerifyScheduler& scheduler = m_state.Scheduler();
    connect(&scheduler, &VerifyScheduler::BeginVerifyUi, this, [this] { SetVerifyBusy(true); });
    connect(&scheduler, &VerifyScheduler::EndVerifyRun, this, [this] { SetVerifyBusy(false); });
    connect(&scheduler, &VerifyScheduler::RowHandedOut, this, [this](int row) {
        if (m_listView)
            m_listView->scrollTo(m_state.Model().index(row, 0));
    });
}

CProxyManagerDlg::~CProxyManagerDlg() = default;

QRect CProxyManagerDlg::dialogUnits(int x, int y, int width, int height) const {
    return DialogUnitsToPixels(font(), QRect(x, y, width, height));
}

void CProxyManagerDlg::addControl(int id, QWidget* widget, const QRect& geometry) {
    widget->setObjectName(QStringLiteral("control%1").arg(id));
    widget->setGeometry(geometry);
    m_controls.insert(id, widget);
}

QWidget* CProxyManagerDlg::Control(int id) const {
    return m_controls.value(id);
}

bool CProxyManagerDlg::Create() {
    if (m_created)
        return true;
    m_created = true;
    ProxyListModel& model = m_state.Model();
    setFont(DialogFont());
    setWindowTitle(QStringLiteral("塔恩维克～(参数设置)"));
    setWindowIcon(LoadResIcon(IDR_MAINFRAME));
    setModal(false);
    setFixedSize(dialogUnits(0, 0, kDialogWidthDu, kDialogHeightDu).size());

    m_listGroup = new QGroupBox(this);
    addControl(IDC_PROXY_LIST_GROUP, m_listGroup, dialogUnits(5, 5, 255, 230));

    m_listView = new QTableView(this);
    m_listView->setModel(&model);
    m_listView->setSelectionModel(model.selectionModel()); // the model's selection is the rows' selection
    m_listView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_listView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_listView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_listView->setWordWrap(false);
    m_listView->setShowGrid(false);
    m_listView->verticalHeader()->hide();
    m_listView->verticalHeader()->setDefaultSectionSize(QFontMetrics(font()).height() + 4);
    m_listView->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_listView->horizontalHeader()->setHighlightSections(false);
    m_listView->horizontalHeader()->setSectionsClickable(true);
    connect(m_listView->horizontalHeader(), &QHeaderView::sectionClicked, &model,
            &ProxyListModel::SortByHeaderClick);
    for (int column = 0; column < ProxyListModel::ColumnCount; ++column)
        m_listView->setColumnWidth(column, kColumnWidths[column]);
    addControl(IDC_PROXY_LIST, m_listView, dialogUnits(10, 15, 245, 170));

    auto* label = new QLabel(QStringLiteral("代理服务器："), this);
    label->setGeometry(dialogUnits(10, 194, 49, 8).adjusted(0, -2, 0, 2));

    m_proxyEdit = new QLineEdit(this);
    addControl(IDC_PROXY_EDIT, m_proxyEdit, dialogUnits(60, 190, 125, 14));

    m_addButton = new QPushButton(QStringLiteral("添加到代理列表"), this);
    m_addButton->setAutoDefault(false);
    addControl(IDC_ADD_PROXY, m_addButton, dialogUnits(190, 190, 65, 15));
    connect(m_addButton, &QPushButton::clicked, this, &CProxyManagerDlg::OnAddProxy);
    connect(m_proxyEdit, &QLineEdit::returnPressed, this, &CProxyManagerDlg::OnAddProxy);

    auto* back = new QPushButton(QStringLiteral("返回"), this);
    back->setAutoDefault(false);
    addControl(IDC_BUTTON_OK, back, dialogUnits(265, 220, 110, 18));
    connect(back, &QPushButton::clicked, this, &QDialog::hide);

    connect(&model, &ProxyListModel::statusTextChanged, m_listGroup, &QGroupBox::setTitle);
    model.UpdateStatusText();
    m_listGroup->setTitle(model.StatusText());
    return true;
}

void CProxyManagerDlg::SetVerifyBusy(bool busy) {
    static constexpr int kLockedWhileVerifying[] = {
        IDC_PROXY_LIST,    IDC_VERIFY_ALL, IDC_VERIFY_SELECTED, IDC_VERIFY_SETTINGS,
        IDC_DOWNLOAD_LIST, IDC_ADD_PROXY,  IDC_IMPORT_LIST,     IDC_DELETE_SELECTED};
    for (int id : kLockedWhileVerifying)
        if (QWidget* control = Control(id))
            control->setEnabled(!busy);
    if (QWidget* stop = Control(IDC_STOP_VERIFY))
        stop->setEnabled(busy);
}

bool CProxyManagerDlg::TrayIconSetting() const {
    return m_state.Run().TrayIcon();
}

void CProxyManagerDlg::OnAddProxy() {
    ProxyListModel& model = m_state.Model();
    if (model.AddProxy(m_proxyEdit->text(), false) == ProxyListModel::AddAdded)
        m_proxyEdit->clear();
    model.UpdateStatusText();
}

void CProxyManagerDlg::keyPressEvent(QKeyEvent* event) {
    // Enter in the edit box adds; Escape hides the dialog, which stays created.
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    CSkinDialog::keyPressEvent(event);
}
