#pragma once
// Every open and save dialog of the program goes through ShowFileDialog, so that tests answer them
// from a queue. The user interface installs a handler that shows a real file dialog; the rules a
// save dialog keeps (the default extension, asking before a file is overwritten) live here, so
// they hold with any handler.
#include <QString>
#include <QStringList>
#include <functional>

struct FileDialogRequest {
    enum class Mode { Open, Save };
    Mode mode = Mode::Open;
    QString caption;          // empty: "打开" or "另存为"
    QString filter;           // pairs of description and patterns, each ended by "|", then "|"
    QString fileName;         // the name proposed
    QString folder;           // where the dialog opens; ShowFileDialog fills an empty one
    QString defaultExtension; // without the dot: appended to a chosen name that has none
    bool fileMustExist = false;
    bool askBeforeOverwrite = false;
};

// The chosen path, or an empty text when the user cancelled. A save request with
// askBeforeOverwrite asks "<name> 已存在。\n要替换它吗？" through ShowMessageBox when the file
// exists, and shows the dialog again when the answer is not Yes. An open request with
// fileMustExist gives no path of a file that is not there. A request without a folder opens in the
// folder of the last path chosen in this run, else in the user's documents folder (the home
// folder when there is none), never in the working directory.
QString ShowFileDialog(const FileDialogRequest& request);

// Forgets the folder of the last chosen path (a test starts from the documents folder again).
void ForgetLastFileDialogFolder();

// The handler shows the dialog and gives the chosen path, empty for cancel. Installs it and returns
// the previous one. Without a handler every dialog is cancelled (and written to standard error).
using FileDialogHandler = std::function<QString(const FileDialogRequest& request)>;
FileDialogHandler SetFileDialogHandler(FileDialogHandler handler);

// The filter as name filters of the form "description (patterns)", one per pair. Patterns match
// regardless of letter case ("*.TXT" also finds "list.txt"), and "*.*" is every file.
QStringList FileDialogNameFilters(const QString& filter);

// The caption the request shows.
QString FileDialogCaption(const FileDialogRequest& request);
