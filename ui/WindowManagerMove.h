#pragma once
// Hands a move of a top-level window to the X11 window manager, as a drag on its caption would.
#include <QPoint>

class QWidget;

namespace windowmanagermove {

// Asks the window manager to move `window` with the left button, from the point where the button
// went down (`pressGlobal`): the window keeps the pointer's offset into it for the whole drag,
// the distance already travelled included. Elsewhere the platform's own move (a Wayland
// compositor's). False where nothing moves windows on request (offscreen, no window manager):
// the caller moves it itself.
bool Start(QWidget* window, const QPoint& pressGlobal);

} // namespace windowmanagermove
