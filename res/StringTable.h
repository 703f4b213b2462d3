#pragma once
// The program's string table: its fixed user texts by number (IDS_* in res/resource.h).
// Header-only, so that the widget-free code can use it too. The table holds the Chinese source
// texts; LoadResString() gives them in the installed language (util/Translation.h).
#include "res/resource.h"

#include <QCoreApplication>
#include <QString>

// The source text of entry `id`, marked for translation in the context "StringTable"; null for a
// number the table does not hold.
inline const char* ResSourceText(int id) {
    switch (id) {
    case IDS_APP_TITLE:
        return QT_TRANSLATE_NOOP("StringTable", "塔恩维克");
    case IDS_NOT_VERIFIED:
        return QT_TRANSLATE_NOOP("StringTable", "未验证");
    case IDS_DOWNLOAD_ERROR:
        return QT_TRANSLATE_NOOP("StringTable", "下载中发生错误");
    case IDS_PROXY_LIST:
        return QT_TRANSLATE_NOOP("StringTable", "代理服务器列表");
    case IDS_CONNECTING:
        return QT_TRANSLATE_NOOP("StringTable", "正在连接服务器...");
    case IDS_MENU_HINT:
        return QT_TRANSLATE_NOOP("StringTable", "(只有代理列表中打勾的“常用代理”才会在菜单中)");
    case IDS_UNAVAILABLE:
        return QT_TRANSLATE_NOOP("StringTable", "不可用");
    case IDS_VERIFYING:
        return QT_TRANSLATE_NOOP("StringTable", "验证中...");
    case IDS_VERSION:
        return QT_TRANSLATE_NOOP("StringTable", "23版");
    case IDS_RESERVED_MARKER:
        return QT_TRANSLATE_NOOP("StringTable", "<保留代理>");
    default:
        return nullptr;
    }
}

// The text of entry `id` in the installed language; empty for a number the table does not hold.
inline QString LoadResString(int id) {
    const char* source = ResSourceText(id);
    return source ? QCoreApplication::translate("StringTable", source) : QString();
}

// The source text of entry `id`, whatever the language: the value the program stores and compares
// (a row's verify state, the reserved marker of a description, the version of a list file).
inline QString LoadResSourceString(int id) {
    const char* source = ResSourceText(id);
    return source ? QString::fromUtf8(source) : QString();
}
