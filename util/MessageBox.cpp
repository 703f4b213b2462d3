#include "util/MessageBox.h"

#include <QCoreApplication>
#include <QList>
#include <QMutex>
#include <QMutexLocker>

#include <cstdio>

namespace {

MessageBoxHandler& currentHandler() {
    static MessageBoxHandler handler;
    return handler;
}

struct PostedBox {
    QString text;
    QString caption;
    unsigned flags = MB_OK;
};

QMutex& postedMutex() {
    static QMutex mutex;
    return mutex;
}

QList<PostedBox>& postedBoxes() {
    static QList<PostedBox> boxes;
    return boxes;
}

int defaultAnswer(unsigned flags) {
    // The low four bits hold the buttons, so MB_YESNO with MB_ICONERROR (0x14) masks to 4 and
    // yields IDYES.
    const unsigned buttons = flags & 0xF;
    return (buttons == MB_YESNO || buttons == MB_YESNOCANCEL) ? IDYES : IDOK;
}

} // namespace

int ShowMessageBox(const QString& text, const QString& caption, unsigned flags) {
    const QString title = caption.isEmpty() ? QStringLiteral("Tarnwick") : caption;
    if (currentHandler())
        return currentHandler()(text, title, flags);
    std::fprintf(stderr, "[%s] %s\n", title.toUtf8().constData(), text.toUtf8().constData());
    return defaultAnswer(flags);
}

void PostMessageBox(const QString& text, const QString& caption, unsigned flags) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        ShowMessageBox(text, caption, flags);
        return;
    }
    {
        QMutexLocker lock(&postedMutex());
        postedBoxes().append({text, caption, flags});
    }
    QMetaObject::invokeMethod(app, [] { ShowPostedMessageBoxes(); }, Qt::QueuedConnection);
}

void ShowPostedMessageBoxes() {
    for (;;) {
        PostedBox box;
        {
            QMutexLocker lock(&postedMutex());
            if (postedBoxes().isEmpty())
                return;
            box = postedBoxes().takeFirst();
        }
        ShowMessageBox(box.text, box.caption, box.flags);
    }
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
    MessageBoxHandler previous = std::move(currentHandler());
    currentHandler() = std::move(handler);
    return previous;
}
