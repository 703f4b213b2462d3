#pragma once
// Shows a popup menu built as data (ProxyMenu) with the program's flat look and hands the chosen
// command to a receiver once the popup has closed, as a menu posts its command to its window.
#include "sysproxy/ProxyMenu.h"

#include <QPoint>
#include <functional>
#include <memory>

class QAction;
class QMenu;
class QWidget;

namespace popupmenu {

using CommandReceiver = std::function<void(int command)>;

// The popup for `items`, owned by the caller: one action per item, in order, each carrying its
// command as data, checked items checkable and checked, separators for command 0.
std::unique_ptr<QMenu> BuildPopup(const ProxyMenu& items, QWidget* parent);

// The command an action of a popup from BuildPopup stands for; 0 for none.
int CommandOf(const QAction* action);

// Shows `items` at `globalPosition` until the user picks an item or dismisses the popup; the picked
// command goes to `receiver` after the popup has closed. Returns the command, 0 when none was
// picked. An empty menu shows nothing.
int TrackPopupMenu(const ProxyMenu& items, const QPoint& globalPosition, QWidget* parent,
                   const CommandReceiver& receiver);

} // namespace popupmenu
