#pragma once
// The language of the documentation's screenshots. The tests run in Chinese whatever the locale;
// TARNWICK_SCREENSHOT_LANGUAGE=en takes the screenshots in English instead, with "-en" before the
// ".png" of the names a test chooses itself.
#include "util/Translation.h"

#include <QString>

namespace testsupport {

inline bool ScreenshotsInEnglish() {
    return qEnvironmentVariable("TARNWICK_SCREENSHOT_LANGUAGE") == QLatin1String("en");
}

// Installs the screenshots' language for as long as it lives, Chinese again afterwards.
class ScreenshotLanguage {
public:
    ScreenshotLanguage() : m_installed(InstallTranslations(Language())) {}
    ~ScreenshotLanguage() { InstallTranslations(UiLanguage::Chinese); }
    ScreenshotLanguage(const ScreenshotLanguage&) = delete;
    ScreenshotLanguage& operator=(const ScreenshotLanguage&) = delete;

    static UiLanguage Language() {
        return ScreenshotsInEnglish() ? UiLanguage::English : UiLanguage::Chinese;
    }
    bool Installed() const { return m_installed; }
    // "name.png", or "name-en.png" in English.
    static QString FileName(const QString& name) {
        return ScreenshotsInEnglish() ? name + QLatin1String("-en.png") : name + QLatin1String(".png");
    }
    // The Chinese text, or the English one in English: for data the user types (notes, texts).
    static QString Text(const QString& chinese, const QString& english) {
        return ScreenshotsInEnglish() ? english : chinese;
    }

private:
    bool m_installed;
};

} // namespace testsupport
