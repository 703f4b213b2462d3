#pragma once
// Reads a "start,end,country" list, the shape of DB-IP's free IP-to-Country Lite CSV: one range a
// line, its first and last address (both IPv4 or both IPv6) and a two-letter country code.
#include "tools/location/CountryRange.h"

#include <QByteArray>
#include <QList>
#include <QString>

struct CountryCsvSummary {
    qsizetype ipv4Rows = 0;
    qsizetype ipv6Rows = 0; // checked and skipped: the location file holds IPv4 ranges only
};

// The IPv4 rows of `text` in `ranges`, in the file's order. Fields may stand in double quotes;
// blank lines and lines starting with "#" are skipped. "ZZ" or an empty code marks space of no
// known country: such a range is left out. False with a one-line message naming the line on the
// first malformed line, a range that ends before it starts, or an IPv4 range that does not begin
// after the one before it ends (the rows must be in address order, without overlaps).
bool ReadCountryCsv(const QByteArray& text, QList<CountryRange>& ranges, CountryCsvSummary& summary,
                    QString& error);
