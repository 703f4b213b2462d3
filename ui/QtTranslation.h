#pragma once
// Qt's own texts (the buttons and labels of file dialogs, the edit fields' context menus) in
// Simplified Chinese, with the program's texts as in the code: InstallTranslations(UiLanguage::Chinese).
// False when Qt's translation is not installed; its texts then stay English.
bool InstallQtChineseTranslation();
