#pragma once
// Every modal dialog of the program runs through RunModalDialog, so that tests can look at a dialog
// and answer it instead of waiting in its event loop.
#include <functional>

class QDialog;

// Runs `dialog` modally and gives its result (QDialog::Accepted or Rejected).
int RunModalDialog(QDialog& dialog);

// Installs how modal dialogs run and returns the previous runner; an empty runner is exec().
using ModalDialogRunner = std::function<int(QDialog& dialog)>;
ModalDialogRunner SetModalDialogRunner(ModalDialogRunner runner);
