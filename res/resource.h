#pragma once
// Every dialog, control, command, menu, string, icon, timer and message number of the program.

// Private messages (delivered as Qt events of the same numbers).
constexpr int WM_TRAY_NOTIFY = 1028;
constexpr int WM_PROXY_DROPPED = 2524;
constexpr int WM_DOWNLOAD_FINISHED = 4346;
constexpr int WM_VERIFY_START = 4045;
constexpr int WM_VERIFY_QUIT = 4046;
constexpr int WM_VERIFY_DONE = 5035;

// Timers of the main window.
constexpr int IDT_UPDATE_VISIBILITY = 1;    // 100 ms
constexpr int IDT_SCHEDULED_DOWNLOAD = 2;   // 3,600,000 ms
constexpr int IDT_SCHEDULED_REVERIFY = 3;   // 60,000 ms
constexpr int IDT_FADE = 4321;              // 150 ms
constexpr int IDT_TRAY_BLINK = 5432;        // 600 ms
// Timers of the manager dialog.
constexpr int IDT_VERIFY_NEW = 5;           // 5,000 ms, one shot
constexpr int IDT_VERIFY_WATCHDOG_BASE = 1100; // + worker slot, 120,000 ms per offered site
// Timer of the download progress dialog.
constexpr int IDT_RUN_DOWNLOAD = 1;         // 200 ms, one shot
