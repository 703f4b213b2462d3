#include "cli/CliVerifyCommand.h"

#include "app/ProgramState.h"
#include "app/SignalWatcher.h"
#include "cli/CliSiteResults.h"
#include "platform/OpenFileLimit.h"
#include "proxy/ProxyListModel.h"
#include "util/CurlMultiEngine.h"
#include "verify/SiteUrl.h"
#include "verify/VerifyRun.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>

namespace cli {

namespace {

const QString kName = QStringLiteral("verify");

// A site a probe can fetch: an http://, https:// or ftp:// address that reads as a probe reads it. Any other
// would fail every proxy of the run.
bool IsProbedSite(const QString& url) {
    return SiteUrl::IsJobSite(url) && SiteUrl(url).IsReadable();
}

} // namespace

QString CliVerifyCommand::ResultLine(const CliRow& row) {
    QString proxy = row.address + QLatin1Char(':') + row.port;
    if (!row.type.isEmpty())
        proxy += QLatin1Char('@') + row.type;
    return proxy + QLatin1Char('\t') + ProxyListModel::ShownText(ProxyListModel::ColStatus, row.state) +
           QLatin1Char('\t') + ProxyListModel::ShownText(ProxyListModel::ColResult, row.result);
}

QString CliVerifyCommand::ProgressText(int done, int total, int working, int failed, qint64 elapsedMs) {
    return QCoreApplication::translate("CliVerifyCommand", "已验证 %1/%2，验证中 %3，不可用 %4，用时 %5 秒")
        .arg(done)
        .arg(total)
        .arg(working)
        .arg(failed)
        .arg(double(elapsedMs) / 1000.0, 0, 'f', 1);
}

int CliVerifyCommand::FitThreadsToFileLimit(int threads) {
    // The run's probes share libcurl multi handles (ProbePool).
    constexpr int kPerHandle = CurlMultiEngine::kTransfersPerShard;
    const OpenFileLimit limit = RaiseOpenFileLimit();
    if (limit.now == 0 || DescriptorsForWorkers(threads, kPerHandle) <= limit.now)
        return threads;
    const int fitting = WorkersForDescriptors(limit.now, kPerHandle);
    CliOutput::Error(QCoreApplication::translate(
                         "CliVerifyCommand",
                         "打开文件数的上限是 %1（系统最多允许 %2），不够 %3 个验证线程使用（约需 %4）："
                         "这次只用 %5 个")
                         .arg(limit.now)
                         .arg(limit.hard)
                         .arg(threads)
                         .arg(DescriptorsForWorkers(threads, kPerHandle))
                         .arg(fitting));
    return fitting;
}

int CliVerifyCommand::Run(const QStringList& args) {
    QCommandLineParser parser;
    const QCommandLineOption threads(
        QStringLiteral("threads"),
        QCoreApplication::translate("CliVerifyCommand",
                                    "同时验证的代理数，1 到 %1（默认：验证设置中的线程数）")
            .arg(kMaxThreads),
        QStringLiteral("N"));
    const QCommandLineOption site(
        QStringLiteral("site"),
        QCoreApplication::translate(
            "CliVerifyCommand",
            "目的网站（http://、https:// 或 ftp://），可以给出多个；代替验证设置中的网站"),
        QStringLiteral("URL"));
    const QCommandLineOption expect(
        QStringLiteral("expect"),
        QCoreApplication::translate("CliVerifyCommand", "前一个目的网站的页面应包含的文字"),
        QStringLiteral("TEXT"));
    const QCommandLineOption favourites(
        QStringLiteral("favourites-only"),
        QCoreApplication::translate("CliVerifyCommand", "只验证常用代理（打勾的）"));
    const QCommandLineOption format(
        QStringLiteral("format"),
        QCoreApplication::translate("CliVerifyCommand",
                                    "输出格式：text（默认）、json 或 csv（验证完后输出整个列表）"),
        QStringLiteral("text|json|csv"), QStringLiteral("text"));
    const QCommandLineOption switchBest(
        QStringLiteral("switch-best"),
        QCoreApplication::translate("CliVerifyCommand",
                                    "验证完后把系统代理切换到最好的代理（只用于保存的列表）"));
    parser.addOptions({threads, site, expect, favourites, format, switchBest});
    parser.addPositionalArgument(
        QStringLiteral("FILE"),
        QCoreApplication::translate("CliVerifyCommand",
                                    "验证这个代理列表文件（- 为标准输入），而不是保存的列表"),
        QStringLiteral("[FILE]"));
    int exitCode = kExitDone;
    if (!Parse(
            parser, kName,
            QCoreApplication::translate("CliVerifyCommand", "验证代理：访问目的网站，计时并检查页面内容。"),
            args, exitCode))
        return exitCode;

    const QStringList files = parser.positionalArguments();
    if (files.size() > 1)
        return UsageError(kName, QCoreApplication::translate("CliVerifyCommand", "最多给出一个文件"));
    int threadCount = 0;
    if (parser.isSet(threads)) {
        bool ok = false;
        threadCount = parser.value(threads).toInt(&ok);
        if (!ok || threadCount < 1 || threadCount > kMaxThreads)
            return UsageError(kName,
                              QCoreApplication::translate("CliVerifyCommand", "--threads 要在 1 到 %1 之间")
                                  .arg(kMaxThreads));
    }
    const QStringList sites = parser.values(site);
    const QStringList expected = parser.values(expect);
    if (sites.size() != expected.size())
        return UsageError(kName,
                          QCoreApplication::translate("CliVerifyCommand", "每个 --site 都要有一个 --expect"));
    for (const QString& url : sites) {
        if (!IsProbedSite(url.trimmed()))
            return UsageError(kName, QCoreApplication::translate(
                                         "CliVerifyCommand",
                                         "无法验证网站“%1”：目的网站要以 http://、https:// 或 ftp:// 起始")
                                         .arg(url.trimmed()));
    }
    const QString chosenFormat = parser.value(format);
    CliOutput::Format listFormat = CliOutput::Format::Table;
    if (chosenFormat != QLatin1String("text") &&
        (!CliOutput::ParseFormat(chosenFormat, listFormat) || listFormat == CliOutput::Format::Table))
        return UsageError(
            kName, QCoreApplication::translate("CliVerifyCommand", "未知的输出格式“%1”").arg(chosenFormat));
    // JSON or CSV: the whole list at the end, instead of a line per proxy.
    const bool listAtEnd = chosenFormat != QLatin1String("text");

    // A list file is only read; the stored list is stored again after a completed run.
    const bool onFile = !files.isEmpty();
    if (onFile && parser.isSet(switchBest))
        return UsageError(kName,
                          QCoreApplication::translate("CliVerifyCommand",
                                                      "--switch-best 只用于保存的列表，不能和文件一起使用"));
    if (!OpenStore(onFile ? CliStore::Access::Read : CliStore::Access::WriteIfFree, exitCode))
        return exitCode;
    if (onFile) {
        if (!LoadListFile(files.first()))
            return kExitFailed;
    } else {
        LoadStoredList();
    }

    // This run's choices stay in this process: the verify settings are not stored.
    VerifyConfig& config = m_state.Verify();
    if (!sites.isEmpty()) {
        QList<DestinationSite> own;
        for (qsizetype i = 0; i < sites.size(); ++i)
            own.append({true, sites[i].trimmed(), expected[i].trimmed()});
        config.SetSites(own);
    }
    if (threadCount == 0)
        threadCount = std::clamp(config.settings().threads, 0, kMaxThreads);
    config.settings().threads = threadCount > 0 ? FitThreadsToFileLimit(threadCount) : 0;
    // The desktop's proxy changes only when asked to, whatever the stored "use the best proxy"
    // says, and only after a run whose list is stored.
    config.settings().useBest = parser.isSet(switchBest) ? 1 : 0;
    if (onFile || !m_store.IsWritable() || !parser.isSet(switchBest))
        m_state.Scheduler().SetSwitchSystemProxy({});
    const ListMarks before = MarksOf(m_state.Model());

    VerifyRun run(m_state.Scheduler(), m_state.Model(), config);
    const CliSiteResults siteResults(m_state.Scheduler(), m_state.Model(), config);
    const bool terminal = !listAtEnd && CliOutput::StdoutIsTerminal();
    QList<CliRow> finished;
    QObject::connect(&run, &VerifyRun::rowVerified, &run, [&](int row, bool) {
        finished.append(CliOutput::RowOf(m_state.Model(), row));
        if (!listAtEnd && !terminal)
            CliOutput::OutLine(ResultLine(finished.last()));
    });
    auto showProgress = [&] {
        const VerifyRun::Progress p = run.CurrentProgress();
        std::fputs(("\r\033[K" + ProgressText(p.done, p.total, p.working, p.failed, p.elapsedMs).toUtf8())
                       .constData(),
                   stdout);
        std::fflush(stdout);
    };
    QTimer progressTimer;
    const bool showsProgress = terminal && !CliOutput::IsQuiet();
    if (showsProgress) {
        QObject::connect(&progressTimer, &QTimer::timeout, &run, showProgress);
        progressTimer.start(200);
    }
    SignalWatcher watcher;
    QObject::connect(&watcher, &SignalWatcher::terminationRequested, &run, [&run](int) { run.Stop(); });
    QEventLoop loop;
    QObject::connect(&run, &VerifyRun::finished, &loop, &QEventLoop::quit);

    switch (run.Start(parser.isSet(favourites))) {
    case VerifyRun::StartResult::Started:
        break;
    case VerifyRun::StartResult::NoProxies:
        CliOutput::Error(parser.isSet(favourites)
                             ? QCoreApplication::translate("CliVerifyCommand", "列表中没有常用代理")
                             : QCoreApplication::translate("CliVerifyCommand", "列表中没有代理"));
        return kExitFailed;
    case VerifyRun::StartResult::NoSites:
        CliOutput::Error(QCoreApplication::translate("CliVerifyCommand", "没有可用的目的网站"));
        return kExitFailed;
    case VerifyRun::StartResult::NoWorkers:
        CliOutput::Error(QCoreApplication::translate("CliVerifyCommand", "验证线程数是 0"));
        return kExitFailed;
    case VerifyRun::StartResult::AlreadyRunning:
        return kExitFailed;
    }
    if (run.IsRunning())
        loop.exec();
    progressTimer.stop();

    if (terminal) {
        if (showsProgress) {
            showProgress();
            CliOutput::OutLine(QString());
        }
        CliOutput::Print(finished, CliOutput::Format::Table);
    } else if (listAtEnd) {
        // The whole list of the run: rows not finished are "untested".
        CliOutput::Print(m_state.Model(), listFormat, siteResults.Lookup());
    }
    if (run.WasStopped()) {
        CliOutput::Error(QCoreApplication::translate("CliVerifyCommand", "验证已停止：%1 个代理验证完毕")
                             .arg(finished.size()));
        return kExitFailed;
    }
    if (!onFile && m_store.IsWritable()) {
        if (!m_state.SaveProxyList()) {
            CliOutput::Error(QCoreApplication::translate("CliVerifyCommand", "代理列表无法保存"));
            return kExitFailed;
        }
        const QString edits = EditsText(before, MarksOf(m_state.Model()));
        if (!edits.isEmpty())
            CliOutput::Notice(edits);
    }
    // A script reads from the exit code that no proxy passed.
    if (const VerifyRun::Progress p = run.CurrentProgress(); p.done == p.failed) {
        CliOutput::Error(QCoreApplication::translate("CliVerifyCommand", "没有代理通过验证"));
        return kExitFailed;
    }
    return kExitDone;
}

CliVerifyCommand::ListMarks CliVerifyCommand::MarksOf(const ProxyListModel& list) {
    ListMarks marks;
    for (int row = 0; row < list.Count(); ++row)
        marks.insert(list.GetProxyText(row, false), list.IsChecked(row));
    return marks;
}

QString CliVerifyCommand::EditsText(const ListMarks& before, const ListMarks& after) {
    int deleted = 0;
    int ticked = 0;
    int unticked = 0;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (!after.contains(it.key()))
            ++deleted;
        else if (after.value(it.key()) && !it.value())
            ++ticked;
        else if (!after.value(it.key()) && it.value())
            ++unticked;
    }
    if (deleted == 0 && ticked == 0 && unticked == 0)
        return {};
    return QCoreApplication::translate(
               "CliVerifyCommand", "验证后列表的修改：删除 %1 个代理，%2 个代理设为常用，%3 个常用代理取消")
        .arg(deleted)
        .arg(ticked)
        .arg(unticked);
}

} // namespace cli
