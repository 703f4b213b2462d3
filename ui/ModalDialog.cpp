#include "ui/ModalDialog.h"

#include <QDialog>

namespace {

ModalDialogRunner& currentRunner() {
    static ModalDialogRunner runner;
    return runner;
}

} // namespace

int RunModalDialog(QDialog& dialog) {
    if (currentRunner())
        return currentRunner()(dialog);
    return dialog.exec();
}

ModalDialogRunner SetModalDialogRunner(ModalDialogRunner runner) {
    ModalDialogRunner previous = std::move(currentRunner());
    currentRunner() = std::move(runner);
    return previous;
}
