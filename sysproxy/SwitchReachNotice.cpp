#include "sysproxy/SwitchReachNotice.h"

#include "settings/Profile.h"
#include "settings/SettingNames.h"
#include "util/MessageBox.h"

#include <QCoreApplication>

namespace {

// Between the desktops told, in the stored value.
constexpr QLatin1Char kShownSeparator(';');

QString ReachCode(SwitchReach reach) {
    switch (reach) {
    case SwitchReach::AllBrowsers:
        return QStringLiteral("all");
    case SwitchReach::ChromiumDoesNotFollow:
        return QStringLiteral("gnome-settings");
    case SwitchReach::ProgramOnly:
        break;
    }
    return QStringLiteral("program");
}

// Each option on a line of its own, so that the box never wraps it and it can be copied whole.
const char* const kChromiumHint = QT_TRANSLATE_NOOP(
    "SwitchReachNotice", "要让 Chromium 或 Google Chrome 也使用代理，请关闭它们，再加上这个参数启动：\n"
                         "--proxy-server=\"主机:端口\"\n"
                         "（SOCKS 代理：--proxy-server=\"socks5://主机:端口\"）");

} // namespace

QString SwitchReachNotice::Text(SwitchReach reach, DesktopKind written, const QString& desktopName) {
    const QString desktop = desktopName.isEmpty()
                                ? QCoreApplication::translate("SwitchReachNotice", "没有桌面环境的会话")
                                : desktopName;
    const QString settingsWritten =
        written == DesktopKind::Kde
            ? QCoreApplication::translate("SwitchReachNotice", "KDE 和 GNOME 的代理设置")
            : QCoreApplication::translate("SwitchReachNotice", "GNOME 的代理设置");
    switch (reach) {
    case SwitchReach::AllBrowsers:
        return {};
    case SwitchReach::ChromiumDoesNotFollow:
        return QCoreApplication::translate(
                   "SwitchReachNotice",
                   "代理已写入%1。在这个桌面（%2）上：\n\n"
                   "会使用这个代理：Firefox、按桌面代理设置上网的程序，以及本程序自己的下载。\n"
                   "不会使用这个代理：Chromium 和 Google Chrome，它们在这个桌面上只看启动时的 "
                   "http_proxy 等环境变量。\n\n")
                   .arg(settingsWritten, desktop) +
               QCoreApplication::translate("SwitchReachNotice", kChromiumHint) +
               QCoreApplication::translate("SwitchReachNotice", "\n\n这个提示只显示一次。");
    case SwitchReach::ProgramOnly:
        break;
    }
    return QCoreApplication::translate(
               "SwitchReachNotice",
               "这个桌面（%1）没有本程序能写入的代理设置。\n\n"
               "会使用这个代理：只有本程序自己的下载。\n"
               "不会使用这个代理：浏览器和其他所有程序。浮动图标只表示本程序记下的代理。\n\n"
               "请在浏览器自己的设置里填写代理。")
               .arg(desktop) +
           QCoreApplication::translate("SwitchReachNotice", kChromiumHint) +
           QCoreApplication::translate("SwitchReachNotice", "\n\n这个提示只显示一次。");
}

void SwitchReachNotice::TellOnce(const SystemProxy& backend) {
    const SwitchReach reach = backend.Reach();
    const QString desktop = backend.Session().name;
    const QString text = Text(reach, backend.Desktop(), desktop);
    if (text.isEmpty())
        return;
    // One key per desktop told, so that going back to a desktop told before tells nothing; a value
    // written when only the last desktop was kept reads as a list of one.
    const QString key =
        ReachCode(reach) + QLatin1Char(':') + desktop.toUpper().replace(kShownSeparator, QLatin1Char(','));
    QStringList shown =
        GetProfileString(settings::kSwitchNoticeShownSetting).split(kShownSeparator, Qt::SkipEmptyParts);
    if (shown.contains(key))
        return;
    shown << key;
    WriteProfileString(settings::kSwitchNoticeShownSetting, shown.join(kShownSeparator));
    ShowMessageBox(text, QCoreApplication::translate("SwitchReachNotice", "代理切换到了哪里"),
                   MB_OK | MB_ICONINFORMATION);
}
