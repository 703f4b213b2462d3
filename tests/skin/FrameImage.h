#pragma once
// Frames and widgets rendered into ARGB images, where every pixel can be read (a grab of an
// offscreen window would ignore masks and device ratios).
#include "ui/SkinFrame.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace testsupport {

// A frame painted on a black image, so that untouched pixels stand out.
inline QImage PaintedFrame(const SkinFrame& frame, const SkinFrame::Look& look = {}) {
    QImage image(frame.Width(), frame.Height(), QImage::Format_ARGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    frame.Paint(painter, look);
    return image;
}

// A widget with its children, rendered at one image pixel per widget pixel.
inline QImage RenderedWidget(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::black);
    widget.render(&image);
    return image;
}

inline QRgb Pixel(const QImage& image, int x, int y) {
    return image.pixel(x, y) | 0xff000000u;
}

} // namespace testsupport
