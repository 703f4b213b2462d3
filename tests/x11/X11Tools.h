#pragma once
// What the tests on the private X server share: the session the runner started for this test
// program, waiting on a condition with events processed, and running X clients on the display.
#include "common/XvfbSession.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace x11test {

// The desktop of this test program (null before the runner started it).
testsupport::XvfbSession* Session();
void SetSession(testsupport::XvfbSession* session);

// Waits until `predicate` holds or `timeoutMs` passed, processing events; whether it held.
bool WaitFor(const std::function<bool()>& predicate, int timeoutMs);
// Runs a command (xdotool, xprop, ...) on the display; its trimmed standard output, or a null text
// when it failed.
QString RunTool(const QString& program, const QStringList& arguments, int timeoutMs = 10000);
// A left double click where the pointer is: both clicks in one run of xdotool without a pause
// between them, since a sleep there could outlast the double-click time on a busy machine.
void DoubleClick();

} // namespace x11test
