#include "util/Translation.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>
#include <optional>
#include <vector>

namespace {

using Catalogues = std::vector<std::unique_ptr<QTranslator>>;

// The translators in use, owned here; the application only keeps pointers to them.
struct InstalledTranslations {
    std::optional<UiLanguage> language;
    bool complete = false;
    Catalogues translators;
};

InstalledTranslations& installed() {
    static InstalledTranslations translations;
    return translations;
}

// The catalogues built into the program whose names end in `suffix`: "_en" for the English texts of
// the Chinese source (one per part), "_zh" for the Chinese of the two tools' English source. Sets
// `complete` to false when there is none or one does not load.
Catalogues loadBuiltInCatalogues(const QString& suffix, bool& complete) {
    const QString folder = QStringLiteral(":/i18n");
    const QStringList names =
        QDir(folder).entryList({QLatin1Char('*') + suffix + QStringLiteral(".qm")}, QDir::Files, QDir::Name);
    complete = !names.isEmpty();
    Catalogues catalogues;
    for (const QString& name : names) {
        auto translator = std::make_unique<QTranslator>();
        if (translator->load(name, folder))
            catalogues.push_back(std::move(translator));
        else
            complete = false;
    }
    return catalogues;
}

Catalogues loadEnglishCatalogues(bool& complete) {
    return loadBuiltInCatalogues(QStringLiteral("_en"), complete);
}

// The tools' Chinese texts, and Qt's own texts in Simplified Chinese from the translations Qt
// installs.
Catalogues loadChineseCatalogues(bool& complete) {
    Catalogues catalogues = loadBuiltInCatalogues(QStringLiteral("_zh"), complete);
    auto translator = std::make_unique<QTranslator>();
    if (translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        catalogues.push_back(std::move(translator));
    else
        complete = false;
    return catalogues;
}

void removeInstalled() {
    for (const std::unique_ptr<QTranslator>& translator : installed().translators)
        QCoreApplication::removeTranslator(translator.get());
    installed().translators.clear();
    installed().language.reset();
}

// The English catalogues for TranslateEarly(), loaded on first use and kept.
const Catalogues& earlyEnglishCatalogues() {
    static const Catalogues catalogues = [] {
        bool complete = false;
        return loadEnglishCatalogues(complete);
    }();
    return catalogues;
}

} // namespace

UiLanguage LanguageOfLocale(const QString& lcAll, const QString& lcMessages, const QString& lang) {
    for (const QString& value : {lcAll, lcMessages, lang}) {
        if (!value.isEmpty())
            return value.startsWith(QLatin1String("en")) ? UiLanguage::English : UiLanguage::Chinese;
    }
    return UiLanguage::Chinese;
}

UiLanguage LanguageOfEnvironment() {
    return LanguageOfLocale(qEnvironmentVariable("LC_ALL"), qEnvironmentVariable("LC_MESSAGES"),
                            qEnvironmentVariable("LANG"));
}

bool InstallTranslations() {
    return InstallTranslations(LanguageOfEnvironment());
}

bool InstallTranslations(UiLanguage language) {
    InstalledTranslations& state = installed();
    if (state.language == language)
        return state.complete;
    removeInstalled();
    bool complete = false;
    Catalogues catalogues =
        language == UiLanguage::English ? loadEnglishCatalogues(complete) : loadChineseCatalogues(complete);
    for (std::unique_ptr<QTranslator>& catalogue : catalogues) {
        if (QCoreApplication::installTranslator(catalogue.get()))
            state.translators.push_back(std::move(catalogue));
        else
            complete = false;
    }
    state.language = language;
    state.complete = complete;
    return complete;
}

UiLanguage InstalledLanguage() {
    return installed().language.value_or(UiLanguage::Chinese);
}

QString TranslateEarly(const char* context, const char* sourceText) {
    // Installed translations answer once InstallTranslations() ran; before that (also while the
    // application object is still being made) the catalogues are read directly.
    if (installed().language)
        return QCoreApplication::translate(context, sourceText);
    if (LanguageOfEnvironment() == UiLanguage::English) {
        for (const std::unique_ptr<QTranslator>& catalogue : earlyEnglishCatalogues()) {
            const QString text = catalogue->translate(context, sourceText);
            if (!text.isNull())
                return text;
        }
    }
    return QString::fromUtf8(sourceText);
}

namespace {

QtMessageHandler& handlerBeforeLocaleFilter() {
    static QtMessageHandler handler = nullptr;
    return handler;
}

void dropLocaleNotice(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith(QLatin1String("Detected locale \"")) &&
        message.contains(QLatin1String("not UTF-8")))
        return;
    if (const QtMessageHandler previous = handlerBeforeLocaleFilter())
        previous(type, context, message);
}

} // namespace

void DropQtLocaleNotice() {
    if (!handlerBeforeLocaleFilter())
        handlerBeforeLocaleFilter() = qInstallMessageHandler(dropLocaleNotice);
}
