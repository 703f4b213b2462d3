#include "ui/CFramedEdit.h"

CFramedEdit::CFramedEdit(QWidget* parent) : QLineEdit(parent) {}
