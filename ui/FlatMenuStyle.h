#pragma once
// The program's flat popup look: a white panel with a thin grey frame, a pale gutter for the check
// marks, a blue-framed highlight and hairline separators. Every popup menu of the program is drawn
// by this one style, whatever the desktop's own style is.
#include <QProxyStyle>

class QStyleOptionMenuItem;

class FlatMenuStyle : public QProxyStyle {
    Q_OBJECT
public:
    FlatMenuStyle();
    // The one instance all popups share; it lives as long as the application.
    static FlatMenuStyle* Instance();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;

    // The colours of the look, for the drawing and for tests that read the pixels back.
    static QColor PanelColour();
    static QColor GutterColour();
    static QColor HighlightColour();
    static QColor HighlightFrameColour();
    static QColor FrameColour();
    static constexpr int kGutterWidth = 24;
    static constexpr int kItemHeight = 22;

private:
    void DrawMenuItem(const QStyleOptionMenuItem& item, QPainter* painter) const;
    static void DrawCheckMark(const QRect& gutter, const QColor& colour, QPainter* painter);
};
