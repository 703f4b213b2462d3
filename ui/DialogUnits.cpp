#include "ui/DialogUnits.h"

#include <QFontMetrics>
#include <QString>
#include <QStringList>

namespace {

constexpr int kDialogFontPointSize = 9;

QString dialogFontFamily() {
    return QStringLiteral("宋体");
}

void substituteSongFontOnce() {
    static const bool substituted = [] {
        QFont::insertSubstitutions(dialogFontFamily(),
                                   {QStringLiteral("SimSun"), QStringLiteral("AR PL UMing CN")});
        return true;
    }();
    (void)substituted;
}

// value * numerator / denominator, rounded half away from zero (the values are never negative in
// a template, but a caller may offset a rectangle).
int scaleRounded(int value, int numerator, int denominator) {
    const long long product = static_cast<long long>(value) * numerator;
    const long long half = denominator / 2;
    return static_cast<int>(product >= 0 ? (product + half) / denominator : (product - half) / denominator);
}

} // namespace

QFont DialogFont() {
    substituteSongFontOnce();
    QFont font(dialogFontFamily(), kDialogFontPointSize);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

QSize DialogBaseUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    const int letters =
        metrics.horizontalAdvance(QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    // Half the average width of the letter pairs, rounded: the average over 52 letters.
    return QSize((letters / 26 + 1) / 2, metrics.height());
}

QRect DialogUnitsToPixels(const QFont& font, const QRect& dialogUnits) {
    const QSize base = DialogBaseUnits(font);
    return QRect(scaleRounded(dialogUnits.x(), base.width(), 4),
                 scaleRounded(dialogUnits.y(), base.height(), 8),
                 scaleRounded(dialogUnits.width(), base.width(), 4),
                 scaleRounded(dialogUnits.height(), base.height(), 8));
}

QSize DialogUnitsToPixels(const QFont& font, const QSize& dialogUnits) {
    return DialogUnitsToPixels(font, QRect(QPoint(0, 0), dialogUnits)).size();
}
