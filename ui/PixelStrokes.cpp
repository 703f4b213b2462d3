#include "ui/PixelStrokes.h"

#include <cmath>
#include <cstdlib>

std::vector<QPoint> PixelStrokes::LinePixels(QPoint from, QPoint to) {
    std::vector<QPoint> pixels;
    const int dx = std::abs(to.x() - from.x());
    const int dy = -std::abs(to.y() - from.y());
    const int stepX = from.x() < to.x() ? 1 : -1;
    const int stepY = from.y() < to.y() ? 1 : -1;
    int error = dx + dy;
    QPoint at = from;
    while (at != to) {
        pixels.push_back(at);
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            at.rx() += stepX;
        }
        if (twice <= dx) {
            error += dx;
            at.ry() += stepY;
        }
    }
    return pixels;
}

std::vector<QRect> PixelStrokes::Stroke(QPoint from, QPoint to, int width) {
    const int before = width / 2; // pixels of the band before the centre line
    std::vector<QRect> rects;
    if (from == to)
        return rects;
    if (from.y() == to.y()) {
        const int left = std::min(from.x(), to.x() + 1);
        const int right = std::max(from.x() + 1, to.x());
        rects.push_back(Edges(left, from.y() - before, right, from.y() - before + width));
        return rects;
    }
    if (from.x() == to.x()) {
        const int top = std::min(from.y(), to.y() + 1);
        const int bottom = std::max(from.y() + 1, to.y());
        rects.push_back(Edges(from.x() - before, top, from.x() - before + width, bottom));
        return rects;
    }
    for (const QPoint& pixel : LinePixels(from, to))
        rects.push_back(QRect(pixel.x() - before, pixel.y() - before, width, width));
    return rects;
}

std::vector<QRect> PixelStrokes::Polyline(std::initializer_list<QPoint> points) {
    std::vector<QRect> rects;
    const QPoint* previous = nullptr;
    for (const QPoint& point : points) {
        if (previous) {
            const std::vector<QRect> segment = Stroke(*previous, point, 1);
            rects.insert(rects.end(), segment.begin(), segment.end());
        }
        previous = &point;
    }
    return rects;
}

std::vector<QRect> PixelStrokes::EllipseRows(const QRect& box) {
    std::vector<QRect> rows;
    if (box.isEmpty())
        return rows;
    const double centreX = box.x() + box.width() / 2.0;
    const double centreY = box.y() + box.height() / 2.0;
    const double radiusX = box.width() / 2.0;
    const double radiusY = box.height() / 2.0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        const double dy = (y + 0.5 - centreY) / radiusY;
        const double reach = radiusX * std::sqrt(std::max(0.0, 1.0 - dy * dy));
        // Pixel x is inside when its centre x + 0.5 lies within [centreX - reach, centreX + reach].
        const int first = static_cast<int>(std::ceil(centreX - reach - 0.5));
        const int last = static_cast<int>(std::floor(centreX + reach - 0.5));
        if (last >= first)
            rows.push_back(QRect(first, y, last - first + 1, 1));
    }
    return rows;
}
