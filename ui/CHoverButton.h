#pragma once
// The program's push button. For now a plain button; its drawn look (outline, gradients, hover and
// focus borders) is painted here, so dialogs only create buttons of this class.
#include <QPushButton>

class CHoverButton : public QPushButton {
    Q_OBJECT
public:
    explicit CHoverButton(const QString& text, QWidget* parent = nullptr);
};
