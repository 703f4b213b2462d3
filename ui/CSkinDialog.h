#pragma once
// The base of every dialog of the program. For now a plain dialog; the painted frame (border,
// caption band, icon and boxes) is drawn here, so dialogs only derive from it.
#include <QDialog>

class CSkinDialog : public QDialog {
    Q_OBJECT
public:
    explicit CSkinDialog(QWidget* parent = nullptr);
};
