#pragma once
// Reading the integer and number fields of a dialog on OK: a text that is refused is reported with
// the framework's message, the focus goes to the field with its text selected, and nothing is read.
#include <QString>

#include <optional>

class QLineEdit;

std::optional<int> ExchangeIntegerField(QLineEdit* edit, int minimum, int maximum);
std::optional<double> ExchangeNumberField(QLineEdit* edit, double minimum, double maximum);

// Refuses a dialog field: the message box, then the focus on `field` with its text selected.
void RefuseField(QLineEdit* field, const QString& text, const QString& caption, unsigned flags);
