#pragma once
// Dialog templates give positions in dialog units: a quarter of the dialog font's average character
// width across and an eighth of its height down. Every dialog converts its template through these
// functions, so a layout keeps its proportions whatever font and screen it lands on.
#include <QFont>
#include <QRect>
#include <QSize>

// The dialog font "宋体" 9 pt. Where SimSun is not installed, "宋体" is substituted by a Song-style
// font of the distribution (AR PL UMing CN), drawn without smoothing so that its hand-tuned 12-pixel
// bitmaps are used, as SimSun's are on the screens it was made for.
QFont DialogFont();

// The dialog base units of `font`: the average width of the 52 Latin letters and the line height.
QSize DialogBaseUnits(const QFont& font);

// A control's rectangle (x, y, width, height in dialog units) in pixels, each value rounded to the
// nearest pixel as the dialog manager does.
QRect DialogUnitsToPixels(const QFont& font, const QRect& dialogUnits);
// A dialog's size (width, height in dialog units) in pixels.
QSize DialogUnitsToPixels(const QFont& font, const QSize& dialogUnits);
