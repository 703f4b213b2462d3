#pragma once
// The program's string table: its fixed user texts by number (IDS_* in res/resource.h).
// Header-only, so that the widget-free code can use it too.
#include "res/resource.h"

#include <QString>

// The text of entry `id`; empty for a number the table does not hold.
inline QString LoadResString(int id) {
    switch (id) {
    case IDS_APP_TITLE:
        return QStringLiteral("塔恩维克");
    case IDS_NOT_VERIFIED:
        return QStringLiteral("未验证");
    case IDS_DOWNLOAD_ERROR:
        return QStringLiteral("下载中发生错误");
    case IDS_PROXY_LIST:
        return QStringLiteral("代理服务器列表");
    case IDS_CONNECTING:
        return QStringLiteral("正在连接服务器...");
    case IDS_MENU_HINT:
        return QStringLiteral("(只有代理列表中打勾的“常用代理”才会在菜单中)");
    case IDS_UNAVAILABLE:
        return QStringLiteral("不可用");
    case IDS_VERIFYING:
        return QStringLiteral("验证中...");
    case IDS_VERSION:
        return QStringLiteral("23版");
    case IDS_RESERVED_MARKER:
        return QStringLiteral("<保留代理>");
    default:
        return {};
    }
}
