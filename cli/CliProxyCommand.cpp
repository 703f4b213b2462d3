#include "cli/CliProxyCommand.h"

#include "app/ProgramState.h"
#include "cli/CliOutput.h"
#include "sysproxy/SystemProxy.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

namespace cli {

namespace {

QString CommandName(CliProxyCommand::Mode mode) {
    switch (mode) {
    case CliProxyCommand::Mode::Switch:
        return QStringLiteral("switch");
    case CliProxyCommand::Mode::Off:
        return QStringLiteral("off");
    case CliProxyCommand::Mode::Status:
        break;
    }
    return QStringLiteral("status");
}

QString Description(CliProxyCommand::Mode mode) {
    switch (mode) {
    case CliProxyCommand::Mode::Switch:
        return QCoreApplication::translate("CliProxyCommand",
                                           "让桌面使用这个代理（host:port[@类型]），并说明由哪里保存。");
    case CliProxyCommand::Mode::Off:
        return QCoreApplication::translate("CliProxyCommand", "让桌面不使用代理。");
    case CliProxyCommand::Mode::Status:
        break;
    }
    return QCoreApplication::translate("CliProxyCommand", "显示桌面正在使用的代理和保存它的地方。");
}

} // namespace

QString CliProxyCommand::BackendLabel(int desktopKind) {
    switch (DesktopKind(desktopKind)) {
    case DesktopKind::Gnome:
        return QCoreApplication::translate("CliProxyCommand", "GNOME 的代理设置（GSettings）");
    case DesktopKind::Kde:
        return QCoreApplication::translate("CliProxyCommand", "KDE 的代理设置（kioslaverc）");
    case DesktopKind::None:
        break;
    }
    return QCoreApplication::translate("CliProxyCommand", "塔恩维克自己的设置文件");
}

QString CliProxyCommand::BackendId(int desktopKind) {
    switch (DesktopKind(desktopKind)) {
    case DesktopKind::Gnome:
        return QStringLiteral("gnome");
    case DesktopKind::Kde:
        return QStringLiteral("kde");
    case DesktopKind::None:
        break;
    }
    return QStringLiteral("store");
}

int CliProxyCommand::Run(const QStringList& args) {
    QCommandLineParser parser;
    const QCommandLineOption format(
        QStringLiteral("format"),
        QCoreApplication::translate("CliProxyCommand", "输出格式：text（默认）或 json"),
        QStringLiteral("text|json"), QStringLiteral("text"));
    if (m_mode == Mode::Status)
        parser.addOption(format);
    if (m_mode == Mode::Switch)
        parser.addPositionalArgument(
            QStringLiteral("PROXY"),
            QCoreApplication::translate("CliProxyCommand", "代理，host:port[@类型]"));
    const QString name = CommandName(m_mode);
    int exitCode = kExitDone;
    if (!Parse(parser, name, Description(m_mode), args, exitCode))
        return exitCode;
    const QStringList positional = parser.positionalArguments();
    if (m_mode == Mode::Switch && positional.size() != 1)
        return UsageError(name, QCoreApplication::translate("CliProxyCommand", "要给出一个代理"));
    if (m_mode != Mode::Switch && !positional.isEmpty())
        return UsageError(
            name, QCoreApplication::translate("CliProxyCommand", "多余的参数“%1”").arg(positional.first()));
    bool json = false;
    if (m_mode == Mode::Status) {
        const QString chosen = parser.value(format);
        if (chosen != QLatin1String("text") && chosen != QLatin1String("json"))
            return UsageError(
                name, QCoreApplication::translate("CliProxyCommand", "未知的输出格式“%1”").arg(chosen));
        json = chosen == QLatin1String("json");
    }

    // The desktop program keeps its own record of the proxy in use: while it runs, it switches.
    if (!OpenStore(m_mode == Mode::Status ? CliStore::Access::Read : CliStore::Access::Write, exitCode))
        return exitCode;
    LoadStoredList();
    if (m_mode == Mode::Status)
        return Status(json);
    return Apply(m_mode == Mode::Switch ? positional.first() : QString());
}

int CliProxyCommand::Status(bool json) {
    SystemProxy& backend = m_state.SystemProxyBackend();
    const int desktop = int(backend.Desktop());
    const QString current = m_state.CurrentProxy();
    if (json) {
        const QJsonObject status{{QStringLiteral("version"), kJsonVersion},
                                 {QStringLiteral("proxy"), current},
                                 {QStringLiteral("enabled"), !current.isEmpty()},
                                 {QStringLiteral("proxyServer"), backend.ReadProxyServer()},
                                 {QStringLiteral("backend"), BackendId(desktop)}};
        CliOutput::Out(QString::fromUtf8(QJsonDocument(status).toJson(QJsonDocument::Indented)));
        return kExitDone;
    }
    CliOutput::OutLine(
        QCoreApplication::translate("CliProxyCommand", "当前代理：%1")
            .arg(current.isEmpty() ? QCoreApplication::translate("CliProxyCommand", "不使用代理") : current));
    CliOutput::OutLine(
        QCoreApplication::translate("CliProxyCommand", "保存在：%1").arg(BackendLabel(desktop)));
    return kExitDone;
}

int CliProxyCommand::Apply(const QString& proxy) {
    const bool kept = proxy.isEmpty() ? m_state.UseNoProxy() : m_state.SwitchSystemProxy(proxy);
    const QString backend = BackendLabel(int(m_state.SystemProxyBackend().Desktop()));
    if (!kept)
        return kExitFailed; // the switcher or the backend has told why

    if (!m_store.Flush() && m_state.SystemProxyBackend().Desktop() == DesktopKind::None) {
        CliOutput::Error(QCoreApplication::translate("CliProxyCommand", "设置无法保存"));
        return kExitFailed;
    }
    CliOutput::OutLine(
        proxy.isEmpty()
            ? QCoreApplication::translate("CliProxyCommand", "已设为不使用代理（%1）").arg(backend)
            : QCoreApplication::translate("CliProxyCommand", "已切换到 %1（%2）")
                  .arg(m_state.CurrentProxy(), backend));
    return kExitDone;
}

} // namespace cli
