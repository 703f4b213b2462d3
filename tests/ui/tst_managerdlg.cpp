#include "ScreenshotLanguage.h"
#include "TestWindows.h"
#include "common/FileDialogRecorder.h"
#include "common/FreshRegistry.h"
#include "common/HttpDestinationPeer.h"
#include "common/MessageBoxRecorder.h"
#include "common/MicroSocksPeer.h"
#include "common/ScriptedHttpServer.h"
#include "common/SshSocksPeer.h"
#include "common/TestFiles.h"
#include "common/TestRegistry.h"
#include "common/TinyProxyPeer.h"

#include "platform/Registry.h"
#include "proxy/NaturalCompare.h"
#include "res/resource.h"
#include "settings/SettingNames.h"
#include "ui/CAboutDlg.h"
#include "ui/CFramedEdit.h"
#include "ui/CHoverButton.h"
#include "ui/CProxyManagerDlg.h"
#include "ui/DialogUnits.h"
#include "ui/ModalDialog.h"
#include "ui/QtTranslation.h"
#include "verify/CVerifyProxyThread.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using testsupport::FileDialogRecorder;
using testsupport::MessageBoxRecorder;

namespace {

QStringList hosts(const ProxyListModel& model) {
    QStringList result;
    for (int row = 0; row < model.Count(); ++row)
        result << model.Text(row, ProxyListModel::ColHost);
    return result;
}

void clickHeader(QTableView* view, int column) {
    QHeaderView* header = view->horizontalHeader();
    const QPoint centre(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centre);
}

// A dialog-unit value in pixels with the dialog font's base units 6 x 12 (1.5 pixels either way),
// a half rounded up.
int px(int dialogUnits) {
    return (3 * dialogUnits + 1) / 2;
}

// Runs modal dialogs through `run` while it lives.
class ModalRunnerGuard {
public:
    explicit ModalRunnerGuard(ModalDialogRunner run) : m_previous(SetModalDialogRunner(std::move(run))) {}
    ~ModalRunnerGuard() { SetModalDialogRunner(std::move(m_previous)); }
    ModalRunnerGuard(const ModalRunnerGuard&) = delete;
    ModalRunnerGuard& operator=(const ModalRunnerGuard&) = delete;

private:
    ModalDialogRunner m_previous;
};

// Takes the addresses the desktop is asked to open, instead of a browser.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    UrlRecorder() {
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open");
    }
    ~UrlRecorder() override {
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    }
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl& url) { opened.append(url); }
};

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

// The program's state and its manager dialog, created and shown.
struct ShownManager {
    ProgramState state;
    CProxyManagerDlg dlg{state};
    QList<ProxyMenu> menus; // every popup shown, in order
    QList<int> menuAnswers; // the commands the popups answer with, in order (0 when empty)

    ShownManager() {
        dlg.SetPopupMenuHandler([this](const ProxyMenu& menu, const QPoint&) {
            menus.append(menu);
            return menuAnswers.isEmpty() ? 0 : menuAnswers.takeFirst();
        });
    }
    bool show() {
        if (!dlg.Create())
            return false;
        dlg.show();
        return QTest::qWaitForWindowExposed(&dlg);
    }
    QTableView* view() const { return qobject_cast<QTableView*>(dlg.Control(IDC_PROXY_LIST)); }
    CFramedEdit* edit() const { return qobject_cast<CFramedEdit*>(dlg.Control(IDC_PROXY_EDIT)); }
    QGroupBox* group() const { return qobject_cast<QGroupBox*>(dlg.Control(IDC_PROXY_LIST_GROUP)); }
    void click(int id) const {
        auto* button = qobject_cast<CHoverButton*>(dlg.Control(id));
        QVERIFY2(button, qPrintable(QString::number(id)));
        QTest::mouseClick(button, Qt::LeftButton);
    }
    void clickRow(int row, Qt::KeyboardModifiers modifiers = {}) const {
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, modifiers,
                          view()->visualRect(state.Model().index(row, 3)).center());
    }
    // A right click on the row: the press selects it, then the context menu is asked for.
    void rightClickRow(int row) const {
        const QPoint at = view()->visualRect(state.Model().index(row, 1)).center();
        QTest::mousePress(view()->viewport(), Qt::RightButton, {}, at);
        QTest::mouseRelease(view()->viewport(), Qt::RightButton, {}, at);
        QContextMenuEvent menu(QContextMenuEvent::Mouse, at, view()->viewport()->mapToGlobal(at));
        QApplication::sendEvent(view()->viewport(), &menu);
    }
    void pressDeleteInList() const { QTest::keyClick(view(), Qt::Key_Delete); }
    void add(const QStringList& lines) {
        for (const QString& line : lines)
            QCOMPARE(state.Model().AddProxy(line, false), 1);
        state.Model().UpdateStatusText();
        // New rows come selected; the list hands its selection to the view once control is back in
        // the event loop, as it is before the user's next click.
        QCoreApplication::processEvents();
    }
};

const QList<int> kAllControls = {
    IDC_PROXY_LIST,  IDC_PROXY_EDIT,      IDC_ADD_PROXY,         IDC_DELETE_SELECTED, IDC_IMPORT_LIST,
    IDC_EXPORT_LIST, IDC_DOWNLOAD_LIST,   IDC_DOWNLOAD_SETTINGS, IDC_VERIFY_ALL,      IDC_VERIFY_SELECTED,
    IDC_STOP_VERIFY, IDC_VERIFY_SETTINGS, IDC_RUN_SETTINGS,      IDC_ABOUT,           IDC_BUTTON_OK};
const QList<int> kLockedDuringRun = {IDC_PROXY_LIST,      IDC_VERIFY_ALL,     IDC_VERIFY_SELECTED,
                                     IDC_VERIFY_SETTINGS, IDC_DOWNLOAD_LIST,  IDC_ADD_PROXY,
                                     IDC_IMPORT_LIST,     IDC_DELETE_SELECTED};

// Which controls are enabled, for one comparison of all of them.
QList<int> enabledControls(const CProxyManagerDlg& dlg) {
    QList<int> enabled;
    for (int id : kAllControls)
        if (dlg.Control(id)->isEnabled())
            enabled << id;
    return enabled;
}

QList<int> without(QList<int> ids, const QList<int>& removed) {
    ids.removeIf([&](int id) { return removed.contains(id); });
    return ids;
}

} // namespace

// Template IDD_PROXY_MANAGER: every control where the template puts it, under the dialog font.
class TestManagerDlgLayout : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::FreshRegistry> m_registry;

private Q_SLOTS:
    void init() { m_registry = std::make_unique<testsupport::FreshRegistry>(); }
    void cleanup() { m_registry.reset(); }

    void controlsOfTheTemplate_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRect>("dialogUnits");
        struct Row {
            int id;
            const char* kind;
            const char* text;
            QRect du;
        };
        const Row rows[] = {
            {1019, "group", "代理服务器列表", {5, 5, 255, 230}},
            {1000, "list", "", {10, 15, 245, 170}},
            {-1, "static", "代理服务器：", {10, 194, 49, 8}},
            {1001, "edit", "", {60, 190, 125, 14}},
            {1002, "button", "添加到代理列表", {190, 190, 65, 15}},
            {1003, "button", "删除所选代理", {10, 210, 75, 18}},
            {1008, "button", "导入列表文件", {95, 210, 75, 18}},
            {1009, "button", "导出列表文件...", {180, 210, 75, 18}},
            {-1, "group", "从网上下载代理列表", {265, 5, 110, 65}},
            {1004, "button", "<< 下载代理数据列表", {270, 20, 100, 18}},
            {1007, "button", "下载参数设置...", {270, 45, 100, 18}},
            {-1, "group", "验证代理列表", {265, 75, 110, 90}},
            {1006, "button", "<< 验证全部代理数据", {270, 90, 101, 18}},
            {1010, "button", "<< 验证选中代理数据", {270, 115, 101, 18}},
            {1012, "button", "停止验证", {270, 140, 40, 18}},
            {1011, "button", "验证参数...", {315, 140, 56, 18}},
            {1046, "button", "运行参数设置...", {265, 170, 110, 18}},
            {1016, "button", "关于“塔恩维克”", {265, 195, 110, 18}},
            {1, "button", "返回", {265, 220, 110, 18}},
        };
        int index = 0;
        for (const Row& row : rows) {
            QTest::addRow("%d %s", row.id, row.text) << index++ << row.id << QString::fromLatin1(row.kind)
                                                     << QString::fromUtf8(row.text) << row.du;
        }
    }
    void controlsOfTheTemplate() {
        QFETCH(int, index);
        QFETCH(int, id);
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(QRect, dialogUnits);
        ProgramState state;
        CProxyManagerDlg dlg(state);
        QVERIFY(dlg.Create());
        QCOMPARE(DialogBaseUnits(dlg.font()), QSize(6, 12));
        QCOMPARE(dlg.TemplateWidgets().size(), 19);
        QWidget* widget = dlg.TemplateWidgets().at(index);
        if (id != -1)
            QCOMPARE(dlg.Control(id), widget);
        const QRect pixels(px(dialogUnits.x()), px(dialogUnits.y()), px(dialogUnits.width()),
                           px(dialogUnits.height()));
        QCOMPARE(widget->geometry(), pixels);
        QCOMPARE(widget->geometry(), DialogUnitsToPixels(DialogFont(), dialogUnits));
        if (kind == QLatin1String("group")) {
            QCOMPARE(qobject_cast<QGroupBox*>(widget)->title(), text);
        } else if (kind == QLatin1String("static")) {
            QCOMPARE(qobject_cast<QLabel*>(widget)->text(), text);
        } else if (kind == QLatin1String("edit")) {
            QVERIFY(qobject_cast<CFramedEdit*>(widget));
        } else if (kind == QLatin1String("list")) {
            QVERIFY(qobject_cast<QTableView*>(widget));
        } else {
            auto* button = qobject_cast<CHoverButton*>(widget);
            QVERIFY(button);
            QCOMPARE(button->text(), text);
            QCOMPARE(button->isEnabled(), id != IDC_STOP_VERIFY); // stop is disabled at creation
        }
    }

    void dialogFrame() {
        ProgramState state;
        CProxyManagerDlg dlg(state);
        QVERIFY(dlg.Create());
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.size(), QSize(569, 368));
        QCOMPARE(QFontInfo(dlg.font()).pixelSize(), 12);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("塔恩维克～(参数设置)"));
        QVERIFY(!dlg.isModal());
        // A window of its own (shown in the taskbar), not a dialog that hangs on another.
        QCOMPARE(dlg.windowType(), Qt::Window);
        QVERIFY(!dlg.parentWidget());
        auto* view = qobject_cast<QTableView*>(dlg.Control(IDC_PROXY_LIST));
        QCOMPARE(view->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(view->selectionMode(), QAbstractItemView::ExtendedSelection);
        QCOMPARE(view->editTriggers(), QAbstractItemView::NoEditTriggers);
        QVERIFY(view->verticalHeader()->isHidden());
        // Shown, the template's size is the client area's, inside the painted frame.
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QCOMPARE(dlg.ClientArea()->size(), QSize(569, 368));
        QCOMPARE(view->parentWidget(), dlg.ClientArea());
        QCOMPARE(view->geometry(), QRect(15, 23, 368, 255));
    }

    void listHasSixColumnsBoundToTheModel() {
        ProgramState state;
        CProxyManagerDlg dlg(state);
        QVERIFY(dlg.Create());
        auto* view = qobject_cast<QTableView*>(dlg.Control(IDC_PROXY_LIST));
        QVERIFY(view);
        QCOMPARE(view->model(), &state.Model());
        QCOMPARE(view->selectionModel(), state.Model().selectionModel());
        const QStringList headers{"代理服务器地址", "端口", "类型", "验证状态", "说明", "验证结果"};
        const QList<int> widths{115, 45, 50, 100, 100, 300};
        QCOMPARE(state.Model().columnCount(), 6);
        for (int c = 0; c < 6; ++c) {
            QCOMPARE(state.Model().headerData(c, Qt::Horizontal).toString(), headers[c]);
            QCOMPARE(view->columnWidth(c), widths[c]);
        }
    }
};
TARNWICK_TEST(TestManagerDlgLayout)

// The manager dialog's list as the user drives it with the mouse and the keys.
class TestManagerDlgList : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::FreshRegistry> m_registry;

private Q_SLOTS:
    void init() { m_registry = std::make_unique<testsupport::FreshRegistry>(); }
    void cleanup() { m_registry.reset(); }

    // Clicks on a column header sort by that column ascending, descending, ascending.
    void headerClicksSortAndReverse() {
        ShownManager m;
        QVERIFY(m.show());
        m.add({"61.10.2.3:80", "9.1.1.1:80", "61.1.2.3:80", "10.0.0.1:80"});
        const QStringList ascending{"9.1.1.1", "10.0.0.1", "61.1.2.3", "61.10.2.3"};
        QStringList descending = ascending;
        std::reverse(descending.begin(), descending.end());

        clickHeader(m.view(), ProxyListModel::ColHost);
        QCOMPARE(hosts(m.state.Model()), ascending);
        QCOMPARE(m.state.Model().SortState(ProxyListModel::ColHost), 1);
        clickHeader(m.view(), ProxyListModel::ColHost);
        QCOMPARE(hosts(m.state.Model()), descending);
        QCOMPARE(m.state.Model().SortState(ProxyListModel::ColHost), 2);
        QCOMPARE(m.state.Model().SortState(ProxyListModel::ColPort), 0);
        clickHeader(m.view(), ProxyListModel::ColHost);
        QCOMPARE(hosts(m.state.Model()), ascending);
    }

    // The header's arrow shows the last sort as the rows read: none at first, up and down for a
    // text column, and the status sorted best (shortest time) first after a run as ascending.
    void headerShowsTheSortDirection() {
        ShownManager m;
        QVERIFY(m.show());
        m.add({"10.0.0.2:80", "10.0.0.1:80"});
        QHeaderView* header = m.view()->horizontalHeader();
        QVERIFY(header->isSortIndicatorShown());
        QCOMPARE(header->sortIndicatorSection(), -1);
        clickHeader(m.view(), ProxyListModel::ColHost);
        QCOMPARE(header->sortIndicatorSection(), int(ProxyListModel::ColHost));
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
        clickHeader(m.view(), ProxyListModel::ColHost);
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
        m.state.Model().SortList(ProxyListModel::ColStatus, 1); // what the end of a run does
        QCOMPARE(header->sortIndicatorSection(), int(ProxyListModel::ColStatus));
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
        clickHeader(m.view(), ProxyListModel::ColStatus);
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    }

    // Sorting moves checked rows without changing the favourite count or the status line.
    void sortingKeepsTheFavourites() {
        ShownManager m;
        QVERIFY(m.show());
        m.add({"10.0.0.3:80", "10.0.0.1:80", "10.0.0.2:80"});
        m.state.Model().SetChecked(0, true);
        m.state.Model().SetChecked(2, true);
        const QString status = m.group()->title();
        QCOMPARE(status, QStringLiteral("代理服务器列表(代理总数:3, 常用代理:2)"));
        clickHeader(m.view(), ProxyListModel::ColHost);
        QCOMPARE(hosts(m.state.Model()), QStringList({"10.0.0.1", "10.0.0.2", "10.0.0.3"}));
        QVERIFY(!m.state.Model().IsChecked(0) && m.state.Model().IsChecked(1) &&
                m.state.Model().IsChecked(2));
        QCOMPARE(m.state.Model().FavouriteCount(), 2);
        QCOMPARE(m.group()->title(), status);
    }

    // A left click puts the row's proxy (without its description) into the edit box; adding it
    // then reports nothing and keeps the text. A click below the rows changes nothing.
    void leftClickFillsTheEditBox() {
        ShownManager m;
        QVERIFY(m.show());
        m.add({"10.0.0.1:80 ;office", "10.0.0.2:1080@SOCKS5 ;home"});
        MessageBoxRecorder boxes;
        m.clickRow(1);
        QCOMPARE(m.edit()->text(), QStringLiteral("10.0.0.2:1080@SOCKS5"));
        QCOMPARE(m.state.Model().SelectedRows(), QList<int>({1}));
        m.click(IDC_ADD_PROXY);
        QCOMPARE(m.state.Model().Count(), 2);
        QCOMPARE(m.edit()->text(), QStringLiteral("10.0.0.2:1080@SOCKS5"));
        QVERIFY(boxes.boxes.isEmpty());
        QTest::mouseClick(m.view()->viewport(), Qt::LeftButton, {},
                          QPoint(20, m.view()->viewport()->height() - 5));
        QCOMPARE(m.edit()->text(), QStringLiteral("10.0.0.2:1080@SOCKS5"));
    }

    void addButtonAddsANormalEntry() {
        ShownManager m;
        QVERIFY(m.show());
        QCOMPARE(m.group()->title(), QStringLiteral("代理服务器列表"));
        m.edit()->setText(QStringLiteral("10.0.0.1:8080"));
        m.click(IDC_ADD_PROXY);
        QCOMPARE(m.state.Model().Count(), 1);
        QVERIFY(!m.state.Model().IsChecked(0));
        QVERIFY(m.edit()->text().isEmpty());
        QCOMPARE(m.group()->title(), QStringLiteral("代理服务器列表(代理总数:1, 常用代理:0)"));
        m.edit()->setText(QStringLiteral("no proxy here"));
        m.click(IDC_ADD_PROXY);
        QCOMPARE(m.state.Model().Count(), 1);
        QCOMPARE(m.edit()->text(), QStringLiteral("no proxy here"));
        // Enter in the edit box adds too, and never ends the dialog.
        m.edit()->setText(QStringLiteral("10.0.0.2:8080"));
        QTest::keyClick(m.edit(), Qt::Key_Return);
        QCOMPARE(m.state.Model().Count(), 2);
        QVERIFY(m.dlg.isVisible());
    }

    // Ticking a row's box makes it a favourite and the status line counts it.
    void checkBoxClickCountsAFavourite() {
        ShownManager m;
        QVERIFY(m.show());
        m.add({"10.0.0.1:80", "10.0.0.2:80"});
        CheckBoxLocator locator;
        QTest::mouseClick(m.view()->viewport(), Qt::LeftButton, {},
                          locator.centre(*m.view(), m.state.Model().index(1, 0)));
        QVERIFY(m.state.Model().IsChecked(1));
        QCOMPARE(m.group()->title(), QStringLiteral("代理服务器列表(代理总数:2, 常用代理:1)"));
    }

    // The Delete key: nothing without a selection; with one it asks, and only Yes removes.
    void deleteKey() {
        ShownManager m;
        QVERIFY(m.show());
        m.add({"10.0.0.1:80", "10.0.0.2:80", "10.0.0.3:80"});
        m.view()->clearSelection();
        m.view()->setFocus();
        MessageBoxRecorder boxes(IDNO);
        m.pressDeleteInList();
        QVERIFY(boxes.boxes.isEmpty());
        m.clickRow(0);
        m.clickRow(2, Qt::ControlModifier);
        m.pressDeleteInList();
        QCOMPARE(boxes.boxes,
                 QStringList({QStringLiteral("请确认|您确定要删除这些代理网站？\n共选中 2 个代理。")}));
        QCOMPARE(m.state.Model().Count(), 3);
        boxes.answers << IDYES;
        m.pressDeleteInList();
        QCOMPARE(hosts(m.state.Model()), QStringList({"10.0.0.2"}));
        QCOMPARE(m.group()->title(), QStringLiteral("代理服务器列表(代理总数:1, 常用代理:0)"));
        QVERIFY(!m.state.Model().ContainsKey(QStringLiteral("10.0.0.1:80@HTTP")));
    }

    void deleteButton() {
        ShownManager m;
        QVERIFY(m.show());
        m.add({"10.0.0.1:80", "10.0.0.2:80"});
        m.clickRow(1);
        MessageBoxRecorder boxes(IDYES);
        m.click(IDC_DELETE_SELECTED);
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(hosts(m.state.Model()), QStringList({"10.0.0.1"}));
    }

    // A right click pops up IDR_LIST_MENU; its kind commands act on every selected row.
    void listMenuKindCommands() {
        ShownManager m;
        QVERIFY(m.show());
        m.add({"10.0.0.1:80", "10.0.0.2:80 ;desk", "10.0.0.3:80"});
        m.clickRow(1);
        m.clickRow(2, Qt::ControlModifier);
        m.menuAnswers << ID_SET_RESERVED;
        m.rightClickRow(2); // on a selected row: the selection stays
        QCOMPARE(m.menus.size(), 1);
        const QList<ProxyMenuItem> expected = {{ID_SET_RESERVED, QStringLiteral("设定为保留代理")},
                                               {ID_SET_FAVOURITE, QStringLiteral("设定为常用代理")},
                                               {ID_SET_NORMAL, QStringLiteral("设定为一般代理")},
                                               {},
                                               {ID_SORT_BY_RESULT, QStringLiteral("按验证结果排序")},
                                               {},
                                               {IDC_DELETE_SELECTED, QStringLiteral("删除所选的代理")}};
        QCOMPARE(m.menus[0].Items(), expected);
        QCOMPARE(m.state.Model().SelectedRows(), QList<int>({1, 2}));
        QVERIFY(m.state.Model().IsReserved(1) && m.state.Model().IsReserved(2));
        QCOMPARE(m.state.Model().Text(1, ProxyListModel::ColDescription), QStringLiteral("<保留代理>desk"));
        QCOMPARE(m.state.Model().FavouriteCount(), 2);

        m.menuAnswers << ID_SET_FAVOURITE;
        m.rightClickRow(0); // on a row not selected: the press selects it alone
        QCOMPARE(m.state.Model().SelectedRows(), QList<int>({0}));
        QVERIFY(m.state.Model().IsChecked(0));
        m.clickRow(1);
        m.menuAnswers << ID_SET_FAVOURITE;
        m.rightClickRow(1);
        QVERIFY(!m.state.Model().IsReserved(1) && m.state.Model().IsChecked(1));
        QVERIFY(m.state.Model().IsReserved(2));

        m.menuAnswers << ID_SET_NORMAL;
        m.rightClickRow(1);
        QVERIFY(!m.state.Model().IsChecked(1));
        QCOMPARE(m.group()->title(), QStringLiteral("代理服务器列表(代理总数:3, 常用代理:2)"));

        m.rightClickRow(1); // dismissed: nothing changes
        QCOMPARE(m.menus.size(), 5);
        QVERIFY(!m.state.Model().IsChecked(1));
    }

    // "按验证结果排序": 5, -1, 9 give 9, 5, -1.
    void listMenuSortsByResult() {
        ShownManager m;
        QVERIFY(m.show());
        m.add({"10.0.0.5:80", "10.0.0.1:80", "10.0.0.9:80"});
        m.state.Model().SetScore(0, 5);
        m.state.Model().SetScore(2, 9);
        m.menuAnswers << ID_SORT_BY_RESULT;
        m.rightClickRow(0);
        QCOMPARE(hosts(m.state.Model()), QStringList({"10.0.0.9", "10.0.0.5", "10.0.0.1"}));
        QCOMPARE(m.state.Model().SortState(ProxyListModel::ColStatus), 1);
    }

    // Ctrl+A selects every row, Ctrl+C copies the selection as list-file lines (a login with it,
    // as the export writes it), Ctrl+V adds the clipboard's lines as a drop does, with its summary.
    void copyAndPasteInTheList() {
        ShownManager m;
        QVERIFY(m.show());
        m.add({"127.0.0.1:80", "user:secret@127.0.0.2:1080@SOCKS5", "127.0.0.3:3128 ;office"});
        m.view()->setFocus();
        m.view()->clearSelection();
        QTest::keyClick(m.view(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(m.state.Model().SelectedRows(), QList<int>({0, 1, 2}));
        m.clickRow(1);
        m.clickRow(2, Qt::ControlModifier);
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(m.view(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("user:secret@127.0.0.2:1080@SOCKS5\n127.0.0.3:3128\n"));

        QGuiApplication::clipboard()->setText(
            QStringLiteral("# pasted from a list site\n127.0.0.4:8080\n127.0.0.1:80\nno proxy here\n\n"));
        MessageBoxRecorder boxes;
        QTest::keyClick(m.view(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(boxes.boxes,
                 QStringList({QStringLiteral("添加结果|粘贴进来的代理共3条，其中\n  成功加入：  1条\n"
                                             "  重复项目：  1条\n  错误项目：  1条")}));
        QCOMPARE(m.state.Model().Count(), 4);
        QCOMPARE(m.state.Model().Text(3, ProxyListModel::ColHost), QStringLiteral("127.0.0.4"));
        // An empty clipboard adds nothing and says nothing.
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(m.view(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(boxes.boxes.size(), 1);
    }

    void listMenuDeletes() {
        ShownManager m;
        QVERIFY(m.show());
        m.add({"10.0.0.1:80", "10.0.0.2:80"});
        MessageBoxRecorder boxes(IDYES);
        m.clickRow(0);
        m.menuAnswers << IDC_DELETE_SELECTED;
        m.rightClickRow(0);
        QCOMPARE(boxes.boxes,
                 QStringList({QStringLiteral("请确认|您确定要删除这些代理网站？\n共选中 1 个代理。")}));
        QCOMPARE(hosts(m.state.Model()), QStringList({"10.0.0.2"}));
    }

    // "返回", Escape and the close box hide the dialog; it keeps its rows and can be shown again.
    void leavingHidesTheDialog_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("back button") << "back";
        QTest::newRow("escape") << "escape";
        QTest::newRow("window closed") << "close";
        QTest::newRow("close box of the caption") << "close box";
    }
    void leavingHidesTheDialog() {
        QFETCH(QString, how);
        ShownManager m;
        QVERIFY(m.show());
        m.add({"10.0.0.1:80"});
        m.clickRow(0);
        QPointer<QTableView> view = m.view();
        if (how == QLatin1String("back"))
            m.click(IDC_BUTTON_OK);
        else if (how == QLatin1String("escape"))
            QTest::keyClick(&m.dlg, Qt::Key_Escape);
        else if (how == QLatin1String("close"))
            QVERIFY(m.dlg.close());
        else
            QTest::mouseClick(&m.dlg, Qt::LeftButton, {}, m.dlg.Frame().CloseBox().center());
        QVERIFY(!m.dlg.isVisible());
        QVERIFY(view);
        QCOMPARE(m.dlg.result(),
                 how == QLatin1String("back") ? int(QDialog::Accepted) : int(QDialog::Rejected));
        QCOMPARE(m.state.Model().Count(), 1);
        QCOMPARE(m.state.Model().SelectedRows(), QList<int>({0}));
        QVERIFY(m.show());
        QCOMPARE(m.view(), view.data());
    }

    // 100,000 rows: the dialog shows them, scrolls to the end and sorts by a header click.
    void hundredThousandRows() {
        ShownManager m;
        ProxyListModel& model = m.state.Model();
        for (int i = 0; i < 100000; ++i)
            model.AddProxy(QStringLiteral("10.%1.%2.%3:%4")
                               .arg(i % 7)
                               .arg((i >> 8) & 0xFF)
                               .arg(i & 0xFF)
                               .arg(80 + i / 65536),
                           false);
        QCOMPARE(model.Count(), 100000);
        QVERIFY(m.show());
        QCOMPARE(m.group()->title(), QStringLiteral("代理服务器列表(代理总数:100000, 常用代理:0)"));
        m.view()->scrollToBottom();
        QTRY_COMPARE_WITH_TIMEOUT(m.view()->indexAt(QPoint(5, m.view()->viewport()->height() - 3)).row(),
                                  99999, 10000);
        clickHeader(m.view(), ProxyListModel::ColHost);
        QCOMPARE(model.SortState(ProxyListModel::ColHost), 1);
        QCOMPARE(model.Text(0, ProxyListModel::ColHost), QStringLiteral("10.0.0.0"));
        for (int row = 1; row < model.Count(); ++row)
            QVERIFY2(CompareNatural(model.Text(row - 1, 0), model.Text(row, 0)) <= 0,
                     qPrintable(QString::number(row)));
        m.view()->selectAll();
        QCOMPARE(model.SelectedRows().size(), 100000);
        m.clickRow(m.view()->rowAt(5));
        QCOMPARE(model.SelectedRows().size(), 1);
    }
};
TARNWICK_TEST(TestManagerDlgList)

// The import, export and download commands through the dialog's buttons and IDR_EXPORT_MENU.
class TestManagerDlgFiles : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::FreshRegistry> m_registry;
    std::unique_ptr<QTemporaryDir> m_dir;

private Q_SLOTS:
    void init() {
        m_registry = std::make_unique<testsupport::FreshRegistry>();
        m_dir = std::make_unique<QTemporaryDir>();
    }
    void cleanup() {
        m_dir.reset();
        m_registry.reset();
    }

    // The file dialogs of the desktop show Qt's own buttons in Chinese too.
    void qtTextsAreChinese() {
        QVERIFY(InstallQtChineseTranslation());
        QVERIFY(InstallQtChineseTranslation()); // once is enough; a second call changes nothing
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        QStringList texts;
        for (const QAbstractButton* button : dialog.findChild<QDialogButtonBox*>()->buttons())
            texts << button->text();
        QVERIFY2(!texts.isEmpty(), "no buttons");
        for (const QString& text : texts)
            QVERIFY2(!text.contains(QRegularExpression(QStringLiteral("[A-Za-z]{3}"))),
                     qPrintable(texts.join(u',')));
    }

    // A real list file in through IDC_IMPORT_LIST, back out through IDC_EXPORT_LIST and "导出到列表文件".
    void importAndExportThroughTheButtons() {
        ShownManager m;
        QVERIFY(m.show());
        const QString in = m_dir->filePath(QStringLiteral("in.txt"));
        testsupport::writeFile(in, "61.10.2.3:80\r\n9.1.1.1:3128@HTTPS ;desk\r\n");
        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        dialogs.answers << in;
        m.click(IDC_IMPORT_LIST);
        QCOMPARE(dialogs.requests.size(), 1);
        QCOMPARE(dialogs.requests[0].filter, QStringLiteral("文本文件 (*.txt)|*.TXT|所有文件 (*.*)|*.*||"));
        QCOMPARE(hosts(m.state.Model()), QStringList({"61.10.2.3", "9.1.1.1"}));
        QCOMPARE(boxes.boxes.value(0).section(u'|', 0, 0), QStringLiteral("添加结果"));
        QCOMPARE(m.group()->title(), QStringLiteral("代理服务器列表(代理总数:2, 常用代理:0)"));

        boxes.Clear();
        m.menuAnswers << ID_EXPORT_LIST_FILE;
        boxes.answers << IDNO; // the whole list
        dialogs.answers << m_dir->filePath(QStringLiteral("out"));
        m.click(IDC_EXPORT_LIST);
        QCOMPARE(m.menus.size(), 1);
        const QList<ProxyMenuItem> exportMenu = {
            {ID_EXPORT_LIST_FILE, QStringLiteral("导出到列表文件")},
            {ID_EXPORT_FLASHGET, QStringLiteral("导出到FlashGet(导出前必须先退出FlashGet)")}};
        QCOMPARE(m.menus[0].Items(), exportMenu);
        QCOMPARE(dialogs.requests.size(), 2);
        QCOMPARE(dialogs.requests[1].fileName, QStringLiteral("ProxyLst"));
        QCOMPARE(testsupport::readFile(m_dir->filePath(QStringLiteral("out.txt"))),
                 QByteArray("61.10.2.3:80\r\n9.1.1.1:3128@HTTPS\r\n"));
        QCOMPARE(boxes.boxes,
                 QStringList(
                     {QStringLiteral("请选择导出选中的代理还是全部的代理|如果要导出选中的代理，请选择“是”，"
                                     "要导出全部列表，请选择“否”"),
                      QStringLiteral("保存结果|成功保存代理服务器信息共2条")}));

        // Cancel in the question: no dialog, no file.
        boxes.Clear();
        m.menuAnswers << ID_EXPORT_LIST_FILE;
        boxes.answers << IDCANCEL;
        m.click(IDC_EXPORT_LIST);
        QCOMPARE(dialogs.requests.size(), 2);
        QCOMPARE(boxes.boxes.size(), 1);
    }

    void exportOfAnEmptyListIsRefused() {
        ShownManager m;
        QVERIFY(m.show());
        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        m.menuAnswers << ID_EXPORT_LIST_FILE << ID_EXPORT_FLASHGET;
        m.click(IDC_EXPORT_LIST);
        m.click(IDC_EXPORT_LIST);
        QCOMPARE(boxes.boxes, QStringList(2, QStringLiteral("无法完成操作|代理列表是空的")));
        QVERIFY(dialogs.requests.isEmpty());
    }

    // "导出到FlashGet" writes the selected rows (Yes) into FlashGet's list in the program's store.
    void flashGetExportThroughTheMenu() {
        ShownManager m;
        QVERIFY(m.show());
        m.add({"10.0.0.1:80", "10.0.0.2:1080@SOCKS5"});
        m.clickRow(1);
        MessageBoxRecorder boxes;
        boxes.answers << IDYES;
        m.menuAnswers << ID_EXPORT_FLASHGET;
        m.click(IDC_EXPORT_LIST);
        QCOMPARE(boxes.boxes.size(), 2);
        QCOMPARE(boxes.boxes.last(),
                 QStringLiteral("导出到FlashGet|已导出 1 个代理到 FlashGet 的代理列表。"));
        Registry& registry = Registry::instance();
        const auto count = registry.queryValue(RegistryRoot::CurrentUser, settings::kFlashGetProxyKey,
                                               settings::kFlashGetCount);
        QVERIFY(count);
        QCOMPARE(count->number, 3u); // slots 0 and 1 are FlashGet's own, one row written
        const QString slot = settings::kFlashGetSlotKeyPrefix + QStringLiteral("2");
        QCOMPARE(registry.queryValue(RegistryRoot::CurrentUser, slot, settings::kFlashGetTitle)->text,
                 QStringLiteral("10.0.0.2:1080@SOCKS5"));
        QCOMPARE(registry.queryValue(RegistryRoot::CurrentUser, slot, settings::kFlashGetPort)->number,
                 1080u);
        QCOMPARE(registry.queryValue(RegistryRoot::CurrentUser, slot, settings::kFlashGetType)->number, 7u);
        registry.flush();
        QVERIFY(QFile::exists(m_registry->storeFile()));
    }

    // IDC_DOWNLOAD_LIST downloads the configured list into "Download.txt" and imports it.
    void downloadButtonFetchesAndImports() {
        ScriptedHttpServer server;
        QVERIFY(server.start());
        server.setPage("/list.txt", "61.1.2.3:80\r\n61.1.2.4:8080\r\n");
        ShownManager m;
        m.state.LoadSettingSections();
        m.state.Downloader().Settings().m_listUrl = server.url(QStringLiteral("/list.txt"));
        QVERIFY(m.show());
        MessageBoxRecorder boxes;
        QSignalSpy handled(&m.state.Downloader(), &ListDownloader::downloadHandled);
        m.click(IDC_DOWNLOAD_LIST);
        QVERIFY(handled.wait(10000));
        QCOMPARE(handled[0][0].toInt(), 0);
        QCOMPARE(handled[0][1].toInt(), 1); // the user's download: its messages are shown
        QCOMPARE(testsupport::readFile(ListDownloader::LocalListPath()),
                 QByteArray("61.1.2.3:80\r\n61.1.2.4:8080\r\n"));
        QVERIFY(ListDownloader::LocalListPath().endsWith(QLatin1String("/Download.txt")));
        QCOMPARE(hosts(m.state.Model()), QStringList({"61.1.2.3", "61.1.2.4"}));
        QCOMPARE(boxes.boxes.value(0).section(u'|', 0, 0), QStringLiteral("添加结果"));
    }
};
TARNWICK_TEST(TestManagerDlgFiles)

// The verify buttons: their refusals, a real run against a loopback proxy and the stop button.
class TestManagerDlgVerify : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::FreshRegistry> m_registry;

private Q_SLOTS:
    void init() { m_registry = std::make_unique<testsupport::FreshRegistry>(); }
    void cleanup() { m_registry.reset(); }

    void refusals() {
        ShownManager m;
        QVERIFY(m.show());
        m.state.Verify().SetSites({{false, QStringLiteral("http://127.0.0.1:9/"), QStringLiteral("page")}});
        MessageBoxRecorder boxes;
        m.click(IDC_VERIFY_ALL);
        m.add({"127.0.0.1:9"});
        m.view()->clearSelection();
        m.click(IDC_VERIFY_SELECTED);
        m.clickRow(0);
        m.click(IDC_VERIFY_SELECTED);
        m.click(IDC_VERIFY_ALL);
        QCOMPARE(boxes.boxes,
                 QStringList({QStringLiteral("操作无效|您的列表中没有一个代理数据，没什么可验证的……"),
                              QStringLiteral("操作无效|您没有在列表中选择要验证的代理，没什么可验证的……"),
                              QStringLiteral("操作无效|您没有设定一个验证网站，没办法验证的……"),
                              QStringLiteral("操作无效|您没有设定一个验证网站，没办法验证的……")}));
        QCOMPARE(enabledControls(m.dlg), without(kAllControls, {IDC_STOP_VERIFY}));
        QCOMPARE(m.state.Scheduler().runningJobs(), 0);
    }

    // A short run through tinyproxy: during it the list commands are locked and only then is stop
    // usable; the status line counts; at the end the rows hold their results and the controls
    // are as before.
    void runThroughALoopbackProxy() {
        testsupport::TinyProxyPeer proxy;
        QVERIFY2(proxy.Start(), qPrintable(proxy.Output()));
        testsupport::HttpDestinationPeer destination;
        QVERIFY2(destination.Start("<p>loopback page</p>"), qPrintable(destination.Output()));
        QTcpServer closed; // a port with nobody behind it once closed
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 deadPort = closed.serverPort();
        closed.close();

        ShownManager m;
        QVERIFY(m.show());
        m.state.Verify().SetSites(
            {{true, destination.Url(QStringLiteral("/")), QStringLiteral("loopback page")}});
        m.state.Verify().settings().deleteFailed = 0;
        m.add({QStringLiteral("127.0.0.1:%1@HTTP").arg(deadPort),
               QStringLiteral("127.0.0.1:%1@HTTP").arg(proxy.Port())});
        const QList<int> idle = without(kAllControls, {IDC_STOP_VERIFY});
        QCOMPARE(enabledControls(m.dlg), idle);
        MessageBoxRecorder boxes;
        QSignalSpy ended(&m.state.Scheduler(), &VerifyScheduler::EndVerifyRun);
        m.click(IDC_VERIFY_ALL);
        QCOMPARE(enabledControls(m.dlg), without(kAllControls, kLockedDuringRun));
        QVERIFY2(m.group()->title().startsWith(QStringLiteral("代理服务器列表(已验证:")),
                 qPrintable(m.group()->title()));
        QVERIFY(ended.wait(20000));
        QCOMPARE(enabledControls(m.dlg), idle);
        // Nothing but the once-ever notice that the tests' desktop has no proxy settings, when the
        // best proxy is applied at the end.
        for (const QString& box : std::as_const(boxes.boxes))
            QVERIFY2(box.startsWith(QStringLiteral("代理切换到了哪里|")), qPrintable(box));
        QVERIFY(boxes.boxes.size() <= 1);
        // Sorted by result at the end: the working proxy first.
        QCOMPARE(m.state.Model().Text(0, ProxyListModel::ColPort), QString::number(proxy.Port()));
        QVERIFY(m.state.Model().Score(0) > 0);
        QCOMPARE(m.state.Model().Score(1), 0);
        QVERIFY(!m.state.Model().Text(0, ProxyListModel::ColResult).isEmpty());
        // The run switched the desktop to the best proxy, and the status line names it. Longer
        // than the group, it is cut with an ellipsis; the whole text is the group's tool tip.
        const QString status = QStringLiteral("代理服务器列表(代理总数:2, 常用代理:%1, 使用中:%2)")
                                   .arg(m.state.Model().FavouriteCount())
                                   .arg(m.state.CurrentProxy());
        QVERIFY(!m.state.CurrentProxy().isEmpty());
        QCOMPARE(m.state.Model().StatusText(), status);
        const QString shown = m.group()->title();
        QVERIFY2(QFontMetrics(m.group()->font()).horizontalAdvance(shown) < m.group()->width(),
                 qPrintable(shown));
        if (shown != status) {
            QVERIFY2(shown.endsWith(QChar(0x2026)) && status.startsWith(shown.chopped(1)), qPrintable(shown));
            QCOMPARE(m.group()->toolTip(), status);
        }
        QVERIFY(m.state.UseNoProxy());
        QCOMPARE(
            m.group()->title(),
            QStringLiteral("代理服务器列表(代理总数:2, 常用代理:%1)").arg(m.state.Model().FavouriteCount()));
        QCOMPARE(m.group()->toolTip(), QString());
    }

    // Not a check: with TARNWICK_SCREENSHOT set to a file name, a list verified through real
    // loopback proxies is left on screen and saved there, for the documentation (in English with
    // TARNWICK_SCREENSHOT_LANGUAGE=en).
    void screenshotOfAVerifiedList() {
        const QString target = qEnvironmentVariable("TARNWICK_SCREENSHOT");
        if (target.isEmpty())
            QSKIP("TARNWICK_SCREENSHOT is not set");
        using testsupport::ScreenshotLanguage;
        ScreenshotLanguage language;
        QVERIFY(language.Installed());
        testsupport::TinyProxyPeer http;
        QVERIFY2(http.Start(), qPrintable(http.Output()));
        testsupport::MicroSocksPeer socks;
        QVERIFY2(socks.Start(), qPrintable(socks.Output()));
        testsupport::SshSocksPeer sshSocks;
        QVERIFY2(sshSocks.Start(), qPrintable(sshSocks.Output()));
        testsupport::HttpDestinationPeer destination;
        QVERIFY2(destination.Start("<p>loopback page</p>"), qPrintable(destination.Output()));
        ShownManager m;
        QVERIFY(m.show());
        m.state.Verify().SetSites(
            {{true, destination.Url(QStringLiteral("/")), QStringLiteral("loopback page")}});
        m.state.Verify().settings().deleteFailed = 0;
        const auto note = [](const char* chinese, const char* english) {
            return ScreenshotLanguage::Text(QString::fromUtf8(chinese), QString::fromUtf8(english));
        };
        m.add({QStringLiteral("127.0.0.1:%1@HTTP ;%2").arg(http.Port()).arg(note("办公室", "office")),
               QStringLiteral("127.0.0.1:%1@SOCKS5 ;%2").arg(socks.Port()).arg(note("家里", "home")),
               QStringLiteral("127.0.0.1:%1@SOCKS4 ;%2").arg(sshSocks.Port()).arg(note("实验室", "lab")),
               QStringLiteral("127.0.0.2:9@HTTP"),
               QStringLiteral("127.0.0.3:9@HTTPS ;%1").arg(note("已停用", "retired")),
               QStringLiteral("127.0.0.4:9@SOCKS5")});
        m.state.Model().SetChecked(0, true);
        QSignalSpy ended(&m.state.Scheduler(), &VerifyScheduler::EndVerifyRun);
        m.click(IDC_VERIFY_ALL);
        QVERIFY(ended.wait(30000));
        m.clickRow(0);
        QCoreApplication::processEvents(); // what is pending (a layout, a repaint) goes first
        QVERIFY(m.dlg.grab().save(target));
        // Left on screen for a look, as long as asked.
        QTest::qWait(qEnvironmentVariableIntValue("TARNWICK_SCREENSHOT_HOLD_MS"));
    }

    // While a run goes on, a row that has its result shows it and the status line counts it; the
    // window keeps handling events (a click selects, a header stays put) until the run ends.
    void runCanBeWatched() {
        testsupport::TinyProxyPeer proxy;
        QVERIFY2(proxy.Start(), qPrintable(proxy.Output()));
        testsupport::HttpDestinationPeer destination;
        QVERIFY2(destination.Start("<p>loopback page</p>"), qPrintable(destination.Output()));
        QTcpServer silent; // accepts and never answers: its job stays open
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        ShownManager m;
        QVERIFY(m.show());
        m.state.Verify().SetSites(
            {{true, destination.Url(QStringLiteral("/")), QStringLiteral("loopback page")}});
        m.add({QStringLiteral("127.0.0.1:%1@HTTP").arg(silent.serverPort()),
               QStringLiteral("127.0.0.1:%1@HTTP").arg(proxy.Port())});
        m.click(IDC_VERIFY_ALL);
        QTRY_VERIFY_WITH_TIMEOUT(m.state.Model().Score(1) > 0, 15000);
        QCOMPARE(m.state.Scheduler().runningJobs(), 1);
        QCOMPARE(m.group()->title(), QStringLiteral("代理服务器列表(已验证:1, 可用:1, 未验证:1)"));
        const QModelIndex status = m.state.Model().index(1, ProxyListModel::ColStatus);
        QCOMPARE(status.data().toString(), m.state.Model().Text(1, ProxyListModel::ColStatus));
        QVERIFY(m.view()->visualRect(status).isValid());
        QVERIFY(!m.state.Model().Text(1, ProxyListModel::ColResult).isEmpty());
        // The window still reacts: the stop button takes a click at once.
        QSignalSpy ended(&m.state.Scheduler(), &VerifyScheduler::EndVerifyRun);
        m.click(IDC_STOP_VERIFY);
        QCOMPARE(ended.size(), 1);
        QCOMPARE(
            m.group()->title(),
            QStringLiteral("代理服务器列表(代理总数:2, 常用代理:%1)").arg(m.state.Model().FavouriteCount()));
    }

    // Stop ends a run whose probes never answer; the controls come back at once.
    void stopButtonEndsARun() {
        QTcpServer silent; // accepts and never answers
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        ShownManager m;
        QVERIFY(m.show());
        m.state.Verify().SetSites({{true, QStringLiteral("http://127.0.0.1:9/"), QStringLiteral("x")}});
        m.add({QStringLiteral("127.0.0.1:%1@HTTP").arg(silent.serverPort())});
        m.click(IDC_VERIFY_ALL);
        QTRY_VERIFY(m.state.Scheduler().Worker(0) && m.state.Scheduler().Worker(0)->IsBusy());
        QVERIFY(m.dlg.Control(IDC_STOP_VERIFY)->isEnabled());
        QSignalSpy ended(&m.state.Scheduler(), &VerifyScheduler::EndVerifyRun);
        m.click(IDC_STOP_VERIFY);
        QCOMPARE(ended.size(), 1);
        QCOMPARE(enabledControls(m.dlg), without(kAllControls, {IDC_STOP_VERIFY}));
        QCOMPARE(m.state.Scheduler().runningJobs(), 0);
        QCOMPARE(m.state.Model().Count(), 1);
    }
};
TARNWICK_TEST(TestManagerDlgVerify)

// The about dialog from IDC_ABOUT: template IDD_ABOUT, its two paragraphs and the two addresses.
class TestAboutDlg : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::FreshRegistry> m_registry;

private Q_SLOTS:
    void init() { m_registry = std::make_unique<testsupport::FreshRegistry>(); }
    void cleanup() { m_registry.reset(); }

    void aboutButtonRunsTheDialog() {
        ShownManager m;
        QVERIFY(m.show());
        UrlRecorder urls;
        int runs = 0;
        int result = -1;
        ModalRunnerGuard guard([&](QDialog& dialog) {
            ++runs;
            auto* about = qobject_cast<CAboutDlg*>(&dialog);
            if (!about)
                return int(QDialog::Rejected);
            about->show();
            [&] {
                QCOMPARE(about->windowTitle(), QStringLiteral("关于“塔恩维克”"));
                QCOMPARE(about->ClientArea()->size(), QSize(px(242), px(155)));
                const struct {
                    int id;
                    const char* text;
                    QRect du;
                } buttons[] = {{IDC_BUTTON_OK, "关闭窗口", {175, 125, 60, 18}},
                               {IDC_ABOUT_MAKER_SITE, "鹭川网站", {175, 10, 60, 18}},
                               {IDC_ABOUT_AUTHOR_SITE, "作者网站", {175, 35, 60, 18}}};
                for (const auto& b : buttons) {
                    auto* button = qobject_cast<CHoverButton*>(about->Control(b.id));
                    QVERIFY(button);
                    QCOMPARE(button->text(), QString::fromUtf8(b.text));
                    QCOMPARE(button->geometry(),
                             QRect(px(b.du.x()), px(b.du.y()), px(b.du.width()), px(b.du.height())));
                }
                auto* group = about->findChild<QGroupBox*>();
                QCOMPARE(group->title(), QStringLiteral("软件简介"));
                QCOMPARE(group->geometry(), QRect(px(5), px(5), px(160), px(140)));
                const QList<QLabel*> labels = about->findChildren<QLabel*>();
                QCOMPARE(labels.size(), 2);
                QCOMPARE(labels[0]->geometry(), QRect(px(10), px(20), px(150), px(74)));
                QCOMPARE(labels[1]->geometry(), QRect(px(10), px(95), px(150), px(40)));
                QVERIFY(labels[0]->text().startsWith(QStringLiteral("    ")));
                QVERIFY(labels[0]->text().contains(u"鹭川"));
                QVERIFY(labels[0]->text().contains(CAboutDlg::MakerSiteUrl().toString()));
                QCOMPARE(labels[0]->textFormat(), Qt::PlainText);
                QVERIFY(labels[1]->text().startsWith(QStringLiteral("    ")));
                QVERIFY(labels[1]->text().contains(CAboutDlg::AuthorSiteUrl().toString()));
                QVERIFY(labels[1]->text().contains(CAboutDlg::AuthorMailAddress()));
                // Every paragraph fits its box at the dialog font.
                for (QLabel* label : labels)
                    QVERIFY2(label->heightForWidth(label->width()) <= label->height(),
                             qPrintable(label->text()));

                QTest::mouseClick(about->Control(IDC_ABOUT_MAKER_SITE), Qt::LeftButton);
                QTest::mouseClick(about->Control(IDC_ABOUT_AUTHOR_SITE), Qt::LeftButton);
                QVERIFY(about->isVisible()); // the dialog stays open
                QCOMPARE(urls.opened, QList<QUrl>({CAboutDlg::MakerSiteUrl(), CAboutDlg::AuthorSiteUrl()}));
                QTest::mouseClick(about->Control(IDC_BUTTON_OK), Qt::LeftButton);
                QVERIFY(!about->isVisible());
            }();
            result = about->result();
            return result;
        });
        m.click(IDC_ABOUT);
        QCOMPARE(runs, 1);
        QCOMPARE(result, int(QDialog::Accepted));
        QVERIFY(!m.dlg.findChild<CAboutDlg*>()); // short-lived: gone once it ended
    }

    void escapeEndsTheDialog() {
        CAboutDlg about;
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QTest::keyClick(&about, Qt::Key_Escape);
        QVERIFY(!about.isVisible());
        QCOMPARE(about.result(), int(QDialog::Rejected));
    }
};
TARNWICK_TEST(TestAboutDlg)

#include "tst_managerdlg.moc"
