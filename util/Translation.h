#pragma once
// The language of the program's texts. The texts in the code are Simplified Chinese; the English
// ones come from the translations built into every program (":/i18n/*_en.qm"). The two tools'
// texts are English in the code and their Chinese is built in too (":/i18n/*_zh.qm"). Qt's own texts
// (file dialogs, message box buttons, command-line errors) come in the same language: Chinese from
// Qt's installed translation, English as Qt writes them.
#include <QString>

enum class UiLanguage { Chinese, English };

// The language a locale asks for: the first of LC_ALL, LC_MESSAGES and LANG that is set and not
// empty decides, English for a value starting with "en" and Chinese for any other (and for none).
UiLanguage LanguageOfLocale(const QString& lcAll, const QString& lcMessages, const QString& lang);
// The same for this process's environment.
UiLanguage LanguageOfEnvironment();

// Installs the translations of the environment's language into the application object, which must
// exist. False when one of them could not be loaded; those texts then stay as in the code (or as Qt
// writes them).
bool InstallTranslations();
// The same for a given language. The translations of an earlier call are removed first; asking for
// the language already installed changes nothing.
bool InstallTranslations(UiLanguage language);
// The language of the last InstallTranslations() call; Chinese before any.
UiLanguage InstalledLanguage();

// QCoreApplication::translate() for texts needed before InstallTranslations() ran (the answer to
// --help, the line saying no desktop could be reached while the application object is being made):
// looked up in the catalogues of the environment's language directly. Afterwards it is
// QCoreApplication::translate().
QString TranslateEarly(const char* context, const char* sourceText);

// Qt switches a locale that is not UTF-8 (no LANG at all, or one that is not installed) to C.UTF-8
// by itself and says so in four lines on every start. A command run from cron or in a bare
// container would print them before every answer; this drops that one notice and passes every
// other message on. Called before the application object exists.
void DropQtLocaleNotice();
