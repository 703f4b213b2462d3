#pragma once
// The region texts of country codes for the location file, and the location ranges of a country
// database read by code.
#include "proxy/CountryNames.h"
#include "proxy/LocationFileBuilder.h"
#include "tools/location/CountryRange.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

class CountryRegions {
public:
    explicit CountryRegions(const CountryNames& names) : m_names(names) {}

    // The region text of a country code, as CountryNames names it; for a code iso-codes does not
    // list, a name of our own ("XK", Kosovo), else `databaseName` (the database's own name of it),
    // else the code itself.
    QString Region(const QString& code, const QString& databaseName);

    // The names cut to the region field so far.
    QSet<QString> CutNames() const { return m_cut; }

private:
    const CountryNames& m_names;
    QHash<QString, QString> m_regions;
    QSet<QString> m_cut;
};

// The location ranges of `countries` (in address order, not overlapping): each a country's name as
// its region and an empty area, neighbours of one name merged, with the special-use blocks of
// ReservedAddressRanges laid over them.
QList<LocationRange> CountryLocationRanges(const QList<CountryRange>& countries, CountryRegions& regions,
                                           const QHash<QString, QString>& databaseNames = {});
