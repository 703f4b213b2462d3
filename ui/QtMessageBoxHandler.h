#pragma once
// Shows the program's message boxes (ShowMessageBox) as real modal QMessageBox windows.
void InstallQtMessageBoxHandler();
