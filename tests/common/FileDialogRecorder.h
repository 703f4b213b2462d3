#pragma once
// Records every file dialog shown while it lives and answers it from the queue `answers` (a path,
// or an empty text for cancel); with the queue empty a dialog is cancelled. The previous handler
// comes back when it ends, also when a check fails early.
#include "util/FileDialog.h"

#include <QList>
#include <QStringList>

namespace testsupport {

class FileDialogRecorder {
public:
    FileDialogRecorder() {
        m_previous = SetFileDialogHandler([this](const FileDialogRequest& request) {
            requests.append(request);
            return answers.isEmpty() ? QString() : answers.takeFirst();
        });
    }
    ~FileDialogRecorder() { SetFileDialogHandler(std::move(m_previous)); }
    FileDialogRecorder(const FileDialogRecorder&) = delete;
    FileDialogRecorder& operator=(const FileDialogRecorder&) = delete;

    QList<FileDialogRequest> requests;
    QStringList answers;

private:
    FileDialogHandler m_previous;
};

} // namespace testsupport
