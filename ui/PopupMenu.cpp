#include "ui/PopupMenu.h"

#include "ui/FlatMenuStyle.h"

#include <QAction>
#include <QMenu>

namespace popupmenu {

std::unique_ptr<QMenu> BuildPopup(const ProxyMenu& items, QWidget* parent) {
    auto menu = std::make_unique<QMenu>(parent);
    menu->setStyle(FlatMenuStyle::Instance());
    for (const ProxyMenuItem& item : items.Items()) {
        if (item.command == 0) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(item.text);
        action->setData(item.command);
        action->setCheckable(item.checked);
        action->setChecked(item.checked);
    }
    return menu;
}

int CommandOf(const QAction* action) {
    return action ? action->data().toInt() : 0;
}

int TrackPopupMenu(const ProxyMenu& items, const QPoint& globalPosition, QWidget* parent,
                   const CommandReceiver& receiver) {
    if (items.Items().isEmpty())
        return 0;
    const std::unique_ptr<QMenu> menu = BuildPopup(items, parent);
    const int command = CommandOf(menu->exec(globalPosition));
    if (command != 0 && receiver)
        receiver(command);
    return command;
}

} // namespace popupmenu
