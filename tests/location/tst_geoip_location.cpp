// The location file built from the country database, read back as the program reads any location
// file: well-known addresses, and a random sample against libgeoip's own answer.
#include "common/TestRegistry.h"

#include "proxy/CountryNames.h"
#include "proxy/IpLocation.h"
#include "proxy/LocationLookup.h"
#include "proxy/ProxyListModel.h"
#include "proxy/ReservedAddressRanges.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <GeoIP.h>

#include <memory>
#include <sys/stat.h>

namespace {

const QString kDatabase = QStringLiteral("/usr/share/GeoIP/GeoIP.dat");

QString tool() {
    return QStringLiteral(TARNWICK_BINARY_DIR "/tools/tarnwick-mklocation");
}

QString dotted(quint32 address) {
    return QStringLiteral("%1.%2.%3.%4")
        .arg(address >> 24)
        .arg((address >> 16) & 0xFF)
        .arg((address >> 8) & 0xFF)
        .arg(address & 0xFF);
}

// The tools' messages are English under an English locale; these tests check their English.
QProcessEnvironment EnglishToolEnvironment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
    return environment;
}

// Runs the location tool; its exit code, and its messages in `output`.
int runTool(const QStringList& arguments, QString& output) {
    QProcess process;
    process.setProcessEnvironment(EnglishToolEnvironment());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(tool(), arguments);
    if (!process.waitForFinished(60000))
        return -1;
    output = QString::fromUtf8(process.readAll());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// The permission bits of the file at the path (of a link itself, not of what it points at).
int unixMode(const QString& path) {
    struct stat st{};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// "region|area" as the program finds it, "-" when it finds nothing.
QString lookup(quint32 address) {
    IpLocation location;
    if (!LookupIpLocation(dotted(address), location))
        return QStringLiteral("-");
    return location.region + u'|' + location.area;
}

} // namespace

class TestGeoIpLocationFile : public QObject {
    Q_OBJECT
    std::unique_ptr<GeoIP, decltype(&GeoIP_delete)> m_geoip{nullptr, &GeoIP_delete};
    CountryNames m_names;
    QList<LocationRange> m_reserved = ReservedAddressRanges();
    QString m_file;

    // What the file must say for the address: the name of a special-use block, or the database's
    // country named as the tool names it, or nothing where the database knows no country.
    QString expected(quint32 address) const {
        for (const LocationRange& range : m_reserved) {
            if (address >= range.start && address <= range.end)
                return range.region + u'|';
        }
        const int id = GeoIP_id_by_ipnum(m_geoip.get(), address);
        if (id <= 0)
            return QStringLiteral("-");
        return m_names.Name(QString::fromLatin1(GeoIP_code_by_id(id)),
                            QString::fromLatin1(GeoIP_name_by_id(id))) +
               u'|';
    }

private Q_SLOTS:
    void initTestCase() {
        m_geoip.reset(
            GeoIP_open(QFile::encodeName(kDatabase).constData(), GEOIP_MEMORY_CACHE | GEOIP_SILENCE));
        QVERIFY2(m_geoip, "the country database (geoip-database) is missing");
        QString error;
        QVERIFY2(m_names.Load(CountryNames::DefaultCodesFile(), CountryNames::DefaultCatalogFile(), error),
                 qPrintable(error));

        // Where the program looks for its location file; the test runner's private data folder.
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                               QStringLiteral("/Tarnwick");
        QVERIFY(QDir().mkpath(folder));
        m_file = folder + QStringLiteral("/wry.dll");
        QString output;
        QCOMPARE(runTool({QStringLiteral("--geoip"), m_file}, output), 0);
        QVERIFY2(output.contains(QStringLiteral("ranges written")), qPrintable(output));
    }

    void cleanupTestCase() { QFile::remove(m_file); }

    void wellKnownAddresses_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("place");
        QTest::newRow("Google public DNS") << "8.8.8.8"
                                           << "美国|";
        QTest::newRow("114 DNS") << "114.114.114.114"
                                 << "中国|";
        QTest::newRow("Osaka University") << "133.1.1.1"
                                          << "日本|";
        QTest::newRow("RIPE NCC") << "193.0.0.1"
                                  << "荷兰|";
        QTest::newRow("TU Berlin") << "130.149.1.1"
                                   << "德国|";
        QTest::newRow("NIC.br") << "200.160.2.3"
                                << "巴西|";
        QTest::newRow("loopback") << "127.0.0.1"
                                  << "本机地址|";
        QTest::newRow("loopback, last") << "127.255.255.255"
                                        << "本机地址|";
        QTest::newRow("private 10/8") << "10.1.2.3"
                                      << "局域网|";
        QTest::newRow("private 172.16/12") << "172.31.255.255"
                                           << "局域网|";
        QTest::newRow("just past 172.16/12") << "172.32.0.0"
                                             << "美国|";
        QTest::newRow("private 192.168/16") << "192.168.1.1"
                                            << "局域网|";
        QTest::newRow("link-local") << "169.254.10.20"
                                    << "链路本地地址|";
        QTest::newRow("shared carrier space") << "100.64.0.1"
                                              << "运营商内网|";
        QTest::newRow("this network") << "0.0.0.0"
                                      << "本网络|";
        QTest::newRow("documentation") << "198.51.100.7"
                                       << "文档示例地址|";
        QTest::newRow("benchmarking") << "198.19.0.1"
                                      << "测试网络|";
        QTest::newRow("multicast") << "224.0.0.251"
                                   << "组播地址|";
        QTest::newRow("reserved") << "240.0.0.1"
                                  << "保留地址|";
        QTest::newRow("last reserved") << "255.255.255.254"
                                       << "保留地址|";
        QTest::newRow("broadcast") << "255.255.255.255"
                                   << "广播地址|";
    }

    void wellKnownAddresses() {
        QFETCH(QString, address);
        QFETCH(QString, place);
        quint32 number = 0;
        QVERIFY(ParseDottedAddress(address, number));
        QCOMPARE(lookup(number), place);
    }

    // What the user sees: a proxy added without a description gets its country.
    void addedProxyShowsItsCountry() {
        const LocationLookup programFile;
        ProxyListModel model(&programFile);
        QCOMPARE(model.AddProxy(QStringLiteral("8.8.8.8:3128"), false), 1);
        QCOMPARE(model.GetProxyDescription(0), QStringLiteral("美国 "));
        QCOMPARE(model.AddProxy(QStringLiteral("192.168.0.10:8080"), false), 1);
        QCOMPARE(model.GetProxyDescription(1), QStringLiteral("局域网 "));
    }

    void randomSampleMatchesTheDatabase() {
        const quint32 seed = QRandomGenerator::global()->generate();
        QRandomGenerator random(seed);
        int mismatches = 0;
        QString first;
        for (int i = 0; i < 10000; ++i) {
            const quint32 address = random.generate();
            const QString want = expected(address), got = lookup(address);
            if (want != got && mismatches++ == 0)
                first = QStringLiteral("%1: file %2, database %3").arg(dotted(address), got, want);
        }
        QVERIFY2(mismatches == 0, qPrintable(QStringLiteral("%1 of 10000 differ (seed %2), first %3")
                                                 .arg(mismatches)
                                                 .arg(seed)
                                                 .arg(first)));
    }

    // Uniform addresses rarely fall near the edge of a small block; the edges of the database's
    // own blocks (and their neighbours) are where a walk or a merge would go wrong.
    void blockEdgesMatchTheDatabase() {
        const quint32 seed = QRandomGenerator::global()->generate();
        QRandomGenerator random(seed);
        for (int i = 0; i < 2000; ++i) {
            const QString sample = dotted(random.generate());
            char** range = GeoIP_range_by_ip(m_geoip.get(), sample.toLatin1().constData());
            QVERIFY(range && range[0] && range[1]);
            quint32 start = 0, end = 0;
            const bool parsed = ParseDottedAddress(QString::fromLatin1(range[0]), start) &&
                                ParseDottedAddress(QString::fromLatin1(range[1]), end);
            GeoIP_range_by_ip_delete(range);
            QVERIFY(parsed);
            for (const quint64 address :
                 {quint64(start) - 1, quint64(start), quint64(end), quint64(end) + 1}) {
                if (address > 0xFFFFFFFFu || address == 0)
                    continue; // libgeoip answers nothing for 0.0.0.0 without looking
                QVERIFY2(lookup(quint32(address)) == expected(quint32(address)),
                         qPrintable(QStringLiteral("%1 (seed %2): file %3, database %4")
                                        .arg(dotted(quint32(address)))
                                        .arg(seed)
                                        .arg(lookup(quint32(address)), expected(quint32(address)))));
            }
        }
    }

    // Every country the database can name gets a name that fits the region field whole.
    void everyCountryNameFitsItsField() {
        for (unsigned id = 1; id < GeoIP_num_countries(); ++id) {
            const QString name = m_names.Name(QString::fromLatin1(GeoIP_code_by_id(int(id))),
                                              QString::fromLatin1(GeoIP_name_by_id(int(id))));
            QVERIFY2(
                !name.isEmpty() && CountryNames::FitsRegion(name),
                qPrintable(
                    QStringLiteral("%1: \"%2\"").arg(QString::fromLatin1(GeoIP_code_by_id(int(id))), name)));
        }
    }

    void toolRefusesWhatItCannotUse_data() {
        QTest::addColumn<QString>("database");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("missing") << "missing.dat" << QByteArray();
        QTest::newRow("no database") << "garbage.dat" << QByteArray(4096, 'x');
        QTest::newRow("empty") << "empty.dat" << QByteArray("");
    }

    void toolRefusesWhatItCannotUse() {
        QFETCH(QString, database);
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath(database);
        if (!content.isNull()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        const QString output = dir.filePath(QStringLiteral("wry.dll"));
        QString messages;
        QCOMPARE(runTool({QStringLiteral("--geoip"), path, output}, messages), 1);
        QVERIFY2(messages.contains(path), qPrintable(messages));
        QVERIFY(!QFileInfo::exists(output));
    }

    // A link planted at the output is replaced by the new file, never written through: the file it
    // points at keeps its bytes and mode, and a dangling one makes no file where it points.
    void toolReplacesALinkAtTheOutput_data() {
        QTest::addColumn<bool>("dangling");
        QTest::newRow("link to a file") << false;
        QTest::newRow("dangling link") << true;
    }
    void toolReplacesALinkAtTheOutput() {
        QFETCH(bool, dangling);
        QTemporaryDir dir;
        QTemporaryDir elsewhere;
        const QString target = elsewhere.filePath(QStringLiteral("precious"));
        if (!dangling) {
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("keep me");
            file.close();
            QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        }
        const QString output = dir.filePath(QStringLiteral("wry.dll"));
        QVERIFY(QFile::link(target, output));
        const QString csv = dir.filePath(QStringLiteral("ranges.csv"));
        QFile ranges(csv);
        QVERIFY(ranges.open(QIODevice::WriteOnly));
        ranges.write("1.2.3.0,1.2.3.255,北京,电信\n");
        ranges.close();

        QString messages;
        QCOMPARE(runTool({csv, output}, messages), 0);
        const QFileInfo made(output);
        QVERIFY(!made.isSymLink());
        QVERIFY(made.isFile());
        QCOMPARE(unixMode(output), 0644);
        QFile written(output);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QVERIFY(written.read(4) == "TWLF");
        if (dangling) {
            QVERIFY(!QFileInfo::exists(target));
        } else {
            QFile kept(target);
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), QByteArray("keep me"));
            QCOMPARE(unixMode(target), 0600);
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{QStringLiteral("ranges.csv"), QStringLiteral("wry.dll")}));
    }
};
TARNWICK_TEST(TestGeoIpLocationFile)

#include "tst_geoip_location.moc"
