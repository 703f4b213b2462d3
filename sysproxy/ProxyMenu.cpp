#include "sysproxy/ProxyMenu.h"

#include "res/resource.h"

#include <QCoreApplication>

ProxyMenu ProxyMenu::MainMenu() {
    ProxyMenu menu;
    menu.AppendMenu(ID_SETTINGS, QCoreApplication::translate("ProxyMenu", "参数设置"));
    menu.AppendMenu(ID_VERIFY_ALL, QCoreApplication::translate("ProxyMenu", "验证全部代理"));
    menu.AppendSeparator();
    menu.AppendMenu(ID_EXIT, QCoreApplication::translate("ProxyMenu", "退出程序"));
    menu.AppendSeparator();
    menu.AppendMenu(ID_NO_PROXY, QCoreApplication::translate("ProxyMenu", "不使用代理"));
    return menu;
}

ProxyMenu ProxyMenu::ListMenu() {
    ProxyMenu menu;
    menu.AppendMenu(ID_SET_RESERVED, QCoreApplication::translate("ProxyMenu", "设定为保留代理"));
    menu.AppendMenu(ID_SET_FAVOURITE, QCoreApplication::translate("ProxyMenu", "设定为常用代理"));
    menu.AppendMenu(ID_SET_NORMAL, QCoreApplication::translate("ProxyMenu", "设定为一般代理"));
    menu.AppendSeparator();
    menu.AppendMenu(ID_SORT_BY_RESULT, QCoreApplication::translate("ProxyMenu", "按验证结果排序"));
    menu.AppendSeparator();
    menu.AppendMenu(IDC_DELETE_SELECTED, QCoreApplication::translate("ProxyMenu", "删除所选的代理"));
    return menu;
}

ProxyMenu ProxyMenu::ExportMenu() {
    ProxyMenu menu;
    menu.AppendMenu(ID_EXPORT_LIST_FILE, QCoreApplication::translate("ProxyMenu", "导出到列表文件"));
    menu.AppendMenu(ID_EXPORT_FLASHGET,
                    QCoreApplication::translate("ProxyMenu", "导出到FlashGet(导出前必须先退出FlashGet)"));
    return menu;
}

void ProxyMenu::AppendMenu(int command, const QString& text) {
    m_items.append(ProxyMenuItem{command, text, false});
}

void ProxyMenu::AppendSeparator() {
    m_items.append(ProxyMenuItem{});
}

bool ProxyMenu::CheckMenuItem(int command, bool checked) {
    bool found = false;
    for (ProxyMenuItem& item : m_items) {
        if (item.command == command && command != 0) {
            item.checked = checked;
            found = true;
        }
    }
    return found;
}

bool ProxyMenu::IsChecked(int command) const {
    for (const ProxyMenuItem& item : m_items) {
        if (item.command == command && item.checked)
            return true;
    }
    return false;
}
