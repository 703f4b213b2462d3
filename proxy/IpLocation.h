#pragma once
// The place of an IPv4 address, looked up in the location file "wry.dll": a header (record count
// at offset 4, first record's offset at 8, record length at 10, little-endian) followed by
// fixed-size records ordered by address, each holding its range as "%03d.%03d.%03d.%03d" texts and
// the region and area texts in code page 936.
#include <QByteArray>
#include <QString>

struct IpLocation {
    QString startAddress;
    QString endAddress;
    QString region;
    QString area;
    QString further; // read but used by no caller
};

// Searches the location file at `path`. False when the host is no dotted address, the file cannot
// be read or no reachable record holds the address. A short or damaged file reads as zero bytes
// beyond its end; it never makes the lookup fail in any other way.
bool LookupIpLocationInFile(const QString& path, const QString& host, IpLocation& location);

// Searches the program's location file, FindDataFile("wry.dll").
bool LookupIpLocation(const QString& host, IpLocation& location);
bool LookupIpLocation(const QString& host, QString& region, QString& area);

// The field layout of one record, from the record's first byte.
namespace location_file {
constexpr int kHeaderSize = 12;
constexpr int kRecordLength = 106;
constexpr int kStartOffset = 1, kStartSize = 15;
constexpr int kEndOffset = 17, kEndSize = 15;
constexpr int kRegionOffset = 33, kRegionSize = 13;
constexpr int kAreaOffset = 47, kAreaSize = 46;
constexpr int kFurtherOffset = 94, kFurtherSize = 11;
} // namespace location_file
