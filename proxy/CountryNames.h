#pragma once
// Chinese names of countries by their two-letter code, from the ISO 3166-1 list and its zh_CN
// message catalogue that iso-codes ships, fitted to the region field of the location file.
#include "util/MoCatalog.h"

#include <QHash>
#include <QString>

class CountryNames {
public:
    static QString DefaultCodesFile();   // iso-codes' JSON list of ISO 3166-1 countries
    static QString DefaultCatalogFile(); // its zh_CN translations

    // Reads the list and the catalogue. Each that cannot be read adds a line to `error` and
    // leaves its part empty, so names fall back to English (or to the caller's own name).
    bool Load(const QString& codesFile, const QString& catalogFile, QString& error);

    // The name to show for `code`: the Chinese name when it fits the region field, else the
    // Chinese common name, a short form of our own or the Chinese name without what it adds in
    // brackets, else the English name. Codes that name no
    // country (Europe, Asia/Pacific, anonymous proxies, satellite providers) have names of our
    // own. `englishName` stands in for a code the list does not hold.
    QString Name(const QString& code, const QString& englishName) const;

    // Whether the text fits the location file's region field.
    static bool FitsRegion(const QString& name);

private:
    struct Country {
        QString name;
        QString commonName;
    };
    QHash<QString, Country> m_countries;
    MoCatalog m_catalog;
};
