#include "ui/CSkinDialog.h"

CSkinDialog::CSkinDialog(QWidget* parent) : QDialog(parent) {}
