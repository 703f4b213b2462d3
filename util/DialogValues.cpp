#include "util/DialogValues.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace {

QString withoutSurroundingBlanks(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (begin < end && blank(text.at(begin)))
        ++begin;
    while (end > begin && blank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

QString NotAnIntegerMessage() {
    return QCoreApplication::translate("DialogValues", "请键入一个整数。");
}

QString NotANumberMessage() {
    return QCoreApplication::translate("DialogValues", "请键入一个数。");
}

QString IntegerRangeMessage(int minimum, int maximum) {
    return QCoreApplication::translate("DialogValues", "“请填入一个在%1和%2之间的整数。”")
        .arg(minimum)
        .arg(maximum);
}

QString NumberRangeMessage(double minimum, double maximum) {
    return QCoreApplication::translate("DialogValues", "“请填入一个在%1和%2之间的数字。”")
        .arg(FormatDialogNumber(minimum), FormatDialogNumber(maximum));
}

std::optional<qint64> ParseDialogInteger(const QString& text) {
    static const QRegularExpression integer(QStringLiteral("^([+-]?)([0-9]+)$"));
    const QRegularExpressionMatch match = integer.match(withoutSurroundingBlanks(text));
    if (!match.hasMatch())
        return std::nullopt;
    const bool negative = match.captured(1) == QLatin1String("-");
    bool fits = false;
    const qint64 magnitude = match.captured(2).toLongLong(&fits);
    if (!fits) // more digits than 64 bits hold
        return negative ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    return negative ? -magnitude : magnitude;
}

std::optional<double> ParseDialogNumber(const QString& text) {
    static const QRegularExpression number(
        QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    const QString trimmed = withoutSurroundingBlanks(text);
    if (!number.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString FormatDialogNumber(double value) {
    return QString::number(value, 'g', 15);
}

IntegerFieldValue ReadIntegerField(const QString& text, int minimum, int maximum) {
    const std::optional<qint64> value = ParseDialogInteger(text);
    if (!value)
        return {std::nullopt, NotAnIntegerMessage()};
    if (*value < minimum || *value > maximum)
        return {std::nullopt, IntegerRangeMessage(minimum, maximum)};
    return {static_cast<int>(*value), {}};
}

NumberFieldValue ReadNumberField(const QString& text, double minimum, double maximum) {
    const std::optional<double> value = ParseDialogNumber(text);
    if (!value)
        return {std::nullopt, NotANumberMessage()};
    if (*value < minimum || *value > maximum)
        return {std::nullopt, NumberRangeMessage(minimum, maximum)};
    return {*value, {}};
}
