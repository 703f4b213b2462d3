#include "util/IpLocation.h"

#include "platform/ShellHelpers.h"
#include "util/CodePage936.h"
#include "util/TextRules.h"

#include <QFile>

#include <array>
#include <climits>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace location_file;

// The lookup reads this many bytes of a record, starting one byte into it.
constexpr int kReadSize = 105;

QString& overridePath() {
    static QString path;
    return path;
}

QString locationFilePath() {
    if (!overridePath().isEmpty())
        return overridePath();
    return FindDataFile(QStringLiteral("wry.dll"));
}

// The dotted address as a search key, or empty when the host is no dotted address.
QByteArray searchKey(const QString& host) {
    qsizetype n = 0;
    while (n < host.size() && (host[n] == u' ' || host[n] == u'.' || (host[n] >= u'0' && host[n] <= u'9')))
        ++n;
    qsizetype begin = 0;
    while (begin < n && host[begin] == u' ')
        ++begin;
    while (n > begin && host[n - 1] == u' ')
        --n;
    const QString text = host.mid(begin, n - begin);
    if (text.isEmpty())
        return {};

    std::array<QStringView, 4> parts;
    QStringView rest(text);
    for (int i = 0; i < 3; ++i) {
        const qsizetype dot = rest.indexOf(u'.');
        if (dot < 0)
            return {};
        parts[size_t(i)] = rest.left(dot);
        rest = rest.mid(dot + 1);
    }
    parts[3] = rest;

    std::array<long long, 4> numbers{};
    for (size_t i = 0; i < 4; ++i) {
        long long value = 0;
        for (QChar c : parts[i]) {
            if (c < u'0' || c > u'9')
                break;
            value = qMin<long long>(value * 10 + (c.unicode() - u'0'), INT_MAX);
        }
        numbers[i] = value;
    }
    char key[64];
    std::snprintf(key, sizeof key, "%03d.%03d.%03d.%03d", int(numbers[0]), int(numbers[1]), int(numbers[2]),
                  int(numbers[3]));
    return QByteArray(key);
}

// A text field: its bytes up to the first zero byte or the field's end.
QByteArrayView field(const std::array<char, kReadSize>& record, int offset, int size) {
    const char* begin = record.data() + offset - 1;
    const void* zero = std::memchr(begin, 0, size_t(size));
    return QByteArrayView(begin, zero ? static_cast<const char*>(zero) - begin : size);
}

// Byte-string order (like strcmp on unsigned bytes).
int compareBytes(QByteArrayView a, QByteArrayView b) {
    const qsizetype n = qMin(a.size(), b.size());
    const int c = n ? std::memcmp(a.data(), b.data(), size_t(n)) : 0;
    if (c != 0)
        return c;
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// The open location file, kept between lookups while the path names the same file, so that an
// import of many lines does not open it once per line. Every lookup re-reads the header and the
// records, so a file changed in place is seen at once.
class LocationFile {
public:
    ~LocationFile() { close(); }

    bool open(const QString& path) {
        const QByteArray native = QFile::encodeName(path);
        struct stat info {};
        if (::stat(native.constData(), &info) != 0) {
            close();
            return false;
        }
        if (m_fd >= 0 && native == m_path && info.st_dev == m_device && info.st_ino == m_inode)
            return true;
        close();
        m_fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
        if (m_fd < 0)
            return false;
        struct stat opened {};
        if (::fstat(m_fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            close();
            return false;
        }
        m_path = native;
        m_device = opened.st_dev;
        m_inode = opened.st_ino;
        return true;
    }

    // Reads `size` bytes at `offset`; whatever lies beyond the file's end reads as zero.
    void read(quint64 offset, char* buffer, size_t size) const {
        std::memset(buffer, 0, size);
        if (offset > quint64(LLONG_MAX) - size)
            return;
        size_t done = 0;
        while (done < size) {
            const ssize_t got = ::pread(m_fd, buffer + done, size - done, off_t(offset + done));
            if (got <= 0)
                return;
            done += size_t(got);
        }
    }

private:
    void close() {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        m_path.clear();
    }

    int m_fd = -1;
    QByteArray m_path;
    dev_t m_device = 0;
    ino_t m_inode = 0;
};

quint32 littleEndian32(const unsigned char* p) {
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

quint16 littleEndian16(const unsigned char* p) {
    return quint16(p[0] | p[1] << 8);
}

} // namespace

bool LookupIpLocationInFile(const QString& path, const QString& host, IpLocation& location) {
    const QByteArray key = searchKey(host);
    if (key.isEmpty())
        return false;
    thread_local LocationFile file;
    if (path.isEmpty() || !file.open(path))
        return false;

    unsigned char header[kHeaderSize];
    file.read(0, reinterpret_cast<char*>(header), sizeof header);
    const quint64 count = littleEndian32(header + 4);
    const quint64 base = littleEndian16(header + 8);
    const quint64 length = littleEndian16(header + 10);

    // Halving between records 1 and N: with two or more records neither record 0 nor record N is
    // ever read; one record reads record 1, none reads record 0.
    quint64 lower = 1;
    quint64 upper = count;
    quint64 previous = 0;
    std::array<char, kReadSize> record{};
    for (int step = 0; step < 70; ++step) {
        const quint64 mid = (lower + upper) / 2;
        file.read(base + mid * length + 1, record.data(), record.size());
        if (compareBytes(key, field(record, kStartOffset, kStartSize)) < 0) {
            upper = mid;
        } else if (compareBytes(key, field(record, kEndOffset, kEndSize)) <= 0) {
            location.startAddress = FromCodePage936(field(record, kStartOffset, kStartSize));
            location.endAddress = FromCodePage936(field(record, kEndOffset, kEndSize));
            location.region = FromCodePage936(field(record, kRegionOffset, kRegionSize));
            location.area = FromCodePage936(field(record, kAreaOffset, kAreaSize));
            location.further = FromCodePage936(field(record, kFurtherOffset, kFurtherSize));
            return true;
        } else {
            lower = mid;
        }
        if (mid == previous)
            break;
        previous = mid;
    }
    return false;
}

bool LookupIpLocation(const QString& host, IpLocation& location) {
    if (searchKey(host).isEmpty())
        return false;
    return LookupIpLocationInFile(locationFilePath(), host, location);
}

bool LookupIpLocation(const QString& host, QString& region, QString& area) {
    IpLocation location;
    if (!LookupIpLocation(host, location))
        return false;
    region = location.region;
    area = location.area;
    return true;
}

void SetLocationFilePath(const QString& path) {
    overridePath() = path;
}
