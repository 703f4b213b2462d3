#pragma once
// How the dialogs read their integer and number fields, and what they say when a field holds
// something else: the text must be a whole integer (or decimal number) with nothing but spaces
// around it, and within the field's range.
#include <QString>

#include <optional>

// The messages, as the framework words them (the two range messages keep their quotation marks).
QString NotAnIntegerMessage();                         // "请键入一个整数。"
QString NotANumberMessage();                           // "请键入一个数。"
QString IntegerRangeMessage(int minimum, int maximum); // "“请填入一个在%1和%2之间的整数。”"
QString NumberRangeMessage(double minimum, double maximum);

// An optional sign and decimal digits, spaces and tabs around; nothing when the text is anything
// else. Values beyond the 64-bit range read as the nearest end, so they fail a range check.
std::optional<qint64> ParseDialogInteger(const QString& text);
// A finite decimal number (digits, point, exponent), spaces and tabs around.
std::optional<double> ParseDialogNumber(const QString& text);
// A number as a field shows it: up to 15 significant digits, no trailing zeros ("4.5", "50").
QString FormatDialogNumber(double value);

// A field read with its range: the value, or the message that refuses the text.
struct IntegerFieldValue {
    std::optional<int> value;
    QString message;
};
struct NumberFieldValue {
    std::optional<double> value;
    QString message;
};
IntegerFieldValue ReadIntegerField(const QString& text, int minimum, int maximum);
NumberFieldValue ReadNumberField(const QString& text, double minimum, double maximum);
