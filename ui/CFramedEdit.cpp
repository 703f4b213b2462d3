#include "ui/CFramedEdit.h"

#include "ui/PixelStrokes.h"

#include <QPainter>

namespace {

// Room between the frame and the text.
constexpr int kTextMargin = 2;

} // namespace

CFramedEdit::CFramedEdit(QWidget* parent) : QLineEdit(parent) {
    setFrame(false); // the blue frame replaces the style's
    setTextMargins(kTextMargin, 0, kTextMargin, 0);
}

CFramedEdit::~CFramedEdit() = default;

void CFramedEdit::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event); // ground, text, selection and cursor
    QPainter painter(this);
    const QRect frame = FrameRect(rect());
    const int l = frame.left(), t = frame.top(), r = frame.left() + frame.width() - 1,
              b = frame.top() + frame.height() - 1;
    for (const QRect& line : PixelStrokes::Polyline({{l, t}, {r, t}, {r, b}, {l, b}, {l, t}}))
        painter.fillRect(line, QColor::fromRgb(kFrameColour));
}
