// Builds a location file ("wry.dll") for the program from one of four sources:
//   tarnwick-mklocation ranges.csv wry.dll
// a CSV list of address ranges (each line "start,end,region,area": UTF-8, dotted IPv4 addresses,
// the end inclusive; blank lines and lines starting with "#" are skipped);
//   tarnwick-mklocation --country-csv countries.csv wry.dll
// a "start,end,country" list of two-letter codes, the shape of DB-IP's free IP-to-Country Lite CSV
// (its IPv6 rows are checked and skipped: the file holds IPv4 ranges only);
//   tarnwick-mklocation --mmdb countries.mmdb wry.dll
// a MaxMind DB country database (DB-IP's IP-to-Country Lite, GeoLite2-Country) through libmaxminddb;
//   tarnwick-mklocation --geoip [GeoIP.dat] wry.dll
// the legacy country database of libgeoip, walked block by block. "-" reads either CSV from
// standard input. The three country sources name each range after its country, with the Chinese
// names of iso-codes (an empty area), and give the blocks of private, loopback and other
// special-use space names of their own.
// The output is written whole in place of whatever is at its path: a link there is replaced by the
// new file, never written through. Nothing is written unless all of the input was read.
#include "proxy/CountryNames.h"
#include "proxy/LocationFileBuilder.h"
#include "proxy/ReservedAddressRanges.h"
#include "tools/location/CountryCsvReader.h"
#include "tools/location/CountryRegions.h"
#include "tools/location/MmdbCountryReader.h"
#include "util/AtomicFileWrite.h"
#include "util/Translation.h"

#include <QCoreApplication>
#include <QFile>
#include <QSet>

#include <GeoIP.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

const char* const kDefaultDatabase = "/usr/share/GeoIP/GeoIP.dat";

int fail(const QString& message) {
    std::fprintf(stderr, "tarnwick-mklocation: %s\n", message.toUtf8().constData());
    return 1;
}

void warn(const QString& message) {
    std::fprintf(
        stderr, "tarnwick-mklocation: %s\n",
        QCoreApplication::translate("tarnwick-mklocation", "warning: %1").arg(message).toUtf8().constData());
}

void printLine(const QString& text) {
    std::printf("%s\n", text.toUtf8().constData());
}

// The whole of the file at `path`, or of standard input for "-".
bool readInput(const QString& path, QByteArray& bytes, QString& error) {
    QFile input;
    const bool opened = path == QLatin1String("-")
                            ? input.open(stdin, QIODevice::ReadOnly)
                            : (input.setFileName(path), input.open(QIODevice::ReadOnly));
    if (!opened) {
        error = QCoreApplication::translate("tarnwick-mklocation", "cannot read %1: %2")
                    .arg(path, input.errorString());
        return false;
    }
    bytes = input.readAll();
    if (input.error() != QFileDevice::NoError) {
        error = QCoreApplication::translate("tarnwick-mklocation", "cannot read %1: %2")
                    .arg(path, input.errorString());
        return false;
    }
    return true;
}

// The downloads come compressed; a compressed file read as it is would fail on its first line.
bool isGzip(const QByteArray& bytes) {
    return bytes.startsWith("\x1f\x8b");
}

QString gzipError(const QString& path, const QString& howToUnpack) {
    return QCoreApplication::translate("tarnwick-mklocation",
                                       "%1 is compressed with gzip: unpack it first (%2)")
        .arg(path, howToUnpack);
}

bool readCsvRanges(const QString& path, QList<LocationRange>& ranges, QString& error) {
    QByteArray bytes;
    return readInput(path, bytes, error) && ParseLocationCsv(QString::fromUtf8(bytes), ranges, error);
}

CountryNames loadCountryNames() {
    CountryNames names;
    QString error;
    if (!names.Load(CountryNames::DefaultCodesFile(), CountryNames::DefaultCatalogFile(), error))
        warn(error + QCoreApplication::translate("tarnwick-mklocation",
                                                 "\n(English names stand in for missing Chinese ones)"));
    return names;
}

void warnCutNames(const QSet<QString>& names) {
    for (const QString& name : names)
        warn(QCoreApplication::translate("tarnwick-mklocation", "\"%1\" is cut to the region field")
                 .arg(name));
}

bool readCountryCsvRanges(const QString& path, QList<LocationRange>& ranges, QString& error) {
    QByteArray bytes;
    if (!readInput(path, bytes, error))
        return false;
    if (isGzip(bytes)) {
        error = gzipError(path, QStringLiteral("zcat FILE | tarnwick-mklocation --country-csv - OUTPUT"));
        return false;
    }
    QList<CountryRange> countries;
    CountryCsvSummary summary;
    const bool read = ReadCountryCsv(bytes, countries, summary, error);
    bytes.clear();
    if (!read) {
        error = QStringLiteral("%1: %2").arg(path, error);
        return false;
    }
    if (summary.ipv4Rows == 0) {
        error = QCoreApplication::translate("tarnwick-mklocation", "%1 holds no IPv4 rows").arg(path);
        return false;
    }
    printLine(QCoreApplication::translate(
                  "tarnwick-mklocation",
                  "%1 IPv4 rows read, %2 IPv6 rows skipped (the location file holds IPv4 ranges only)")
                  .arg(summary.ipv4Rows)
                  .arg(summary.ipv6Rows));
    const CountryNames names = loadCountryNames();
    CountryRegions regions(names);
    ranges = CountryLocationRanges(countries, regions);
    warnCutNames(regions.CutNames());
    return true;
}

bool readMmdbRanges(const QString& path, QList<LocationRange>& ranges, QString& error) {
    MmdbCountries countries;
    if (!ReadMmdbCountries(path, countries, error)) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly) && isGzip(file.read(2)))
            error = gzipError(path, QStringLiteral("gunzip -k FILE"));
        return false;
    }
    printLine(
        QCoreApplication::translate("tarnwick-mklocation", "%1 IPv4 country ranges read from a %2 database")
            .arg(countries.ranges.size())
            .arg(countries.databaseType));
    const CountryNames names = loadCountryNames();
    CountryRegions regions(names);
    ranges = CountryLocationRanges(countries.ranges, regions, countries.names);
    warnCutNames(regions.CutNames());
    return true;
}

// The region text of every country number the database can give.
std::vector<QString> countryRegions(const CountryNames& names) {
    std::vector<QString> regions(GeoIP_num_countries());
    QSet<QString> tooLong;
    for (size_t id = 1; id < regions.size(); ++id) {
        const QString code = QString::fromLatin1(GeoIP_code_by_id(int(id)));
        regions[id] = names.Name(code, QString::fromLatin1(GeoIP_name_by_id(int(id))));
        if (!CountryNames::FitsRegion(regions[id]))
            tooLong.insert(regions[id]);
    }
    warnCutNames(tooLong);
    return regions;
}

// Every block of the database in address order, each found by one lookup that also gives the
// block's size, so the walk takes as many lookups as the database has blocks.
bool readCountryRanges(const QString& database, QList<LocationRange>& ranges, QString& error) {
    const std::unique_ptr<GeoIP, decltype(&GeoIP_delete)> geoip(
        GeoIP_open(QFile::encodeName(database).constData(), GEOIP_MEMORY_CACHE | GEOIP_SILENCE),
        &GeoIP_delete);
    if (!geoip) {
        error = QCoreApplication::translate("tarnwick-mklocation", "cannot open the country database %1")
                    .arg(database);
        return false;
    }
    if (GeoIP_database_edition(geoip.get()) != GEOIP_COUNTRY_EDITION) {
        error = QCoreApplication::translate("tarnwick-mklocation", "%1 is no IPv4 country database")
                    .arg(database);
        return false;
    }
    const std::vector<QString> regions = countryRegions(loadCountryNames());

    quint64 address = 0;
    while (address <= 0xFFFFFFFFu) {
        GeoIPLookup lookup{};
        // The library answers "unknown" for 0.0.0.0 without searching; 0.0.0.1 lies in its block.
        const int id = GeoIP_id_by_ipnum_gl(geoip.get(),
                                            static_cast<unsigned long>(address == 0 ? 1 : address), &lookup);
        if (lookup.netmask < 1 || lookup.netmask > 32) {
            error = QCoreApplication::translate("tarnwick-mklocation",
                                                "%1 is damaged (a block of prefix length %2)")
                        .arg(database)
                        .arg(lookup.netmask);
            return false;
        }
        const quint64 end = address | ((quint64(1) << (32 - lookup.netmask)) - 1);
        if (id > 0 && size_t(id) < regions.size()) {
            LocationRange range;
            range.start = quint32(address);
            range.end = quint32(end);
            range.region = regions[size_t(id)];
            AppendLocationRange(ranges, range);
        }
        address = end + 1;
    }
    ranges = OverlayLocationRanges(ranges, ReservedAddressRanges());
    return true;
}

const char* const kUsage =
    QT_TRANSLATE_NOOP("tarnwick-mklocation", "Usage: tarnwick-mklocation RANGES.csv OUTPUT\n"
                                             "  or:  tarnwick-mklocation --country-csv COUNTRIES.csv OUTPUT\n"
                                             "  or:  tarnwick-mklocation --mmdb COUNTRIES.mmdb OUTPUT\n"
                                             "  or:  tarnwick-mklocation --geoip [GeoIP.dat] OUTPUT\n");

QString usageText() {
    return QCoreApplication::translate("tarnwick-mklocation", kUsage);
}

// Also the source of the manual page (help2man).
void printHelp() {
    const QString help = QCoreApplication::translate(
        "tarnwick-mklocation",
        "Make the IP location file of Tarnwick (wry.dll), which gives each proxy the place of its\n"
        "IPv4 address.\n"
        "\n"
        "Sources:\n"
        "  RANGES.csv           one \"start,end,region,area\" line per range: UTF-8, dotted IPv4\n"
        "                       addresses, the end inclusive; \"#\" starts a comment line\n"
        "  --country-csv FILE   a \"start,end,country\" list with two-letter country codes, the\n"
        "                       shape of DB-IP's free IP-to-Country Lite CSV; its IPv6 rows are\n"
        "                       checked and skipped (the location file holds IPv4 ranges only);\n"
        "                       the rows must be in address order; ZZ marks unknown space\n"
        "  --mmdb FILE          a MaxMind DB country database, such as DB-IP's IP-to-Country Lite\n"
        "                       or GeoLite2-Country, read through libmaxminddb: each range gets\n"
        "                       the country of its record, else its registered country\n"
        "  --geoip [FILE]       the legacy GeoIP country database read through libgeoip\n"
        "                       (default %1)\n"
        "\n"
        "Options:\n"
        "  --help               display this help and exit\n"
        "  --version            output version information and exit\n"
        "\n"
        "A FILE of \"-\" reads either CSV from standard input. The country sources name each\n"
        "range after its country in Chinese (iso-codes) and give private, loopback and other\n"
        "special-use blocks names of their own. OUTPUT is replaced whole, and only when all of\n"
        "the input was read: after an error an existing OUTPUT stays as it was. The program looks\n"
        "for the file in ~/.local/share/Tarnwick/wry.dll before the one the package installs.\n"
        "The databases come compressed: unpack a .mmdb.gz file first (gunzip).\n"
        "\n"
        "Examples:\n"
        "  tarnwick-mklocation --mmdb dbip-country-lite-2027-01.mmdb ~/.local/share/Tarnwick/wry.dll\n"
        "\n"
        "  zcat dbip-country-lite-2027-01.csv.gz | tarnwick-mklocation --country-csv - wry.dll\n"
        "\n"
        "Exit status:\n"
        "  0 when the file was written, 1 when it was not, 2 for a bad command line.\n");
    std::fputs((usageText() + help.arg(QString::fromLatin1(kDefaultDatabase))).toUtf8().constData(), stdout);
}

int usage() {
    std::fputs((usageText() +
                QCoreApplication::translate("tarnwick-mklocation",
                                            "Try 'tarnwick-mklocation --help' for more information.\n"))
                   .toUtf8()
                   .constData(),
               stderr);
    return 2;
}

// The source named on the command line.
enum class Source { Ranges, CountryCsv, Mmdb, GeoIp };

} // namespace

int main(int argc, char** argv) {
    DropQtLocaleNotice();
    QCoreApplication app(argc, argv);
    InstallTranslations();
    const QStringList args = app.arguments();
    if (args.size() == 2 && args[1] == QLatin1String("--help")) {
        printHelp();
        return 0;
    }
    if (args.size() == 2 && args[1] == QLatin1String("--version")) {
        std::printf("tarnwick-mklocation " TARNWICK_VERSION "\n");
        return 0;
    }
    const QString option = args.value(1);
    Source source = Source::Ranges;
    if (option == QLatin1String("--country-csv"))
        source = Source::CountryCsv;
    else if (option == QLatin1String("--mmdb"))
        source = Source::Mmdb;
    else if (option == QLatin1String("--geoip"))
        source = Source::GeoIp;
    else if (option.startsWith(u'-') && option != QLatin1String("-"))
        return usage();
    const bool argumentsFit = source == Source::Ranges  ? args.size() == 3
                              : source == Source::GeoIp ? args.size() == 3 || args.size() == 4
                                                        : args.size() == 4;
    if (!argumentsFit)
        return usage();
    const QString output = args.last();

    QList<LocationRange> ranges;
    QString error;
    bool read = false;
    switch (source) {
    case Source::Ranges:
        read = readCsvRanges(args[1], ranges, error);
        break;
    case Source::CountryCsv:
        read = readCountryCsvRanges(args[2], ranges, error);
        break;
    case Source::Mmdb:
        read = readMmdbRanges(args[2], ranges, error);
        break;
    case Source::GeoIp:
        read = readCountryRanges(args.size() == 4 ? args[2] : QString::fromLatin1(kDefaultDatabase), ranges,
                                 error);
        break;
    }
    // Country ranges have no area: their records are packed.
    QByteArray file;
    if (!read || !BuildLocationFile(ranges, file, error,
                                    source == Source::Ranges ? LocationFileLayout::Standard
                                                             : LocationFileLayout::Packed))
        return fail(error);

    // In place of whatever is at the path: a link there is replaced, never written through.
    if (!WriteFileAtomically(output, file, 0644))
        return fail(QCoreApplication::translate("tarnwick-mklocation", "cannot write %1: %2")
                        .arg(output, QString::fromLocal8Bit(std::strerror(errno))));
    printLine(QCoreApplication::translate("tarnwick-mklocation", "%1 ranges written to %2")
                  .arg(ranges.size())
                  .arg(output));
    return 0;
}
