#pragma once
// Answers every message box with OK and records it, as "caption|text" and as its text alone, while
// it lives.
#include "util/MessageBox.h"

#include <QStringList>

namespace testsupport {

struct MessageBoxRecorder {
    QStringList boxes;
    QStringList texts;
    MessageBoxHandler previous;
    MessageBoxRecorder() {
        previous = SetMessageBoxHandler([this](const QString& text, const QString& caption, unsigned) {
            boxes << caption + QLatin1Char('|') + text;
            texts << text;
            return int(IDOK);
        });
    }
    ~MessageBoxRecorder() { SetMessageBoxHandler(previous); }
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;
};

} // namespace testsupport
