#pragma once
// Writes location files in the layout that LookupIpLocation reads, from a list of address ranges,
// so that users and tests can make one (tools/tarnwick-mklocation).
#include <QByteArray>
#include <QList>
#include <QString>

struct LocationRange {
    quint32 start = 0; // IPv4 address, host order
    quint32 end = 0;   // inclusive
    QString region;
    QString area;
    QString further;
};

// Reads ranges from CSV text, one "start,end,region,area" line each (dotted addresses; the area is
// the rest of the line); blank lines and lines starting with "#" are skipped. False with a message
// naming the line on the first malformed line.
bool ParseLocationCsv(const QString& text, QList<LocationRange>& ranges, QString& error);

// How far apart the records lie. Standard records are location_file::kRecordLength (106) bytes
// apart. Packed records, for ranges without area and further texts, are kPackedRecordLength (47)
// bytes apart: a record's area field then begins on the next record's first byte and its further
// field on the first byte of the record after, bytes the lookup never reads for their own record
// and that are always zero, so both texts read as empty. The lookup reads either file the same way;
// a packed one takes less than half the space.
enum class LocationFileLayout { Standard, Packed };
constexpr int kPackedRecordLength = 47;

// The file's bytes: the ranges ordered by address, texts in code page 936 cut to their fields at a
// character boundary. The search never reads the first record or the one the header's count
// points at, so both are filler records that match no address. False with a message when two
// ranges overlap, a range ends before it starts, or a packed file is asked for ranges with an area
// or further text.
bool BuildLocationFile(QList<LocationRange> ranges, QByteArray& file, QString& error,
                       LocationFileLayout layout = LocationFileLayout::Standard);

// Appends `range` to ranges ordered by address, or extends the last one when `range` follows it
// directly with the same texts, so that neighbouring blocks of one place make one record.
void AppendLocationRange(QList<LocationRange>& ranges, const LocationRange& range);

// `ranges` with `over` laid on top: every address of a range in `over` gets that range's place,
// the parts of `ranges` outside them keep theirs. Both lists ordered by address, not overlapping;
// so is the result.
QList<LocationRange> OverlayLocationRanges(const QList<LocationRange>& ranges,
                                           const QList<LocationRange>& over);

// "1.2.3.4" to its number; false for anything else.
bool ParseDottedAddress(const QString& text, quint32& address);
