#pragma once
// Proxy text dragged onto the floating window, usually a list selected on a web page. Only plain
// text is taken (UTF-8; text that is not valid UTF-8 is read as GB18030); files and images are
// refused. The dropped text reaches the owner by a posted event (WM_PROXY_DROPPED), so the summary
// the owner shows comes after the drag has ended and the source no longer waits.
#include <QEvent>
#include <QString>

#include <optional>

class QMimeData;
class QObject;

class CProxyDropTarget {
public:
    // The event posted to the owner, carrying a copy of the dropped text.
    class DroppedEvent : public QEvent {
    public:
        explicit DroppedEvent(QString text);
        const QString& Text() const { return m_text; }

    private:
        QString m_text;
    };

    // The window that receives WM_PROXY_DROPPED; not owned.
    void SetOwner(QObject* owner) { m_owner = owner; }
    QObject* Owner() const { return m_owner; }

    // Entering with plain text: copy with Ctrl held, move otherwise; none without plain text.
    Qt::DropAction OnDragEnter(const QMimeData* data, Qt::KeyboardModifiers modifiers) const;
    // Over the window: none with Ctrl held (no drop possible there), move otherwise.
    Qt::DropAction OnDragOver(const QMimeData* data, Qt::KeyboardModifiers modifiers) const;
    // Keeps the text and posts it to the owner; true when the drop moves it.
    bool OnDrop(const QMimeData* data, Qt::DropAction action);

    // The plain text the data offers; nothing for files, images and data without plain text.
    static std::optional<QString> PlainText(const QMimeData* data);
    // Text bytes as a browser hands them over: UTF-8 when valid, GB18030 otherwise.
    static QString DecodeText(const QByteArray& bytes);
    const QString& DroppedText() const { return m_droppedText; }

private:
    QObject* m_owner = nullptr;
    QString m_droppedText;
};
