#include "cli/CliCommand.h"

#include "app/ProgramState.h"
#include "cli/CliOutput.h"
#include "cli/CliStandardStream.h"
#include "proxy/ListFile.h"

#include <QFileInfo>

#include <optional>

namespace cli {

bool CliCommand::Parse(QCommandLineParser& parser, const QString& name, const QString& description,
                       const QStringList& args, int& exitCode) {
    parser.setApplicationDescription(description);
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("显示这个帮助"));
    const QCommandLineOption quiet({QStringLiteral("q"), QStringLiteral("quiet")},
                                   QStringLiteral("不显示进度和结果摘要（错误仍然显示）"));
    parser.addOptions({help, quiet});
    if (!parser.parse(QStringList{QStringLiteral("tarnwick-cli ") + name} + args)) {
        exitCode = UsageError(name, parser.errorText());
        return false;
    }
    if (parser.isSet(quiet))
        CliOutput::SetQuiet(true);
    if (parser.isSet(help)) {
        CliOutput::Out(HelpText(parser, name));
        exitCode = kExitDone;
        return false;
    }
    return true;
}

bool CliCommand::OpenStore(CliStore::Access access, int& exitCode) {
    switch (m_store.Open(access)) {
    case CliStore::Opened::Refused:
        CliOutput::Error(m_store.RefusedText());
        exitCode = kExitFailed;
        return false;
    case CliStore::Opened::ReadOnly:
        if (access == CliStore::Access::WriteIfFree)
            CliOutput::Error(m_store.ReadOnlyText());
        break;
    case CliStore::Opened::Writable:
        break;
    }
    return true;
}

void CliCommand::LoadSections() {
    m_state.LoadSettingSections();
}

void CliCommand::LoadStoredList() {
    m_state.LoadSettingSections();
    m_state.LoadSettings();
}

bool CliCommand::LoadListFile(const QString& argument) {
    m_state.LoadSettingSections();
    std::optional<CliStandardStream> standardInput;
    if (CliStandardStream::Names(argument)) {
        standardInput.emplace(CliStandardStream::Direction::Input);
        if (!standardInput->ReadStandardInput())
            return false;
    }
    const QString path = standardInput ? standardInput->Path() : argument;
    const QString shown = standardInput ? QStringLiteral("标准输入") : argument;
    if (!QFileInfo(path).isFile()) {
        CliOutput::Error(QStringLiteral("文件[%1]打开失败").arg(shown));
        return false;
    }
    if (!ImportListFile(m_state.Model(), path, false, false, false)) {
        CliOutput::Error(QStringLiteral("文件[%1]不是代理数据列表文件").arg(shown));
        return false;
    }
    return true;
}

QString CliCommand::HelpText(const QCommandLineParser& parser, const QString& name) {
    // The parser names the program by its path and speaks English; the first line and the
    // headings are put in the program's words.
    QString help = parser.helpText();
    const qsizetype lineEnd = help.indexOf(QLatin1Char('\n'));
    const QString usage = help.left(lineEnd);
    const qsizetype options = usage.indexOf(QLatin1String(" [options]"));
    const QString rest = options >= 0 ? usage.mid(options + 10) : QString();
    help = QStringLiteral("用法：tarnwick-cli %1 [选项]%2").arg(name, rest) + help.mid(lineEnd);
    help.replace(QLatin1String("\nOptions:\n"), QStringLiteral("\n选项：\n"));
    help.replace(QLatin1String("\nArguments:\n"), QStringLiteral("\n参数：\n"));
    return help;
}

int CliCommand::UsageError(const QString& name, const QString& text) {
    CliOutput::Error(QStringLiteral("%1（用法见 tarnwick-cli %2 --help）").arg(text, name));
    return kExitUsage;
}

} // namespace cli
