#pragma once
// The program's one-line edit field. For now a plain line edit; its frame is painted here, so
// dialogs only create edits of this class.
#include <QLineEdit>

class CFramedEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CFramedEdit(QWidget* parent = nullptr);
};
