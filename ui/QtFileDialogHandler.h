#pragma once
// Shows the program's open and save dialogs (ShowFileDialog) as real modal QFileDialog windows.
void InstallQtFileDialogHandler();
