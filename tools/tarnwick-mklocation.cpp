// Builds a location file ("wry.dll") for the program, either from a CSV list of address ranges
//   tarnwick-mklocation ranges.csv wry.dll
// (each line "start,end,region,area": UTF-8, dotted IPv4 addresses, the end inclusive; blank lines
// and lines starting with "#" are skipped; "-" reads the list from standard input), or from the
// country database of libgeoip with the Chinese country names of iso-codes
//   tarnwick-mklocation --geoip [GeoIP.dat] wry.dll
// which walks the database block by block, names each block after its country (an empty area),
// and gives the blocks of private, loopback and other special-use space names of their own.
// The output is written whole in place of whatever is at its path: a link there is replaced by the
// new file, never written through.
#include "proxy/CountryNames.h"
#include "proxy/LocationFileBuilder.h"
#include "proxy/ReservedAddressRanges.h"
#include "util/AtomicFileWrite.h"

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
    std::fprintf(stderr, "tarnwick-mklocation: warning: %s\n", message.toUtf8().constData());
}

bool readCsvRanges(const QString& path, QList<LocationRange>& ranges, QString& error) {
    QFile input;
    const bool opened = path == QLatin1String("-")
                            ? input.open(stdin, QIODevice::ReadOnly)
                            : (input.setFileName(path), input.open(QIODevice::ReadOnly));
    if (!opened) {
        error = QStringLiteral("cannot read %1: %2").arg(path, input.errorString());
        return false;
    }
    return ParseLocationCsv(QString::fromUtf8(input.readAll()), ranges, error);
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
    for (const QString& name : tooLong)
        warn(QStringLiteral("\"%1\" is cut to the region field").arg(name));
    return regions;
}

// Every block of the database in address order, each found by one lookup that also gives the
// block's size, so the walk takes as many lookups as the database has blocks.
bool readCountryRanges(const QString& database, QList<LocationRange>& ranges, QString& error) {
    const std::unique_ptr<GeoIP, decltype(&GeoIP_delete)> geoip(
        GeoIP_open(QFile::encodeName(database).constData(), GEOIP_MEMORY_CACHE | GEOIP_SILENCE),
        &GeoIP_delete);
    if (!geoip) {
        error = QStringLiteral("cannot open the country database %1").arg(database);
        return false;
    }
    if (GeoIP_database_edition(geoip.get()) != GEOIP_COUNTRY_EDITION) {
        error = QStringLiteral("%1 is no IPv4 country database").arg(database);
        return false;
    }
    CountryNames names;
    QString namesError;
    if (!names.Load(CountryNames::DefaultCodesFile(), CountryNames::DefaultCatalogFile(), namesError))
        warn(namesError + QStringLiteral("\n(English names stand in for missing Chinese ones)"));
    const std::vector<QString> regions = countryRegions(names);

    quint64 address = 0;
    while (address <= 0xFFFFFFFFu) {
        GeoIPLookup lookup{};
        // The library answers "unknown" for 0.0.0.0 without searching; 0.0.0.1 lies in its block.
        const int id = GeoIP_id_by_ipnum_gl(geoip.get(),
                                            static_cast<unsigned long>(address == 0 ? 1 : address), &lookup);
        if (lookup.netmask < 1 || lookup.netmask > 32) {
            error = QStringLiteral("%1 is damaged (a block of prefix length %2)")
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

int usage() {
    std::fprintf(stderr, "usage: tarnwick-mklocation RANGES.csv OUTPUT\n"
                         "       tarnwick-mklocation --geoip [GeoIP.dat] OUTPUT\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool geoip = args.size() >= 2 && args[1] == QLatin1String("--geoip");
    if (geoip ? (args.size() != 3 && args.size() != 4) : args.size() != 3)
        return usage();
    const QString output = args.last();

    QList<LocationRange> ranges;
    QString error;
    const bool read =
        geoip ? readCountryRanges(args.size() == 4 ? args[2] : QString::fromLatin1(kDefaultDatabase), ranges,
                                  error)
              : readCsvRanges(args[1], ranges, error);
    // Country ranges have no area: their records are packed.
    QByteArray file;
    if (!read || !BuildLocationFile(ranges, file, error,
                                    geoip ? LocationFileLayout::Packed : LocationFileLayout::Standard))
        return fail(error);

    // In place of whatever is at the path: a link there is replaced, never written through.
    if (!WriteFileAtomically(output, file, 0644))
        return fail(
            QStringLiteral("cannot write %1: %2").arg(output, QString::fromLocal8Bit(std::strerror(errno))));
    std::printf("%lld ranges written to %s\n", static_cast<long long>(ranges.size()), qPrintable(output));
    return 0;
}
