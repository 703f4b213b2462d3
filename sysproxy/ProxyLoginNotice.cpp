#include "sysproxy/ProxyLoginNotice.h"

#include "settings/Profile.h"
#include "settings/SettingNames.h"
#include "util/MessageBox.h"

#include <QCoreApplication>

namespace {

// Between the desktops told, in the stored value.
constexpr QLatin1Char kShownSeparator(';');

QString DesktopCode(DesktopKind kind) {
    switch (kind) {
    case DesktopKind::Gnome:
        return QStringLiteral("gnome");
    case DesktopKind::Kde:
        return QStringLiteral("kde");
    case DesktopKind::None:
        break;
    }
    return QStringLiteral("store");
}

} // namespace

QString ProxyLoginNotice::Text(DesktopKind written, const QString& desktopName) {
    const QString desktop = desktopName.isEmpty()
                                ? QCoreApplication::translate("ProxyLoginNotice", "没有桌面环境的会话")
                                : desktopName;
    const QString why =
        written == DesktopKind::Kde
            ? QCoreApplication::translate("ProxyLoginNotice",
                                          "KDE 的代理设置（kioslaverc）没有保存用户名和密码的地方")
            : QCoreApplication::translate("ProxyLoginNotice",
                                          "GNOME 的代理设置只为 HTTP 代理保存用户名和密码");
    return QCoreApplication::translate(
               "ProxyLoginNotice",
               "这个代理需要用户名和密码，但%1。在这个桌面（%2）上：\n\n"
               "浏览器和其他程序使用这个代理时会自己要求输入用户名和密码，否则无法通过它上网。\n"
               "本程序自己的下载照常使用这个代理的用户名和密码。\n\n"
               "这个提示只显示一次。")
        .arg(why, desktop);
}

void ProxyLoginNotice::TellOnce(const SystemProxy& backend) {
    // Where no other program follows the switch, the switch notice has said it all.
    if (backend.Reach() == SwitchReach::ProgramOnly)
        return;
    const QString desktop = backend.Session().name;
    const QString key = DesktopCode(backend.Desktop()) + QLatin1Char(':') +
                        desktop.toUpper().replace(kShownSeparator, QLatin1Char(','));
    QStringList shown =
        GetProfileString(settings::kLoginNoticeShownSetting).split(kShownSeparator, Qt::SkipEmptyParts);
    if (shown.contains(key))
        return;
    shown << key;
    WriteProfileString(settings::kLoginNoticeShownSetting, shown.join(kShownSeparator));
    ShowMessageBox(Text(backend.Desktop(), desktop),
                   QCoreApplication::translate("ProxyLoginNotice", "代理的用户名和密码"),
                   MB_OK | MB_ICONINFORMATION);
}
