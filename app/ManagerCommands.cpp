#include "app/ManagerCommands.h"

#include "app/ProgramState.h"
#include "proxy/ListFile.h"
#include "proxy/ProxyListModel.h"
#include "proxy/ProxyParser.h"
#include "util/FileDialog.h"
#include "util/MessageBox.h"
#include "util/TextRules.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

const char* const kInvalidOperation = QT_TRANSLATE_NOOP("ManagerCommands", "操作无效");

void Refuse(const QString& text, const QString& caption) {
    ShowMessageBox(text, caption, MB_OK | MB_ICONWARNING);
}

bool SitesReady(const ProgramState& state) {
    if (state.Verify().EnabledSiteCount() > 0)
        return true;
    Refuse(QCoreApplication::translate("ManagerCommands", "您没有设定一个验证网站，没办法验证的……"),
           QCoreApplication::translate("ManagerCommands", kInvalidOperation));
    return false;
}

enum class ExportChoice { Selected, All, Cancel };

ExportChoice AskExportChoice() {
    const int answer =
        ShowMessageBox(QCoreApplication::translate(
                           "ManagerCommands", "如果要导出选中的代理，请选择“是”，要导出全部列表，请选择“否”"),
                       QCoreApplication::translate("ManagerCommands", "请选择导出选中的代理还是全部的代理"),
                       MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDYES)
        return ExportChoice::Selected;
    if (answer == IDNO)
        return ExportChoice::All;
    return ExportChoice::Cancel;
}

// Every row may be selected after a start, and a reserved row goes with the others: the question
// says how many rows go and how many of them are reserved.
QString DeleteCountLine(const ProxyListModel& model, const QList<int>& rows) {
    const auto reserved =
        std::count_if(rows.begin(), rows.end(), [&](int row) { return model.IsReserved(row); });
    if (reserved == 0)
        return QCoreApplication::translate("ManagerCommands", "共选中 %1 个代理。").arg(rows.size());
    return QCoreApplication::translate("ManagerCommands", "共选中 %1 个代理，其中 %2 个是保留代理。")
        .arg(rows.size())
        .arg(reserved);
}

} // namespace

QString ListFileFilter() {
    return QCoreApplication::translate("ManagerCommands", "文本文件 (*.txt)|*.TXT|所有文件 (*.*)|*.*||");
}

bool DeleteSelectedProxies(ProxyListModel& model) {
    const QList<int> rows = model.SelectedRows();
    if (rows.isEmpty())
        return false;
    const QString question = QCoreApplication::translate("ManagerCommands", "您确定要删除这些代理网站？\n") +
                             DeleteCountLine(model, rows);
    if (ShowMessageBox(question, QCoreApplication::translate("ManagerCommands", "请确认"),
                       MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    model.RemoveSelectedProxies();
    model.UpdateStatusText();
    return true;
}

ProxyTextCounts AddProxyLines(ProxyListModel& model, const QString& text) {
    ProxyTextCounts counts;
    for (const QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        const QString trimmed = Trim(line); // the six white-space characters, as a list file's lines
        if (trimmed.isEmpty() || IsProxyCommentLine(trimmed))
            continue;
        ++counts.lines;
        switch (model.AddProxy(trimmed, false)) {
        case ProxyListModel::AddAdded:
            ++counts.added;
            break;
        case ProxyListModel::AddDuplicate:
            ++counts.duplicates;
            break;
        default:
            ++counts.errors;
            break;
        }
    }
    model.UpdateStatusText();
    return counts;
}

void ShowAddedSummary(const ProxyTextCounts& counts, ProxyTextSource source) {
    const char* const format =
        source == ProxyTextSource::Drop
            ? QT_TRANSLATE_NOOP(
                  "ManagerCommands",
                  "拖动进来的代理共%1条，其中\n  成功加入：%2条\n  重复项目：%3条\n  错误项目：%4条")
            : QT_TRANSLATE_NOOP(
                  "ManagerCommands",
                  "粘贴进来的代理共%1条，其中\n  成功加入：%2条\n  重复项目：%3条\n  错误项目：%4条");
    const QString text = QCoreApplication::translate("ManagerCommands", format)
                             .arg(counts.lines)
                             .arg(counts.added, 3)
                             .arg(counts.duplicates, 3)
                             .arg(counts.errors, 3);
    ShowMessageBox(text, QCoreApplication::translate("ManagerCommands", "添加结果"), MB_OK);
}

void AddProxyText(ProxyListModel& model, const QString& text, ProxyTextSource source) {
    ShowAddedSummary(AddProxyLines(model, text), source);
}

QString SelectedProxyLines(const ProxyListModel& model) {
    QString lines;
    for (const int row : model.SelectedRows())
        lines += ListFileLine(model, row) + u'\n';
    return lines;
}

bool ImportListFileCommand(ProgramState& state) {
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::Open;
    request.filter = ListFileFilter();
    request.fileMustExist = true;
    const QString path = ShowFileDialog(request);
    if (path.isEmpty())
        return false;
    ImportListFile(state.Model(), path, true, true, false, &state.Downloader().Settings());
    return true;
}

bool ExportListFileCommand(const ProxyListModel& model) {
    if (model.Count() == 0) {
        Refuse(QCoreApplication::translate("ManagerCommands", "代理列表是空的"),
               QCoreApplication::translate("ManagerCommands", "无法完成操作"));
        return false;
    }
    const ExportChoice choice = AskExportChoice();
    if (choice == ExportChoice::Cancel)
        return false;
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::Save;
    request.filter = ListFileFilter();
    request.fileName = QStringLiteral("ProxyLst");
    request.defaultExtension = QStringLiteral("txt");
    request.askBeforeOverwrite = true;
    const QString path = ShowFileDialog(request);
    if (path.isEmpty())
        return false;
    return ExportListFile(model, path, choice == ExportChoice::Selected);
}

bool VerifyAllCommand(ProgramState& state) {
    if (state.Model().Count() == 0) {
        Refuse(QCoreApplication::translate("ManagerCommands", "您的列表中没有一个代理数据，没什么可验证的……"),
               QCoreApplication::translate("ManagerCommands", kInvalidOperation));
        return false;
    }
    if (!SitesReady(state))
        return false;
    state.VerifyAll();
    return true;
}

bool VerifySelectedCommand(ProgramState& state) {
    if (state.Model().SelectedRows().isEmpty()) {
        Refuse(QCoreApplication::translate("ManagerCommands",
                                           "您没有在列表中选择要验证的代理，没什么可验证的……"),
               QCoreApplication::translate("ManagerCommands", kInvalidOperation));
        return false;
    }
    if (!SitesReady(state))
        return false;
    state.VerifySelected();
    return true;
}
