#include "cli/CliListCommand.h"

#include "app/ProgramState.h"
#include "cli/CliOutput.h"

#include <QCoreApplication>

namespace cli {

int CliListCommand::Run(const QStringList& args) {
    QCommandLineParser parser;
    const QCommandLineOption format(
        QStringLiteral("format"),
        QCoreApplication::translate("CliListCommand", "输出格式：table（默认）、csv 或 json"),
        QStringLiteral("table|csv|json"), QStringLiteral("table"));
    parser.addOption(format);
    int exitCode = kExitDone;
    if (!Parse(
            parser, QStringLiteral("list"),
            QCoreApplication::translate(
                "CliListCommand", "列出保存的代理列表（地址、端口、类型、种类、验证状态、说明、验证结果）。"),
            args, exitCode))
        return exitCode;
    CliOutput::Format chosen;
    if (!CliOutput::ParseFormat(parser.value(format), chosen))
        return UsageError(
            QStringLiteral("list"),
            QCoreApplication::translate("CliListCommand", "未知的输出格式“%1”").arg(parser.value(format)));
    if (!parser.positionalArguments().isEmpty())
        return UsageError(QStringLiteral("list"),
                          QCoreApplication::translate("CliListCommand", "多余的参数“%1”")
                              .arg(parser.positionalArguments().first()));
    if (!OpenStore(CliStore::Access::Read, exitCode))
        return exitCode;
    LoadStoredList();
    CliOutput::Print(m_state.Model(), chosen);
    return kExitDone;
}

} // namespace cli
