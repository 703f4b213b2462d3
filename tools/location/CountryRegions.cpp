#include "tools/location/CountryRegions.h"

#include "proxy/ReservedAddressRanges.h"

namespace {

// Codes in use for places that ISO 3166-1, and so iso-codes, does not list.
QString ownName(const QString& code) {
    if (code == QLatin1String("XK"))
        return QStringLiteral("科索沃");
    return {};
}

} // namespace

QString CountryRegions::Region(const QString& code, const QString& databaseName) {
    auto found = m_regions.constFind(code);
    if (found != m_regions.cend())
        return found.value();
    QString fallback = ownName(code);
    if (fallback.isEmpty())
        fallback = databaseName.isEmpty() ? code : databaseName;
    const QString region = m_names.Name(code, fallback);
    if (!CountryNames::FitsRegion(region))
        m_cut.insert(region);
    return m_regions.insert(code, region).value();
}

QList<LocationRange> CountryLocationRanges(const QList<CountryRange>& countries, CountryRegions& regions,
                                           const QHash<QString, QString>& databaseNames) {
    QList<LocationRange> ranges;
    for (const CountryRange& country : countries) {
        LocationRange range;
        range.start = country.start;
        range.end = country.end;
        range.region = regions.Region(country.code, databaseNames.value(country.code));
        AppendLocationRange(ranges, range);
    }
    return OverlayLocationRanges(ranges, ReservedAddressRanges());
}
