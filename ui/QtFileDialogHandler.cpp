#include "ui/QtFileDialogHandler.h"

#include "util/FileDialog.h"

#include <QApplication>
#include <QFileDialog>

namespace {

QString showDialog(const FileDialogRequest& request) {
    QFileDialog dialog(QApplication::activeWindow(), FileDialogCaption(request));
    const bool save = request.mode == FileDialogRequest::Mode::Save;
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The replace question is ShowFileDialog's, asked through the program's message boxes.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    // The patterns are spelled for case-free matching; the descriptions show them as typed.
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    dialog.setNameFilters(FileDialogNameFilters(request.filter));
    if (!request.defaultExtension.isEmpty())
        dialog.setDefaultSuffix(request.defaultExtension);
    dialog.setDirectory(request.folder);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

void InstallQtFileDialogHandler() {
    SetFileDialogHandler(showDialog);
}
