// The location file made from the sources a user can bring up to date: MaxMind DB country
// databases in three tree layouts, written by Debian's MaxMind DB writer, and a "start,end,country"
// CSV, each read back through the program's own reader and compared with what was written. Then
// every kind of bad input, which must leave an existing file as it was.
#include "common/TestRegistry.h"

#include "proxy/CountryNames.h"
#include "proxy/LocationFileBuilder.h"
#include "proxy/LocationLookup.h"
#include "proxy/ReservedAddressRanges.h"
#include "tools/location/CountryRange.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

QString tool() {
    return QStringLiteral(TARNWICK_BINARY_DIR "/tools/tarnwick-mklocation");
}

struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// The tools' messages are English under an English locale; these tests check their English.
QProcessEnvironment EnglishToolEnvironment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
    return environment;
}

ToolRun runTool(const QStringList& arguments, const QByteArray& input = {}) {
    QProcess process;
    process.setProcessEnvironment(EnglishToolEnvironment());
    process.start(tool(), arguments);
    ToolRun run;
    if (!process.waitForStarted(10000))
        return run;
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000))
        return run;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return run;
}

QByteArray dotted(quint32 address) {
    return QByteArray::number(address >> 24) + '.' + QByteArray::number((address >> 16) & 0xFF) + '.' +
           QByteArray::number((address >> 8) & 0xFF) + '.' + QByteArray::number(address & 0xFF);
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes a MaxMind DB database of `ranges` (write-country-mmdb.pl's input lines); the writer's
// messages on failure.
QString writeMmdb(const QString& path, const QString& layout, const QString& type, const QByteArray& ranges) {
    QProcess perl;
    perl.setProcessChannelMode(QProcess::MergedChannels);
    perl.start(
        QStringLiteral("perl"),
        {QStringLiteral(TARNWICK_SOURCE_DIR "/tests/location/write-country-mmdb.pl"), path, layout, type});
    if (!perl.waitForStarted(10000))
        return QStringLiteral("perl does not start");
    perl.write(ranges);
    perl.closeWriteChannel();
    if (!perl.waitForFinished(60000) || perl.exitStatus() != QProcess::NormalExit || perl.exitCode() != 0)
        return QStringLiteral("the MaxMind DB writer failed (libmaxmind-db-writer-perl): ") +
               QString::fromUtf8(perl.readAll());
    return {};
}

// What the databases and the CSV hold, as write-country-mmdb.pl lines. The IPv4 ranges hold range
// edges next to each other and next to gaps, two neighbours of one country, a range that is no
// network (60.0.0.0 - 60.0.0.10), a record with only a registered country, one with no country
// at all, a code iso-codes does not list, a country whose name is cut short, and space that the
// special-use blocks replace (10/8). The IPv6 range lies where 32.1.13.184 would lie if its first
// 32 bits were taken for an IPv4 address.
const QByteArray kIpv4Ranges = "1.0.0.0,1.0.0.255,country,AU,Australia\n"
                               "1.0.1.0,1.0.3.255,country,CN,China\n"
                               "1.0.4.0,1.0.7.255,country,CN,China\n"
                               "8.8.8.0,8.8.8.255,country,US,United States\n"
                               "9.9.9.9,9.9.9.9,registered,DE,Germany\n"
                               "10.0.0.0,10.0.0.255,country,FR,France\n"
                               "50.0.0.0,50.0.0.255,continent,EU\n"
                               "60.0.0.0,60.0.0.10,country,XK,Kosovo\n"
                               "80.0.0.0,80.0.0.255,country,BA,Bosnia and Herzegovina\n"
                               "223.255.255.0,223.255.255.255,country,JP,Japan\n";
const QByteArray kIpv6Ranges =
    "2001:db8::,2001:db8:ffff:ffff:ffff:ffff:ffff:ffff,country,GB,United Kingdom\n";

// The same as a DB-IP Lite CSV: IPv4 rows, then IPv6 rows; unknown space as "ZZ". Some fields in
// quotes, some lines with CR LF, as other tools write them.
const QByteArray kCountryCsv = "1.0.0.0,1.0.0.255,AU\n"
                               "1.0.1.0,1.0.3.255,CN\r\n"
                               "\"1.0.4.0\",\"1.0.7.255\",\"CN\"\n"
                               "8.8.8.0,8.8.8.255,US\n"
                               "9.9.9.9,9.9.9.9,DE\n"
                               "10.0.0.0,10.0.0.255,FR\n"
                               "50.0.0.0,50.0.0.255,ZZ\n"
                               "60.0.0.0,60.0.0.10,XK\n"
                               "80.0.0.0,80.0.0.255,ba\n"
                               "223.255.255.0,223.255.255.255,JP\n"
                               "::,1fff:ffff:ffff:ffff:ffff:ffff:ffff:ffff,ZZ\n"
                               "2001:db8::,2001:db8:ffff:ffff:ffff:ffff:ffff:ffff,GB\n";

} // namespace

class TestCountrySources : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    QString file(const QString& source) const { return m_dir.filePath(source + QStringLiteral(".dll")); }

    void makeFromMmdb(const QString& layout, const QString& type, const QByteArray& ranges) {
        const QString database = m_dir.filePath(layout + QStringLiteral(".mmdb"));
        const QString failure = writeMmdb(database, layout, type, ranges);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        const ToolRun run = runTool({QStringLiteral("--mmdb"), database, file(layout)});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY2(run.out.contains(QStringLiteral("from a %1 database").arg(type)), qPrintable(run.out));
        QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        makeFromMmdb(QStringLiteral("ipv4"), QStringLiteral("GeoLite2-Country"), kIpv4Ranges);
        makeFromMmdb(QStringLiteral("ipv6"), QStringLiteral("DBIP-Country-Lite"), kIpv4Ranges + kIpv6Ranges);
        makeFromMmdb(QStringLiteral("mapped"), QStringLiteral("GeoLite2-Country"), kIpv4Ranges + kIpv6Ranges);

        const QString csv = m_dir.filePath(QStringLiteral("countries.csv"));
        QVERIFY(writeFile(csv, kCountryCsv));
        const ToolRun run = runTool({QStringLiteral("--country-csv"), csv, file(QStringLiteral("csv"))});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY2(run.out.contains(QStringLiteral("10 IPv4 rows read, 2 IPv6 rows skipped")),
                 qPrintable(run.out));
    }

    void lookupsMatchWhatWasWritten_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("region"); // "-": no record
        const QList<std::pair<const char*, const char*>> places = {
            {"0.0.0.0", "本网络"},
            {"0.255.255.255", "本网络"},
            {"1.0.0.0", "澳大利亚"},
            {"1.0.0.255", "澳大利亚"},
            {"1.0.1.0", "中国"},
            {"1.0.4.0", "中国"},
            {"1.0.7.255", "中国"},
            {"1.0.8.0", "-"},
            {"8.8.7.255", "-"},
            {"8.8.8.8", "美国"},
            {"8.8.8.255", "美国"},
            {"9.9.9.8", "-"},
            {"9.9.9.9", "德国"},
            {"9.9.9.10", "-"},
            {"10.0.0.1", "局域网"},
            {"32.1.13.184", "-"},
            {"50.0.0.1", "-"},
            {"60.0.0.0", "科索沃"},
            {"60.0.0.10", "科索沃"},
            {"60.0.0.11", "-"},
            {"80.0.0.128", "波黑"},
            {"127.0.0.1", "本机地址"},
            {"223.255.254.255", "-"},
            {"223.255.255.0", "日本"},
            {"223.255.255.255", "日本"},
            {"224.0.0.0", "组播地址"},
            {"255.255.255.255", "广播地址"},
        };
        for (const char* source : {"ipv4", "ipv6", "mapped", "csv"}) {
            for (const auto& [address, region] : places)
                QTest::addRow("%s %s", source, address)
                    << QString::fromLatin1(source) << QString::fromLatin1(address)
                    << QString::fromUtf8(region);
        }
    }

    void lookupsMatchWhatWasWritten() {
        QFETCH(QString, source);
        QFETCH(QString, address);
        QFETCH(QString, region);
        const LocationLookup lookup(file(source));
        QString foundRegion, foundArea;
        const bool found = lookup.Lookup(address, foundRegion, foundArea);
        QCOMPARE(found ? foundRegion : QStringLiteral("-"), region);
        QCOMPARE(foundArea, QString());
    }

    // Every source makes the same file, byte for byte; neighbours of one country are one record.
    void everySourceMakesTheSameFile() {
        const QByteArray csv = readFile(file(QStringLiteral("csv")));
        QVERIFY(csv.startsWith("TWLF"));
        for (const char* source : {"ipv4", "ipv6", "mapped"})
            QVERIFY2(readFile(file(QString::fromLatin1(source))) == csv, source);
        // The records after the first filler: the 7 countries left (China's two neighbours as one,
        // France's range under 10/8) and the special-use blocks.
        const auto byte = [&](int i) { return quint32(quint8(csv[i])); };
        QCOMPARE(byte(4) | byte(5) << 8 | byte(6) << 16 | byte(7) << 24,
                 quint32(1 + 7 + ReservedAddressRanges().size()));
        QCOMPARE(byte(10) | byte(11) << 8, quint32(kPackedRecordLength));
    }

    // Two thousand random ranges of random sizes (one address to a million), with and without gaps
    // between them, as a database and as a CSV: every range's first and last address, the
    // addresses beside them and one within give what was written.
    void randomRangesMatchWhatWasWritten() {
        const quint32 seed = QRandomGenerator::global()->generate();
        QRandomGenerator random(seed);
        const QStringList codes = QStringList{"US", "CN", "DE", "JP", "BR", "IN", "RU", "ZA", "AU", "MX"};
        QList<CountryRange> written;
        QByteArray ranges, csv;
        quint64 next = 0x01000000;
        while (written.size() < 2000) {
            const quint64 size = 1 + random.bounded(quint32(1) << random.bounded(21));
            if (next + size - 1 > 0xDFFFFFFF)
                break;
            const CountryRange range{quint32(next), quint32(next + size - 1),
                                     codes[random.bounded(int(codes.size()))]};
            written.append(range);
            const QByteArray line = dotted(range.start) + ',' + dotted(range.end) + ',';
            ranges += line + "country," + range.code.toLatin1() + '\n';
            csv += line + range.code.toLatin1() + '\n';
            next += size + (random.bounded(2) ? 0 : random.bounded(5000u));
        }
        const QString database = m_dir.filePath(QStringLiteral("random.mmdb"));
        const QString failure =
            writeMmdb(database, QStringLiteral("ipv6"), QStringLiteral("GeoLite2-Country"), ranges);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        const QString fromDatabase = m_dir.filePath(QStringLiteral("random-mmdb.dll"));
        const QString fromCsv = m_dir.filePath(QStringLiteral("random-csv.dll"));
        QCOMPARE(runTool({QStringLiteral("--mmdb"), database, fromDatabase}).exitCode, 0);
        QCOMPARE(runTool({QStringLiteral("--country-csv"), QStringLiteral("-"), fromCsv}, csv).exitCode, 0);
        QCOMPARE(readFile(fromCsv), readFile(fromDatabase));

        CountryNames names;
        QString error;
        QVERIFY2(names.Load(CountryNames::DefaultCodesFile(), CountryNames::DefaultCatalogFile(), error),
                 qPrintable(error));
        const QList<LocationRange> reserved = ReservedAddressRanges();
        const auto expected = [&](quint32 address) {
            for (const LocationRange& range : reserved) {
                if (address >= range.start && address <= range.end)
                    return range.region;
            }
            const auto after = std::upper_bound(written.cbegin(), written.cend(), address,
                                                [](quint32 a, const CountryRange& r) { return a < r.start; });
            if (after == written.cbegin() || std::prev(after)->end < address)
                return QStringLiteral("-");
            return names.Name(std::prev(after)->code, QString());
        };
        const LocationLookup lookup(fromDatabase);
        for (const CountryRange& range : written) {
            const quint32 within = range.start + random.bounded(range.end - range.start + 1);
            for (const quint32 address : {range.start - 1, range.start, within, range.end, range.end + 1}) {
                QString region, area;
                const QString found = lookup.Lookup(QString::fromLatin1(dotted(address)), region, area)
                                          ? region
                                          : QStringLiteral("-");
                QVERIFY2(found == expected(address),
                         qPrintable(QStringLiteral("%1 (seed %2): file %3, written %4")
                                        .arg(QString::fromLatin1(dotted(address)))
                                        .arg(seed)
                                        .arg(found, expected(address))));
            }
        }
    }

    void csvFromStandardInput() {
        const QString output = m_dir.filePath(QStringLiteral("stdin.dll"));
        const ToolRun run =
            runTool({QStringLiteral("--country-csv"), QStringLiteral("-"), output}, kCountryCsv);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(readFile(output), readFile(file(QStringLiteral("csv"))));
    }

    void badInputLeavesTheFileAsItWas_data() {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QByteArray>("content"); // null: no file
        QTest::addColumn<QString>("message");
        const QString csv = QStringLiteral("--country-csv"), mmdb = QStringLiteral("--mmdb");
        QTest::newRow("csv: two fields")
            << csv << QByteArray("1.0.0.0,1.0.0.255\n") << "countries: line 1: expected start,end,country";
        QTest::newRow("csv: four fields")
            << csv << QByteArray("1.0.0.0,1.0.0.255,AU\n1.0.1.0,1.0.1.255,AU,x\n")
            << "countries: line 2: expected start,end,country";
        QTest::newRow("csv: no address") << csv << QByteArray("\n# comment\n1.0.0.256,1.0.1.0,AU\n")
                                         << "countries: line 3: \"1.0.0.256\" is no IP address";
        QTest::newRow("csv: short address")
            << csv << QByteArray("1.0.0,1.0.1.0,AU\n") << "line 1: \"1.0.0\" is no IP address";
        QTest::newRow("csv: no IPv6 address")
            << csv << QByteArray("1.0.0.0,1.0.0.255,AU\n2001:db8::g,2001:db8::1,GB\n")
            << "line 2: \"2001:db8::g\" is no IP address";
        QTest::newRow("csv: control bytes")
            << csv << QByteArray("1.0.0.\x01\x1b,1.0.0.9,AU\n") << "line 1: \"1.0.0.??\" is no IP address";
        QTest::newRow("csv: mixed versions") << csv << QByteArray("1.0.0.0,2001:db8::,AU\n")
                                             << "line 1: the range mixes an IPv4 and an IPv6 address";
        QTest::newRow("csv: no country code") << csv << QByteArray("1.0.0.0,1.0.0.255,AUS\n")
                                              << "line 1: \"AUS\" is no two-letter country code";
        QTest::newRow("csv: reversed")
            << csv << QByteArray("1.0.0.255,1.0.0.0,AU\n") << "line 1: the range ends before it starts";
        QTest::newRow("csv: reversed IPv6")
            << csv << QByteArray("1.0.0.0,1.0.0.255,AU\n2001:db8::9,2001:db8::1,GB\n")
            << "line 2: the range ends before it starts";
        QTest::newRow("csv: overlap") << csv << QByteArray("1.0.0.0,1.0.0.255,AU\n1.0.0.255,1.0.1.255,CN\n")
                                      << "line 2: the range overlaps the one on line 1";
        QTest::newRow("csv: out of order")
            << csv << QByteArray("1.0.1.0,1.0.1.255,CN\n1.0.0.0,1.0.0.255,AU\n")
            << "line 2: the range lies before the one on line 1";
        QTest::newRow("csv: IPv6 only")
            << csv << QByteArray("2001:db8::,2001:db8::ff,GB\n") << "countries holds no IPv4 rows";
        QTest::newRow("csv: compressed") << csv << QByteArray("\x1f\x8b\x08\x00\x00\x00\x00\x00", 8)
                                         << "countries is compressed with gzip";
        QTest::newRow("csv: missing") << csv << QByteArray() << "cannot read";
        QTest::newRow("mmdb: a CSV") << mmdb << kCountryCsv << "countries is no MaxMind DB database";
        QTest::newRow("mmdb: empty") << mmdb << QByteArray("") << "countries is no MaxMind DB database";
        QTest::newRow("mmdb: compressed") << mmdb << QByteArray("\x1f\x8b\x08\x00\x00\x00\x00\x00", 8)
                                          << "countries is compressed with gzip";
        QTest::newRow("mmdb: missing") << mmdb << QByteArray() << "cannot read";
        // Filled in from a real database below.
        QTest::newRow("mmdb: truncated")
            << mmdb << QByteArray("truncated")
            << "countries is no MaxMind DB database, or a damaged or truncated one";
        QTest::newRow("mmdb: damaged tree")
            << mmdb << QByteArray("damaged") << "countries: the search tree is damaged";
        QTest::newRow("mmdb: looping tree")
            << mmdb << QByteArray("looping") << "countries: the search tree is damaged";
        QTest::newRow("mmdb: no country")
            << mmdb << QByteArray("no country") << "countries holds no country for any IPv4 address";
    }

    void badInputLeavesTheFileAsItWas() {
        QFETCH(QString, option);
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString input = dir.filePath(QStringLiteral("countries"));
        const QByteArray database = readFile(m_dir.filePath(QStringLiteral("ipv6.mmdb")));
        QVERIFY(!database.isEmpty());
        if (content == "truncated") {
            content = database.left(database.size() / 2);
        } else if (content == "damaged") {
            // The root node's records (24 bits each) point far beyond the tree and the data.
            content = database;
            content.replace(0, 6, QByteArray(6, '\xFF'));
        } else if (content == "looping") {
            // The root's left record leads to node 1, whose left record leads back to itself
            // (libmaxminddb itself refuses a record that leads back to the root).
            content = database;
            content.replace(0, 3, QByteArray("\0\0\1", 3));
            content.replace(6, 3, QByteArray("\0\0\1", 3));
        } else if (content == "no country") {
            QVERIFY(writeMmdb(input, QStringLiteral("ipv6"), QStringLiteral("GeoLite2-ASN"),
                              "1.0.0.0,1.0.0.255,continent,EU\n")
                        .isEmpty());
            content = readFile(input);
        }
        if (!content.isNull())
            QVERIFY(writeFile(input, content));
        const QString output = dir.filePath(QStringLiteral("wry.dll"));
        QVERIFY(writeFile(output, "the user's file"));

        const ToolRun run = runTool({option, input, output});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.startsWith(QStringLiteral("tarnwick-mklocation: ")) && run.err.count(u'\n') == 1 &&
                     run.err.endsWith(u'\n') && run.err.contains(message),
                 qPrintable(run.err));
        QCOMPARE(readFile(output), QByteArray("the user's file"));
    }

    void commandLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out"); // in standard output; "" for none at all
        QTest::newRow("version") << QStringList{QStringLiteral("--version")} << 0
                                 << QStringLiteral("tarnwick-mklocation " TARNWICK_VERSION "\n");
        QTest::newRow("help") << QStringList{QStringLiteral("--help")} << 0
                              << QStringLiteral("--country-csv FILE");
        QTest::newRow("nothing") << QStringList{} << 2 << QString();
        QTest::newRow("unknown option")
            << QStringList{QStringLiteral("--csv"), QStringLiteral("a"), QStringLiteral("b")} << 2
            << QString();
        QTest::newRow("mmdb without output")
            << QStringList{QStringLiteral("--mmdb"), QStringLiteral("a.mmdb")} << 2 << QString();
        QTest::newRow("country csv, too many")
            << QStringList{QStringLiteral("--country-csv"), QStringLiteral("a"), QStringLiteral("b"),
                           QStringLiteral("c")}
            << 2 << QString();
    }

    void commandLine() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        const ToolRun run = runTool(arguments);
        QCOMPARE(run.exitCode, exitCode);
        if (exitCode == 0) {
            QVERIFY2(run.out.contains(out), qPrintable(run.out));
            QVERIFY(run.err.isEmpty());
        } else {
            QVERIFY(run.out.isEmpty());
            QVERIFY2(run.err.startsWith(QStringLiteral("Usage: tarnwick-mklocation")), qPrintable(run.err));
        }
    }

    // The manual page is made from the help: it names every source and where the user's file goes.
    void helpDescribesEverySource() {
        const ToolRun run = runTool({QStringLiteral("--help")});
        for (const char* text :
             {"RANGES.csv OUTPUT", "--country-csv COUNTRIES.csv OUTPUT", "--mmdb COUNTRIES.mmdb OUTPUT",
              "--geoip [GeoIP.dat] OUTPUT", "IP-to-Country Lite", "GeoLite2-Country", "registered country",
              "~/.local/share/Tarnwick/wry.dll", "--version"})
            QVERIFY2(run.out.contains(QString::fromUtf8(text)), text);
    }
};
TARNWICK_TEST(TestCountrySources)

#include "tst_country_sources.moc"
