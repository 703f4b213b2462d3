#pragma once
// The browser-only rule: the floating window is shown while a web browser (or one of the program's
// own windows) is in front. A browser is known by its window class (on Wayland its app id),
// compared exactly, in the order of the list, or by a title beginning with "MyIE" in any case.
#include "platform/DesktopWindows.h"

#include <QList>
#include <QStringList>

namespace browserrule {

// The end of the class list; no window has this class.
inline const QString kNoMoreBrowsers = QStringLiteral("<NoMoreBrowsers>");

// The browser classes in the order they are compared, ending with kNoMoreBrowsers.
const QStringList& BrowserClasses();

// True when `className` is one of the browser classes.
bool IsBrowserClass(const QString& className);
// True when the title's first four characters are "MyIE", case ignored.
bool IsBrowserTitle(const QString& title);

// Whether the floating window is to be visible with `desktop`'s foreground window in front: one of
// `ownWindows` counts by identity (or the desktop knows the window as the program's), then the class, then
// (no match, or no class) the title. At most one class and one title query after the foreground query.
// Without a source (no foreground window can be read on this display) the window stays visible.
bool ShowsFloatWindow(DesktopWindows* desktop, const QList<DesktopWindows::WindowId>& ownWindows);

} // namespace browserrule
