// The location file reader ("wry.dll"), two ways. Made files: address ranges of any sizes anywhere
// in the address space, with place texts of any length, written by the builder in either layout
// and looked up at their edges, inside and beside them, with the host written in several forms.
// Any bytes: a damaged or foreign file and any host.
// Properties: in a made file an address is found exactly when a range holds it, with that range's
// texts as far as their fields hold them; overlapping ranges are refused by the builder. In any
// file, a found record's range holds the address; zeros added after the end change nothing (a
// short file reads as zeros beyond its end); the same bytes under another name give the same
// answer.
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/ScratchFolder.h"

#include "proxy/IpLocation.h"
#include "proxy/LocationFileBuilder.h"
#include "util/CodePage936.h"

#include <QFile>

#include <algorithm>
#include <cstdint>

namespace {

const QStringList kRegions = {QStringLiteral("北京市"),        QStringLiteral("美国"),
                              QStringLiteral("Local"),         QStringLiteral("内蒙古自治区呼和浩特市"),
                              QStringLiteral("广东省 深圳市"), QString()};
const QStringList kAreas = {QStringLiteral("电信"), QStringLiteral("联通 ADSL"), QStringLiteral("Google LLC"),
                            QStringLiteral("中国电信 ADSL 宽带用户 北京市海淀区中关村 清华大学 东门"),
                            QString()};

// The longest beginning of `text` whose code page 936 bytes fit in `size`.
QString FieldText(const QString& text, int size) {
    QString fitted;
    for (const QChar c : text) {
        if (ToCodePage936(fitted + c).size() > size)
            break;
        fitted += c;
    }
    return fitted;
}

QString HostText(quint32 address, quint32 form) {
    const quint32 a = address >> 24, b = (address >> 16) & 0xFF, c = (address >> 8) & 0xFF,
                  d = address & 0xFF;
    switch (form % 4) {
    case 0:
        return QStringLiteral("%1.%2.%3.%4").arg(a).arg(b).arg(c).arg(d);
    case 1:
        return QStringLiteral("%1.%2.%3.%4")
            .arg(a, 3, 10, QLatin1Char('0'))
            .arg(b, 3, 10, QLatin1Char('0'))
            .arg(c, 3, 10, QLatin1Char('0'))
            .arg(d, 3, 10, QLatin1Char('0'));
    case 2:
        return QStringLiteral("  %1.%2.%3.%4 ").arg(a).arg(b).arg(c).arg(d);
    default:
        return QStringLiteral("%1.%2.%3.%4:8080").arg(a).arg(b).arg(c).arg(d);
    }
}

QString WriteFile(const QByteArray& bytes) {
    const QString path = ScratchFolder::Instance().FreshPath(QStringLiteral("wry.dll"));
    ScratchFolder::WriteBytes(path, bytes);
    return path;
}

QString Shown(const IpLocation& l) {
    return QStringLiteral("[%1 - %2] [%3] [%4] [%5]")
        .arg(l.startAddress, l.endAddress, l.region, l.area, l.further);
}

void MadeFile(FuzzInput& in) {
    const bool packed = in.Flag();
    QList<LocationRange> ranges;
    quint64 next = in.Flag() ? 0 : in.Number32();
    for (quint32 n = in.Below(40); n > 0 && next <= 0xFFFFFFFFu; --n) {
        LocationRange range;
        range.start = quint32(next);
        const quint32 length = in.Flag() ? in.Below(4) : in.Number32() >> in.Below(32);
        range.end = quint32(qMin<quint64>(next + length, 0xFFFFFFFFu));
        range.region = in.Pick(kRegions);
        if (!packed) {
            range.area = in.Pick(kAreas);
            range.further = in.Flag() ? QStringLiteral("备注") : QString();
        }
        ranges << range;
        next = quint64(range.end) + 1 + (in.Flag() ? 0 : in.Number32() >> in.Below(32));
    }
    QList<LocationRange> given = ranges;
    std::reverse(given.begin(), given.end()); // the builder puts them in order itself
    const bool overlap = given.size() >= 2 && in.Flag();
    if (overlap)
        given.last().end = ranges[1].start; // the first range reaches into the second
    QByteArray file;
    QString error;
    const bool built = BuildLocationFile(given, file, error,
                                         packed ? LocationFileLayout::Packed : LocationFileLayout::Standard);
    if (overlap) {
        FuzzRequire(!built, "overlapping ranges are refused");
        return;
    }
    FuzzRequire(built, "ranges that do not overlap make a file", error);
    const QString path = WriteFile(file);

    QList<quint32> probes;
    for (const LocationRange& r : std::as_const(ranges)) {
        probes << r.start << r.end << quint32(r.start + (quint64(r.end) - r.start) / 2);
        probes << r.start - 1 << r.end + 1; // wrap around at the ends of the address space
    }
    for (int i = 0; i < 8; ++i)
        probes << in.Number32();
    probes << 0u << 0xFFFFFFFFu;
    for (const quint32 address : std::as_const(probes)) {
        const auto holder = std::find_if(ranges.cbegin(), ranges.cend(), [address](const LocationRange& r) {
            return r.start <= address && address <= r.end;
        });
        IpLocation found;
        const QString host = HostText(address, in.Byte());
        const bool hit = LookupIpLocationInFile(path, host, found);
        const QString detail = host + QLatin1Char(' ') + Shown(found);
        FuzzRequire(hit == (holder != ranges.cend()), "an address is found exactly when a range holds it",
                    detail);
        if (!hit)
            continue;
        FuzzRequire(found.region == FieldText(holder->region, location_file::kRegionSize) &&
                        found.area == FieldText(holder->area, location_file::kAreaSize) &&
                        found.further == FieldText(holder->further, location_file::kFurtherSize),
                    "a found address has its range's texts as far as the fields hold them", detail);
    }
    QFile::remove(path);
}

void AnyFile(FuzzInput& in) {
    const QString host = in.Flag() ? HostText(in.Number32(), in.Byte()) : in.Text(24);
    const QByteArray bytes = in.Rest();
    const QString path = WriteFile(bytes);
    IpLocation found;
    const bool hit = LookupIpLocationInFile(path, host, found);
    if (hit) {
        // The record's range, where its texts are addresses, holds the address.
        quint32 address = 0;
        QString key = host.trimmed();
        key.truncate(key.indexOf(u':') < 0 ? key.size() : key.indexOf(u':'));
        if (ParseDottedAddress(key, address)) {
            const QString text = QStringLiteral("%1.%2.%3.%4")
                                     .arg(address >> 24, 3, 10, QLatin1Char('0'))
                                     .arg((address >> 16) & 0xFF, 3, 10, QLatin1Char('0'))
                                     .arg((address >> 8) & 0xFF, 3, 10, QLatin1Char('0'))
                                     .arg(address & 0xFF, 3, 10, QLatin1Char('0'));
            const auto ascii = [](const QString& s) {
                return std::all_of(s.cbegin(), s.cend(), [](QChar c) { return c.unicode() < 0x80; });
            };
            if (ascii(found.startAddress) && ascii(found.endAddress))
                FuzzRequire(found.startAddress.toLatin1() <= text.toLatin1() &&
                                text.toLatin1() <= found.endAddress.toLatin1(),
                            "a found record's range holds the address",
                            host + QLatin1Char(' ') + Shown(found));
        }
    }
    const QString padded = WriteFile(bytes + QByteArray(int(in.Below(4)) * 100 + 1, '\0'));
    const QString copy = WriteFile(bytes);
    for (const QString& other : {padded, copy}) {
        IpLocation again;
        const bool hitAgain = LookupIpLocationInFile(other, host, again);
        FuzzRequire(hitAgain == hit && (!hit || Shown(again) == Shown(found)),
                    other == padded ? "zeros after the end change nothing"
                                    : "the same bytes give the same answer",
                    host + QLatin1Char(' ') + Shown(found) + QLatin1Char(' ') + Shown(again));
    }
    for (const QString& p : {path, padded, copy})
        QFile::remove(p);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    if (in.Flag())
        MadeFile(in);
    else
        AnyFile(in);
    return 0;
}
