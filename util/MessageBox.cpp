/*
 * Passes each message box to the single installed handler or, when none is set, prints it to
 * standard error and picks an answer from its button flags.
 */
#include "util/MessageBox.h"

#include <cstdio>

namespace {

MessageBoxHandler& currentHandler() {
    static MessageBoxHandler handler;
    return handler;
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

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
    MessageBoxHandler previous = std::move(currentHandler());
    currentHandler() = std::move(handler);
    return previous;
}
