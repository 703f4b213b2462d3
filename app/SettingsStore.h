#pragma once
// What the main window keeps between runs: its position and the proxy list, below
// HKEY_CURRENT_USER\Software\Quillmoor\Tarnwick, and the reading of the system's current proxy.
#include <QPoint>
#include <QRect>
#include <QString>

class ProxyListModel;

namespace settingsstore {

// The main window's size once its settings are loaded.
constexpr int kFloatWindowSize = 33;

// The system proxy as the program starts with it.
struct SystemProxy {
    QString serverText;   // "host:port", "host:port@TYPE" or empty
    bool enabled = false; // a proxy is in use: "ProxyEnable" is not 0 and the server text is not empty
};

// From the "ProxyServer" and "ProxyEnable" texts: the part before the first ";", and a
// "scheme=host:port" form turned into "host:port@SCHEME" for the schemes the program knows.
SystemProxy ParseSystemProxy(const QString& proxyServer, const QString& proxyEnable);

// A position moved so that the whole 33 by 33 window lies inside the work area (first raised to
// the left and top edges, then lowered to the right and bottom edges).
QPoint ClampToWorkArea(const QPoint& position, const QRect& workArea, int size = kFloatWindowSize);

// "WindowPosLeft" and "WindowPosTop" (730 and 38 when missing), clamped to the work area.
QPoint LoadWindowPosition(const QRect& workArea);
void SaveWindowPosition(const QPoint& position);

// Adds one saved line to the list (ProxyListModel::AddProxy): a sealed login before it is opened
// and given to the entry; one that does not open under this user's key is kept with the entry as
// it is, unused, and the user is told once.
int AddSavedLine(ProxyListModel& model, const QString& line, bool favourite);
// Adds the saved favourite lines (checked) and then the normal lines to the list; the stored
// counts decide how many numbered lines are read. Does not update the status line.
void LoadProxyList(ProxyListModel& model);
// The first saved line (favourites first) of the same proxy as `proxyText`, or empty. The desktop
// keeps only host, port and scheme, so its proxy is added through the saved line when there is one:
// otherwise the saved SOCKS version and description would give way to the desktop's plain text.
QString SavedLineOfProxy(const QString& proxyText);
// Deletes the numbered lines 000 to 999, then writes every entry with its description, checked
// entries as favourite lines and the others as normal lines, and both counts. An entry's login is
// stored sealed ("{sb1}...@host:port@TYPE ;description"), never in the clear.
void SaveProxyList(const ProxyListModel& model);

} // namespace settingsstore
