#include "ui/CHoverButton.h"

CHoverButton::CHoverButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    setAutoDefault(false);
}
