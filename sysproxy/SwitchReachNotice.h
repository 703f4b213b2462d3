#pragma once
// On a desktop where not every browser follows the switch, the first switch to a proxy tells the
// user, in plain words, which programs follow it and which do not. Once ever per desktop (the
// store remembers it): the answer does not change from run to run, and a box at every start, or
// after every verification that picks the best proxy, would only be in the way.
#include "sysproxy/SystemProxy.h"

#include <QString>

namespace SwitchReachNotice {

// The text for a reach on the named desktop whose settings of the `written` kind were written;
// empty when every browser follows.
QString Text(SwitchReach reach, DesktopKind written, const QString& desktopName);
// Shows the text for the backend's reach and session unless it was shown before.
void TellOnce(const SystemProxy& backend);

} // namespace SwitchReachNotice
