#pragma once
// States of a top-level window that Qt has no flag for, told to the X11 window manager.
class QWidget;

namespace windowmanagerhints {

// Marks the window to be left out of taskbars and pagers (_NET_WM_STATE_SKIP_TASKBAR and
// _NET_WM_STATE_SKIP_PAGER), which window switchers follow too. To be called each time before the
// window is mapped (its show event): the window manager drops the states of a withdrawn window,
// and Qt merges what it finds with its own when it maps the window. Nothing off X11.
void SkipTaskbarAndPager(QWidget* window);

} // namespace windowmanagerhints
