#include "ui/SkinFrame.h"

#include "ui/DialogUnits.h"
#include "ui/PixelStrokes.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>

namespace {

// How far each stripe row reaches past W - 64, so that the rows follow the tab's S-shaped step.
constexpr int kStripeReach[] = {5, 3, 0, -1, -1, -3, -6};
constexpr int kStripeFirstX = 3;
constexpr int kStripeSpacing = 3;
constexpr int kTabInset = 64; // the tab starts 64 pixels before the right edge
constexpr int kTitleLeft = 30;
constexpr int kTitleRightInset = 81;
constexpr int kTitleFontPixels = 12;
constexpr int kWideStroke = 3;

void fill(QPainter& painter, const std::vector<QRect>& rects, QRgb colour) {
    for (const QRect& rect : rects)
        painter.fillRect(rect, QColor::fromRgb(colour));
}

void fill(QPainter& painter, const QRect& rect, QRgb colour) {
    painter.fillRect(rect, QColor::fromRgb(colour));
}

// A glyph drawn twice: one pixel right and down in the shadow colours, then in place in blue.
template <typename Draw> void paintWithShadow(Draw draw) {
    draw(QPoint(1, 1), SkinFrame::kWideGlyphShadow, SkinFrame::kNarrowGlyphShadow);
    draw(QPoint(0, 0), SkinFrame::kGlyphBlue, SkinFrame::kGlyphBlue);
}

} // namespace

QFont SkinFrame::TitleFont() {
    QFont font = DialogFont(); // "宋体", substituted and drawn like the dialogs' text
    font.setPixelSize(kTitleFontPixels);
    return font;
}

SkinFrame::SkinFrame(int width, int height, int border, int bandHeight)
    : m_width(width), m_height(height), m_border(border), m_bandHeight(bandHeight) {}

QRect SkinFrame::ClientRect() const {
    return PixelStrokes::Edges(m_border, Top(), m_width - m_border, m_height - m_border);
}

QRect SkinFrame::BandRect() const {
    return QRect(0, m_border, m_width, m_bandHeight);
}

QRect SkinFrame::CloseBox() const {
    return PixelStrokes::Edges(m_width - 21, 6, m_width - 5, 20);
}

QRect SkinFrame::MaximizeBox() const {
    return PixelStrokes::Edges(m_width - 39, 6, m_width - 23, 20);
}

QRect SkinFrame::MinimizeBox() const {
    return PixelStrokes::Edges(m_width - 57, 6, m_width - 41, 20);
}

QRect SkinFrame::TitleClip() const {
    return PixelStrokes::Edges(kTitleLeft, 3, m_width - kTitleRightInset, Top() - 3);
}

std::vector<SkinFrame::Stripe> SkinFrame::Stripes() const {
    std::vector<Stripe> rows;
    const int limit = Top() - 4;
    if (limit <= 1)
        return rows;
    int k = 0;
    for (int y = 1; y < limit && k < static_cast<int>(std::size(kStripeReach)); y += kStripeSpacing, ++k)
        rows.push_back({y, kStripeFirstX, m_width - kTabInset + kStripeReach[k]});
    return rows;
}

SkinFrame::Hit SkinFrame::HitTest(QPoint windowPoint) const {
    if (BandRect().contains(windowPoint))
        return Hit::Caption;
    if (ClientRect().contains(windowPoint))
        return Hit::Client;
    return Hit::Border;
}

SkinFrame::Box SkinFrame::BoxAt(QPoint windowPoint, bool hasMinimizeBox, bool hasMaximizeBox) const {
    if (CloseBox().contains(windowPoint))
        return Box::Close;
    if (hasMinimizeBox && MinimizeBox().contains(windowPoint))
        return Box::Minimize;
    if (hasMaximizeBox && MaximizeBox().contains(windowPoint))
        return Box::Maximize;
    return Box::None;
}

void SkinFrame::Paint(QPainter& painter, const Look& look) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    PaintRingsAndBand(painter);
    if (look.icon && !look.icon->isNull())
        painter.drawPixmap(QRect(4, 3, kIconSize, kIconSize), *look.icon);
    PaintGlyphs(painter, look.hasMinimizeBox, look.hasMaximizeBox);
    PaintTitle(painter, look.title);
    painter.restore();
}

void SkinFrame::PaintRingsAndBand(QPainter& painter) const {
    const int w = m_width;
    const int h = m_height;
    const int t = Top();
    for (int i = 0; i < 3; ++i)
        fill(painter,
             PixelStrokes::Polyline({{i, i}, {w - 1 - i, i}, {w - 1 - i, h - 1 - i}, {i, h - 1 - i}, {i, i}}),
             kCaptionBlue);
    fill(painter, PixelStrokes::Polyline({{3, 3}, {w - 4, 3}, {w - 4, h - 4}, {3, h - 4}, {3, 3}}), kWhite);
    fill(painter, PixelStrokes::Polyline({{2, 2}, {2, h - 3}, {w - 3, h - 3}, {w - 3, 2}}), kLightBlue);
    fill(painter, PixelStrokes::Stroke({4, t - 1}, {w - 5, t - 1}, 1), kWhite);
    fill(painter, QRect(1, 2, w - kTabInset, t - 3), kCaptionBlue);
    fill(painter, QRect(w - kTabInset, 3, 60, t - 3), kWhite);
    fill(painter, QRect(w - 71, t - 8, 7, 7), kWhite);
    fill(painter, QRect(w - kTabInset, 2, 7, 7), kCaptionBlue);
    fill(painter, PixelStrokes::EllipseRows(PixelStrokes::Edges(w - 78, t - 13, w - kTabInset, t)),
         kCaptionBlue);
    fill(painter, PixelStrokes::EllipseRows(PixelStrokes::Edges(w - kTabInset, 3, w - 50, 17)), kWhite);
    for (const Stripe& stripe : Stripes())
        fill(painter, PixelStrokes::Stroke({stripe.left, stripe.y}, {stripe.right, stripe.y}, 1), kLightBlue);
    fill(painter, QRect(w - 4, 3, 1, 1), kCaptionBlue);
    fill(painter, QRect(w - 4, h - 4, 1, 1), kCaptionBlue);
}

void SkinFrame::PaintGlyphs(QPainter& painter, bool hasMinimizeBox, bool hasMaximizeBox) const {
    const auto wide = [&painter](QPoint a, QPoint b, QRgb colour) {
        fill(painter, PixelStrokes::Stroke(a, b, kWideStroke), colour);
    };
    {
        const QRect box = CloseBox();
        const int l = box.left(), t = box.top(), r = box.left() + box.width(), b = box.top() + box.height();
        paintWithShadow([&](QPoint shift, QRgb wideColour, QRgb) {
            wide(QPoint(l + 3, t + 3) + shift, QPoint(r - 4, b - 3) + shift, wideColour);
            wide(QPoint(r - 4, t + 3) + shift, QPoint(l + 3, b - 3) + shift, wideColour);
        });
    }
    if (hasMinimizeBox) {
        const QRect box = MinimizeBox();
        const int l = box.left(), r = box.left() + box.width(), b = box.top() + box.height();
        paintWithShadow([&](QPoint shift, QRgb wideColour, QRgb) {
            wide(QPoint(l + 3, b - 3) + shift, QPoint(r - 4, b - 3) + shift, wideColour);
        });
    }
    if (hasMaximizeBox) {
        const QRect box = MaximizeBox();
        const int l = box.left(), t = box.top(), r = box.left() + box.width(), b = box.top() + box.height();
        paintWithShadow([&](QPoint shift, QRgb wideColour, QRgb narrowColour) {
            wide(QPoint(l + 3, t + 3) + shift, QPoint(r - 4, t + 3) + shift, wideColour);
            const QPoint s = shift;
            fill(painter,
                 PixelStrokes::Polyline({QPoint(r - 3, t + 2) + s, QPoint(r - 3, b - 1) + s,
                                         QPoint(l + 2, b - 1) + s, QPoint(l + 2, t + 1) + s}),
                 narrowColour);
        });
    }
}

void SkinFrame::PaintTitle(QPainter& painter, const QString& title) const {
    const QRect clip = TitleClip();
    if (title.isEmpty() || clip.isEmpty())
        return;
    const QFont font = TitleFont();
    const QFontMetrics metrics(font);
    // The text cells are opaque caption blue, so the stripes never show through the text.
    const QRect cells(clip.left(), clip.top() + (clip.height() - metrics.height()) / 2,
                      metrics.horizontalAdvance(title), metrics.height());
    painter.save();
    painter.setClipRect(clip);
    painter.fillRect(cells, QColor::fromRgb(kCaptionBlue));
    painter.setFont(font);
    painter.setPen(QColor::fromRgb(kWhite));
    painter.drawText(cells, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);
    painter.restore();
}
