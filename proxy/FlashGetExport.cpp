#include "proxy/FlashGetExport.h"

#include "proxy/ProxyListModel.h"
#include "proxy/ProxyParser.h"
#include "settings/RegistryHelpers.h"
#include "settings/SettingNames.h"
#include "util/MessageBox.h"

#include <QCoreApplication>

namespace {

// FlashGet keeps slots 0 and 1 for itself.
constexpr int kFirstSlot = 2;
constexpr quint32 kFlashGetProxyFlags = 14;

enum class RowChoice { Selected, All, Cancel };

RowChoice AskWhichRows() {
    const int answer =
        ShowMessageBox(QCoreApplication::translate(
                           "FlashGetExport", "如果要导出选中的代理，请选择“是”，要导出全部列表，请选择“否”"),
                       QCoreApplication::translate("FlashGetExport", "请选择导出选中的代理还是全部的代理"),
                       MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDYES)
        return RowChoice::Selected;
    if (answer == IDNO)
        return RowChoice::All;
    return RowChoice::Cancel;
}

// The decimal value of the text's leading digits; 0 when it starts with none.
quint32 LeadingNumber(const QString& text) {
    quint32 value = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        if (value > (0xFFFFFFFFu - 9) / 10)
            break; // no port gets here; a runaway digit string must not overflow
        value = value * 10 + quint32(c.unicode() - '0');
    }
    return value;
}

void WriteSlot(const QString& proxyText, int slot) {
    QString host, port, type, description;
    ParseProxy(proxyText, host, port, type, description);
    const QString key = settings::kFlashGetSlotKeyPrefix + QString::number(slot);
    const RegistryRoot root = RegistryRoot::CurrentUser;
    RegWriteString(root, key, settings::kFlashGetTitle, proxyText);
    RegWriteString(root, key, settings::kFlashGetServer, host);
    RegWriteDword(root, key, settings::kFlashGetPort, LeadingNumber(port));
    if (const int code = FlashGetTypeCode(type); code >= 0)
        RegWriteDword(root, key, settings::kFlashGetType, quint32(code));
    RegWriteDword(root, key, settings::kFlashGetFlags, kFlashGetProxyFlags);
}

} // namespace

int FlashGetTypeCode(const QString& type) {
    if (type == QLatin1String("SOCKS4") || type == QLatin1String("SOCKS"))
        return 9;
    if (type == QLatin1String("SOCKS5"))
        return 7;
    if (type == QLatin1String("HTTP") || type == QLatin1String("HTTPS"))
        return 3;
    return -1;
}

void ExportToFlashGet(const ProxyListModel& model) {
    if (model.Count() == 0) {
        ShowMessageBox(QCoreApplication::translate("FlashGetExport", "代理列表是空的"),
                       QCoreApplication::translate("FlashGetExport", "无法完成操作"), MB_OK | MB_ICONWARNING);
        return;
    }
    const RowChoice choice = AskWhichRows();
    if (choice == RowChoice::Cancel)
        return;
    int slot = kFirstSlot;
    for (int row = 0; row < model.Count(); ++row) {
        if (choice == RowChoice::Selected && !model.IsSelected(row))
            continue;
        WriteSlot(model.GetProxyText(row, false), slot);
        ++slot;
    }
    RegWriteDword(RegistryRoot::CurrentUser, settings::kFlashGetProxyKey, settings::kFlashGetCount,
                  quint32(slot));
    ShowMessageBox(QCoreApplication::translate("FlashGetExport", "已导出 %1 个代理到 FlashGet 的代理列表。")
                       .arg(slot - kFirstSlot),
                   QCoreApplication::translate("FlashGetExport", "导出到FlashGet"),
                   MB_OK | MB_ICONINFORMATION);
}
