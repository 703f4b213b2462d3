#include "ui/QtTranslation.h"

#include "util/Translation.h"

bool InstallQtChineseTranslation() {
    return InstallTranslations(UiLanguage::Chinese);
}
