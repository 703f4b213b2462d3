#pragma once
// Answers the modal dialogs run while it lives: each one is shown (not run), handed to the next
// function of `answers` in order, and ends with the result it left behind (Rejected when it is still
// open afterwards). The previous runner comes back when it ends, also when a check fails early.
#include "ui/ModalDialog.h"

#include <QDialog>
#include <QList>

#include <functional>

namespace testsupport {

class ModalDialogAnswer {
public:
    using Answer = std::function<void(QDialog& dialog)>;

    ModalDialogAnswer() {
        m_previous = SetModalDialogRunner([this](QDialog& dialog) {
            ++runs;
            dialog.setResult(QDialog::Rejected);
            dialog.show();
            if (!answers.isEmpty())
                answers.takeFirst()(dialog);
            const int result = dialog.isVisible() ? QDialog::Rejected : dialog.result();
            dialog.hide();
            return result;
        });
    }
    ~ModalDialogAnswer() { SetModalDialogRunner(std::move(m_previous)); }
    ModalDialogAnswer(const ModalDialogAnswer&) = delete;
    ModalDialogAnswer& operator=(const ModalDialogAnswer&) = delete;

    QList<Answer> answers;
    int runs = 0;

private:
    ModalDialogRunner m_previous;
};

} // namespace testsupport
