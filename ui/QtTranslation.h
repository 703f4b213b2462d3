#pragma once
// Qt's own texts (the buttons and labels of file dialogs, the edit fields' context menus) in
// Simplified Chinese, like the rest of the program. False when the translation is not installed;
// the texts then stay English.
bool InstallQtChineseTranslation();
