#include "ui/SkinStyle.h"

#include <QApplication>
#include <QGroupBox>
#include <QPainter>
#include <QStyleOption>

namespace {

// The gap between a group box's title row and its outline.
constexpr int kTitleGap = 3;

} // namespace

SkinStyle::SkinStyle() : QProxyStyle(static_cast<QStyle*>(nullptr)) {}

SkinStyle* SkinStyle::Instance() {
    static SkinStyle* const style = [] {
        auto* created = new SkinStyle;
        created->setParent(QCoreApplication::instance()); // ends with the application
        return created;
    }();
    return style;
}

void SkinStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const {
    if (element != PE_FrameGroupBox) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // The outline starts below the title row, where the base style puts its label, counted from
    // the top of the box: Qt 6.4 hands the whole box over as the frame's rectangle, later versions
    // only the part below the title's middle.
    const auto* box = qobject_cast<const QGroupBox*>(widget);
    const QRect outer = box ? box->rect() : option->rect;
    int top = kTitleGap;
    if (!box || box->isCheckable() || !box->title().isEmpty())
        top += qMax(pixelMetric(PM_IndicatorHeight, option, widget), option->fontMetrics.height());
    const QRect frame = outer.adjusted(0, top, -1, -1);
    painter->save();
    painter->setPen(QColor::fromRgb(kGroupOutline));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(frame);
    painter->restore();
}
