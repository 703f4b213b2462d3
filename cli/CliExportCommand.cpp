#include "cli/CliExportCommand.h"

#include "app/ProgramState.h"
#include "cli/CliOutput.h"
#include "cli/CliStandardStream.h"
#include "proxy/FlashGetExport.h"
#include "proxy/ListFile.h"
#include "util/MessageBox.h"

#include <QCoreApplication>

namespace cli {

int CliExportCommand::Run(const QStringList& args) {
    QCommandLineParser parser;
    const QCommandLineOption kind(
        QStringLiteral("selected-kind"),
        QCoreApplication::translate("CliExportCommand",
                                    "只导出一种代理：favourite（常用）、normal（一般）或 reserved（保留）"),
        QStringLiteral("kind"));
    const QCommandLineOption flashget(
        QStringLiteral("flashget"),
        QCoreApplication::translate("CliExportCommand", "导出到 FlashGet 的代理列表"));
    parser.addOptions({kind, flashget});
    parser.addPositionalArgument(
        QStringLiteral("FILE"),
        QCoreApplication::translate("CliExportCommand", "要写入的代理列表文件（- 为标准输出）"));
    int exitCode = kExitDone;
    if (!Parse(parser, QStringLiteral("export"),
               QCoreApplication::translate("CliExportCommand", "把保存的代理列表导出到列表文件或 FlashGet。"),
               args, exitCode))
        return exitCode;
    const QStringList files = parser.positionalArguments();
    const bool toFlashGet = parser.isSet(flashget);
    if (toFlashGet ? !files.isEmpty() : files.size() != 1)
        return UsageError(QStringLiteral("export"),
                          toFlashGet
                              ? QCoreApplication::translate("CliExportCommand", "--flashget 不需要文件名")
                              : QCoreApplication::translate("CliExportCommand", "要给出一个文件名"));
    const QString chosenKind = parser.value(kind);
    if (parser.isSet(kind) && chosenKind != QLatin1String("favourite") &&
        chosenKind != QLatin1String("normal") && chosenKind != QLatin1String("reserved"))
        return UsageError(QStringLiteral("export"),
                          QCoreApplication::translate("CliExportCommand", "未知的种类“%1”").arg(chosenKind));

    // FlashGet's list is kept in the store; a list file only reads it.
    if (!OpenStore(toFlashGet ? CliStore::Access::Write : CliStore::Access::Read, exitCode))
        return exitCode;
    LoadStoredList();
    if (parser.isSet(kind))
        SelectKind(chosenKind);

    if (toFlashGet) {
        // The export asks whether to take the selected rows (yes) or all of them (no).
        const int answer = parser.isSet(kind) ? IDYES : IDNO;
        const MessageBoxHandler previous =
            SetMessageBoxHandler([answer](const QString& text, const QString&, unsigned flags) {
                if ((flags & 0xF) == MB_YESNOCANCEL)
                    return answer;
                CliOutput::Error(text);
                return int(IDOK);
            });
        ExportToFlashGet(m_state.Model());
        SetMessageBoxHandler(previous);
        if (m_state.Model().Count() == 0)
            return kExitFailed;
        if (!m_store.Flush()) {
            CliOutput::Error(QCoreApplication::translate("CliExportCommand", "设置无法保存"));
            return kExitFailed;
        }
        return kExitDone;
    }
    if (!CliStandardStream::Names(files.first()))
        return ExportListFile(m_state.Model(), files.first(), parser.isSet(kind)) ? kExitDone : kExitFailed;
    CliStandardStream standardOutput(CliStandardStream::Direction::Output);
    if (!ExportListFile(m_state.Model(), standardOutput.Path(), parser.isSet(kind)))
        return kExitFailed;
    return standardOutput.WriteStandardOutput() ? kExitDone : kExitFailed;
}

void CliExportCommand::SelectKind(const QString& kind) {
    ProxyListModel& model = m_state.Model();
    for (int row = 0; row < model.Count(); ++row) {
        const bool reserved = model.IsReserved(row);
        const bool checked = model.IsChecked(row);
        bool match = false;
        if (kind == QLatin1String("reserved"))
            match = reserved;
        else if (kind == QLatin1String("favourite"))
            match = checked && !reserved;
        else
            match = !checked && !reserved;
        model.SetSelected(row, match);
    }
}

} // namespace cli
