#pragma once
// Pixel-exact strokes and fills for the painted frame and buttons. A line from one point to
// another covers the first point and not the last; a stroke wider than one pixel is a band of its
// width around that centre line (for widths of two, the extra pixel lies above or to the left).
// Everything is returned as one-pixel-exact rectangles, so painting them with QPainter::fillRect
// gives the same pixels on every paint device.
#include <QPoint>
#include <QRect>
#include <initializer_list>
#include <vector>

class PixelStrokes {
public:
    // The rectangle with edges left, top, right, bottom; right and bottom are excluded.
    static QRect Edges(int left, int top, int right, int bottom) {
        return QRect(left, top, right - left, bottom - top);
    }

    // The pixels of the centre line from `from` to `to`, `to` excluded (Bresenham's steps).
    static std::vector<QPoint> LinePixels(QPoint from, QPoint to);

    // A stroke of `width` pixels from `from` to `to`. Horizontal and vertical strokes are single
    // rectangles that end where the centre line ends; slanted ones are a square of the width
    // around every pixel of the centre line.
    static std::vector<QRect> Stroke(QPoint from, QPoint to, int width);

    // A one-pixel line through the points in turn; each segment covers its start, not its end.
    static std::vector<QRect> Polyline(std::initializer_list<QPoint> points);

    // A filled ellipse without outline inside `box`: every pixel whose centre lies inside the
    // ellipse inscribed in the box, one rectangle per row.
    static std::vector<QRect> EllipseRows(const QRect& box);
};
