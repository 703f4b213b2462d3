#include "ui/DataExchange.h"

#include "util/DialogValues.h"
#include "util/MessageBox.h"

#include <QLineEdit>

void RefuseField(QLineEdit* field, const QString& text, const QString& caption, unsigned flags) {
    ShowMessageBox(text, caption, flags);
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
}

std::optional<int> ExchangeIntegerField(QLineEdit* edit, int minimum, int maximum) {
    const IntegerFieldValue field = ReadIntegerField(edit->text(), minimum, maximum);
    if (!field.value)
        RefuseField(edit, field.message, {}, MB_OK | MB_ICONWARNING);
    return field.value;
}

std::optional<double> ExchangeNumberField(QLineEdit* edit, double minimum, double maximum) {
    const NumberFieldValue field = ReadNumberField(edit->text(), minimum, maximum);
    if (!field.value)
        RefuseField(edit, field.message, {}, MB_OK | MB_ICONWARNING);
    return field.value;
}
