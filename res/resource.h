#pragma once
// Every dialog, control, command, menu, string, icon, timer and message number of the program.
#include <QEvent>

// Private messages, delivered as the Qt events of these types (each number in the user range).
constexpr QEvent::Type WM_TRAY_NOTIFY = static_cast<QEvent::Type>(1028);
constexpr QEvent::Type WM_PROXY_DROPPED = static_cast<QEvent::Type>(2524);
constexpr QEvent::Type WM_DOWNLOAD_FINISHED = static_cast<QEvent::Type>(4346);
constexpr QEvent::Type WM_VERIFY_START = static_cast<QEvent::Type>(4045);
constexpr QEvent::Type WM_VERIFY_QUIT = static_cast<QEvent::Type>(4046);
constexpr QEvent::Type WM_VERIFY_DONE = static_cast<QEvent::Type>(5035);
// Mouse messages that the tray callback passes on.
constexpr int WM_LBUTTONDBLCLK = 515;
constexpr int WM_RBUTTONDOWN = 516;

// Timers of the main window.
constexpr int IDT_UPDATE_VISIBILITY = 1;  // 100 ms
constexpr int IDT_SCHEDULED_DOWNLOAD = 2; // 3,600,000 ms
constexpr int IDT_SCHEDULED_REVERIFY = 3; // 60,000 ms
constexpr int IDT_FADE = 4321;            // 150 ms
constexpr int IDT_TRAY_BLINK = 5432;      // 600 ms
// Timers of the manager dialog.
constexpr int IDT_VERIFY_NEW = 5;              // 5,000 ms, one shot
constexpr int IDT_VERIFY_WATCHDOG_BASE = 1100; // + worker slot, 120,000 ms per offered site
// Timer of the download progress dialog.
constexpr int IDT_RUN_DOWNLOAD = 1; // 200 ms, one shot
// Their periods.
constexpr int PERIOD_UPDATE_VISIBILITY_MS = 100;
constexpr int PERIOD_SCHEDULED_DOWNLOAD_MS = 3600000;
constexpr int PERIOD_SCHEDULED_REVERIFY_MS = 60000;
constexpr int PERIOD_FADE_MS = 150;
constexpr int PERIOD_TRAY_BLINK_MS = 600;
constexpr int PERIOD_VERIFY_NEW_MS = 5000;
constexpr int PERIOD_VERIFY_WATCHDOG_PER_SITE_MS = 120000;
constexpr int PERIOD_RUN_DOWNLOAD_MS = 200;

// Dialog templates.
constexpr int IDD_PROXY_MANAGER = 102;
constexpr int IDD_DOWNLOAD_SETTINGS = 133;
constexpr int IDD_DOWNLOAD_PROGRESS = 134;
constexpr int IDD_ABOUT = 135;
constexpr int IDD_VERIFY_SETTINGS = 137;
constexpr int IDD_VERIFY_SITE = 139;
constexpr int IDD_RUN_SETTINGS = 140;

// Menus.
constexpr int IDR_MAIN_MENU = 129;   // "系统主菜单": the floating window's and the tray's popup
constexpr int IDR_LIST_MENU = 136;   // right click in the manager's list
constexpr int IDR_EXPORT_MENU = 142; // the manager's export button

// Icons (drawn by us, in res/icons/).
constexpr int IDR_MAINFRAME = 128;      // program and tray icon
constexpr int IDI_PROXY_ON = 131;       // floating icon while a proxy is in use
constexpr int IDI_PROXY_OFF = 132;      // floating icon while none is
constexpr int IDI_TRAY_ALTERNATE = 141; // tray icon in the blink phase

// The tray icon's identifier.
constexpr int ID_TRAY_ICON = 101;

// Commands of the main popup menu (IDR_MAIN_MENU), sent to the main window.
constexpr int ID_SETTINGS = 32771;       // "参数设置"
constexpr int ID_NO_PROXY = 32772;       // "不使用代理"
constexpr int ID_EXIT = 32776;           // "退出程序"
constexpr int ID_VERIFY_ALL = 32777;     // "验证全部代理"
constexpr int ID_PROXY_FIRST = 1124;     // the first favourite proxy item
constexpr int ID_PROXY_LAST = 1174;      // the last command the main window accepts for them
constexpr int MAX_PROXY_MENU_ITEMS = 50; // items 1124 to 1173
// Commands of the list menu (IDR_LIST_MENU) and the export menu (IDR_EXPORT_MENU), sent to the
// manager dialog.
constexpr int ID_SET_FAVOURITE = 32773;    // "设定为常用代理"
constexpr int ID_SET_NORMAL = 32774;       // "设定为一般代理"
constexpr int ID_SORT_BY_RESULT = 32775;   // "按验证结果排序"
constexpr int ID_EXPORT_LIST_FILE = 32778; // "导出到列表文件"
constexpr int ID_EXPORT_FLASHGET = 32779;  // "导出到FlashGet(导出前必须先退出FlashGet)"
constexpr int ID_SET_RESERVED = 32780;     // "设定为保留代理"
// The list menu's "删除所选的代理" uses the delete button's number, IDC_DELETE_SELECTED.

// Buttons shared by the dialogs.
constexpr int IDC_STATIC = -1;       // statics and group boxes without a number of their own
constexpr int IDC_BUTTON_OK = 1;     // "确定", and the manager's "返回"
constexpr int IDC_BUTTON_CANCEL = 2; // "取消"

// Proxy manager dialog (102).
constexpr int IDC_PROXY_LIST = 1000;
constexpr int IDC_PROXY_EDIT = 1001;
constexpr int IDC_ADD_PROXY = 1002;
constexpr int IDC_DELETE_SELECTED = 1003;
constexpr int IDC_DOWNLOAD_LIST = 1004;
constexpr int IDC_VERIFY_ALL = 1006;
constexpr int IDC_DOWNLOAD_SETTINGS = 1007;
constexpr int IDC_IMPORT_LIST = 1008;
constexpr int IDC_EXPORT_LIST = 1009;
constexpr int IDC_VERIFY_SELECTED = 1010;
constexpr int IDC_VERIFY_SETTINGS = 1011;
constexpr int IDC_STOP_VERIFY = 1012;
constexpr int IDC_ABOUT = 1016;
constexpr int IDC_PROXY_LIST_GROUP = 1019;
constexpr int IDC_RUN_SETTINGS = 1046;

// Download settings dialog (133).
constexpr int IDC_DL_AUTO_DOWNLOAD = 1009;
constexpr int IDC_DL_INTERVAL = 1011;
constexpr int IDC_DL_FAVOURITE = 1012;
constexpr int IDC_DL_KEEP_OLD_LIST = 1013;
constexpr int IDC_DL_URL = 1061;

// Download progress dialog (134).
constexpr int IDC_DL_PROGRESS_TEXT = 1014;
constexpr int IDC_DL_PROGRESS_BAR = 1062; // the thin bar under the text

// About dialog (135).
constexpr int IDC_ABOUT_MAKER_SITE = 1018;
constexpr int IDC_ABOUT_AUTHOR_SITE = 1019;

// Verify settings dialog (137).
constexpr int IDC_VS_DELETE_SITE = 3; // "×"
constexpr int IDC_VS_SITE_LIST = 1020;
constexpr int IDC_VS_EDIT_SITE = 1021;
constexpr int IDC_VS_ADD_SITE = 1022;
constexpr int IDC_VS_MOVE_TOP = 1023;
constexpr int IDC_VS_MOVE_UP = 1024;
constexpr int IDC_VS_MOVE_BOTTOM = 1025;
constexpr int IDC_VS_MOVE_DOWN = 1026;
constexpr int IDC_VS_VERIFY_NEW = 1027;
constexpr int IDC_VS_REVERIFY_INTERVAL = 1029;
constexpr int IDC_VS_FAVOURITES_ONLY = 1030;
constexpr int IDC_VS_RESET_FAVOURITES = 1031;
constexpr int IDC_VS_TIME_LIMIT = 1033;
constexpr int IDC_VS_REVERIFY = 1034;
constexpr int IDC_VS_TIME_RULE = 1035;
constexpr int IDC_VS_BEST_ONLY = 1036;
constexpr int IDC_VS_BEST_COUNT = 1037;
constexpr int IDC_VS_TYPES_RULE = 1039;
constexpr int IDC_VS_TYPE_HTTP = 1040;
constexpr int IDC_VS_TYPE_SOCKS = 1041;
constexpr int IDC_VS_TYPE_FTP = 1042;
constexpr int IDC_VS_THREADS = 1044;
constexpr int IDC_VS_USE_BEST = 1045;
constexpr int IDC_VS_DELETE_FAILED = 1047;
constexpr int IDC_VS_BEST_COUNT_LABEL = 1048;
constexpr int IDC_VS_SECONDS_LABEL = 1049;

// Verify site dialog (139).
constexpr int IDC_SITE_URL = 1050;
constexpr int IDC_SITE_USER = 1051;
constexpr int IDC_SITE_PASSWORD = 1052;
constexpr int IDC_SITE_VERIFY_STRING = 1053;

// Run settings dialog (140).
constexpr int IDC_RS_BROWSER_ONLY = 1054;
constexpr int IDC_RS_AUTO_RUN = 1058;
constexpr int IDC_RS_TRAY_ICON = 1059;
constexpr int IDC_RS_DESKTOP_ICON = 1060;

// String table (texts in res/StringTable.h, read with LoadResString).
constexpr int IDS_APP_TITLE = 1;        // "塔恩维克"
constexpr int IDS_NOT_VERIFIED = 2;     // "未验证"
constexpr int IDS_DOWNLOAD_ERROR = 3;   // "下载中发生错误"
constexpr int IDS_PROXY_LIST = 4;       // "代理服务器列表"
constexpr int IDS_CONNECTING = 5;       // "正在连接服务器..."
constexpr int IDS_MENU_HINT = 6;        // "(只有代理列表中打勾的“常用代理”才会在菜单中)"
constexpr int IDS_UNAVAILABLE = 7;      // "不可用"
constexpr int IDS_VERIFYING = 8;        // "验证中..."
constexpr int IDS_VERSION = 9;          // "23版"
constexpr int IDS_RESERVED_MARKER = 10; // "<保留代理>"
