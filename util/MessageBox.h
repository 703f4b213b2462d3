#pragma once
// Every message box of the program goes through ShowMessageBox, so that tests can read and answer
// them. The user interface installs a handler that shows a real QMessageBox.
#include <QString>
#include <functional>

enum MessageBoxFlags : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
};

enum MessageBoxResult : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

using MessageBoxHandler = std::function<int(const QString& text, const QString& caption, unsigned flags)>;

// An empty caption means the application name "Tarnwick".
int ShowMessageBox(const QString& text, const QString& caption = {}, unsigned flags = MB_OK);

// A box that waits until whatever is under way has finished, so that it never opens in the middle
// of it: shown from the event loop of the application's thread, or by ShowPostedMessageBoxes(),
// whichever comes first. Without an application object it is shown at once.
void PostMessageBox(const QString& text, const QString& caption = {}, unsigned flags = MB_OK);
// Shows every posted box not shown yet, in the order posted: a program that does not return to its
// event loop (the command line) calls it.
void ShowPostedMessageBoxes();

// Installs the handler and returns the previous one. Without a handler a box is answered with
// IDOK (IDYES for Yes/No questions) and written to standard error.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);
