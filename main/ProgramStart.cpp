#include "main/ProgramStart.h"

#include "util/Translation.h"

#include <QCoreApplication>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};

std::mutex g_heldLock;
QList<HeldMessage> g_held;
QtMessageHandler g_previousHandler = nullptr;

// The platform plugin Qt names in its messages before it gives up ("... the Qt platform plugin
// "xcb" in ..."), from the messages held back so far.
QByteArray FailedPlugin() {
    static const QRegularExpression named(QStringLiteral("Qt platform plugin \"([^\"]+)\""));
    for (const HeldMessage& message : std::as_const(g_held)) {
        const QRegularExpressionMatch match = named.match(message.text);
        if (match.hasMatch())
            return match.captured(1).toUtf8();
    }
    return {};
}

void HoldOrEnd(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    std::lock_guard lock(g_heldLock);
    if (type == QtFatalMsg) {
        const QByteArray line = ProgramStart::NoDisplayLine(FailedPlugin());
        std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
        std::fflush(stderr);
        std::_Exit(1);
    }
    g_held.append({type, QByteArray(context.category ? context.category : ""), text});
}

// The texts here are needed before the translations are installed: the answer to --help comes
// before the application object, the no-display line while it is being made.
QString early(const char* source) {
    return TranslateEarly("ProgramStart", source);
}

bool IsInformationRequest(const char* argument, const char* name) {
    return std::strcmp(argument, name) == 0;
}

} // namespace

QByteArray ProgramStart::HelpText() {
    return early(QT_TRANSLATE_NOOP("ProgramStart",
                                   "用法：tarnwick [选项]\n"
                                   "塔恩维克：管理公共代理服务器列表，验证代理并切换桌面的网页代理。\n"
                                   "程序显示一个浮在其他窗口之上的小圆窗口和托盘图标：\n"
                                   "双击小圆窗口打开代理管理器，右击打开菜单。\n"
                                   "\n"
                                   "选项：\n"
                                   "  -h, --help     显示这段说明并退出\n"
                                   "  --version      显示版本并退出\n"
                                   "\n"
                                   "Qt 的通用选项（例如 -platform xcb、-display :0）照常可用。\n"
                                   "程序要在 X11 或 Wayland 桌面会话中运行；\n"
                                   "不需要桌面的工作可以用 tarnwick-cli。\n"
                                   "同一个用户只运行一个塔恩维克：再次启动时什么也不做。\n"
                                   "退出码：0 正常结束，1 出错（例如找不到图形桌面，或无法保存设置）。\n"))
        .toUtf8();
}

QByteArray ProgramStart::VersionText() {
    return QByteArrayLiteral("tarnwick " TARNWICK_VERSION "\n");
}

std::optional<int> ProgramStart::AnswerInformationRequest(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const bool help = IsInformationRequest(argv[i], "--help") || IsInformationRequest(argv[i], "-h");
        if (!help && !IsInformationRequest(argv[i], "--version"))
            continue;
        const QByteArray text = help ? HelpText() : VersionText();
        std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    return std::nullopt;
}

QByteArray ProgramStart::NoDisplayLine(const QByteArray& plugin) {
    const QByteArray x11 = qgetenv("DISPLAY");
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    const QString advice = early(QT_TRANSLATE_NOOP(
        "ProgramStart", "塔恩维克要在 X11 或 Wayland 桌面会话中运行；不需要桌面的工作可以用 tarnwick-cli。"));
    const bool desktopPlugin = plugin.isEmpty() || plugin == "xcb" || plugin.startsWith("wayland");
    QString reason;
    if (x11.isEmpty() && wayland.isEmpty() && desktopPlugin) {
        reason = early(
            QT_TRANSLATE_NOOP("ProgramStart", "找不到图形桌面：DISPLAY 和 WAYLAND_DISPLAY 都没有设置。"));
    } else {
        QStringList displays;
        if (!x11.isEmpty())
            displays.append(QStringLiteral("DISPLAY=") + QString::fromLocal8Bit(x11));
        if (!wayland.isEmpty())
            displays.append(QStringLiteral("WAYLAND_DISPLAY=") + QString::fromLocal8Bit(wayland));
        const QString where =
            displays.isEmpty()
                ? early(QT_TRANSLATE_NOOP("ProgramStart", "没有设置 DISPLAY 和 WAYLAND_DISPLAY"))
                : displays.join(early(QT_TRANSLATE_NOOP("ProgramStart", "，")));
        const QString which =
            plugin.isEmpty()
                ? QString()
                : early(QT_TRANSLATE_NOOP("ProgramStart", "“%1”")).arg(QString::fromUtf8(plugin));
        reason = early(QT_TRANSLATE_NOOP("ProgramStart", "无法连接图形桌面：Qt 平台插件%1无法启动（%2）。"))
                     .arg(which, where);
    }
    return (QStringLiteral("tarnwick: ") + reason + advice + QLatin1Char('\n')).toUtf8();
}

void ProgramStart::BeginPlatformStart() {
    g_previousHandler = qInstallMessageHandler(HoldOrEnd);
}

void ProgramStart::EndPlatformStart() {
    qInstallMessageHandler(g_previousHandler);
    QList<HeldMessage> held;
    {
        std::lock_guard lock(g_heldLock);
        held.swap(g_held);
    }
    for (const HeldMessage& message : std::as_const(held)) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
        if (g_previousHandler)
            g_previousHandler(message.type, context, message.text);
    }
}
