#include "ui/CProxyDropTarget.h"

#include "res/resource.h"
#include "util/CodePage936.h"
#include "util/Utf8Validator.h"

#include <QCoreApplication>
#include <QMimeData>
#include <QUrl>

namespace {

const QString kPlainText = QStringLiteral("text/plain");

bool offersPlainText(const QMimeData* data) {
    return data && data->hasFormat(kPlainText);
}

// Files and images are no proxy text, even when their source also offers a text form of them
// (file managers put the path there).
bool offersFileOrImage(const QMimeData* data) {
    if (data->hasImage())
        return true;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            return true;
    }
    return false;
}

bool accepted(const QMimeData* data) {
    return offersPlainText(data) && !offersFileOrImage(data);
}

} // namespace

CProxyDropTarget::DroppedEvent::DroppedEvent(QString text)
    : QEvent(WM_PROXY_DROPPED), m_text(std::move(text)) {}

Qt::DropAction CProxyDropTarget::OnDragEnter(const QMimeData* data, Qt::KeyboardModifiers modifiers) const {
    if (!accepted(data))
        return Qt::IgnoreAction;
    return (modifiers & Qt::ControlModifier) ? Qt::CopyAction : Qt::MoveAction;
}

Qt::DropAction CProxyDropTarget::OnDragOver(const QMimeData* data, Qt::KeyboardModifiers modifiers) const {
    if (!accepted(data))
        return Qt::IgnoreAction;
    return (modifiers & Qt::ControlModifier) ? Qt::IgnoreAction : Qt::MoveAction;
}

bool CProxyDropTarget::OnDrop(const QMimeData* data, Qt::DropAction action) {
    if (const std::optional<QString> text = PlainText(data)) {
        m_droppedText = *text;
        if (m_owner)
            QCoreApplication::postEvent(m_owner, new DroppedEvent(m_droppedText));
    }
    return action == Qt::MoveAction;
}

std::optional<QString> CProxyDropTarget::PlainText(const QMimeData* data) {
    if (!accepted(data))
        return std::nullopt;
    QByteArray bytes = data->data(kPlainText);
    const qsizetype end = bytes.indexOf('\0'); // the text ends at its terminating null, if any
    if (end >= 0)
        bytes.truncate(end);
    return DecodeText(bytes);
}

QString CProxyDropTarget::DecodeText(const QByteArray& bytes) {
    Utf8Validator validator;
    validator.Feed(bytes);
    if (validator.IsValid())
        return QString::fromUtf8(bytes);
    return FromCodePage936(bytes);
}
