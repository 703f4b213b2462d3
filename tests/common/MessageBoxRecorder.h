#pragma once
// Records every message box shown while it lives (as "caption|text", as its text alone and whole)
// and answers it: first from the queue `answers`, in order, then with the fixed answer. The
// previous handler comes back when it ends, also when a check fails early.
#include "util/MessageBox.h"

#include <QList>
#include <QStringList>

namespace testsupport {

struct ShownMessage {
    QString text;
    QString caption;
    unsigned flags = 0;
};

class MessageBoxRecorder {
public:
    explicit MessageBoxRecorder(int answer = IDOK) : m_answer(answer) {
        m_previous =
            SetMessageBoxHandler([this](const QString& text, const QString& caption, unsigned flags) {
                boxes << caption + QLatin1Char('|') + text;
                texts << text;
                m_shown.append({text, caption, flags});
                return answers.isEmpty() ? m_answer : answers.takeFirst();
            });
    }
    ~MessageBoxRecorder() { SetMessageBoxHandler(std::move(m_previous)); }
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    const QList<ShownMessage>& Shown() const { return m_shown; }
    QStringList Texts() const { return texts; }
    void Clear() {
        boxes.clear();
        texts.clear();
        m_shown.clear();
    }

    QStringList boxes;
    QStringList texts;
    QList<int> answers;

private:
    int m_answer;
    QList<ShownMessage> m_shown;
    MessageBoxHandler m_previous;
};

} // namespace testsupport
