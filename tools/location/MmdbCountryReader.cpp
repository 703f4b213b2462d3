#include "tools/location/MmdbCountryReader.h"

#include <QCoreApplication>
#include <QFile>

#include <maxminddb.h>

#include <cstdint>
#include <vector>

namespace {

// A record of a search node: another node, empty space, or data.
struct Record {
    uint8_t type = MMDB_RECORD_TYPE_SEARCH_NODE;
    uint64_t value = 0; // the node number of a search node
    MMDB_entry_s entry{};
};

// A node still to be walked: the record leading to it and the IPv4 prefix it covers.
struct Pending {
    Record record;
    quint32 address = 0;
    int depth = 0; // prefix length
};

class TreeWalk {
public:
    TreeWalk(MMDB_s& db, MmdbCountries& countries) : m_db(db), m_countries(countries) {}

    // The record reached from the root along `bits` (false: left). Stops early at a record that is
    // no search node: that record then covers everything below the path.
    bool Follow(const std::vector<bool>& bits, Record& record, QString& error) {
        record = Record{};
        for (const bool right : bits) {
            if (record.type != MMDB_RECORD_TYPE_SEARCH_NODE)
                break;
            if (!next(record, right, record, error))
                return false;
        }
        return true;
    }

    // Adds the ranges below `root`, the record of the IPv4 space's top, in address order.
    bool WalkIpv4(const Record& root, QString& error) {
        std::vector<Pending> stack{{root, 0, 0}};
        while (!stack.empty()) {
            const Pending pending = stack.back();
            stack.pop_back();
            const quint32 end = pending.address | quint32(0xFFFFFFFFull >> pending.depth);
            switch (pending.record.type) {
            case MMDB_RECORD_TYPE_EMPTY:
                break;
            case MMDB_RECORD_TYPE_DATA:
                if (!addRange(pending.address, end, pending.record.entry, error))
                    return false;
                break;
            case MMDB_RECORD_TYPE_SEARCH_NODE: {
                if (pending.depth == 32 || ++m_nodesWalked > m_db.metadata.node_count) {
                    error = QCoreApplication::translate(
                        "MmdbCountryReader", "the search tree is damaged (it goes deeper than an address, or "
                                             "walks more nodes than it holds)");
                    return false;
                }
                Record left, right;
                if (!next(pending.record, false, left, error) || !next(pending.record, true, right, error))
                    return false;
                // The left half first: it is taken from the stack first.
                stack.push_back({right, pending.address | (0x80000000u >> pending.depth), pending.depth + 1});
                stack.push_back({left, pending.address, pending.depth + 1});
                break;
            }
            default:
                error = QCoreApplication::translate(
                    "MmdbCountryReader", "the search tree is damaged (a record points outside the file)");
                return false;
            }
        }
        return true;
    }

private:
    bool next(const Record& node, bool right, Record& child, QString& error) {
        MMDB_search_node_s read{};
        const int status = MMDB_read_node(&m_db, uint32_t(node.value), &read);
        if (status != MMDB_SUCCESS) {
            error = QCoreApplication::translate("MmdbCountryReader", "the search tree is damaged: %1")
                        .arg(QString::fromUtf8(MMDB_strerror(status)));
            return false;
        }
        child.type = right ? read.right_record_type : read.left_record_type;
        child.value = right ? read.right_record : read.left_record;
        child.entry = right ? read.right_record_entry : read.left_record_entry;
        return true;
    }

    bool addRange(quint32 start, quint32 end, MMDB_entry_s entry, QString& error) {
        auto found = m_codes.constFind(entry.offset);
        if (found == m_codes.cend()) {
            QString code;
            if (!readCountry(entry, code, error))
                return false;
            found = m_codes.insert(entry.offset, code);
        }
        if (found.value().isEmpty())
            return true;
        if (!m_countries.ranges.isEmpty()) {
            CountryRange& last = m_countries.ranges.last();
            if (last.end + 1 == start && last.code == found.value()) {
                last.end = end;
                return true;
            }
        }
        m_countries.ranges.append({start, end, found.value()});
        return true;
    }

    // A text of the record's map at `path`; empty where the record has none.
    static bool readText(MMDB_entry_s& entry, const char* const* path, QString& text, QString& error) {
        MMDB_entry_data_s data{};
        const int status = MMDB_aget_value(&entry, &data, path);
        if (status == MMDB_LOOKUP_PATH_DOES_NOT_MATCH_DATA_ERROR || status == MMDB_INVALID_LOOKUP_PATH_ERROR)
            return true;
        if (status != MMDB_SUCCESS) {
            error = QCoreApplication::translate("MmdbCountryReader", "a record is damaged: %1")
                        .arg(QString::fromUtf8(MMDB_strerror(status)));
            return false;
        }
        if (data.has_data && data.type == MMDB_DATA_TYPE_UTF8_STRING)
            text = QString::fromUtf8(data.utf8_string, qsizetype(data.data_size));
        return true;
    }

    bool readCountry(MMDB_entry_s& entry, QString& code, QString& error) {
        for (const char* key : {"country", "registered_country"}) {
            const char* const codePath[] = {key, "iso_code", nullptr};
            if (!readText(entry, codePath, code, error))
                return false;
            if (code.isEmpty())
                continue;
            code = code.toUpper();
            if (!m_countries.names.contains(code)) {
                QString name;
                for (const char* language : {"zh-CN", "en"}) {
                    const char* const namePath[] = {key, "names", language, nullptr};
                    if (!readText(entry, namePath, name, error))
                        return false;
                    if (!name.isEmpty())
                        break;
                }
                m_countries.names.insert(code, name);
            }
            return true;
        }
        return true;
    }

    MMDB_s& m_db;
    MmdbCountries& m_countries;
    QHash<uint64_t, QString> m_codes; // the country code of each data record read
    uint32_t m_nodesWalked = 0;
};

std::vector<bool> zeroBits(int count) {
    return std::vector<bool>(size_t(count), false);
}

// ::ffff:0:0/96: 80 zero bits, then 16 one bits.
std::vector<bool> mappedPrefix() {
    std::vector<bool> bits = zeroBits(80);
    bits.insert(bits.end(), 16, true);
    return bits;
}

} // namespace

bool ReadMmdbCountries(const QString& path, MmdbCountries& countries, QString& error) {
    MMDB_s db{};
    const int status = MMDB_open(QFile::encodeName(path).constData(), MMDB_MODE_MMAP, &db);
    if (status != MMDB_SUCCESS) {
        error = QCoreApplication::translate(
                    "MmdbCountryReader", "%1 is no MaxMind DB database, or a damaged or truncated one (%2)")
                    .arg(path, QString::fromUtf8(MMDB_strerror(status)));
        if (status == MMDB_FILE_OPEN_ERROR)
            error = QCoreApplication::translate("MmdbCountryReader", "cannot read %1 (%2)")
                        .arg(path, QString::fromUtf8(MMDB_strerror(status)));
        return false;
    }
    countries = {};
    countries.databaseType = QString::fromUtf8(db.metadata.database_type ? db.metadata.database_type : "");
    TreeWalk walk(db, countries);
    Record ipv4;
    bool read = db.metadata.ip_version == 4 || db.metadata.ip_version == 6;
    if (!read)
        error = QCoreApplication::translate("MmdbCountryReader", "a tree of IP version %1")
                    .arg(db.metadata.ip_version);
    else if (db.metadata.ip_version == 4)
        read = walk.WalkIpv4(ipv4, error);
    else
        read = walk.Follow(zeroBits(96), ipv4, error) && walk.WalkIpv4(ipv4, error);
    if (read && countries.ranges.isEmpty() && db.metadata.ip_version == 6) {
        TreeWalk mapped(db, countries);
        read = mapped.Follow(mappedPrefix(), ipv4, error) && mapped.WalkIpv4(ipv4, error);
    }
    MMDB_close(&db);
    if (!read) {
        error = QStringLiteral("%1: %2").arg(path, error);
        return false;
    }
    if (countries.ranges.isEmpty()) {
        error = QCoreApplication::translate("MmdbCountryReader",
                                            "%1 holds no country for any IPv4 address (a database of %2?)")
                    .arg(path, countries.databaseType.isEmpty()
                                   ? QCoreApplication::translate("MmdbCountryReader", "another kind")
                                   : countries.databaseType);
        return false;
    }
    return true;
}
