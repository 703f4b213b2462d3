#include "common/TestRegistry.h"

#include "proxy/IpLocation.h"
#include "proxy/LocationFileBuilder.h"
#include "proxy/LocationLookup.h"
#include "proxy/ProxyListModel.h"
#include "util/CodePage936.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

#include <sys/stat.h>

namespace {

using namespace location_file;

// The results of the two parses are ignored, so pass well-formed addresses.
LocationRange range(const char* start, const char* end, const QString& region, const QString& area) {
    LocationRange r;
    ParseDottedAddress(QString::fromLatin1(start), r.start);
    ParseDottedAddress(QString::fromLatin1(end), r.end);
    r.region = region;
    r.area = area;
    return r;
}

// Lookups keep what they found until control returns to the event loop, as it does between an
// import and the user's next action; each change of a file here is followed by that return.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // Comparing the count makes a short write fail the test. QFile may still hold the bytes in its
    // buffer at this point; close() flushes them, so it has to come before the next lookup.
    const bool written =
        file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
    file.close();
    QCoreApplication::processEvents();
    return written;
}

// Returns to the event loop even if nothing was removed, so the next lookup starts afresh in
// either case.
bool removeFile(const QString& path) {
    const bool removed = QFile::remove(path);
    QCoreApplication::processEvents();
    return removed;
}

// One record's bytes as the file holds them, for files the builder would never write.
QByteArray rawRecord(const QByteArray& start, const QByteArray& end, const QByteArray& region,
                     const QByteArray& area, int length = kRecordLength) {
    // The buffer has at least the full record length, so the four copies stay inside it even for a
    // small `length`; the cut comes last. Texts shorter than their field leave zeros behind them,
    // and longer ones are clipped to the field size.
    QByteArray record(qMax(length, kRecordLength), '\0');
    std::memcpy(record.data() + kStartOffset, start.constData(),
                size_t(qMin<qsizetype>(start.size(), kStartSize)));
    std::memcpy(record.data() + kEndOffset, end.constData(), size_t(qMin<qsizetype>(end.size(), kEndSize)));
    std::memcpy(record.data() + kRegionOffset, region.constData(),
                size_t(qMin<qsizetype>(region.size(), kRegionSize)));
    std::memcpy(record.data() + kAreaOffset, area.constData(),
                size_t(qMin<qsizetype>(area.size(), kAreaSize)));
    return record.left(length);
}

// Stores the numbers with the low byte first: a count of 1000 (0x3E8) becomes E8 03 00 00. The
// count starts at byte 4, the base, which is the offset of record 0, at byte 8 and the record
// length at byte 10. The first four bytes stay zero.
QByteArray rawHeader(quint32 count, quint16 base, quint16 length) {
    QByteArray header(kHeaderSize, '\0');
    for (int i = 0; i < 4; ++i)
        header[4 + i] = char((count >> (8 * i)) & 0xFF);
    header[8] = char(base & 0xFF);
    header[9] = char(base >> 8);
    header[10] = char(length & 0xFF);
    header[11] = char(length >> 8);
    return header;
}

// Records 0 .. 4 covering 10.0.0.x, 20.0.0.x, ..., 50.0.0.x, with a header count of `count`.
QByteArray fiveRecords(quint32 count) {
    QByteArray file = rawHeader(count, kHeaderSize, kRecordLength);
    for (int k = 0; k < 5; ++k) {
        // Addresses are stored as text with three digits per part, so 10 has to become "010".
        const QByteArray part = QByteArray::number((k + 1) * 10).rightJustified(3, '0');
        file += rawRecord(part + ".000.000.000", part + ".000.000.255", "R" + QByteArray::number(k), "A");
    }
    return file;
}

} // namespace

class TestIpLocation : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // The file that lookup() reads. A test that points it elsewhere must set it back for those
    // that follow.
    QString m_path;

    // Gives "-" for no match. A match with two empty texts gives "|", so the two cases stay
    // distinct.
    QString lookup(const QString& host) {
        IpLocation location;
        if (!LookupIpLocationInFile(m_path, host, location))
            return QStringLiteral("-");
        return location.region + u'|' + location.area;
    }

private Q_SLOTS:
    // Qt Test calls this before the other slots, which rely on m_path being set.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath("wry.dll");
    }

    void builtFileFindsEveryRange_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first range, first address") << "1.0.0.0"
                                                    << "澳大利亚|CZ88.NET";
        QTest::newRow("first range, last address") << "1.0.0.255"
                                                   << "澳大利亚|CZ88.NET";
        QTest::newRow("below every range") << "0.255.255.255"
                                           << "-";
        QTest::newRow("gap") << "1.0.1.0"
                             << "-";
        QTest::newRow("searched as 001.002.003.004") << "1.2.3.4"
                                                     << "北京市|电信";
        QTest::newRow("leading zeros") << "001.002.003.004"
                                       << "北京市|电信";
        QTest::newRow("blanks around") << "  1.2.3.4  "
                                       << "北京市|电信";
        QTest::newRow("text after the address is cut") << "1.2.3.4abc"
                                                       << "北京市|电信";
        QTest::newRow("fourth part is the rest") << "1.2.3.4.5"
                                                 << "北京市|电信";
        QTest::newRow("a number 300 is searched as 300") << "1.2.3.300"
                                                         << "-";
        // The comparison goes character by character: "1000" sorts after "000" and before "255",
        // because '1' is less than '2', so the address falls inside the range.
        QTest::newRow("four digits compare as text") << "1.2.3.1000"
                                                     << "北京市|电信";
        QTest::newRow("middle range") << "61.10.2.3"
                                      << "广东省|移动";
        QTest::newRow("last range") << "255.255.255.255"
                                    << "保留地址|";
        QTest::newRow("host name is not looked up") << "proxy.example.org"
                                                    << "-";
        QTest::newRow("three parts are not looked up") << "1.2.3"
                                                       << "-";
        QTest::newRow("empty parts read as 0") << "1...7"
                                               << "澳大利亚|CZ88.NET";
        QTest::newRow("empty host") << ""
                                    << "-";
    }
    void builtFileFindsEveryRange() {
        QFETCH(QString, host);
        // The list is out of order on purpose, with the highest range first, so the lookups
        // succeed only if the builder sorts it.
        QList<LocationRange> ranges = {
            range("255.255.255.0", "255.255.255.255", "保留地址", ""),
            range("1.0.0.0", "1.0.0.255", "澳大利亚", "CZ88.NET"),
            range("1.2.3.0", "1.2.3.255", "北京市", "电信"),
            range("61.10.0.0", "61.10.255.255", "广东省", "移动"),
            range("1.0.0.0", "0.0.0.0", "x", "x"),
        };
        QByteArray bytes;
        QString error;
        QVERIFY(!BuildLocationFile(ranges, bytes, error)); // a range that ends before it starts
        // Drops the reversed range; the other four are valid and must build.
        ranges.removeLast();
        QVERIFY2(BuildLocationFile(ranges, bytes, error), qPrintable(error));
        QVERIFY(writeFile(m_path, bytes));
        QTEST(lookup(host), "expected");
    }

    void everyRecordOfALargeFileIsReachable() {
        QList<LocationRange> ranges;
        for (int n = 0; n <= 300; ++n)
            ranges.append(range(qPrintable(QStringLiteral("10.%1.%2.0").arg(n / 256).arg(n % 256)),
                                qPrintable(QStringLiteral("10.%1.%2.127").arg(n / 256).arg(n % 256)),
                                QStringLiteral("区%1").arg(n), QStringLiteral("area %1").arg(n)));
        // The small counts are where a search most easily misses its first or last record; 301
        // uses the whole list and needs a count that does not fit in one byte.
        for (int count : {0, 1, 2, 3, 301}) {
            QByteArray bytes;
            QString error;
            QVERIFY(BuildLocationFile(ranges.mid(0, count), bytes, error));
            QVERIFY(writeFile(m_path, bytes));
            for (int n = 0; n < count; ++n) {
                const QString prefix = QStringLiteral("10.%1.%2.").arg(n / 256).arg(n % 256);
                // A single arg() fills both places, because it replaces each occurrence of the
                // same marker.
                const QString expected = QStringLiteral("区%1|area %1").arg(n);
                QCOMPARE(lookup(prefix + "0"), expected);
                QCOMPARE(lookup(prefix + "127"), expected);
                QCOMPARE(lookup(prefix + "128"), QStringLiteral("-"));
            }
            // One address above and one below all ranges; with a count of 0 these are the only
            // lookups made.
            QCOMPARE(lookup("10.200.0.0"), QStringLiteral("-"));
            QCOMPARE(lookup("9.0.0.0"), QStringLiteral("-"));
        }
    }

    void firstAndCountedRecordsAreNeverRead() {
        // N >= 2: only records 1 .. N-1 can match.
        QVERIFY(writeFile(m_path, fiveRecords(4)));
        // The file holds five records whatever the header says. With a count of 4, record 0
        // (10.0.0.x) and record 4 (50.0.0.x) are present but must not be found.
        QCOMPARE(lookup("10.0.0.1"), QStringLiteral("-"));
        QCOMPARE(lookup("20.0.0.1"), QStringLiteral("R1|A"));
        QCOMPARE(lookup("40.0.0.1"), QStringLiteral("R3|A"));
        QCOMPARE(lookup("50.0.0.1"), QStringLiteral("-"));
        // N = 1 reads record 1 only, N = 0 record 0 only.
        QVERIFY(writeFile(m_path, fiveRecords(1)));
        QCOMPARE(lookup("20.0.0.1"), QStringLiteral("R1|A"));
        QCOMPARE(lookup("10.0.0.1"), QStringLiteral("-"));
        QVERIFY(writeFile(m_path, fiveRecords(0)));
        QCOMPARE(lookup("10.0.0.1"), QStringLiteral("R0|A"));
        QCOMPARE(lookup("20.0.0.1"), QStringLiteral("-"));
    }

    void textFieldsEndAtZeroOrFieldEnd() {
        QByteArray file = rawHeader(1, kHeaderSize, kRecordLength);
        // With a count of 1 only record 1 is read, so record 0 is a blank filler that puts the
        // real one in its place.
        file += rawRecord("", "", "", "");
        // Record 1: a region that fills its field and runs into the separator, an area with a zero.
        QByteArray region = ToCodePage936(QStringLiteral("黑龙江省哈尔")) + "X"; // 12 + 1 bytes
        // rawRecord clips the 14th byte, "Y". The area needs its explicit size of 5, as the
        // constructor would otherwise stop at the embedded zero and drop "cd".
        file += rawRecord("001.002.003.000", "001.002.003.255", region + "Y", QByteArray("ab\0cd", 5));
        // With the separator overwritten, no zero ends the region. The reader has to stop at the
        // field size; running on would add the "Z" and the area text to the result.
        file[kHeaderSize + kRecordLength + kRegionOffset + kRegionSize] = 'Z'; // the separator
        QVERIFY(writeFile(m_path, file));
        QCOMPARE(lookup("1.2.3.4"), QStringLiteral("黑龙江省哈尔X|ab"));
    }

    void damagedFilesNeverCrash_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        // Covers the host that damagedFilesNeverCrash looks up, so a miss comes from the damage
        // and not from the address.
        const QByteArray record = rawRecord("001.002.003.000", "001.002.003.255", "R", "A");
        QTest::newRow("empty file") << QByteArray() << "-";
        QTest::newRow("shorter than the header") << QByteArray("\0\0\0\0\2", 5) << "-";
        QTest::newRow("header only") << rawHeader(5, kHeaderSize, kRecordLength) << "-";
        // Both records cover the host, yet a miss is expected. Clipping the count to the two
        // records present would turn this into a hit on record 1.
        QTest::newRow("huge count") << rawHeader(0xFFFFFFFFu, kHeaderSize, kRecordLength) + record + record
                                    << "-";
        QTest::newRow("huge count, huge base and length") << rawHeader(0xFFFFFFFFu, 0xFFFF, 0xFFFF) << "-";
        // With a record length of 0 every record is the one at the base.
        QTest::newRow("zero record length") << rawHeader(1000, kHeaderSize, 0) + record << "R|A";
        // Record k starts k bytes after the base, so records 1 and up read the one real record
        // shifted and none of them lines up with it.
        QTest::newRow("tiny record length") << rawHeader(1000, kHeaderSize, 1) + record << "-";
        QTest::newRow("base past the end") << rawHeader(3, 5000, kRecordLength) + record << "-";
        // Record 1 is the second copy, cut after 40 bytes. Its addresses and region survive, while
        // the area lies beyond the end and reads as empty.
        QTest::newRow("truncated record keeps what it has")
            << rawHeader(1, kHeaderSize, kRecordLength) + record + record.left(40) << "R|";
        // The part of a record that lies beyond the end reads as zeros: the texts are empty.
        QTest::newRow("record cut inside its region")
            << rawHeader(1, kHeaderSize, kRecordLength) + record + record.left(kRegionOffset) << "|";
    }
    void damagedFilesNeverCrash() {
        QFETCH(QByteArray, bytes);
        QVERIFY(writeFile(m_path, bytes));
        QTEST(lookup("1.2.3.4"), "expected");
    }

    // The fixed seed produces the same 300 files on every run, so a failure can be repeated.
    void randomFilesNeverCrash() {
        QRandomGenerator random(99);
        for (int i = 0; i < 300; ++i) {
            QByteArray bytes(int(random.bounded(600)), '\0');
            for (char& c : bytes)
                c = char(random.bounded(256));
            // About half of the files that are long enough get a header with a small base and
            // record length. Purely random values there would mostly point past the end of a file
            // of under 600 bytes, and the record reading would hardly run.
            if (bytes.size() >= kHeaderSize && random.bounded(2))
                bytes.replace(
                    0, kHeaderSize,
                    rawHeader(random.generate(), quint16(random.bounded(64)), quint16(random.bounded(140))));
            QVERIFY(writeFile(m_path, bytes));
            // The answer does not matter; the lookup just has to return.
            lookup(QStringLiteral("%1.%2.3.4").arg(random.bounded(256)).arg(random.bounded(256)));
        }
    }

    void missingFileAndReplacedFile() {
        // The result is ignored because an earlier test may or may not have left a file here.
        removeFile(m_path);
        QCOMPARE(lookup("1.2.3.4"), QStringLiteral("-"));
        QByteArray first, second;
        QString error;
        QVERIFY(BuildLocationFile({range("1.2.3.0", "1.2.3.255", "甲", "a")}, first, error));
        QVERIFY(BuildLocationFile({range("1.2.3.0", "1.2.3.255", "乙", "b")}, second, error));
        QVERIFY(writeFile(m_path, first));
        QCOMPARE(lookup("1.2.3.4"), QStringLiteral("甲|a"));
        // Replaced by a new file under the same name: the new one is read.
        const QString other = m_dir.filePath("new.dll");
        QVERIFY(writeFile(other, second));
        // The system call replaces an existing target, which QFile::rename refuses to do. It also
        // bypasses writeFile, hence the explicit return to the event loop below.
        QVERIFY(::rename(QFile::encodeName(other).constData(), QFile::encodeName(m_path).constData()) == 0);
        QCoreApplication::processEvents();
        QCOMPARE(lookup("1.2.3.4"), QStringLiteral("乙|b"));
        // Truncated in place.
        QVERIFY(writeFile(m_path, second.left(20)));
        // Twenty bytes cannot hold even the two addresses of a record, which take 15 characters
        // each.
        QCOMPARE(lookup("1.2.3.4"), QStringLiteral("-"));
        removeFile(m_path);
        QCOMPARE(lookup("1.2.3.4"), QStringLiteral("-"));
    }

    void somethingElseInTheFilesPlace() {
        QByteArray bytes;
        QString error;
        QVERIFY(BuildLocationFile({range("1.2.3.0", "1.2.3.255", "甲", "a")}, bytes, error));
        QVERIFY(writeFile(m_path, bytes));
        // A hit first, so the misses below show that neither old data nor an old handle still
        // answers for this path.
        QCOMPARE(lookup("1.2.3.4"), QStringLiteral("甲|a"));
        removeFile(m_path);
        QVERIFY(QDir().mkdir(m_path));
        QCOMPARE(lookup("1.2.3.4"), QStringLiteral("-"));
        // The path has to be free again, since mkfifo fails on an existing name.
        QVERIFY(QDir().rmdir(m_path));
        // A FIFO has no writer: opening it to read would wait for one forever.
        QCOMPARE(::mkfifo(QFile::encodeName(m_path).constData(), 0600), 0);
        QCOMPARE(lookup("1.2.3.4"), QStringLiteral("-"));
        // Checked because a FIFO left here would block the next writeFile: opening it for writing
        // waits for a reader.
        QVERIFY(removeFile(m_path));
    }

    void theProgramFileIsFoundInTheDataFolder() {
        const QString folder =
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Tarnwick";
        QVERIFY(QDir().mkpath(folder));
        QByteArray bytes;
        QString error;
        QVERIFY(BuildLocationFile({range("1.2.3.0", "1.2.3.255", "北京市", "电信")}, bytes, error));
        QString region, area;
        // A miss before the file exists must not stick: the same call has to succeed once
        // writeFile has stored the file and returned to the event loop.
        QVERIFY(!LookupIpLocation("1.2.3.4", region, area));
        QVERIFY(writeFile(folder + "/wry.dll", bytes));
        QVERIFY(LookupIpLocation("1.2.3.4", region, area));
        QCOMPARE(region, QStringLiteral("北京市"));
        QCOMPARE(area, QStringLiteral("电信"));
        QVERIFY(removeFile(folder + "/wry.dll"));
        QVERIFY(!LookupIpLocation("1.2.3.4", region, area));
    }

    // A list describes new entries only by the lookup its owner handed it: none, the program's
    // file, or a file of its own.
    void theListUsesTheLookupItWasGiven() {
        const QString folder =
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Tarnwick";
        QVERIFY(QDir().mkpath(folder));
        QByteArray program, own;
        QString error;
        QVERIFY(BuildLocationFile({range("1.2.3.0", "1.2.3.255", "北京市", "电信")}, program, error));
        QVERIFY(BuildLocationFile({range("1.2.3.0", "1.2.3.255", "上海市", "联通")}, own, error));
        QVERIFY(writeFile(folder + "/wry.dll", program));
        QVERIFY(writeFile(m_path, own));
        const LocationLookup programFile;
        const LocationLookup ownFile(m_path);
        ProxyListModel withoutLookup;
        ProxyListModel withProgramFile(&programFile);
        ProxyListModel withOwnFile(&ownFile);
        for (ProxyListModel* model : {&withoutLookup, &withProgramFile, &withOwnFile})
            QCOMPARE(model->AddProxy("1.2.3.4:80", false), 1);
        QCOMPARE(withoutLookup.GetProxyDescription(0), QString());
        QCOMPARE(withProgramFile.GetProxyDescription(0), QStringLiteral("北京市 电信"));
        QCOMPARE(withOwnFile.GetProxyDescription(0), QStringLiteral("上海市 联通"));
        QVERIFY(removeFile(folder + "/wry.dll"));
        removeFile(m_path);
    }

    void addProxyDescribesNewEntriesByPlace() {
        QByteArray file = rawHeader(1, kHeaderSize, kRecordLength) + rawRecord("", "", "", "");
        file += rawRecord("001.002.003.000", "001.002.003.255", ToCodePage936(QStringLiteral(" 北京 \t")),
                          ToCodePage936(QStringLiteral("  电信 ")));
        QVERIFY(writeFile(m_path, file));
        const LocationLookup location(m_path);
        ProxyListModel model(&location);
        QCOMPARE(model.AddProxy("1.2.3.4:80", false), 1);
        QCOMPARE(model.GetProxyDescription(0), QStringLiteral("北京 电信"));
        QCOMPARE(model.AddProxy("1.2.3.5:80 ;own words", false), 1);
        QCOMPARE(model.GetProxyDescription(1), QStringLiteral("own words"));
        QCOMPARE(model.AddProxy("9.9.9.9:80", false), 1);
        QCOMPARE(model.GetProxyDescription(2), QString());
        QCOMPARE(model.AddProxy("host.example:80", false), 1);
        QCOMPARE(model.GetProxyDescription(3), QString());
        // A duplicate without description takes the place text too.
        QCOMPARE(model.AddProxy("1.2.3.6:80@HTTP ;x", false), 1);
        QCOMPARE(model.AddProxy("1.2.3.6:80@http", false), 0);
        QCOMPARE(model.GetProxyDescription(4), QStringLiteral("北京 电信"));
        removeFile(m_path);
    }

    void toolBuildsTheSameFile() {
        const QString tool = QStringLiteral(TARNWICK_BINARY_DIR "/tools/tarnwick-mklocation");
        if (!QFile::exists(tool))
            QSKIP("the tool is not built");
        const QString csv = m_dir.filePath("ranges.csv");
        QVERIFY(writeFile(csv, "# start,end,region,area\n1.2.3.0,1.2.3.255,北京市,电信\n\n"
                               "1.0.0.0 , 1.0.0.255 , 澳大利亚 , CZ88.NET\n"));
        const QString out = m_dir.filePath("tool.dll");
        auto run = [&](const QStringList& args, QByteArray* errors = nullptr) {
            QProcess process;
            // The tool's messages are English under an English locale; this test checks its English.
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
            process.setProcessEnvironment(environment);
            process.start(tool, args);
            if (!process.waitForFinished())
                return -1;
            if (errors)
                *errors = process.readAllStandardError();
            return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        };
        QCOMPARE(run({csv, out}), 0);
        m_path = out;
        QCOMPARE(lookup("1.2.3.4"), QStringLiteral("北京市|电信"));
        QCOMPARE(lookup("1.0.0.7"), QStringLiteral("澳大利亚|CZ88.NET"));
        m_path = m_dir.filePath("wry.dll");

        QVERIFY(writeFile(csv, "1.2.3.0,1.2.3.255,a,b\n1.2.3.9,1.2.4.0,c,d\n"));
        QByteArray errors;
        QCOMPARE(run({csv, m_dir.filePath("bad.dll")}, &errors), 1);
        QVERIFY(errors.contains("overlap"));
        QVERIFY(!QFile::exists(m_dir.filePath("bad.dll")));
        QVERIFY(writeFile(csv, "1.2.3.0,1.2.3.256,a,b\n"));
        QCOMPARE(run({csv, m_dir.filePath("bad.dll")}, &errors), 1);
        QVERIFY(errors.contains("line 1"));
    }

    void csvReading() {
        QList<LocationRange> ranges;
        QString error;
        // The first three commas separate the fields; later ones belong to the area. The line end
        // \r\n must not end up in the text.
        QVERIFY(ParseLocationCsv("1.2.3.0,1.2.3.255,区,地,带,逗号\r\n", ranges, error));
        QCOMPARE(ranges.size(), 1);
        QCOMPARE(ranges[0].area, QStringLiteral("地,带,逗号"));
        QVERIFY(!ParseLocationCsv("ok\n", ranges, error));
        QVERIFY(error.contains("line 1"));
        QVERIFY(!ParseLocationCsv("\n1.2.3,1.2.3.4,a,b\n", ranges, error));
        QVERIFY(error.contains("line 2"));
        // Texts longer than their fields are cut at a character boundary.
        QByteArray bytes;
        // Seven characters take 14 bytes and the region holds 13. A cut at byte 13 would split the
        // last character, so six remain.
        QVERIFY(BuildLocationFile({range("1.2.3.0", "1.2.3.255", "一二三四五六七", "abc")}, bytes, error));
        QVERIFY(writeFile(m_path, bytes));
        QCOMPARE(lookup("1.2.3.1"), QStringLiteral("一二三四五六|abc"));
    }
};
TARNWICK_TEST(TestIpLocation)

#include "tst_IpLocation.moc"
