#include "ui/CSkinDialog.h"

#include "res/ResIcons.h"
#include "res/resource.h"
#include "ui/SkinStyle.h"

#include <QChildEvent>
#include <QGroupBox>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace {

bool inLayout(const QLayout* layout, const QWidget* widget) {
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == widget)
            return true;
        if (const QLayout* inner = item->layout(); inner && inLayout(inner, widget))
            return true;
    }
    return false;
}

// The dialog and every control paint on white.
QPalette whitePalette(QPalette palette) {
    const QColor white = QColor::fromRgb(SkinFrame::kWhite);
    palette.setColor(QPalette::Window, white);
    palette.setColor(QPalette::Base, white);
    return palette;
}

} // namespace

CSkinDialog::CSkinDialog(QWidget* parent) : QDialog(parent) {
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setPalette(whitePalette(palette()));
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("clientArea"));
    m_client->setAutoFillBackground(true);
    m_captionIcon = LoadResIcon(IDR_MAINFRAME).pixmap(SkinFrame::kIconSize, SkinFrame::kIconSize);
    setWindowIcon(LoadResIcon(IDR_MAINFRAME));
    const SkinFrame frame = Frame();
    setContentsMargins(frame.Border(), frame.Top(), frame.Border(), frame.Border());
    m_client->setGeometry(frame.ClientRect());
}

CSkinDialog::~CSkinDialog() = default;

QSize CSkinDialog::FramedSize(const QSize& clientSize) {
    const SkinFrame frame(0, 0);
    return clientSize + QSize(2 * frame.Border(), frame.Top() + frame.Border());
}

void CSkinDialog::setVisible(bool visible) {
    if (visible) {
        AdoptControls();
        PrepareFrame();
    }
    QDialog::setVisible(visible);
}

void CSkinDialog::PrepareFrame() {
    if (!(windowFlags() & Qt::FramelessWindowHint))
        setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    for (QGroupBox* group : findChildren<QGroupBox*>())
        if (group->style() != SkinStyle::Instance())
            group->setStyle(SkinStyle::Instance());
    m_hasMinimizeBox = windowFlags().testFlag(Qt::WindowMinimizeButtonHint);
    m_hasMaximizeBox = windowFlags().testFlag(Qt::WindowMaximizeButtonHint);
    // Once: afterwards the size is the outer size (showNormal, showMaximized and a show after a
    // hide pass through here again, with the size the window has by then).
    if (layout() || m_frameAdded)
        return; // a layout sizes the window with the frame as its margin
    const QSize extra = FramedSize(QSize(0, 0));
    const QSize framed = size() + extra;
    if (minimumSize() == maximumSize()) {
        setFixedSize(framed);
    } else {
        if (!minimumSize().isNull())
            setMinimumSize(minimumSize() + extra);
        if (maximumWidth() < QWIDGETSIZE_MAX)
            setMaximumWidth(maximumWidth() + extra.width());
        if (maximumHeight() < QWIDGETSIZE_MAX)
            setMaximumHeight(maximumHeight() + extra.height());
        resize(framed);
    }
    m_frameAdded = true;
}

void CSkinDialog::AdoptControls() {
    m_adoptionScheduled = false;
    const QObjectList children = this->children();
    for (QObject* child : children) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget || widget == m_client || widget->isWindow() || (layout() && inLayout(layout(), widget)))
            continue;
        // A new parent hides a widget; keep what the dialog asked of it.
        const bool explicitlyHidden =
            widget->testAttribute(Qt::WA_WState_ExplicitShowHide) && widget->isHidden();
        const bool explicitlyShown =
            widget->testAttribute(Qt::WA_WState_ExplicitShowHide) && !widget->isHidden();
        widget->setParent(m_client);
        if (explicitlyShown || (!explicitlyHidden && isVisible()))
            widget->show();
    }
}

void CSkinDialog::ScheduleAdoption() {
    if (m_adoptionScheduled)
        return;
    m_adoptionScheduled = true;
    QMetaObject::invokeMethod(this, &CSkinDialog::AdoptControls, Qt::QueuedConnection);
}

bool CSkinDialog::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::ChildAdded:
        // The child is still being constructed: it moves onto the client area once that is done.
        if (m_client && static_cast<QChildEvent*>(event)->child()->isWidgetType())
            ScheduleAdoption();
        break;
    case QEvent::Polish:
        AdoptControls();
        break;
    case QEvent::WindowTitleChange:
        update();
        break;
    default:
        break;
    }
    return QDialog::event(event);
}

void CSkinDialog::paintEvent(QPaintEvent* event) {
    Q_UNUSED(event);
    QPainter painter(this);
    SkinFrame::Look look;
    look.icon = &m_captionIcon;
    look.title = windowTitle();
    look.hasMinimizeBox = m_hasMinimizeBox;
    look.hasMaximizeBox = m_hasMaximizeBox;
    Frame().Paint(painter, look);
}

void CSkinDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    m_client->setGeometry(Frame().ClientRect());
}

void CSkinDialog::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        m_isMaximized = windowState().testFlag(Qt::WindowMaximized);
}

void CSkinDialog::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QDialog::mousePressEvent(event);
        return;
    }
    const QPoint at = event->position().toPoint();
    const SkinFrame frame = Frame();
    switch (frame.BoxAt(at, m_hasMinimizeBox, m_hasMaximizeBox)) {
    case SkinFrame::Box::Close:
        // Closed when the button is released, after a drag that starts here; the drag is our own
        // so that the release reaches the dialog.
        m_closeOnRelease = true;
        StartBandDrag(event, false);
        return;
    case SkinFrame::Box::Minimize:
        showMinimized();
        return;
    case SkinFrame::Box::Maximize:
        if (m_isMaximized)
            showNormal();
        else
            showMaximized();
        return;
    case SkinFrame::Box::None:
        break;
    }
    if (frame.HitTest(at) == SkinFrame::Hit::Caption)
        StartBandDrag(event, true);
}

void CSkinDialog::StartBandDrag(QMouseEvent* event, bool systemMoveAllowed) {
    if (systemMoveAllowed && windowHandle() && windowHandle()->startSystemMove()) {
        m_drag = Drag::System; // the window manager moves the window until the button is released
        return;
    }
    m_drag = Drag::Own;
    m_dragOffset = event->globalPosition().toPoint() - pos();
}

void CSkinDialog::mouseMoveEvent(QMouseEvent* event) {
    if (m_drag == Drag::Own && event->buttons().testFlag(Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - m_dragOffset);
        return;
    }
    QDialog::mouseMoveEvent(event);
}

void CSkinDialog::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QDialog::mouseReleaseEvent(event);
        return;
    }
    m_drag = Drag::None;
    if (m_closeOnRelease) {
        m_closeOnRelease = false;
        close(); // a dialog closes as Cancel
    }
}
