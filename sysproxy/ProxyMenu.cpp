#include "sysproxy/ProxyMenu.h"

#include "res/resource.h"

ProxyMenu ProxyMenu::MainMenu() {
    ProxyMenu menu;
    menu.AppendMenu(ID_SETTINGS, QStringLiteral("参数设置"));
    menu.AppendMenu(ID_VERIFY_ALL, QStringLiteral("验证全部代理"));
    menu.AppendSeparator();
    menu.AppendMenu(ID_EXIT, QStringLiteral("退出程序"));
    menu.AppendSeparator();
    menu.AppendMenu(ID_NO_PROXY, QStringLiteral("不使用代理"));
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
