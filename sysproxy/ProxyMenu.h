#pragma once
// The items of a popup menu as data, so that the menu's contents are built and checked without a
// widget; the user interface turns them into a real popup.
#include <QList>
#include <QString>

struct ProxyMenuItem {
    int command = 0; // 0 for a separator
    QString text;
    bool checked = false;
    bool operator==(const ProxyMenuItem&) const = default;
};

class ProxyMenu {
public:
    // IDR_MAIN_MENU "系统主菜单" up to "不使用代理"; the proxy items follow it.
    static ProxyMenu MainMenu();
    // IDR_LIST_MENU: a right click in the manager's list.
    static ProxyMenu ListMenu();
    // IDR_EXPORT_MENU: the manager's export button.
    static ProxyMenu ExportMenu();

    void AppendMenu(int command, const QString& text);
    void AppendSeparator();
    // Checks or clears every item with the command; false when there is none.
    bool CheckMenuItem(int command, bool checked);

    const QList<ProxyMenuItem>& Items() const { return m_items; }
    bool IsChecked(int command) const;

private:
    QList<ProxyMenuItem> m_items;
};
