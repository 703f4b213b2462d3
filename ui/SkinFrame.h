#pragma once
// The painted frame of every dialog: a three-ring blue border, a striped caption band ending in a
// rounded white tab, the program icon, the title and the caption boxes. All coordinates are window
// coordinates: (0, 0) is the window's top-left pixel, W and H its size, T the distance from the
// top edge to the client area (border plus band) and B the border's thickness. Rectangles given by
// edges exclude their right and bottom edge (PixelStrokes::Edges).
#include <QColor>
#include <QRect>
#include <QString>
#include <vector>

class QFont;
class QPainter;
class QPixmap;

class SkinFrame {
public:
    static constexpr int kBorder = 3;
    static constexpr int kBandHeight = 20;
    static constexpr int kIconSize = 16;

    static constexpr QRgb kCaptionBlue = 0xff0053e1;       // 0, 83, 225
    static constexpr QRgb kLightBlue = 0xff00aaff;         // 0, 170, 255
    static constexpr QRgb kWhite = 0xffffffff;             // 255, 255, 255
    static constexpr QRgb kGlyphBlue = 0xff0064c8;         // 0, 100, 200
    static constexpr QRgb kWideGlyphShadow = 0xffa0a0a0;   // 160, 160, 160, under 3-pixel strokes
    static constexpr QRgb kNarrowGlyphShadow = 0xff808080; // 128, 128, 128, under 1-pixel strokes

    // The title's face and height; the face resolves through the same substitutions as the
    // dialogs' font.
    static QFont TitleFont();

    SkinFrame(int width, int height, int border = kBorder, int bandHeight = kBandHeight);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Top() const { return m_border + m_bandHeight; }
    int Border() const { return m_border; }

    // What the dialog's controls see: (B, T, W - B, H - B).
    QRect ClientRect() const;
    // The band that drags the dialog: the full width, from B below the top, as tall as the band.
    QRect BandRect() const;
    QRect CloseBox() const;
    QRect MaximizeBox() const;
    QRect MinimizeBox() const;
    // Where the title may paint: (30, 3, W - 81, T - 3).
    QRect TitleClip() const;

    // One light-blue stripe row of the band: pixels left to right (excluded) on row y.
    struct Stripe {
        int y;
        int left;
        int right;
    };
    // Rows 1, 4, 7, ... while below T - 4, at most seven; each ends where the tab's step allows.
    std::vector<Stripe> Stripes() const;

    enum class Hit { Border, Caption, Client };
    Hit HitTest(QPoint windowPoint) const;

    enum class Box { None, Close, Minimize, Maximize };
    // The caption box under a point; the minimize and maximize boxes only when the dialog has them.
    Box BoxAt(QPoint windowPoint, bool hasMinimizeBox, bool hasMaximizeBox) const;

    struct Look {
        QPixmap const* icon = nullptr; // drawn scaled to 16 x 16 at (4, 3); none when null
        QString title;
        bool hasMinimizeBox = false;
        bool hasMaximizeBox = false;
    };
    // Paints the whole frame (and the area under the client, which the client covers) in order:
    // rings, light-blue sides, separator, band, tab with its step, stripes, corner pixels, icon,
    // boxes and title. The painter's state is restored afterwards.
    void Paint(QPainter& painter, const Look& look) const;

private:
    void PaintRingsAndBand(QPainter& painter) const;
    void PaintGlyphs(QPainter& painter, bool hasMinimizeBox, bool hasMaximizeBox) const;
    void PaintTitle(QPainter& painter, const QString& title) const;

    int m_width;
    int m_height;
    int m_border;
    int m_bandHeight;
};
