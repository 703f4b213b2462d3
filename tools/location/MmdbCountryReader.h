#pragma once
// Reads the countries of the IPv4 space from a MaxMind DB database through libmaxminddb: DB-IP's
// IP-to-Country Lite and GeoLite2-Country (or a City database of either, which holds the same
// country fields).
#include "tools/location/CountryRange.h"

#include <QHash>
#include <QList>
#include <QString>

struct MmdbCountries {
    QList<CountryRange> ranges;    // in address order; space of no known country left out
    QHash<QString, QString> names; // the database's own name of each code (zh-CN, else en)
    QString databaseType;          // from the metadata, "DBIP-Country-Lite", "GeoLite2-Country"
};

// Walks the search tree over the IPv4 space once, every node at most once, so it takes as many
// steps as the tree has nodes there. An address's country is its record's country.iso_code, or,
// where the record has no country (an address space registered to a country but in use elsewhere
// or not known), registered_country.iso_code; a record with neither is no known country. In a tree
// of IPv6 addresses the IPv4 space is where libmaxminddb looks up an IPv4 address, ::a.b.c.d
// (::/96, which the writers alias ::ffff:0:0/96 to); a tree that holds nothing there but has data
// under ::ffff:0:0/96, the IPv4-mapped form, is read from there. False with a one-line message when
// the file cannot be opened, is no MaxMind DB database (a truncated one has lost its metadata at
// the end), its tree or data are damaged, or no IPv4 address has a country.
bool ReadMmdbCountries(const QString& path, MmdbCountries& countries, QString& error);
