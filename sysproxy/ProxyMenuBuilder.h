#pragma once
// The favourite proxies in the main popup menu: building its proxy items, resolving a picked item
// back to its proxy, and the command handler of the main window for them.
#include <QString>

#include <functional>

class ProxyListModel;
class ProxyMenu;

// Appends an item for each favourite entry (checked entries, reserved ones included) in list
// order, commands from ID_PROXY_FIRST, at most MAX_PROXY_MENU_ITEMS; the text is the entry text
// followed by "(description)" when it has one; the entry whose text equals `currentText` (ASCII
// case ignored) is checked. Without a favourite, the hint item (ID_SETTINGS, string IDS_MENU_HINT).
bool BuildProxyMenu(const ProxyListModel& list, ProxyMenu& submenu, const QString& currentText);

// Prepares IDR_MAIN_MENU before it is shown: "不使用代理" checked when no proxy is current, then the
// proxy items.
void PrepareMainMenu(const ProxyListModel& list, ProxyMenu& submenu, const QString& currentProxy);

// The text of the n-th favourite entry (from 0) among the first MAX_PROXY_MENU_ITEMS favourites;
// empty when there is none.
QString GetFavouriteProxyText(const ProxyListModel& list, int n, bool withDescription);

// The main window's handler of the commands ID_PROXY_FIRST to ID_PROXY_LAST: switches to the
// picked favourite through `switchSystemProxy` (an empty text, no proxy, when there is no such
// favourite). False for any other command.
using SwitchSystemProxyFunction = std::function<void(const QString& text)>;
bool OnProxyMenuCommand(int command, const ProxyListModel& list,
                        const SwitchSystemProxyFunction& switchSystemProxy);
