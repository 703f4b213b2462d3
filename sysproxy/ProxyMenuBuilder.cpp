#include "sysproxy/ProxyMenuBuilder.h"

#include "proxy/ProxyListModel.h"
#include "res/StringTable.h"
#include "res/resource.h"
#include "sysproxy/ProxyMenu.h"
#include "util/TextRules.h"

bool BuildProxyMenu(const ProxyListModel& list, ProxyMenu& submenu, const QString& currentText) {
    int command = ID_PROXY_FIRST;
    int appended = 0;
    for (int index = 0; index < list.Count() && command < ID_PROXY_LAST; ++index) {
        if (!list.IsChecked(index))
            continue;
        const QString entryText = list.GetProxyText(index, false);
        QString itemText = entryText;
        const QString description = list.GetProxyDescription(index);
        if (!description.isEmpty())
            itemText += QLatin1Char('(') + description + QLatin1Char(')');
        submenu.AppendMenu(command, itemText);
        if (AsciiEqualsNoCase(entryText, currentText))
            submenu.CheckMenuItem(command, true);
        ++command;
        ++appended;
    }
    if (appended == 0)
        submenu.AppendMenu(ID_SETTINGS, LoadResString(IDS_MENU_HINT));
    return true;
}

void PrepareMainMenu(const ProxyListModel& list, ProxyMenu& submenu, const QString& currentProxy) {
    if (currentProxy.isEmpty())
        submenu.CheckMenuItem(ID_NO_PROXY, true);
    BuildProxyMenu(list, submenu, currentProxy);
}

QString GetFavouriteProxyText(const ProxyListModel& list, int n, bool withDescription) {
    int favourites = 0;
    for (int index = 0; index < list.Count() && favourites < MAX_PROXY_MENU_ITEMS; ++index) {
        if (!list.IsChecked(index))
            continue;
        if (favourites == n)
            return list.GetProxyText(index, withDescription);
        ++favourites;
    }
    return {};
}

bool OnProxyMenuCommand(int command, const ProxyListModel& list,
                        const SwitchSystemProxyFunction& switchSystemProxy) {
    if (command < ID_PROXY_FIRST || command > ID_PROXY_LAST)
        return false;
    switchSystemProxy(GetFavouriteProxyText(list, command - ID_PROXY_FIRST, false));
    return true;
}
