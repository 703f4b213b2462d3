#include "cli/CliCommand.h"

#include "app/ProgramState.h"
#include "cli/CliOutput.h"
#include "cli/CliStandardStream.h"
#include "proxy/ListFile.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <optional>

namespace cli {

namespace {

// A text of Qt's command line parser as the parser itself writes it now, in the language of the
// Qt translation that is loaded (the context is a variable, so the program's own catalogue leaves
// Qt's texts to Qt's).
QString QtParserText(const char* source) {
    static const char* const kParserContext = "QCommandLineParser";
    return QCoreApplication::translate(kParserContext, source);
}

} // namespace

bool CliCommand::Parse(QCommandLineParser& parser, const QString& name, const QString& description,
                       const QStringList& args, int& exitCode) {
    parser.setApplicationDescription(description);
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QCoreApplication::translate("CliCommand", "显示这个帮助"));
    const QCommandLineOption quiet(
        {QStringLiteral("q"), QStringLiteral("quiet")},
        QCoreApplication::translate("CliCommand", "不显示进度和结果摘要（错误仍然显示）"));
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
    const QString shown = standardInput ? QCoreApplication::translate("CliCommand", "标准输入") : argument;
    if (!QFileInfo(path).isFile()) {
        CliOutput::Error(QCoreApplication::translate("CliCommand", "文件[%1]打开失败").arg(shown));
        return false;
    }
    if (!ImportListFile(m_state.Model(), path, false, false, false)) {
        CliOutput::Error(
            QCoreApplication::translate("CliCommand", "文件[%1]不是代理数据列表文件").arg(shown));
        return false;
    }
    return true;
}

QString CliCommand::HelpText(const QCommandLineParser& parser, const QString& name) {
    // The parser names the program by its path and writes its headings in Qt's own words (English,
    // or Chinese where Qt's translation is loaded); the first line and the headings are put in the
    // program's words, so that the help reads the same whichever of Qt's texts are loaded.
    QString help = parser.helpText();
    const qsizetype lineEnd = help.indexOf(QLatin1Char('\n'));
    const QString usage = help.left(lineEnd);
    const QString optionsMark = QLatin1Char(' ') + QtParserText("[options]");
    const qsizetype options = usage.indexOf(optionsMark);
    const QString rest = options >= 0 ? usage.mid(options + optionsMark.size()) : QString();
    help = QCoreApplication::translate("CliCommand", "用法：tarnwick-cli %1 [选项]%2").arg(name, rest) +
           help.mid(lineEnd);
    help.replace(QLatin1Char('\n') + QtParserText("Options:") + QLatin1Char('\n'),
                 QCoreApplication::translate("CliCommand", "\n选项：\n"));
    help.replace(QLatin1Char('\n') + QtParserText("Arguments:") + QLatin1Char('\n'),
                 QCoreApplication::translate("CliCommand", "\n参数：\n"));
    return help;
}

int CliCommand::UsageError(const QString& name, const QString& text) {
    CliOutput::Error(
        QCoreApplication::translate("CliCommand", "%1（用法见 tarnwick-cli %2 --help）").arg(text, name));
    return kExitUsage;
}

} // namespace cli
