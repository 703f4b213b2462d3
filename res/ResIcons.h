#pragma once
// The program's icons by number (IDR_MAINFRAME, IDI_PROXY_ON, IDI_PROXY_OFF, IDI_TRAY_ALTERNATE).
#include <QIcon>
#include <QPixmap>

// The icon with all its sizes; a null icon for a number the program has no icon for.
QIcon LoadResIcon(int id);
// The icon at its base size of 32 by 32 pixels.
QPixmap LoadResPixmap(int id);
