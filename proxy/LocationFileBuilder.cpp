#include "proxy/LocationFileBuilder.h"

#include "proxy/IpLocation.h"
#include "util/CodePage936.h"
#include "util/TextRules.h"

#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

using namespace location_file;

// A packed record ends where its area field begins, and its further field begins on the first
// byte of the record after next; the first byte of every record is zero.
static_assert(kPackedRecordLength == kAreaOffset && kFurtherOffset == 2 * kPackedRecordLength);
static_assert(kRegionOffset + kRegionSize < kPackedRecordLength);

QByteArray addressKey(quint32 address) {
    char text[16];
    std::snprintf(text, sizeof text, "%03u.%03u.%03u.%03u", address >> 24, (address >> 16) & 0xFF,
                  (address >> 8) & 0xFF, address & 0xFF);
    return QByteArray(text, 15);
}

// The text in code page 936, cut to at most `size` bytes without splitting a character.
QByteArray fieldBytes(const QString& text, int size) {
    QByteArray bytes;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype length = (text[i].isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const QByteArray piece = ToCodePage936(text.mid(i, length));
        if (bytes.size() + piece.size() > size)
            break;
        bytes += piece;
        i += length;
    }
    return bytes;
}

void putField(QByteArray& record, int offset, int size, const QByteArray& bytes) {
    std::memcpy(record.data() + offset, bytes.constData(), size_t(qMin<qsizetype>(bytes.size(), size)));
}

QByteArray makeRecord(const QByteArray& start, const QByteArray& end, const LocationRange& range) {
    QByteArray record(kRecordLength, '\0');
    putField(record, kStartOffset, kStartSize, start);
    record[kStartOffset + kStartSize] = ',';
    putField(record, kEndOffset, kEndSize, end);
    record[kEndOffset + kEndSize] = ',';
    putField(record, kRegionOffset, kRegionSize, fieldBytes(range.region, kRegionSize));
    record[kRegionOffset + kRegionSize] = ',';
    putField(record, kAreaOffset, kAreaSize, fieldBytes(range.area, kAreaSize));
    record[kAreaOffset + kAreaSize] = ',';
    putField(record, kFurtherOffset, kFurtherSize, fieldBytes(range.further, kFurtherSize));
    record[kRecordLength - 1] = '\n';
    return record;
}

void putLittleEndian(QByteArray& bytes, int offset, quint32 value, int size) {
    for (int i = 0; i < size; ++i)
        bytes[offset + i] = char((value >> (8 * i)) & 0xFF);
}

} // namespace

void AppendLocationRange(QList<LocationRange>& ranges, const LocationRange& range) {
    if (!ranges.isEmpty()) {
        LocationRange& last = ranges.last();
        if (last.end != 0xFFFFFFFF && last.end + 1 == range.start && last.region == range.region &&
            last.area == range.area && last.further == range.further) {
            last.end = range.end;
            return;
        }
    }
    ranges.append(range);
}

QList<LocationRange> OverlayLocationRanges(const QList<LocationRange>& ranges,
                                           const QList<LocationRange>& over) {
    QList<LocationRange> result;
    result.reserve(ranges.size() + 2 * over.size());
    qsizetype next = 0; // the first range of `over` not yet placed
    for (const LocationRange& range : ranges) {
        // The first address of `range` not yet placed: a range of `over` placed for an earlier
        // range may reach into this one.
        quint64 start = range.start;
        if (!result.isEmpty())
            start = qMax(start, quint64(result.last().end) + 1);
        while (start <= range.end) {
            while (next < over.size() && over[next].end < start)
                AppendLocationRange(result, over[next++]);
            if (next < over.size() && over[next].start <= start) {
                start = quint64(over[next].end) + 1;
                AppendLocationRange(result, over[next++]);
                continue;
            }
            LocationRange part = range;
            part.start = quint32(start);
            if (next < over.size() && over[next].start <= range.end)
                part.end = over[next].start - 1;
            AppendLocationRange(result, part);
            start = quint64(part.end) + 1;
        }
    }
    while (next < over.size())
        AppendLocationRange(result, over[next++]);
    return result;
}

bool ParseDottedAddress(const QString& text, quint32& address) {
    const QStringList parts = text.split(u'.');
    if (parts.size() != 4)
        return false;
    quint32 value = 0;
    for (const QString& part : parts) {
        if (part.isEmpty() || part.size() > 3)
            return false;
        int number = 0;
        for (QChar c : part) {
            if (c < u'0' || c > u'9')
                return false;
            number = number * 10 + (c.unicode() - u'0');
        }
        if (number > 255)
            return false;
        value = value << 8 | quint32(number);
    }
    address = value;
    return true;
}

bool ParseLocationCsv(const QString& text, QList<LocationRange>& ranges, QString& error) {
    const QStringList lines = text.split(u'\n');
    for (int number = 1; number <= lines.size(); ++number) {
        const QString line = Trim(lines[number - 1]);
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList fields = line.split(u',');
        if (fields.size() < 4) {
            error = QStringLiteral("line %1: expected start,end,region,area").arg(number);
            return false;
        }
        LocationRange range;
        if (!ParseDottedAddress(Trim(fields[0]), range.start) ||
            !ParseDottedAddress(Trim(fields[1]), range.end)) {
            error = QStringLiteral("line %1: not a dotted IPv4 address").arg(number);
            return false;
        }
        range.region = Trim(fields[2]);
        range.area = Trim(fields.mid(3).join(u','));
        ranges.append(range);
    }
    return true;
}

bool BuildLocationFile(QList<LocationRange> ranges, QByteArray& file, QString& error,
                       LocationFileLayout layout) {
    std::stable_sort(ranges.begin(), ranges.end(),
                     [](const LocationRange& a, const LocationRange& b) { return a.start < b.start; });
    for (qsizetype i = 0; i < ranges.size(); ++i) {
        if (ranges[i].end < ranges[i].start) {
            error = QStringLiteral("range %1 ends before it starts")
                        .arg(QString::fromLatin1(addressKey(ranges[i].start)));
            return false;
        }
        if (i > 0 && ranges[i].start <= ranges[i - 1].end) {
            error =
                QStringLiteral("ranges overlap at %1").arg(QString::fromLatin1(addressKey(ranges[i].start)));
            return false;
        }
    }
    if (ranges.size() > 0x7FFFFFF0) {
        error = QStringLiteral("too many ranges");
        return false;
    }
    const bool packed = layout == LocationFileLayout::Packed;
    if (packed) {
        for (const LocationRange& range : ranges) {
            if (!range.area.isEmpty() || !range.further.isEmpty()) {
                error =
                    QStringLiteral("range %1 has an area or further text, which packed records cannot hold")
                        .arg(QString::fromLatin1(addressKey(range.start)));
                return false;
            }
        }
    }
    const int length = packed ? kPackedRecordLength : kRecordLength;

    // A filler starts after it ends, so no key lies within it.
    const QByteArray fillerStart("999.999.999.999");
    const QByteArray fillerEnd("000.000.000.000");
    const quint32 count = quint32(ranges.size()) + 1; // records 1 .. count - 1 hold the ranges
    file = QByteArray(kHeaderSize, '\0');
    file.replace(0, 4, "TWLF");
    putLittleEndian(file, 4, count, 4);
    putLittleEndian(file, 8, kHeaderSize, 2);
    putLittleEndian(file, 10, quint32(length), 2);
    file.reserve(kHeaderSize + (qsizetype(count) + 1) * length);
    file += makeRecord(fillerStart, fillerEnd, {}).left(length);
    for (const LocationRange& range : ranges)
        file += makeRecord(addressKey(range.start), addressKey(range.end), range).left(length);
    file += makeRecord(fillerStart, fillerEnd, {}).left(length);
    return true;
}
