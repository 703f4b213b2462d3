#include "cli/CliJudgeCommand.h"

#include "app/ProgramState.h"
#include "app/SignalWatcher.h"
#include "cli/CliJsonList.h"
#include "cli/CliOutput.h"
#include "cli/CliVerifyCommand.h"
#include "platform/OpenFileLimit.h"
#include "verify/JudgeRun.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonObject>

#include <optional>

namespace cli {

namespace {

const QString kName = QStringLiteral("judge");

} // namespace

int CliJudgeCommand::Run(const QStringList& args) {
    QCommandLineParser parser;
    const QCommandLineOption threads(
        QStringLiteral("threads"),
        QCoreApplication::translate("CliJudgeCommand", "同时检查的代理数，1 到 %1（默认 30）")
            .arg(kMaxThreads),
        QStringLiteral("N"), QStringLiteral("30"));
    const QCommandLineOption address(
        QStringLiteral("my-address"),
        QCoreApplication::translate("CliJudgeCommand",
                                    "本机在外面看到的地址（例如路由器的公网地址），可以给出多个"),
        QStringLiteral("ADDR"));
    const QCommandLineOption format(
        QStringLiteral("format"),
        QCoreApplication::translate("CliJudgeCommand", "输出格式：text（默认）或 json"),
        QStringLiteral("text|json"), QStringLiteral("text"));
    parser.addOptions({threads, address, format});
    parser.addPositionalArgument(
        QStringLiteral("URL"),
        QCoreApplication::translate("CliJudgeCommand", "回显请求头的检测页面（http://...）"));
    parser.addPositionalArgument(
        QStringLiteral("FILE"),
        QCoreApplication::translate("CliJudgeCommand",
                                    "检查这个代理列表文件（- 为标准输入），而不是保存的列表"),
        QStringLiteral("[FILE]"));
    int exitCode = kExitDone;
    if (!Parse(parser, kName,
               QCoreApplication::translate(
                   "CliJudgeCommand",
                   "通过每个 HTTP 代理访问检测页面，判断代理是透明（transparent）、匿名（anonymous）"
                   "还是高匿（elite）。"),
               args, exitCode))
        return exitCode;
    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty() || positional.size() > 2)
        return UsageError(
            kName, QCoreApplication::translate("CliJudgeCommand", "要给出检测页面的地址，最多再给一个文件"));
    const QString url = positional.first();
    if (!url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive))
        return UsageError(kName,
                          QCoreApplication::translate("CliJudgeCommand", "检测页面的地址要以 http:// 开头"));
    bool ok = false;
    int threadCount = parser.value(threads).toInt(&ok);
    if (!ok || threadCount < 1 || threadCount > kMaxThreads)
        return UsageError(
            kName,
            QCoreApplication::translate("CliJudgeCommand", "--threads 要在 1 到 %1 之间").arg(kMaxThreads));
    const QString chosenFormat = parser.value(format);
    if (chosenFormat != QLatin1String("text") && chosenFormat != QLatin1String("json"))
        return UsageError(
            kName, QCoreApplication::translate("CliJudgeCommand", "未知的输出格式“%1”").arg(chosenFormat));
    const bool json = chosenFormat == QLatin1String("json");

    if (!OpenStore(CliStore::Access::Read, exitCode))
        return exitCode;
    if (positional.size() == 2) {
        if (!LoadListFile(positional.at(1)))
            return kExitFailed;
    } else {
        LoadStoredList();
    }
    const ProxyListModel& model = m_state.Model();
    QStringList proxies;
    for (int row = 0; row < model.Count(); ++row) {
        if (JudgeRun::IsHttpProxyType(model.Text(row, ProxyListModel::ColType).toUpper()))
            proxies.append(model.GetProxyText(row, false));
    }
    if (proxies.isEmpty()) {
        CliOutput::Error(QCoreApplication::translate("CliJudgeCommand", "列表中没有 HTTP 代理"));
        return kExitFailed;
    }
    const OpenFileLimit limit = RaiseOpenFileLimit();
    if (limit.now != 0 && DescriptorsForWorkers(threadCount) > limit.now) {
        threadCount = WorkersForDescriptors(limit.now);
        CliOutput::Error(
            QCoreApplication::translate("CliJudgeCommand", "打开文件数的上限是 %1，这次只用 %2 个线程")
                .arg(limit.now)
                .arg(threadCount));
    }

    QStringList ownAddresses = LocalAddresses() + parser.values(address);
    JudgeRun run;
    std::optional<CliJsonList> results; // written as each proxy is judged
    QObject::connect(&run, &JudgeRun::proxyJudged, &run, [&](int index, ProxyAnonymity anonymity) {
        if (results) {
            results->Add(QJsonObject{{QStringLiteral("proxy"), proxies.at(index)},
                                     {QStringLiteral("anonymity"), AnonymityName(anonymity)}});
        } else {
            CliOutput::OutLine(proxies.at(index) + QLatin1Char('\t') + AnonymityName(anonymity));
        }
    });
    SignalWatcher watcher;
    QObject::connect(&watcher, &SignalWatcher::terminationRequested, &run, [&run](int) { run.Stop(); });
    QEventLoop loop;
    bool stopped = false;
    QObject::connect(&run, &JudgeRun::finished, &loop, [&](bool wasStopped) {
        stopped = wasStopped;
        loop.quit();
    });
    if (json)
        results.emplace("proxies");
    if (!run.Start(proxies, url, threadCount, ownAddresses)) {
        CliOutput::Error(QCoreApplication::translate("CliJudgeCommand", "检查无法开始"));
        return kExitFailed;
    }
    loop.exec();
    if (results)
        results->End();
    if (stopped) {
        CliOutput::Error(QCoreApplication::translate("CliJudgeCommand", "检查已停止：%1 个代理检查完毕")
                             .arg(run.DoneCount()));
        return kExitFailed;
    }
    return kExitDone;
}

} // namespace cli
