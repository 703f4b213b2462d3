#include "cli/CliImportCommand.h"

#include "app/ProgramState.h"
#include "cli/CliDownloadProgress.h"
#include "cli/CliOutput.h"
#include "cli/CliStandardStream.h"
#include "download/ProxyListImport.h"
#include "proxy/ListFile.h"
#include "util/MessageBox.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <optional>

namespace cli {

namespace {

// Every error of the command line is one line: while it lives, the download's failure message
// gets its cause after "：" instead of on a second line.
class OneLineDownloadFailure {
public:
    OneLineDownloadFailure() {
        m_previous =
            SetMessageBoxHandler([this](const QString& text, const QString& caption, unsigned flags) {
                return m_previous ? m_previous(OneLine(text), caption, flags) : int(IDOK);
            });
    }
    ~OneLineDownloadFailure() { SetMessageBoxHandler(std::move(m_previous)); }
    OneLineDownloadFailure(const OneLineDownloadFailure&) = delete;
    OneLineDownloadFailure& operator=(const OneLineDownloadFailure&) = delete;

private:
    static QString OneLine(const QString& text) {
        const QString twoLines = ListDownloader::FailureMessage({}) + QLatin1Char('\n');
        if (!text.startsWith(twoLines))
            return text;
        return QCoreApplication::translate("CliImportCommand", "%1：%2")
            .arg(ListDownloader::FailureMessage({}), text.mid(twoLines.size()));
    }

    MessageBoxHandler m_previous;
};

} // namespace

int CliImportCommand::Run(const QStringList& args) {
    QCommandLineParser parser;
    const QCommandLineOption favourite(
        QStringLiteral("favourite"),
        QCoreApplication::translate("CliImportCommand", "新加入的代理设为常用代理"));
    const QCommandLineOption replace(
        QStringLiteral("replace"),
        QCoreApplication::translate("CliImportCommand", "用导入的代理替换整个列表"));
    parser.addOptions({favourite, replace});
    parser.addPositionalArgument(
        QStringLiteral("FILE|URL"),
        QCoreApplication::translate("CliImportCommand",
                                    "代理列表文件（- 为标准输入），或者要下载的代理列表地址（http://...）"));
    int exitCode = kExitDone;
    if (!Parse(
            parser, QStringLiteral("import"),
            QCoreApplication::translate("CliImportCommand", "把代理列表文件或下载的代理列表导入保存的列表。"),
            args, exitCode))
        return exitCode;
    const QStringList sources = parser.positionalArguments();
    if (sources.size() != 1)
        return UsageError(QStringLiteral("import"),
                          QCoreApplication::translate("CliImportCommand", "要给出一个文件或地址"));
    if (!OpenStore(CliStore::Access::Write, exitCode))
        return exitCode;
    LoadStoredList();

    const QString source = sources.first();
    const bool keepOldList = !parser.isSet(replace);
    const bool ok = source.contains(QLatin1String("://"))
                        ? ImportUrl(source, keepOldList, parser.isSet(favourite))
                        : ImportFile(source, keepOldList, parser.isSet(favourite));
    if (!ok)
        return kExitFailed;
    if (!m_state.SaveProxyList()) {
        CliOutput::Error(QCoreApplication::translate("CliImportCommand", "代理列表无法保存"));
        return kExitFailed;
    }
    return kExitDone;
}

bool CliImportCommand::ImportFile(const QString& argument, bool keepOldList, bool favourite) {
    std::optional<CliStandardStream> standardInput;
    if (CliStandardStream::Names(argument)) {
        standardInput.emplace(CliStandardStream::Direction::Input);
        if (!standardInput->ReadStandardInput())
            return false;
    }
    // The open failure, a file that is no list and the summary are told (on standard error).
    return ImportListFile(m_state.Model(), standardInput ? standardInput->Path() : argument, keepOldList,
                          true, favourite, &m_state.Downloader().Settings());
}

bool CliImportCommand::ImportUrl(const QString& url, bool keepOldList, bool favourite) {
    ListDownloader& downloader = m_state.Downloader();
    // This download's choices, not the stored ones (which stay as they are).
    downloader.Settings().m_keepOldList = keepOldList;
    downloader.Settings().m_favourite = favourite;
    bool imported = false;
    ListDownloader::Importer import = MakeProxyListImporter(m_state.Model(), downloader.Settings());
    downloader.SetImporter([&imported, import](const QString& path, bool keep, bool show, bool fav) {
        imported = import(path, keep, show, fav);
        return imported;
    });
    CliDownloadProgress progress;
    downloader.Job().SetView(&progress);
    const OneLineDownloadFailure oneLine;

    QEventLoop loop;
    int result = -1;
    QObject::connect(&downloader, &ListDownloader::downloadHandled, &loop, [&](int code, int) {
        result = code;
        loop.quit();
    });
    downloader.Job().Start(url, ListDownloader::LocalListPath(), true);
    loop.exec();
    downloader.Job().SetView(nullptr);
    return result == 0 && imported;
}

} // namespace cli
