// Putting ranges together for a location file: merging neighbours and laying special-use blocks
// over the database's.
#include "common/TestRegistry.h"

#include "proxy/IpLocation.h"
#include "proxy/LocationFileBuilder.h"
#include "proxy/ReservedAddressRanges.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

namespace {

LocationRange range(quint32 start, quint32 end, const QString& region) {
    LocationRange r;
    r.start = start;
    r.end = end;
    r.region = region;
    return r;
}

// Random ordered, non-overlapping ranges within 0 .. limit, with regions from `names`.
QList<LocationRange> randomRanges(QRandomGenerator& random, quint32 limit, const QStringList& names) {
    QList<LocationRange> ranges;
    quint32 next = random.bounded(4u);
    while (next <= limit) {
        const quint32 end = qMin(limit, next + random.bounded(6u));
        ranges.append(range(next, end, names[random.bounded(int(names.size()))]));
        next = end + 1 + random.bounded(3u);
    }
    return ranges;
}

// The region of every address 0 .. limit ("" for none).
std::vector<QString> regionsOf(const QList<LocationRange>& ranges, quint32 limit) {
    std::vector<QString> regions(limit + 1);
    for (const LocationRange& r : ranges) {
        for (quint32 a = r.start; a <= r.end && a <= limit; ++a)
            regions[a] = r.region;
    }
    return regions;
}

bool orderedWithoutOverlap(const QList<LocationRange>& ranges) {
    for (qsizetype i = 0; i < ranges.size(); ++i) {
        if (ranges[i].end < ranges[i].start || (i > 0 && ranges[i].start <= ranges[i - 1].end))
            return false;
    }
    return true;
}

} // namespace

class TestLocationRanges : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void appendMergesOnlyDirectNeighboursOfOnePlace() {
        QList<LocationRange> ranges;
        AppendLocationRange(ranges, range(0, 9, QStringLiteral("甲")));
        AppendLocationRange(ranges, range(10, 19, QStringLiteral("甲")));
        AppendLocationRange(ranges, range(21, 29, QStringLiteral("甲"))); // a gap at 20
        AppendLocationRange(ranges, range(30, 39, QStringLiteral("乙")));
        LocationRange withArea = range(40, 49, QStringLiteral("乙"));
        withArea.area = QStringLiteral("电信");
        AppendLocationRange(ranges, withArea);
        QCOMPARE(ranges.size(), 4);
        QCOMPARE(ranges[0].end, 19u);
        QCOMPARE(ranges[1].start, 21u);
        QCOMPARE(ranges[3].area, QStringLiteral("电信"));
    }

    void appendDoesNotWrapAtTheLastAddress() {
        QList<LocationRange> ranges{range(0xFFFFFF00, 0xFFFFFFFF, QStringLiteral("甲"))};
        AppendLocationRange(ranges, range(0, 5, QStringLiteral("甲")));
        QCOMPARE(ranges.size(), 2);
    }

    // Against the address-by-address answer on many random small lists.
    void overlayGivesEveryAddressTheUpperPlace() {
        const quint32 seed = QRandomGenerator::global()->generate();
        QRandomGenerator random(seed);
        const quint32 limit = 80;
        for (int round = 0; round < 2000; ++round) {
            const QList<LocationRange> lower =
                randomRanges(random, limit, {QStringLiteral("甲"), QStringLiteral("乙")});
            const QList<LocationRange> upper =
                randomRanges(random, limit, {QStringLiteral("丙"), QStringLiteral("甲")});
            const QList<LocationRange> result = OverlayLocationRanges(lower, upper);
            QVERIFY2(orderedWithoutOverlap(result), qPrintable(QStringLiteral("seed %1").arg(seed)));
            std::vector<QString> want = regionsOf(lower, limit);
            const std::vector<QString> over = regionsOf(upper, limit);
            for (quint32 a = 0; a <= limit; ++a) {
                if (!over[a].isEmpty())
                    want[a] = over[a];
            }
            QVERIFY2(regionsOf(result, limit) == want, qPrintable(QStringLiteral("seed %1").arg(seed)));
            for (qsizetype i = 1; i < result.size(); ++i) {
                QVERIFY2(result[i].start != result[i - 1].end + 1 || result[i].region != result[i - 1].region,
                         qPrintable(QStringLiteral("neighbours of one place left apart, seed %1").arg(seed)));
            }
        }
    }

    void overlayAtTheEdgesOfTheAddressSpace() {
        const QList<LocationRange> lower{range(0, 0xFFFFFFFF, QStringLiteral("甲"))};
        const QList<LocationRange> result = OverlayLocationRanges(lower, ReservedAddressRanges());
        QVERIFY(orderedWithoutOverlap(result));
        QCOMPARE(result.first().start, 0u);
        QCOMPARE(result.first().region, QStringLiteral("本网络"));
        QCOMPARE(result.last().start, 0xFFFFFFFFu);
        QCOMPARE(result.last().region, QStringLiteral("广播地址"));
        quint64 covered = 0;
        for (const LocationRange& r : result)
            covered += quint64(r.end) - r.start + 1;
        QCOMPARE(covered, quint64(1) << 32);
    }

    void reservedRangesAreOrderedAndFitTheirField() {
        const QList<LocationRange> reserved = ReservedAddressRanges();
        QVERIFY(orderedWithoutOverlap(reserved));
        for (const LocationRange& r : reserved)
            QVERIFY2(!r.region.isEmpty() && r.region.size() <= 6, qPrintable(r.region));
    }
};
TARNWICK_TEST(TestLocationRanges)

// Packed records overlap their neighbours; the lookup must find in them exactly what it finds in
// standard records.
class TestPackedLocationFile : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return {};
        return path;
    }

    static QString lookup(const QString& path, quint32 address) {
        IpLocation location;
        const QString host = QStringLiteral("%1.%2.%3.%4")
                                 .arg(address >> 24)
                                 .arg((address >> 16) & 0xFF)
                                 .arg((address >> 8) & 0xFF)
                                 .arg(address & 0xFF);
        if (!LookupIpLocationInFile(path, host, location))
            return QStringLiteral("-");
        return QStringList{location.startAddress, location.endAddress, location.region, location.area,
                           location.further}
            .join(u'|');
    }

private Q_SLOTS:
    void packedFileAnswersLikeStandard() {
        const quint32 seed = QRandomGenerator::global()->generate();
        QRandomGenerator random(seed);
        const QStringList names{QStringLiteral("美国"), QStringLiteral("乌兹别克斯坦"),
                                QStringLiteral("局域网"), QStringLiteral("Antarctica"), QStringLiteral("X")};
        for (int round = 0; round < 20; ++round) {
            const quint32 limit = 3000;
            QList<LocationRange> ranges = randomRanges(random, limit, names);
            if (round % 2 == 0)
                ranges.append(range(0xFFFFFF00, 0xFFFFFFFF, QStringLiteral("广播地址")));
            QByteArray standard, packed;
            QString error;
            QVERIFY(BuildLocationFile(ranges, standard, error, LocationFileLayout::Standard));
            QVERIFY(BuildLocationFile(ranges, packed, error, LocationFileLayout::Packed));
            QCOMPARE(packed.size(), location_file::kHeaderSize + (ranges.size() + 2) * kPackedRecordLength);
            const QString standardPath = write(QStringLiteral("standard-%1").arg(round), standard);
            const QString packedPath = write(QStringLiteral("packed-%1").arg(round), packed);
            QVERIFY(!standardPath.isEmpty() && !packedPath.isEmpty());
            QList<quint32> addresses;
            for (quint32 a = 0; a <= limit + 2; ++a)
                addresses << a;
            addresses << 0xFFFFFEFF << 0xFFFFFF00 << 0xFFFFFFFE << 0xFFFFFFFF;
            for (const quint32 a : addresses) {
                const QString want = lookup(standardPath, a);
                QVERIFY2(lookup(packedPath, a) == want,
                         qPrintable(QStringLiteral("address %1, seed %2: packed %3, standard %4")
                                        .arg(a)
                                        .arg(seed)
                                        .arg(lookup(packedPath, a), want)));
            }
        }
    }

    void packedRecordsHoldNoArea_data() {
        QTest::addColumn<QString>("area");
        QTest::addColumn<QString>("further");
        QTest::newRow("area") << "电信"
                              << "";
        QTest::newRow("further") << ""
                                 << "x";
    }

    void packedRecordsHoldNoArea() {
        QFETCH(QString, area);
        QFETCH(QString, further);
        LocationRange r = range(10, 20, QStringLiteral("甲"));
        r.area = area;
        r.further = further;
        QByteArray bytes;
        QString error;
        QVERIFY(!BuildLocationFile({r}, bytes, error, LocationFileLayout::Packed));
        QVERIFY(error.contains(QStringLiteral("000.000.000.010")));
        QVERIFY(BuildLocationFile({r}, bytes, error, LocationFileLayout::Standard));
    }
};
TARNWICK_TEST(TestPackedLocationFile)

#include "tst_location_ranges.moc"
