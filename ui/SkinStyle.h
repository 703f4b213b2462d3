#pragma once
// The dialogs' own touches on the application's style: group boxes are a plain grey outline on the
// dialog's white instead of a tinted panel. One instance serves every dialog for the whole run.
#include <QProxyStyle>

class SkinStyle : public QProxyStyle {
    Q_OBJECT
public:
    static SkinStyle* Instance();

    static constexpr QRgb kGroupOutline = 0xffa0a0a0; // 160, 160, 160

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;

private:
    SkinStyle();
};
