#include "ui/CProxyManagerDlg.h"

#include "app/ManagerCommands.h"
#include "app/ProgramState.h"
#include "proxy/FlashGetExport.h"
#include "res/ResIcons.h"
#include "res/resource.h"
#include "ui/CAboutDlg.h"
#include "ui/CFramedEdit.h"
#include "ui/CHoverButton.h"
#include "ui/DialogUnits.h"
#include "ui/ModalDialog.h"
#include "ui/PopupMenu.h"

#include <QClipboard>
#include <QCursor>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableView>

namespace {

using Kind = CProxyManagerDlg::ControlKind;

// The list's columns: header texts come from the model, widths in pixels.
constexpr int kColumnWidths[ProxyListModel::ColumnCount] = {115, 45, 50, 100, 100, 300};

// Controls that a running verification locks; the stop button is their opposite.
constexpr int kLockedWhileVerifying[] = {IDC_PROXY_LIST,      IDC_VERIFY_ALL,     IDC_VERIFY_SELECTED,
                                         IDC_VERIFY_SETTINGS, IDC_DOWNLOAD_LIST,  IDC_ADD_PROXY,
                                         IDC_IMPORT_LIST,     IDC_DELETE_SELECTED};

} // namespace

const QList<CProxyManagerDlg::TemplateControl>& CProxyManagerDlg::Template() {
    static const QList<TemplateControl> controls = {
        {IDC_PROXY_LIST_GROUP, Kind::GroupBox, QT_TRANSLATE_NOOP("CProxyManagerDlg", "代理服务器列表"),
         QRect(5, 5, 255, 230)},
        {IDC_PROXY_LIST, Kind::ListView, nullptr, QRect(10, 15, 245, 170)},
        {IDC_STATIC, Kind::Static, QT_TRANSLATE_NOOP("CProxyManagerDlg", "代理服务器："),
         QRect(10, 194, 49, 8)},
        {IDC_PROXY_EDIT, Kind::Edit, nullptr, QRect(60, 190, 125, 14)},
        {IDC_ADD_PROXY, Kind::Button, QT_TRANSLATE_NOOP("CProxyManagerDlg", "添加到代理列表"),
         QRect(190, 190, 65, 15)},
        {IDC_DELETE_SELECTED, Kind::Button, QT_TRANSLATE_NOOP("CProxyManagerDlg", "删除所选代理"),
         QRect(10, 210, 75, 18)},
        {IDC_IMPORT_LIST, Kind::Button, QT_TRANSLATE_NOOP("CProxyManagerDlg", "导入列表文件"),
         QRect(95, 210, 75, 18)},
        {IDC_EXPORT_LIST, Kind::Button, QT_TRANSLATE_NOOP("CProxyManagerDlg", "导出列表文件..."),
         QRect(180, 210, 75, 18)},
        {IDC_STATIC, Kind::GroupBox, QT_TRANSLATE_NOOP("CProxyManagerDlg", "从网上下载代理列表"),
         QRect(265, 5, 110, 65)},
        {IDC_DOWNLOAD_LIST, Kind::Button, QT_TRANSLATE_NOOP("CProxyManagerDlg", "<< 下载代理数据列表"),
         QRect(270, 20, 100, 18)},
        {IDC_DOWNLOAD_SETTINGS, Kind::Button, QT_TRANSLATE_NOOP("CProxyManagerDlg", "下载参数设置..."),
         QRect(270, 45, 100, 18)},
        {IDC_STATIC, Kind::GroupBox, QT_TRANSLATE_NOOP("CProxyManagerDlg", "验证代理列表"),
         QRect(265, 75, 110, 90)},
        {IDC_VERIFY_ALL, Kind::Button, QT_TRANSLATE_NOOP("CProxyManagerDlg", "<< 验证全部代理数据"),
         QRect(270, 90, 101, 18)},
        {IDC_VERIFY_SELECTED, Kind::Button, QT_TRANSLATE_NOOP("CProxyManagerDlg", "<< 验证选中代理数据"),
         QRect(270, 115, 101, 18)},
        {IDC_STOP_VERIFY, Kind::Button, QT_TRANSLATE_NOOP("CProxyManagerDlg", "停止验证"),
         QRect(270, 140, 40, 18)},
        {IDC_VERIFY_SETTINGS, Kind::Button, QT_TRANSLATE_NOOP("CProxyManagerDlg", "验证参数..."),
         QRect(315, 140, 56, 18)},
        {IDC_RUN_SETTINGS, Kind::Button, QT_TRANSLATE_NOOP("CProxyManagerDlg", "运行参数设置..."),
         QRect(265, 170, 110, 18)},
        {IDC_ABOUT, Kind::Button, QT_TRANSLATE_NOOP("CProxyManagerDlg", "关于“塔恩维克”"),
         QRect(265, 195, 110, 18)},
        {IDC_BUTTON_OK, Kind::Button, QT_TRANSLATE_NOOP("CProxyManagerDlg", "返回"),
         QRect(265, 220, 110, 18)},
    };
    return controls;
}

QSize CProxyManagerDlg::TemplateSize() {
    return QSize(379, 245);
}

CProxyManagerDlg::CProxyManagerDlg(ProgramState& state, QWidget* parent)
    : CSkinDialog(parent), m_state(state), m_downloadSettingsDlg(state.Downloader().Settings(), this),
      m_downloadProgressDlg(state.Downloader(), this), m_verifySettingsDlg(state.Verify(), this),
      m_runSettingsDlg(state.Run(), this) {
    // A window of its own in the taskbar rather than a dialog; the frame paints its caption.
    setWindowFlags((windowFlags() & ~Qt::WindowType_Mask) | Qt::Window);
    VerifyScheduler& scheduler = m_state.Scheduler();
    connect(&scheduler, &VerifyScheduler::BeginVerifyUi, this, [this] { SetVerifyBusy(true); });
    connect(&scheduler, &VerifyScheduler::EndVerifyRun, this, [this] { SetVerifyBusy(false); });
    connect(&scheduler, &VerifyScheduler::RowHandedOut, this, [this](int row) {
        if (m_listView)
            m_listView->scrollTo(m_state.Model().index(row, 0));
    });
}

CProxyManagerDlg::~CProxyManagerDlg() = default;

QWidget* CProxyManagerDlg::Control(int id) const {
    return m_controls.value(id);
}

bool CProxyManagerDlg::Create() {
    if (m_created)
        return true;
    m_created = true;
    setFont(DialogFont());
    setWindowTitle(tr("塔恩维克～(参数设置)"));
    setWindowIcon(LoadResIcon(IDR_MAINFRAME));
    setModal(false);
    setFixedSize(DialogUnitsToPixels(font(), TemplateSize()));

    for (const TemplateControl& control : Template()) {
        QWidget* widget = createControl(control);
        widget->setGeometry(DialogUnitsToPixels(font(), control.dialogUnits));
        m_templateWidgets.append(widget);
        if (control.id == IDC_STATIC)
            continue;
        widget->setObjectName(QStringLiteral("control%1").arg(control.id));
        m_controls.insert(control.id, widget);
    }
    m_listGroup = static_cast<QGroupBox*>(Control(IDC_PROXY_LIST_GROUP));
    m_proxyEdit = static_cast<CFramedEdit*>(Control(IDC_PROXY_EDIT));
    connect(m_proxyEdit, &QLineEdit::returnPressed, this, &CProxyManagerDlg::OnAddProxy);
    Control(IDC_STOP_VERIFY)->setEnabled(false);

    ProxyListModel& model = m_state.Model();
    connect(&model, &ProxyListModel::statusTextChanged, this, &CProxyManagerDlg::ShowStatusText);
    model.UpdateStatusText();
    return m_downloadSettingsDlg.Create() && m_downloadProgressDlg.Create() && m_verifySettingsDlg.Create() &&
           m_runSettingsDlg.Create();
}

void CProxyManagerDlg::OnDownloadSettings() {
    ShowCentred(m_downloadSettingsDlg);
}

void CProxyManagerDlg::OnVerifySettings() {
    ShowCentred(m_verifySettingsDlg);
}

void CProxyManagerDlg::OnRunSettings() {
    ShowCentred(m_runSettingsDlg);
}

QWidget* CProxyManagerDlg::createControl(const TemplateControl& control) {
    const QString text = control.text ? tr(control.text) : QString();
    switch (control.kind) {
    case Kind::GroupBox:
        return new QGroupBox(text, this);
    case Kind::ListView:
        return m_listView = createListView();
    case Kind::Static: {
        auto* label = new QLabel(text, this);
        label->setTextFormat(Qt::PlainText);
        return label;
    }
    case Kind::Edit:
        return new CFramedEdit(this);
    case Kind::Button:
        break;
    }
    auto* button = new CHoverButton(text, this);
    const int id = control.id;
    connect(button, &QPushButton::clicked, this, [this, id] { OnCommand(id); });
    return button;
}

QTableView* CProxyManagerDlg::createListView() {
    ProxyListModel& model = m_state.Model();
    auto* view = new QTableView(this);
    view->setModel(&model);
    view->setSelectionModel(model.selectionModel()); // the model's selection is the rows' selection
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setWordWrap(false);
    view->setShowGrid(false);
    view->setCornerButtonEnabled(false);
    view->verticalHeader()->hide();
    // Rows of one height: the view never measures a row, whatever the list's length.
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(QFontMetrics(font()).height() + 4);
    QHeaderView* header = view->horizontalHeader();
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setHighlightSections(false);
    header->setSectionsClickable(true);
    // The arrow shows the last sort, whoever asked for it (a header click or the end of a run).
    // Flag 1 is the ascending order as the rows read: texts upwards, and the status column with
    // the best proxy, the shortest time, on top.
    header->setSortIndicatorShown(true);
    header->setSortIndicator(-1, Qt::AscendingOrder);
    connect(header, &QHeaderView::sectionClicked, &model, &ProxyListModel::SortByHeaderClick);
    connect(&model, &ProxyListModel::listSorted, header, [header](int column, int directionFlag) {
        header->setSortIndicator(column, directionFlag != 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
    });
    for (int column = 0; column < ProxyListModel::ColumnCount; ++column)
        view->setColumnWidth(column, kColumnWidths[column]);
    connect(view, &QAbstractItemView::clicked, this, &CProxyManagerDlg::OnListClicked);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this,
            [this, view](const QPoint& position) { ShowListMenu(view->viewport()->mapToGlobal(position)); });
    view->installEventFilter(this);
    return view;
}

void CProxyManagerDlg::OnCommand(int id) {
    ProxyListModel& model = m_state.Model();
    switch (id) {
    case IDC_ADD_PROXY:
        OnAddProxy();
        break;
    case IDC_DELETE_SELECTED:
        DeleteSelectedProxies(model);
        break;
    case IDC_IMPORT_LIST:
        ImportListFileCommand(m_state);
        break;
    case IDC_EXPORT_LIST:
        ShowExportMenu();
        break;
    case ID_EXPORT_LIST_FILE:
        ExportListFileCommand(model);
        break;
    case ID_EXPORT_FLASHGET:
        ExportToFlashGet(model);
        break;
    case IDC_DOWNLOAD_LIST:
        m_state.StartListDownload(true);
        break;
    case IDC_DOWNLOAD_SETTINGS:
        OnDownloadSettings();
        break;
    case IDC_VERIFY_ALL:
        VerifyAllCommand(m_state);
        break;
    case IDC_VERIFY_SELECTED:
        VerifySelectedCommand(m_state);
        break;
    case IDC_STOP_VERIFY:
        m_state.Scheduler().StopVerify();
        break;
    case IDC_VERIFY_SETTINGS:
        OnVerifySettings();
        break;
    case IDC_RUN_SETTINGS:
        OnRunSettings();
        break;
    case IDC_ABOUT:
        OnAbout();
        break;
    case IDC_BUTTON_OK:
        accept(); // ends the dialog, which hides it; it stays created
        break;
    case ID_SET_FAVOURITE:
        model.SetSelectedFavourite();
        break;
    case ID_SET_NORMAL:
        model.SetSelectedNormal();
        break;
    case ID_SET_RESERVED:
        model.SetSelectedReserved();
        break;
    case ID_SORT_BY_RESULT:
        model.SortList(ProxyListModel::ColStatus, 1);
        break;
    default:
        break;
    }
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

void CProxyManagerDlg::OnAbout() {
    CAboutDlg about(this);
    RunModalDialog(about);
}

void CProxyManagerDlg::OnListClicked(const QModelIndex& index) {
    if (index.isValid())
        m_proxyEdit->setText(m_state.Model().GetProxyText(index.row(), false));
}

void CProxyManagerDlg::ShowListMenu(const QPoint& globalPosition) {
    if (const int command = TrackMenu(ProxyMenu::ListMenu(), globalPosition))
        OnCommand(command);
}

void CProxyManagerDlg::ShowExportMenu() {
    if (const int command = TrackMenu(ProxyMenu::ExportMenu(), QCursor::pos()))
        OnCommand(command);
}

int CProxyManagerDlg::TrackMenu(const ProxyMenu& menu, const QPoint& globalPosition) {
    if (m_popupMenuHandler)
        return m_popupMenuHandler(menu, globalPosition);
    // The command is carried out by the caller once the popup has closed.
    return popupmenu::TrackPopupMenu(menu, globalPosition, this, {});
}

void CProxyManagerDlg::SetVerifyBusy(bool busy) {
    for (int id : kLockedWhileVerifying)
        if (QWidget* control = Control(id))
            control->setEnabled(!busy);
    if (QWidget* stop = Control(IDC_STOP_VERIFY))
        stop->setEnabled(busy);
}

// The status line is the list group's title. Naming the proxy in use can make it longer than the
// group: it is cut with an ellipsis then, and the whole text is the group's tool tip.
void CProxyManagerDlg::ShowStatusText(const QString& text) {
    const int room = m_listGroup->width() - 2 * QFontMetrics(m_listGroup->font()).averageCharWidth();
    const QString shown = QFontMetrics(m_listGroup->font()).elidedText(text, Qt::ElideRight, room);
    m_listGroup->setTitle(shown);
    m_listGroup->setToolTip(shown == text ? QString() : text);
}

bool CProxyManagerDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_listView && event->type() == QEvent::KeyPress &&
        OnListKey(*static_cast<QKeyEvent*>(event)))
        return true;
    return CSkinDialog::eventFilter(watched, event);
}

// Delete deletes the selection; Ctrl+C copies it as list-file lines and Ctrl+V adds the
// clipboard's lines as a drop does, with the summary. Ctrl+A is the view's own.
bool CProxyManagerDlg::OnListKey(const QKeyEvent& key) {
    ProxyListModel& model = m_state.Model();
    if (key.key() == Qt::Key_Delete) {
        OnCommand(IDC_DELETE_SELECTED);
        return true;
    }
    if (key.matches(QKeySequence::Copy)) {
        if (const QString lines = SelectedProxyLines(model); !lines.isEmpty())
            QGuiApplication::clipboard()->setText(lines);
        return true;
    }
    if (key.matches(QKeySequence::Paste)) {
        if (const QString text = QGuiApplication::clipboard()->text(); !text.isEmpty())
            AddProxyText(model, text, ProxyTextSource::Paste);
        return true;
    }
    return false;
}

void CProxyManagerDlg::keyPressEvent(QKeyEvent* event) {
    // Enter in the edit box adds (there, not here); it never ends the dialog. Escape hides it, and
    // the dialog stays created.
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    CSkinDialog::keyPressEvent(event);
}
