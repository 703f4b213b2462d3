#include "common/FileDialogRecorder.h"
#include "common/FreshRegistry.h"
#include "common/MessageBoxRecorder.h"
#include "common/TestFiles.h"
#include "common/TestRegistry.h"

#include "app/ManagerCommands.h"
#include "app/ProgramState.h"
#include "util/FileDialog.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using testsupport::FileDialogRecorder;
using testsupport::MessageBoxRecorder;

namespace {

const QString kExportQuestion = QStringLiteral(
    "请选择导出选中的代理还是全部的代理|如果要导出选中的代理，请选择“是”，要导出全部列表，请选择“否”");

QStringList hosts(const ProxyListModel& model) {
    QStringList result;
    for (int row = 0; row < model.Count(); ++row)
        result << model.Text(row, ProxyListModel::ColHost);
    return result;
}

// Three rows, the middle one selected.
void fillThree(ProxyListModel& model) {
    for (const char* line : {"127.0.0.1:80", "127.0.0.2:8080@SOCKS5", "127.0.0.3:3128 ;office"})
        QCOMPARE(model.AddProxy(QString::fromLatin1(line), false), 1);
    for (int row = 0; row < model.Count(); ++row)
        model.SetSelected(row, row == 1);
}

} // namespace

// The open and save dialogs as every caller sees them, whatever handler shows them.
class TestFileDialogs : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    FileDialogRequest saveRequest() const {
        FileDialogRequest request;
        request.mode = FileDialogRequest::Mode::Save;
        request.fileName = QStringLiteral("ProxyLst");
        request.defaultExtension = QStringLiteral("txt");
        request.askBeforeOverwrite = true;
        return request;
    }

private Q_SLOTS:
    void saveAppendsTheDefaultExtension_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("result");
        QTest::newRow("no extension") << "list"
                                      << "list.txt";
        QTest::newRow("own extension") << "list.lst"
                                       << "list.lst";
        QTest::newRow("dot in the folder only") << "a.b/list"
                                                << "a.b/list.txt";
    }
    void saveAppendsTheDefaultExtension() {
        QFETCH(QString, chosen);
        QFETCH(QString, result);
        FileDialogRecorder dialogs;
        dialogs.answers << m_dir.filePath(chosen);
        QCOMPARE(ShowFileDialog(saveRequest()), m_dir.filePath(result));
        QCOMPARE(dialogs.requests.size(), 1);
        QCOMPARE(FileDialogCaption(dialogs.requests[0]), QStringLiteral("另存为"));
    }

    // An existing file is replaced only after a Yes; No shows the dialog again, cancel ends it.
    void overwriteIsAskedFirst() {
        const QString existing = m_dir.filePath(QStringLiteral("ProxyLst.txt"));
        testsupport::writeFile(existing, "old\r\n");
        MessageBoxRecorder boxes;
        boxes.answers << IDNO << IDYES;
        FileDialogRecorder dialogs;
        dialogs.answers << existing << m_dir.filePath(QStringLiteral("ProxyLst")) << QString();
        QCOMPARE(ShowFileDialog(saveRequest()), existing);
        QCOMPARE(dialogs.requests.size(), 2);
        QCOMPARE(boxes.boxes, QStringList(2, QStringLiteral("另存为|ProxyLst.txt 已存在。\n要替换它吗？")));
        QCOMPARE(boxes.Shown()[0].flags, unsigned(MB_YESNO | MB_ICONWARNING));

        boxes.Clear();
        dialogs.answers = {m_dir.filePath(QStringLiteral("new.txt"))}; // not there: nothing asked
        QCOMPARE(ShowFileDialog(saveRequest()), m_dir.filePath(QStringLiteral("new.txt")));
        QVERIFY(boxes.boxes.isEmpty());
        QCOMPARE(ShowFileDialog(saveRequest()), QString()); // cancelled
    }

    void openNeedsAnExistingFile() {
        FileDialogRequest request;
        request.fileMustExist = true;
        const QString present = m_dir.filePath(QStringLiteral("present.txt"));
        testsupport::writeFile(present, "1.2.3.4:80\r\n");
        FileDialogRecorder dialogs;
        dialogs.answers << m_dir.filePath(QStringLiteral("absent.txt")) << present << m_dir.path();
        QCOMPARE(ShowFileDialog(request), QString());
        QCOMPARE(ShowFileDialog(request), present);
        QCOMPARE(ShowFileDialog(request), QString()); // a folder is no file
        QCOMPARE(FileDialogCaption(request), QStringLiteral("打开"));
    }

    // A dialog opens where the user chose a file last, else in the documents folder or the home
    // folder, and never in the working directory (under "make run" that is the source tree).
    void dialogsOpenInTheFolderUsedLast() {
        ForgetLastFileDialogFolder();
        const QString documents = QDir::home().filePath(QStringLiteral("Documents"));
        QDir(documents).removeRecursively();
        const QString workingDirectory = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_dir.path()));
        FileDialogRecorder dialogs;
        dialogs.answers << QString();
        ShowFileDialog(saveRequest());
        QVERIFY(QDir().mkpath(documents));
        const QString chosen = m_dir.filePath(QStringLiteral("lists/list.txt"));
        QVERIFY(QDir().mkpath(QFileInfo(chosen).path()));
        dialogs.answers << chosen;
        ShowFileDialog(saveRequest()); // chosen: its folder is the next start
        ShowFileDialog(saveRequest()); // cancelled: the folder stays
        ShowFileDialog(saveRequest());
        QVERIFY(QDir(QFileInfo(chosen).path()).removeRecursively());
        ShowFileDialog(saveRequest()); // that folder is gone
        QVERIFY(QDir::setCurrent(workingDirectory));
        QStringList folders;
        for (const FileDialogRequest& request : dialogs.requests)
            folders << request.folder;
        QCOMPARE(folders, QStringList({QDir::homePath(), documents, QFileInfo(chosen).path(),
                                       QFileInfo(chosen).path(), documents}));
        QVERIFY(!folders.contains(m_dir.path()));
        ForgetLastFileDialogFolder();
    }

    // Without a handler (the command-line program) every dialog is cancelled.
    void withoutAHandlerEveryDialogIsCancelled() {
        const FileDialogHandler previous = SetFileDialogHandler({});
        QCOMPARE(ShowFileDialog(saveRequest()), QString());
        SetFileDialogHandler(previous);
    }

    void filtersMatchRegardlessOfCase() {
        QCOMPARE(FileDialogNameFilters(ListFileFilter()),
                 QStringList({QStringLiteral("文本文件 (*.txt) (*.[tT][xX][tT])"),
                              QStringLiteral("所有文件 (*.*) (*)")}));
        QCOMPARE(FileDialogNameFilters(QStringLiteral("Lists|*.lst;*.TXT||")),
                 QStringList({QStringLiteral("Lists (*.[lL][sS][tT] *.[tT][xX][tT])")}));
        QCOMPARE(FileDialogNameFilters(QString()), QStringList());
        QCOMPARE(FileDialogNameFilters(QStringLiteral("dangling|")),
                 QStringList({QStringLiteral("dangling ()")}));
    }
};
TARNWICK_TEST(TestFileDialogs)

// The manager's list commands without the dialog: questions, refusals and files.
class TestManagerCommands : public QObject {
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

    void deleteAsksFirst_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("yes") << int(IDYES) << QStringList({"127.0.0.1", "127.0.0.3"});
        QTest::newRow("no") << int(IDNO) << QStringList({"127.0.0.1", "127.0.0.2", "127.0.0.3"});
    }
    void deleteAsksFirst() {
        QFETCH(int, answer);
        QFETCH(QStringList, left);
        ProxyListModel model;
        fillThree(model);
        model.SetChecked(1, true);
        MessageBoxRecorder boxes(answer);
        QCOMPARE(DeleteSelectedProxies(model), answer == IDYES);
        QCOMPARE(boxes.boxes,
                 QStringList({QStringLiteral("请确认|您确定要删除这些代理网站？\n共选中 1 个代理。")}));
        QCOMPARE(boxes.Shown()[0].flags, unsigned(MB_YESNO | MB_ICONQUESTION));
        QCOMPARE(hosts(model), left);
        QCOMPARE(model.FavouriteCount(), answer == IDYES ? 0 : 1);
        QVERIFY(model.ContainsKey(QStringLiteral("127.0.0.1:80@HTTP")));
        QCOMPARE(model.ContainsKey(QStringLiteral("127.0.0.2:8080@SOCKS")), answer != IDYES);
    }

    // The question's second line counts the selected rows and the reserved ones among them, which
    // are deleted with the others.
    void deleteQuestionCountsReservedRows_data() {
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<QList<int>>("reserved");
        QTest::addColumn<QString>("line");
        QTest::newRow("none reserved") << QList<int>{0, 1, 2} << QList<int>{} << "共选中 3 个代理。";
        QTest::newRow("one of three")
            << QList<int>{0, 1, 2} << QList<int>{2} << "共选中 3 个代理，其中 1 个是保留代理。";
        QTest::newRow("reserved not selected") << QList<int>{0, 1} << QList<int>{2} << "共选中 2 个代理。";
    }
    void deleteQuestionCountsReservedRows() {
        QFETCH(QList<int>, selected);
        QFETCH(QList<int>, reserved);
        QFETCH(QString, line);
        ProxyListModel model;
        fillThree(model);
        for (int row = 0; row < model.Count(); ++row) {
            model.SetSelected(row, selected.contains(row));
            model.SetReserved(row, reserved.contains(row));
        }
        MessageBoxRecorder boxes(IDNO);
        QVERIFY(!DeleteSelectedProxies(model));
        QCOMPARE(boxes.boxes, QStringList({QStringLiteral("请确认|您确定要删除这些代理网站？\n") + line}));
        QCOMPARE(model.Count(), 3);
    }

    void deleteWithoutSelectionAsksNothing() {
        ProxyListModel model;
        fillThree(model);
        model.SetSelected(1, false);
        MessageBoxRecorder boxes(IDYES);
        QVERIFY(!DeleteSelectedProxies(model));
        QVERIFY(boxes.boxes.isEmpty());
        QCOMPARE(model.Count(), 3);
    }

    // Yes exports the selection, No the whole list, Cancel nothing; the dialog proposes
    // "ProxyLst" with ".txt" and the list file filter.
    void exportChoosesRows_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("yes: selected") << int(IDYES) << QByteArray("127.0.0.2:8080@SOCKS5\r\n");
        QTest::newRow("no: all") << int(IDNO)
                                 << QByteArray("127.0.0.1:80\r\n127.0.0.2:8080@SOCKS5\r\n127.0.0.3:3128\r\n");
        QTest::newRow("cancel") << int(IDCANCEL) << QByteArray("<missing>");
    }
    void exportChoosesRows() {
        QFETCH(int, answer);
        QFETCH(QByteArray, written);
        ProxyListModel model;
        fillThree(model);
        MessageBoxRecorder boxes;
        boxes.answers << answer;
        FileDialogRecorder dialogs;
        dialogs.answers << m_dir->filePath(QStringLiteral("out"));
        QCOMPARE(ExportListFileCommand(model), answer != IDCANCEL);
        QCOMPARE(boxes.boxes.value(0), kExportQuestion);
        QCOMPARE(boxes.Shown()[0].flags, unsigned(MB_YESNOCANCEL | MB_ICONQUESTION));
        QCOMPARE(testsupport::readFile(m_dir->filePath(QStringLiteral("out.txt"))), written);
        if (answer == IDCANCEL) {
            QVERIFY(dialogs.requests.isEmpty());
            QCOMPARE(boxes.boxes.size(), 1);
            return;
        }
        QCOMPARE(dialogs.requests.size(), 1);
        const FileDialogRequest& request = dialogs.requests[0];
        QCOMPARE(int(request.mode), int(FileDialogRequest::Mode::Save));
        QCOMPARE(request.fileName, QStringLiteral("ProxyLst"));
        QCOMPARE(request.defaultExtension, QStringLiteral("txt"));
        QCOMPARE(request.filter, QStringLiteral("文本文件 (*.txt)|*.TXT|所有文件 (*.*)|*.*||"));
        QVERIFY(request.askBeforeOverwrite);
        QCOMPARE(boxes.boxes.value(1),
                 QStringLiteral("保存结果|成功保存代理服务器信息共%1条").arg(answer == IDYES ? 1 : 3));
    }

    void exportOfAnEmptyListIsRefused() {
        ProxyListModel model;
        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        QVERIFY(!ExportListFileCommand(model));
        QCOMPARE(boxes.boxes, QStringList({QStringLiteral("无法完成操作|代理列表是空的")}));
        QVERIFY(dialogs.requests.isEmpty());
    }

    // The saved dialog answer No keeps the old file, Yes replaces it.
    void exportOverAnExistingFileAsks() {
        ProxyListModel model;
        fillThree(model);
        const QString path = m_dir->filePath(QStringLiteral("ProxyLst.txt"));
        testsupport::writeFile(path, "keep me\r\n");
        MessageBoxRecorder boxes;
        boxes.answers << IDNO << IDNO; // all rows; do not replace
        FileDialogRecorder dialogs;
        dialogs.answers << path; // then the second dialog is cancelled
        QVERIFY(!ExportListFileCommand(model));
        QCOMPARE(testsupport::readFile(path), QByteArray("keep me\r\n"));
        QCOMPARE(boxes.boxes.value(1), QStringLiteral("另存为|ProxyLst.txt 已存在。\n要替换它吗？"));

        boxes.Clear();
        boxes.answers << IDNO << IDYES;
        dialogs.answers << path;
        QVERIFY(ExportListFileCommand(model));
        QCOMPARE(testsupport::readFile(path),
                 QByteArray("127.0.0.1:80\r\n127.0.0.2:8080@SOCKS5\r\n127.0.0.3:3128\r\n"));
    }

    // A real list file in: the old rows stay, the new ones come unchecked, the summary is shown and
    // the file's list address reaches the download settings; exported again it gives the rows back.
    void importThenExportRoundTrip() {
        ProgramState state;
        QCOMPARE(state.Model().AddProxy(QStringLiteral("10.9.9.9:80"), true), 1);
        const QString in = m_dir->filePath(QStringLiteral("in.txt"));
        testsupport::writeFile(in, ";ProxyList:http://127.0.0.1:9/list.txt\r\n"
                                   "61.1.2.3:80\r\n61.10.2.3:8080@SOCKS4 ;far\r\n"
                                   "10.9.9.9:80\r\nnot a proxy\r\n");
        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        dialogs.answers << in;
        QVERIFY(ImportListFileCommand(state));
        QCOMPARE(dialogs.requests.size(), 1);
        QCOMPARE(int(dialogs.requests[0].mode), int(FileDialogRequest::Mode::Open));
        QVERIFY(dialogs.requests[0].fileMustExist);
        QCOMPARE(dialogs.requests[0].filter, ListFileFilter());
        QCOMPARE(hosts(state.Model()), QStringList({"10.9.9.9", "61.1.2.3", "61.10.2.3"}));
        QVERIFY(!state.Model().IsChecked(1) && !state.Model().IsChecked(2));
        QCOMPARE(state.Model().FavouriteCount(), 1);
        QCOMPARE(boxes.boxes, QStringList({QStringLiteral(
                                  "添加结果|代理服务器信息共4条，其中\n  成功加入：  2条\n  重复项目：  "
                                  "1条\n  错误项目：  1条")}));
        QVERIFY(
            state.Downloader().Settings().ListUrls().contains(QStringLiteral("http://127.0.0.1:9/list.txt")));
        QCOMPARE(state.Model().StatusText(), QStringLiteral("代理服务器列表(代理总数:3, 常用代理:1)"));

        boxes.Clear();
        boxes.answers << IDNO;
        dialogs.answers << m_dir->filePath(QStringLiteral("back"));
        QVERIFY(ExportListFileCommand(state.Model()));
        QCOMPARE(testsupport::readFile(m_dir->filePath(QStringLiteral("back.txt"))),
                 QByteArray("10.9.9.9:80\r\n61.1.2.3:80\r\n61.10.2.3:8080@SOCKS4\r\n"));
    }

    void importCancelledChangesNothing() {
        ProgramState state;
        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs; // cancels
        QVERIFY(!ImportListFileCommand(state));
        QCOMPARE(state.Model().Count(), 0);
        QVERIFY(boxes.boxes.isEmpty());
    }

    // The three refusals come before anything starts; the list and its selection stay.
    void verifyRefusals_data() {
        QTest::addColumn<bool>("selectedOnly");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("select");
        QTest::addColumn<bool>("sites");
        QTest::addColumn<QString>("refusal");
        const QString empty = QStringLiteral("操作无效|您的列表中没有一个代理数据，没什么可验证的……");
        const QString noSite = QStringLiteral("操作无效|您没有设定一个验证网站，没办法验证的……");
        const QString noSelection =
            QStringLiteral("操作无效|您没有在列表中选择要验证的代理，没什么可验证的……");
        QTest::newRow("all: empty list") << false << 0 << false << true << empty;
        QTest::newRow("all: empty list, no site") << false << 0 << false << false << empty;
        QTest::newRow("all: no site") << false << 2 << true << false << noSite;
        QTest::newRow("selected: none selected") << true << 2 << false << true << noSelection;
        QTest::newRow("selected: none selected, no site") << true << 2 << false << false << noSelection;
        QTest::newRow("selected: no site") << true << 2 << true << false << noSite;
    }
    void verifyRefusals() {
        QFETCH(bool, selectedOnly);
        QFETCH(int, rows);
        QFETCH(bool, select);
        QFETCH(bool, sites);
        QFETCH(QString, refusal);
        ProgramState state;
        state.Verify().SetSites({{sites, QStringLiteral("http://127.0.0.1:9/"), QStringLiteral("page")}});
        for (int row = 0; row < rows; ++row) {
            state.Model().AddProxy(QStringLiteral("127.0.0.1:%1").arg(row + 1), false);
            state.Model().SetSelected(row, select);
        }
        QSignalSpy begun(&state.Scheduler(), &VerifyScheduler::BeginVerifyUi);
        MessageBoxRecorder boxes;
        QVERIFY(!(selectedOnly ? VerifySelectedCommand(state) : VerifyAllCommand(state)));
        QCOMPARE(boxes.boxes, QStringList({refusal}));
        QCOMPARE(boxes.Shown()[0].flags & 0xF, unsigned(MB_OK));
        QCOMPARE(begun.size(), 0);
        QCOMPARE(state.Model().Count(), rows);
    }

    void verifyStartsWhenNothingIsMissing() {
        ProgramState state;
        state.Verify().SetSites({{true, QStringLiteral("http://127.0.0.1:9/"), QStringLiteral("page")}});
        state.Model().AddProxy(QStringLiteral("127.0.0.1:9"), false);
        QSignalSpy ended(&state.Scheduler(), &VerifyScheduler::EndVerifyRun);
        MessageBoxRecorder boxes;
        QVERIFY(VerifySelectedCommand(state)); // a new row is selected
        QCOMPARE(state.Scheduler().runningJobs(), 1);
        QVERIFY(ended.wait(20000));
        QVERIFY(VerifyAllCommand(state));
        QVERIFY(ended.wait(20000));
        // Nothing answers on the site's port: each run kept the list as it was and said so.
        const QString sitesSilent =
            QStringLiteral("验证站点都没有回应，本次验证结果没有用于删除代理、取消常用代理或切换代理。");
        QCOMPARE(boxes.texts, QStringList({sitesSilent, sitesSilent}));
    }
};
TARNWICK_TEST(TestManagerCommands)

#include "tst_managercommands.moc"
