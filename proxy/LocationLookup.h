#pragma once
// Where the proxy list finds the place of an address: the program's own location file, or one file
// named by its path (a test's or a benchmark's own). The owner of a list hands it one.
#include <QString>

class LocationLookup {
public:
    // The program's file: FindDataFile("wry.dll"), looked for once per burst of lookups.
    LocationLookup() = default;
    explicit LocationLookup(const QString& filePath);

    // The region and area texts of a dotted IPv4 address; false when the file has no record of it,
    // cannot be read or the host is no dotted address.
    bool Lookup(const QString& host, QString& region, QString& area) const;

private:
    QString m_filePath; // empty: the program's file
};
