#pragma once
// One range of a country database's IPv4 space, as the location tool's readers give it.
#include <QString>

struct CountryRange {
    quint32 start = 0; // host order
    quint32 end = 0;   // inclusive
    QString code;      // the country's two-letter code, upper case
};
