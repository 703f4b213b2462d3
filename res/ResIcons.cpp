#include "res/ResIcons.h"

#include "res/resource.h"

#include <QFile>

// The resources live in a static library, so they are registered explicitly (at global scope,
// where the registration function is declared).
static void registerResources() {
    static const bool registered = [] {
        Q_INIT_RESOURCE(tarnwick);
        return true;
    }();
    Q_UNUSED(registered);
}

namespace {

QString iconPath(int id) {
    switch (id) {
    case IDR_MAINFRAME:
    case IDI_PROXY_ON:
    case IDI_PROXY_OFF:
    case IDI_TRAY_ALTERNATE:
        return QStringLiteral(":/icons/%1.png").arg(id);
    default:
        return {};
    }
}

} // namespace

QIcon LoadResIcon(int id) {
    registerResources();
    const QString path = iconPath(id);
    return path.isEmpty() ? QIcon() : QIcon(path);
}

QPixmap LoadResPixmap(int id) {
    registerResources();
    const QString path = iconPath(id);
    return path.isEmpty() ? QPixmap() : QPixmap(path);
}
