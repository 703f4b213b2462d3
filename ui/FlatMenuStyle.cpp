#include "ui/FlatMenuStyle.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

namespace {

constexpr int kSeparatorHeight = 7;
constexpr int kTextGap = 8;       // between the gutter and the text
constexpr int kRightPadding = 24; // after the text, room for a shortcut column
constexpr int kPanelMargin = 2;

QStyle* createFusionStyle() {
    // Fusion draws the same on every desktop, so only what this style paints itself differs.
    return QStyleFactory::create(QStringLiteral("Fusion"));
}

} // namespace

FlatMenuStyle::FlatMenuStyle() : QProxyStyle(createFusionStyle()) {}

FlatMenuStyle* FlatMenuStyle::Instance() {
    static QPointer<FlatMenuStyle> style;
    if (!style) {
        style = new FlatMenuStyle;
        style->setParent(QCoreApplication::instance());
    }
    return style;
}

QColor FlatMenuStyle::PanelColour() {
    return QColor(0xff, 0xff, 0xff);
}
QColor FlatMenuStyle::GutterColour() {
    return QColor(0xf0, 0xf0, 0xec);
}
QColor FlatMenuStyle::HighlightColour() {
    return QColor(0xc1, 0xd2, 0xee);
}
QColor FlatMenuStyle::HighlightFrameColour() {
    return QColor(0x31, 0x6a, 0xc5);
}
QColor FlatMenuStyle::FrameColour() {
    return QColor(0x8a, 0x86, 0x7a);
}

void FlatMenuStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                  const QWidget* widget) const {
    switch (element) {
    case PE_PanelMenu:
        painter->fillRect(option->rect, PanelColour());
        return;
    case PE_FrameMenu:
        painter->save();
        painter->setPen(FrameColour());
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        painter->restore();
        return;
    default:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
}

void FlatMenuStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                const QWidget* widget) const {
    if (element == CE_MenuItem) {
        if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
            DrawMenuItem(*item, painter);
            return;
        }
    }
    if (element == CE_MenuEmptyArea || element == CE_MenuVMargin || element == CE_MenuHMargin) {
        painter->fillRect(option->rect, PanelColour());
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void FlatMenuStyle::DrawMenuItem(const QStyleOptionMenuItem& item, QPainter* painter) const {
    painter->save();
    const QRect rect = item.rect;
    const QRect gutter(rect.left(), rect.top(), kGutterWidth, rect.height());
    painter->fillRect(rect, PanelColour());
    painter->fillRect(gutter, GutterColour());

    if (item.menuItemType == QStyleOptionMenuItem::Separator) {
        const int y = rect.center().y();
        painter->setPen(FrameColour().lighter(140));
        painter->drawLine(gutter.right() + kTextGap, y, rect.right() - kPanelMargin, y);
        painter->restore();
        return;
    }

    const bool enabled = item.state & State_Enabled;
    const bool selected = enabled && (item.state & State_Selected);
    if (selected) {
        painter->setPen(HighlightFrameColour());
        painter->setBrush(HighlightColour());
        painter->drawRect(rect.adjusted(0, 0, -1, -1));
    }
    if (item.checked)
        DrawCheckMark(gutter,
                      enabled ? QColor(Qt::black) : item.palette.color(QPalette::Disabled, QPalette::Text),
                      painter);

    const QRect textRect = rect.adjusted(kGutterWidth + kTextGap, 0, -kRightPadding, 0);
    painter->setPen(enabled ? QColor(Qt::black) : item.palette.color(QPalette::Disabled, QPalette::Text));
    painter->setFont(item.font);
    const QString label = item.text.section(QLatin1Char('\t'), 0, 0);
    painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine | Qt::TextShowMnemonic,
                      label);
    painter->restore();
}

void FlatMenuStyle::DrawCheckMark(const QRect& gutter, const QColor& colour, QPainter* painter) {
    // A tick drawn as two strokes, centred in the gutter.
    const QPointF centre = QRectF(gutter).center();
    QPainterPath tick;
    tick.moveTo(centre + QPointF(-4.5, 0.0));
    tick.lineTo(centre + QPointF(-1.5, 3.0));
    tick.lineTo(centre + QPointF(4.5, -3.5));
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(colour, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(tick);
}

QSize FlatMenuStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                      const QWidget* widget) const {
    if (type != CT_MenuItem)
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (!item)
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    if (item->menuItemType == QStyleOptionMenuItem::Separator)
        return QSize(kGutterWidth, kSeparatorHeight);
    const QFontMetrics metrics(item->font);
    const int textWidth = metrics.horizontalAdvance(item->text.section(QLatin1Char('\t'), 0, 0));
    const int height = std::max(kItemHeight, metrics.height() + 6);
    return QSize(kGutterWidth + kTextGap + textWidth + kRightPadding, height);
}

int FlatMenuStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    switch (metric) {
    case PM_MenuPanelWidth:
        return 1;
    case PM_MenuHMargin:
        return 0;
    case PM_MenuVMargin:
        return kPanelMargin;
    case PM_SubMenuOverlap:
        return 0;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}
