#include "cli/CliProgram.h"

#include "cli/CliExportCommand.h"
#include "cli/CliImportCommand.h"
#include "cli/CliJudgeCommand.h"
#include "cli/CliListCommand.h"
#include "cli/CliOutput.h"
#include "cli/CliProxyCommand.h"
#include "cli/CliVerifyCommand.h"
#include "util/MessageBox.h"

#include <QCoreApplication>

#include <memory>

namespace cli {

namespace {

// A box of the program is a line on standard error; a question gets the answer that changes
// nothing (no, cancel), since nobody is there to answer it.
int AnswerOnStandardError(const QString& text, const QString&, unsigned flags) {
    // A box that only informs (a summary such as "成功加入： 3条") is what --quiet leaves out.
    if ((flags & 0xF0) == MB_ICONINFORMATION)
        CliOutput::Notice(text);
    else
        CliOutput::Error(text);
    switch (flags & 0xF) {
    case MB_YESNO:
        return IDNO;
    case MB_YESNOCANCEL:
    case MB_OKCANCEL:
        return IDCANCEL;
    default:
        return IDOK;
    }
}

} // namespace

CliProgram::CliProgram() : m_state(nullptr, CliVerifyCommand::kMaxThreads) {
    SetMessageBoxHandler(AnswerOnStandardError);
}

CliProgram::~CliProgram() {
    m_store.Close();
    SetMessageBoxHandler({});
}

QString CliProgram::HelpText() {
    return QCoreApplication::translate(
        "CliProgram",
        "用法：tarnwick-cli <命令> [选项]\n"
        "塔恩维克的命令行程序：和塔恩维克使用同一个设置文件。\n"
        "\n"
        "命令：\n"
        "  list      列出保存的代理列表（--format table|csv|json）\n"
        "  import    导入代理列表文件或下载代理列表：import FILE|URL [--favourite] [--replace]\n"
        "  export    导出到列表文件：export FILE [--selected-kind favourite|normal|reserved]，"
        "或 export --flashget\n"
        "  verify    验证代理：verify [FILE] [--threads N] [--site URL --expect TEXT]... "
        "[--favourites-only] [--format json|csv]\n"
        "  switch    让桌面使用一个代理：switch PROXY\n"
        "  off       让桌面不使用代理\n"
        "  status    显示桌面正在使用的代理\n"
        "  judge     判断 HTTP 代理的匿名程度：judge URL [FILE] [--threads N]\n"
        "\n"
        "\n"
        "选项：\n"
        "  -q, --quiet  不显示进度和结果摘要（错误仍然显示），也可以放在命令后面\n"
        "  --version    显示版本\n"
        "\n"
        "文件名 - 表示标准输入（export 为标准输出）。\n"
        "每个命令都有 --help。退出码：0 完成，1 失败，2 用法错误。\n"
        "塔恩维克运行时，命令行只读取设置，不修改代理列表和设置。\n");
}

int CliProgram::Run(const QStringList& args) {
    if (args.isEmpty()) {
        CliOutput::Error(
            QCoreApplication::translate("CliProgram", "要给出一个命令（tarnwick-cli --help 列出所有命令）"));
        return kExitUsage;
    }
    // Options before the command: -q/--quiet for every command, --version and --help alone.
    qsizetype first = 0;
    while (first < args.size() &&
           (args.at(first) == QLatin1String("-q") || args.at(first) == QLatin1String("--quiet"))) {
        CliOutput::SetQuiet(true);
        ++first;
    }
    if (first == args.size()) {
        CliOutput::Error(
            QCoreApplication::translate("CliProgram", "要给出一个命令（tarnwick-cli --help 列出所有命令）"));
        return kExitUsage;
    }
    const QString command = args.at(first);
    const QStringList rest = args.mid(first + 1);
    if (command == QLatin1String("--help") || command == QLatin1String("-h") ||
        command == QLatin1String("help")) {
        CliOutput::Out(HelpText());
        return kExitDone;
    }
    if (command == QLatin1String("--version")) {
        CliOutput::OutLine(QStringLiteral("tarnwick-cli " TARNWICK_VERSION));
        return kExitDone;
    }
    std::unique_ptr<CliCommand> handler;
    if (command == QLatin1String("list"))
        handler = std::make_unique<CliListCommand>(m_state, m_store);
    else if (command == QLatin1String("import"))
        handler = std::make_unique<CliImportCommand>(m_state, m_store);
    else if (command == QLatin1String("export"))
        handler = std::make_unique<CliExportCommand>(m_state, m_store);
    else if (command == QLatin1String("verify"))
        handler = std::make_unique<CliVerifyCommand>(m_state, m_store);
    else if (command == QLatin1String("switch"))
        handler = std::make_unique<CliProxyCommand>(m_state, m_store, CliProxyCommand::Mode::Switch);
    else if (command == QLatin1String("off"))
        handler = std::make_unique<CliProxyCommand>(m_state, m_store, CliProxyCommand::Mode::Off);
    else if (command == QLatin1String("status"))
        handler = std::make_unique<CliProxyCommand>(m_state, m_store, CliProxyCommand::Mode::Status);
    else if (command == QLatin1String("judge"))
        handler = std::make_unique<CliJudgeCommand>(m_state, m_store);
    if (!handler) {
        CliOutput::Error(
            QCoreApplication::translate("CliProgram", "未知的命令“%1”（tarnwick-cli --help 列出所有命令）")
                .arg(command));
        return kExitUsage;
    }
    int exitCode = handler->Run(rest);
    m_store.Close();
    ShowPostedMessageBoxes();
    // The command did its job, but on defaults: the user's stored data was set aside or could not
    // be read, and a script must not take that for done.
    if (exitCode == kExitDone && m_store.FoundUnreadable())
        exitCode = kExitFailed;
    return exitCode;
}

} // namespace cli
