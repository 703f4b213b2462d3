#include "FrameImage.h"
#include "common/TestRegistry.h"

#include "ui/PixelStrokes.h"
#include "ui/SkinFrame.h"

#include <QFontMetrics>
#include <QTest>

using testsupport::PaintedFrame;
using testsupport::Pixel;

namespace {

constexpr QRgb kCaption = SkinFrame::kCaptionBlue;
constexpr QRgb kLight = SkinFrame::kLightBlue;
constexpr QRgb kWhite = SkinFrame::kWhite;
constexpr QRgb kGlyph = SkinFrame::kGlyphBlue;

QString describe(QRgb colour) {
    return QStringLiteral("(%1, %2, %3)").arg(qRed(colour)).arg(qGreen(colour)).arg(qBlue(colour));
}

} // namespace

#define EXPECT_PIXEL(image, x, y, colour)                                                                    \
    QVERIFY2(Pixel(image, x, y) == (colour), qPrintable(QStringLiteral("pixel (%1, %2) is %3, not %4")       \
                                                            .arg(x)                                          \
                                                            .arg(y)                                          \
                                                            .arg(describe(Pixel(image, x, y)))               \
                                                            .arg(describe(colour))))

// The frame's pixels at the window coordinates of its painting steps, for a few window sizes.
class TestSkinFramePixels : public QObject {
    Q_OBJECT

    static void sizes() {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::newRow("small 200 x 100") << 200 << 100;
        QTest::newRow("odd 377 x 151") << 377 << 151;
        QTest::newRow("manager 763 x 518") << 763 << 518;
    }

private Q_SLOTS:
    void ringsAndSides_data() { sizes(); }
    // Three caption-blue rings; the third turns light blue on its left, bottom and right sides
    // below the band; a white ring inside them; the two corner pixels of the white ring are blue.
    void ringsAndSides() {
        QFETCH(int, w);
        QFETCH(int, h);
        const QImage image = PaintedFrame(SkinFrame(w, h));
        for (int i = 0; i < 2; ++i) {
            EXPECT_PIXEL(image, i, h / 2, kCaption);
            EXPECT_PIXEL(image, w - 1 - i, h / 2, kCaption);
            EXPECT_PIXEL(image, w / 2, h - 1 - i, kCaption);
            EXPECT_PIXEL(image, w - 1 - i, i, kCaption);
            EXPECT_PIXEL(image, i, h - 1 - i, kCaption);
        }
        EXPECT_PIXEL(image, w - 3, 2, kCaption); // the top of the third ring stays caption blue
        EXPECT_PIXEL(image, w - 20, 2, kCaption);
        EXPECT_PIXEL(image, 2, 23, kLight); // left side, below the band
        EXPECT_PIXEL(image, 2, h - 3, kLight);
        EXPECT_PIXEL(image, 2, 21, kCaption); // the band covers the left side's top
        EXPECT_PIXEL(image, w / 2, h - 3, kLight);
        EXPECT_PIXEL(image, w - 3, h - 3, kLight);
        EXPECT_PIXEL(image, w - 3, 3, kLight); // the right side runs beside the tab
        EXPECT_PIXEL(image, w - 3, h / 2, kLight);
        EXPECT_PIXEL(image, 3, h / 2, kWhite);
        EXPECT_PIXEL(image, w - 4, h / 2, kWhite);
        EXPECT_PIXEL(image, w / 2, h - 4, kWhite);
        EXPECT_PIXEL(image, w - 4, 3, kCaption);
        EXPECT_PIXEL(image, w - 4, h - 4, kCaption);
        EXPECT_PIXEL(image, 3, h - 4, kWhite);
    }

    void separatorBandAndTab_data() { sizes(); }
    // The band is caption blue down to row T - 2, the separator row T - 1 white from x = 4; the
    // tab is white from W - 64; the S-shaped step joins them.
    void separatorBandAndTab() {
        QFETCH(int, w);
        QFETCH(int, h);
        const SkinFrame frame(w, h);
        QCOMPARE(frame.Top(), 23);
        const QImage image = PaintedFrame(frame);
        EXPECT_PIXEL(image, 4, 22, kWhite);
        EXPECT_PIXEL(image, 60, 22, kWhite);
        EXPECT_PIXEL(image, w - 5, 22, kWhite); // under the tab
        EXPECT_PIXEL(image, 60, 21, kCaption);
        EXPECT_PIXEL(image, 60, 2, kCaption);
        EXPECT_PIXEL(image, w - 65, 14, kCaption); // the band's last column above the step
        EXPECT_PIXEL(image, w - 64, 20, kWhite);   // the tab's first column
        EXPECT_PIXEL(image, w - 30, 3, kWhite);
        EXPECT_PIXEL(image, w - 5, 3, kWhite);
        EXPECT_PIXEL(image, w - 30, 2, kCaption); // the tab starts on row 3
        // The step: the white square's corner outside the blue ellipse, the blue square's corner
        // outside the white one.
        EXPECT_PIXEL(image, w - 65, 21, kWhite);
        EXPECT_PIXEL(image, w - 71, 21, kCaption);
        EXPECT_PIXEL(image, w - 70, 20, kCaption);
        EXPECT_PIXEL(image, w - 64, 3, kCaption);
        EXPECT_PIXEL(image, w - 58, 8, kWhite);
        EXPECT_PIXEL(image, w - 57, 8, kWhite);
        EXPECT_PIXEL(image, w - 64, 10, kWhite);   // the white ellipse's leftmost column
        EXPECT_PIXEL(image, w - 71, 22, kCaption); // the blue ellipse reaches into the separator row
    }

    void stripes_data() {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("border");
        QTest::addColumn<QList<int>>("rows");
        const QList<int> six{1, 4, 7, 10, 13, 16};
        const QList<int> five{1, 4, 7, 10, 13};
        QTest::newRow("border 3, 200 wide") << 200 << 3 << six;
        QTest::newRow("border 3, 377 wide") << 377 << 3 << six;
        QTest::newRow("no border, 200 wide") << 200 << 0 << five;
        QTest::newRow("no border, 640 wide") << 640 << 0 << five;
    }
    // Light-blue rows 1, 4, 7, ... below T - 4, from x = 3 to W - 64 + d, d following the step.
    void stripes() {
        QFETCH(int, w);
        QFETCH(int, border);
        QFETCH(QList<int>, rows);
        const SkinFrame frame(w, 80, border);
        const QImage image = PaintedFrame(frame);
        static constexpr int reach[] = {5, 3, 0, -1, -1, -3, -6};
        QCOMPARE(static_cast<int>(frame.Stripes().size()), rows.size());
        for (int k = 0; k < rows.size(); ++k) {
            const int y = rows[k];
            const int last = w - 64 + reach[k] - 1;
            EXPECT_PIXEL(image, 3, y, kLight);
            EXPECT_PIXEL(image, w / 4, y, kLight);
            EXPECT_PIXEL(image, last, y, kLight);
            QVERIFY2(Pixel(image, last + 1, y) != kLight,
                     qPrintable(QStringLiteral("row %1 runs on").arg(y)));
            if (border > 2)
                EXPECT_PIXEL(image, 2, y == 1 ? 2 : y, kCaption); // rows start at x = 3
        }
        // Rows between the stripes are caption blue.
        EXPECT_PIXEL(image, w / 4, 2, kCaption);
        EXPECT_PIXEL(image, w / 4, 3, kCaption);
        EXPECT_PIXEL(image, w / 4, rows.last() + 3, kCaption);
    }

    void noStripesInAShortBand_data() {
        QTest::addColumn<int>("band");
        QTest::addColumn<int>("count");
        QTest::newRow("T = 5") << 2 << 0;
        QTest::newRow("T = 6") << 3 << 1;
        QTest::newRow("T = 8") << 5 << 1;
        QTest::newRow("T = 9") << 6 << 2;
    }
    // A band so short that T - 4 is 1 or less has no stripes.
    void noStripesInAShortBand() {
        QFETCH(int, band);
        QFETCH(int, count);
        const SkinFrame frame(200, 60, 3, band);
        QCOMPARE(static_cast<int>(frame.Stripes().size()), count);
        const QImage image = PaintedFrame(frame);
        int lightInRowOne = 0;
        for (int x = 3; x < 100; ++x)
            lightInRowOne += Pixel(image, x, 1) == kLight;
        QCOMPARE(lightInRowOne, count > 0 ? 97 : 0);
    }

    void icon_data() { sizes(); }
    // The caption icon is drawn at (4, 3), 16 x 16.
    void icon() {
        QFETCH(int, w);
        QFETCH(int, h);
        QPixmap icon(32, 32);
        icon.fill(QColor(200, 10, 20));
        SkinFrame::Look look;
        look.icon = &icon;
        const QImage image = PaintedFrame(SkinFrame(w, h), look);
        const QRgb red = qRgb(200, 10, 20);
        EXPECT_PIXEL(image, 4, 3, red);
        EXPECT_PIXEL(image, 19, 18, red);
        EXPECT_PIXEL(image, 3, 3, kCaption);
        EXPECT_PIXEL(image, 20, 9, kCaption);
        EXPECT_PIXEL(image, 10, 19, kCaption); // the band below the icon
        EXPECT_PIXEL(image, 21, 16, kLight);   // a stripe row beside it
    }

    void closeGlyph_data() { sizes(); }
    // Two 3-pixel strokes from (l + 3, t + 3) to (r - 4, b - 3) and back across, glyph blue over a
    // shadow one pixel right and down.
    void closeGlyph() {
        QFETCH(int, w);
        QFETCH(int, h);
        const QImage image = PaintedFrame(SkinFrame(w, h));
        const int l = w - 21, t = 6, r = w - 5, b = 20;
        EXPECT_PIXEL(image, l + 3, t + 3, kGlyph);
        EXPECT_PIXEL(image, l + 2, t + 2, kGlyph); // the stroke is 3 pixels wide
        EXPECT_PIXEL(image, r - 4, t + 3, kGlyph);
        EXPECT_PIXEL(image, l + 7, t + 7, kGlyph); // where the strokes cross
        EXPECT_PIXEL(image, r - 4, b - 2, SkinFrame::kWideGlyphShadow);
        EXPECT_PIXEL(image, l + 4, b - 2, SkinFrame::kWideGlyphShadow);
        EXPECT_PIXEL(image, l + 8, t + 3, kWhite); // between the arms, the tab shows
        EXPECT_PIXEL(image, r - 1, t + 3, kWhite);
    }

    void minimizeAndMaximizeGlyphs_data() { sizes(); }
    // Only dialogs that have the boxes show their glyphs.
    void minimizeAndMaximizeGlyphs() {
        QFETCH(int, w);
        QFETCH(int, h);
        const SkinFrame frame(w, h);
        const QImage plain = PaintedFrame(frame);
        SkinFrame::Look look;
        look.hasMinimizeBox = true;
        look.hasMaximizeBox = true;
        const QImage boxes = PaintedFrame(frame, look);
        // minimize: a 3-pixel stroke from (l + 3, b - 3) to (r - 4, b - 3)
        const int minL = w - 57, minR = w - 41, minB = 20;
        EXPECT_PIXEL(boxes, minL + 3, minB - 3, kGlyph);
        EXPECT_PIXEL(boxes, minR - 5, minB - 4, kGlyph);
        EXPECT_PIXEL(boxes, minR - 4, minB - 3, SkinFrame::kWideGlyphShadow);
        EXPECT_PIXEL(boxes, minL + 4, minB - 1, SkinFrame::kWideGlyphShadow);
        EXPECT_PIXEL(boxes, minR - 3, minB - 2, kWhite);
        // maximize: a 3-pixel stroke along the top and a 1-pixel outline with a 128-grey shadow
        const int maxL = w - 39, maxT = 6, maxR = w - 23, maxB = 20;
        EXPECT_PIXEL(boxes, maxL + 3, maxT + 3, kGlyph);
        EXPECT_PIXEL(boxes, maxR - 3, maxT + 2, kGlyph);
        EXPECT_PIXEL(boxes, maxR - 3, maxB - 2, kGlyph);
        EXPECT_PIXEL(boxes, maxL + 2, maxB - 1, kGlyph);
        EXPECT_PIXEL(boxes, maxL + 2, maxT + 2, kGlyph);
        EXPECT_PIXEL(boxes, maxR - 2, maxB - 5, SkinFrame::kNarrowGlyphShadow);
        EXPECT_PIXEL(boxes, maxL + 6, maxB, SkinFrame::kNarrowGlyphShadow);
        EXPECT_PIXEL(boxes, maxL + 6, maxB - 2, kWhite); // inside the outline
        for (const QPoint& p : {QPoint(minL + 3, minB - 3), QPoint(maxL + 3, maxT + 3),
                                QPoint(maxL + 2, maxB - 1), QPoint(maxR - 2, maxB - 5)})
            EXPECT_PIXEL(plain, p.x(), p.y(), kWhite);
        // The close glyph is the same either way.
        EXPECT_PIXEL(plain, w - 18, 9, kGlyph);
        EXPECT_PIXEL(boxes, w - 18, 9, kGlyph);
    }

    // The title is white on opaque blue text cells, clipped before W - 81: a long title never
    // reaches the tab, and the stripes show beside a short one.
    void titleClipped_data() {
        QTest::addColumn<int>("w");
        QTest::newRow("200 wide") << 200;
        QTest::newRow("300 wide") << 300;
        QTest::newRow("517 wide") << 517;
    }
    void titleClipped() {
        QFETCH(int, w);
        const SkinFrame frame(w, 120);
        SkinFrame::Look look;
        look.title = QStringLiteral(
            "塔恩维克～(参数设置) 塔恩维克～(参数设置) 塔恩维克～(参数设置) 塔恩维克～(参数设置)");
        const QImage image = PaintedFrame(frame, look);
        const QRect clip = frame.TitleClip();
        QCOMPARE(clip, QRect(30, 3, w - 81 - 30, 23 - 3 - 3));
        // The text cells: the font's height, centred in the clip rectangle.
        const int cellHeight = QFontMetrics(SkinFrame::TitleFont()).height();
        const int cellTop = clip.top() + (clip.height() - cellHeight) / 2;
        int whiteInClip = 0;
        for (int y = cellTop; y < cellTop + cellHeight && y <= clip.bottom(); ++y)
            for (int x = clip.left(); x <= clip.right(); ++x) {
                const QRgb colour = Pixel(image, x, y);
                QVERIFY2(colour != kLight, "a stripe shows through the title's text cells");
                whiteInClip += colour == kWhite;
            }
        QVERIFY(whiteInClip > 50);
        int whiteInLastColumns = 0;
        for (int y = clip.top(); y <= clip.bottom(); ++y)
            whiteInLastColumns += Pixel(image, clip.right(), y) == kWhite ||
                                  Pixel(image, clip.right() - 1, y) == kWhite ||
                                  Pixel(image, clip.right() - 2, y) == kWhite;
        QVERIFY2(whiteInLastColumns > 0, "the long title does not reach the clip's edge");
        for (int y = clip.top(); y <= clip.bottom(); ++y)
            for (int x = w - 81; x < w - 78; ++x) {
                const QRgb colour = Pixel(image, x, y);
                QVERIFY2(colour == kCaption || colour == kLight,
                         qPrintable(QStringLiteral("title paints at (%1, %2)").arg(x).arg(y)));
            }
        EXPECT_PIXEL(image, w - 81, 4, kLight);
        EXPECT_PIXEL(image, 29, 7, kLight);

        look.title = QStringLiteral("短");
        const QImage shortTitle = PaintedFrame(frame, look);
        EXPECT_PIXEL(shortTitle, 80, 7, kLight);
        EXPECT_PIXEL(shortTitle, 80, 10, kLight);
    }

    // Hit testing: the band (B below the top, 20 tall, the full width) is the caption, the client
    // rectangle the client, the rest border; the boxes answer only where the dialog has them.
    void hitTestAndBoxes() {
        const SkinFrame frame(200, 100);
        QCOMPARE(frame.ClientRect(), QRect(3, 23, 194, 74));
        QCOMPARE(frame.HitTest({0, 3}), SkinFrame::Hit::Caption);
        QCOMPARE(frame.HitTest({199, 22}), SkinFrame::Hit::Caption);
        QCOMPARE(frame.HitTest({100, 2}), SkinFrame::Hit::Border);
        QCOMPARE(frame.HitTest({100, 23}), SkinFrame::Hit::Client);
        QCOMPARE(frame.HitTest({196, 96}), SkinFrame::Hit::Client);
        QCOMPARE(frame.HitTest({197, 50}), SkinFrame::Hit::Border);
        QCOMPARE(frame.HitTest({100, 97}), SkinFrame::Hit::Border);
        QCOMPARE(frame.BoxAt({179, 6}, false, false), SkinFrame::Box::Close);
        QCOMPARE(frame.BoxAt({194, 19}, false, false), SkinFrame::Box::Close);
        QCOMPARE(frame.BoxAt({195, 19}, false, false), SkinFrame::Box::None);
        QCOMPARE(frame.BoxAt({179, 20}, false, false), SkinFrame::Box::None);
        QCOMPARE(frame.BoxAt({161, 10}, false, false), SkinFrame::Box::None);
        QCOMPARE(frame.BoxAt({161, 10}, false, true), SkinFrame::Box::Maximize);
        QCOMPARE(frame.BoxAt({143, 10}, false, true), SkinFrame::Box::None);
        QCOMPARE(frame.BoxAt({143, 10}, true, false), SkinFrame::Box::Minimize);
        QCOMPARE(frame.BoxAt({158, 19}, true, true), SkinFrame::Box::Minimize);
        QCOMPARE(frame.BoxAt({159, 19}, true, true), SkinFrame::Box::None);
    }
};
TARNWICK_TEST(TestSkinFramePixels)

// The pixel shapes the frame and the buttons are made of.
class TestPixelStrokes : public QObject {
    Q_OBJECT

    static QSet<QPoint> covered(const std::vector<QRect>& rects) {
        QSet<QPoint> pixels;
        for (const QRect& rect : rects)
            for (int y = rect.top(); y <= rect.bottom(); ++y)
                for (int x = rect.left(); x <= rect.right(); ++x)
                    pixels.insert(QPoint(x, y));
        return pixels;
    }

private Q_SLOTS:
    // A line covers its first point and not its last, in every direction.
    void linesExcludeTheirEnd() {
        QCOMPARE(covered(PixelStrokes::Stroke({2, 5}, {6, 5}, 1)),
                 QSet<QPoint>({{2, 5}, {3, 5}, {4, 5}, {5, 5}}));
        QCOMPARE(covered(PixelStrokes::Stroke({6, 5}, {2, 5}, 1)),
                 QSet<QPoint>({{6, 5}, {5, 5}, {4, 5}, {3, 5}}));
        QCOMPARE(covered(PixelStrokes::Stroke({1, 4}, {1, 1}, 1)), QSet<QPoint>({{1, 4}, {1, 3}, {1, 2}}));
        const std::vector<QPoint> diagonal = PixelStrokes::LinePixels({0, 0}, {4, 4});
        QCOMPARE(diagonal, std::vector<QPoint>({{0, 0}, {1, 1}, {2, 2}, {3, 3}}));
        QVERIFY(PixelStrokes::Stroke({3, 3}, {3, 3}, 3).empty());
        // A closed outline covers every corner.
        const QSet<QPoint> ring = covered(PixelStrokes::Polyline({{0, 0}, {3, 0}, {3, 2}, {0, 2}, {0, 0}}));
        QCOMPARE(ring.size(), 10);
        QVERIFY(ring.contains({3, 2}) && ring.contains({0, 2}) && !ring.contains({1, 1}));
    }

    // Wide strokes: a band of the width around the centre line (two-pixel bands lean up or left).
    void wideStrokes() {
        QCOMPARE(covered(PixelStrokes::Stroke({2, 5}, {4, 5}, 3)),
                 QSet<QPoint>({{2, 4}, {3, 4}, {2, 5}, {3, 5}, {2, 6}, {3, 6}}));
        QCOMPARE(covered(PixelStrokes::Stroke({2, 5}, {4, 5}, 2)),
                 QSet<QPoint>({{2, 4}, {3, 4}, {2, 5}, {3, 5}}));
        const QSet<QPoint> slanted = covered(PixelStrokes::Stroke({0, 0}, {2, 2}, 3));
        QCOMPARE(slanted.size(), 9 + 5);
        QVERIFY(slanted.contains({-1, -1}) && slanted.contains({2, 2}) && !slanted.contains({3, 3}));
    }

    // Ellipses fill the pixels whose centres lie inside; symmetric, touching the box's middles.
    void ellipses() {
        const QSet<QPoint> disc = covered(PixelStrokes::EllipseRows(QRect(10, 20, 14, 14)));
        for (const QPoint& p : disc) {
            QVERIFY(QRect(10, 20, 14, 14).contains(p));
            QVERIFY(disc.contains(QPoint(10 + 23 - p.x(), p.y())));
            QVERIFY(disc.contains(QPoint(p.x(), 20 + 33 - p.y())));
        }
        QVERIFY(disc.contains({10, 26}) && disc.contains({23, 27}) && disc.contains({16, 20}));
        QVERIFY(!disc.contains({10, 20}) && !disc.contains({11, 21}));
        QVERIFY(PixelStrokes::EllipseRows(QRect(0, 0, 0, 5)).empty());
    }
};
TARNWICK_TEST(TestPixelStrokes)

#include "tst_skinframe.moc"
