#pragma once
// Reads and answers the message boxes shown while it lives.
#include "util/MessageBox.h"

#include <QList>
#include <QString>

struct ShownMessage {
    QString text;
    QString caption;
    unsigned flags = 0;
};

class MessageRecorder {
public:
    explicit MessageRecorder(int answer = IDOK) : m_answer(answer) {
        m_previous =
            SetMessageBoxHandler([this](const QString& text, const QString& caption, unsigned flags) {
                m_shown.append({text, caption, flags});
                return m_answer;
            });
    }
    ~MessageRecorder() { SetMessageBoxHandler(std::move(m_previous)); }
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    const QList<ShownMessage>& Shown() const { return m_shown; }
    QStringList Texts() const {
        QStringList texts;
        for (const ShownMessage& m : m_shown)
            texts.append(m.text);
        return texts;
    }
    void Clear() { m_shown.clear(); }

private:
    int m_answer;
    QList<ShownMessage> m_shown;
    MessageBoxHandler m_previous;
};
