#include "ui/CHoverButton.h"

#include "ui/PixelStrokes.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionButton>

namespace {

constexpr int kHoverDelayMs = 1;
constexpr int kMaxTextLength = 259;
constexpr QRgb kOutline = 0xff000000;
constexpr QRgb kDisabledShadow = 0xff808080;
constexpr QRgb kDisabledHighlight = 0xffffffff;

void fill(QPainter& painter, const std::vector<QRect>& rects, QRgb colour) {
    for (const QRect& rect : rects)
        painter.fillRect(rect, QColor::fromRgb(colour));
}

// A rounded rectangle over the whole item with a 5 x 5 corner ellipse: a one-pixel black outline
// whose corners step in by one pixel, and a white inside.
void drawRoundedOutline(QPainter& painter, const QRect& item) {
    const int l = item.left(), t = item.top(), r = item.left() + item.width(), b = item.top() + item.height();
    if (item.width() < 3 || item.height() < 3) {
        painter.fillRect(item, QColor::fromRgb(kOutline));
        return;
    }
    const QColor white = QColor::fromRgb(0xffffffff);
    painter.fillRect(PixelStrokes::Edges(l + 1, t + 1, r - 1, b - 1), white);
    fill(painter,
         {PixelStrokes::Edges(l + 2, t, r - 2, t + 1), PixelStrokes::Edges(l + 2, b - 1, r - 2, b),
          PixelStrokes::Edges(l, t + 2, l + 1, b - 2), PixelStrokes::Edges(r - 1, t + 2, r, b - 2),
          QRect(l + 1, t + 1, 1, 1), QRect(r - 2, t + 1, 1, 1), QRect(l + 1, b - 2, 1, 1),
          QRect(r - 2, b - 2, 1, 1)},
         kOutline);
}

} // namespace

const CHoverButton::BorderPens CHoverButton::kHoverPens = {
    {3, 0xfffac458}, // 250, 196, 88
    {3, 0xfffbca6a}, // 251, 202, 106
    {2, 0xfffcd279}, // 252, 210, 121
    {2, 0xffe59700}, // 229, 151, 0
};
const CHoverButton::BorderPens CHoverButton::kFocusPens = {
    {3, 0xff99c6fc}, // 153, 198, 252
    {3, 0xffa2bdfc}, // 162, 189, 252
    {2, 0xffa2c9ff}, // 162, 201, 255
    {2, 0xffa2c9ff}, // 162, 201, 255
};

CHoverButton::CHoverButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    setAutoDefault(false);
    setMouseTracking(true);
    m_hoverDelay.setSingleShot(true);
    m_hoverDelay.setInterval(kHoverDelayMs);
    connect(&m_hoverDelay, &QTimer::timeout, this, [this] {
        m_hover = true;
        update();
    });
}

CHoverButton::CHoverButton(QWidget* parent) : CHoverButton(QString(), parent) {}

CHoverButton::~CHoverButton() = default;

QRgb CHoverButton::GradientColour(bool hover, bool highlighted, int step) {
    const int redGreen = 255 - step / (hover ? 4 : 3);
    int blueDivisor = 5;
    if (highlighted)
        blueDivisor = hover ? 3 : 4;
    return qRgb(redGreen, redGreen, 255 - step / blueDivisor);
}

QRect CHoverButton::FaceRect(const QRect& item) {
    return item.adjusted(kEdge, kEdge, -kEdge, -kEdge);
}

CHoverButton::ItemState CHoverButton::CurrentItemState() const {
    QStyleOptionButton option;
    initStyleOption(&option);
    ItemState state;
    state.focus = option.state.testFlag(QStyle::State_HasFocus);
    state.pressed = isDown();
    state.isDefault = option.features.testFlag(QStyleOptionButton::DefaultButton);
    state.disabled = !isEnabled();
    return state;
}

void CHoverButton::paintEvent(QPaintEvent* event) {
    const qreal ratio = devicePixelRatioF();
    QImage buffer((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    buffer.setDevicePixelRatio(ratio);
    buffer.fill(palette().color(QPalette::Window));
    {
        QPainter painter(&buffer);
        DrawItem(painter, rect(), CurrentItemState());
    }
    QPainter screen(this);
    screen.setClipRegion(event->region());
    screen.drawImage(0, 0, buffer);
}

void CHoverButton::DrawItem(QPainter& painter, const QRect& item, const ItemState& state) {
    drawRoundedOutline(painter, item);
    m_focused = state.focus;
    m_highlighted = state.focus || state.pressed || state.isDefault;

    const QRect face = FaceRect(item);
    const int l = face.left(), t = face.top(), r = face.left() + face.width(), b = face.top() + face.height();
    const int h = b - t;
    if (h > 0) {
        // Rows 0 to h inclusive: the last lies on the row just below the face.
        for (int k = 0; k <= h; ++k)
            painter.fillRect(
                QRect(l, t + k, r - l, 1),
                QColor::fromRgb(GradientColour(m_hover, m_highlighted, (kGradientSteps - 1) * k / h)));
    }
    if (m_hover || m_focused) {
        const BorderPens& pens = m_hover ? kHoverPens : kFocusPens;
        fill(painter, PixelStrokes::Stroke({l, b - 1}, {l, t + 1}, pens.left.width), pens.left.colour);
        fill(painter, PixelStrokes::Stroke({r - 1, b - 1}, {r - 1, t}, pens.right.width), pens.right.colour);
        fill(painter, PixelStrokes::Stroke({l - 1, t}, {r - 1, t}, pens.top.width), pens.top.colour);
        fill(painter, PixelStrokes::Stroke({l, b}, {r - 1, b}, pens.bottom.width), pens.bottom.colour);
    }
    DrawText(painter, face, state);
}

void CHoverButton::DrawText(QPainter& painter, const QRect& face, const ItemState& state) const {
    const QString caption = text().left(kMaxTextLength);
    if (caption.isEmpty())
        return;
    painter.setFont(font());
    const QFontMetrics metrics(font());
    const int width = metrics.horizontalAdvance(caption);
    const int height = metrics.height();
    const int l = face.left(), t = face.top(), r = face.left() + face.width(), b = face.top() + face.height();
    QRect cell((l + r) / 2 - width / 2, (t + b) / 2 - height / 2, width, height);
    if (state.pressed)
        cell.translate(1, 1);
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;
    if (state.disabled) {
        // Embossed: a white copy one pixel right and down under the grey text.
        painter.setPen(QColor::fromRgb(kDisabledHighlight));
        painter.drawText(cell.translated(1, 1), flags, caption);
        painter.setPen(QColor::fromRgb(kDisabledShadow));
    } else {
        painter.setPen(palette().color(QPalette::ButtonText));
    }
    painter.drawText(cell, flags, caption);
}

void CHoverButton::StartTracking() {
    if (m_tracking)
        return;
    m_tracking = true;
    m_hoverDelay.start();
}

void CHoverButton::mouseMoveEvent(QMouseEvent* event) {
    StartTracking();
    QPushButton::mouseMoveEvent(event);
}

void CHoverButton::enterEvent(QEnterEvent* event) {
    StartTracking();
    QPushButton::enterEvent(event);
}

void CHoverButton::leaveEvent(QEvent* event) {
    m_hoverDelay.stop();
    m_hover = false;
    m_tracking = false;
    update();
    QPushButton::leaveEvent(event);
}
