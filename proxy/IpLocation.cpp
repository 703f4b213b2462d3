#include "proxy/IpLocation.h"

#include "platform/ShellHelpers.h"
#include "util/CodePage936.h"
#include "util/TextRules.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QThread>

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

// Finding the file means probing several folders, and a lookup reads about twenty records, which
// together cost more than the rest of adding a line. An import adds thousands of lines without
// returning to the event loop, so such a burst looks for the file once and keeps the records it
// has read; both are forgotten when control returns to the event loop, so a file put in place,
// removed or replaced is seen by the next burst. 0 means nothing may be kept (another thread, or
// no application object).
// A burst also ends after a second, for a program that does not return to its event loop.
quint64 currentBurst() {
    static quint64 number = 0;
    static bool running = false;
    static QElapsedTimer age;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return 0;
    if (running && age.hasExpired(1000))
        running = false; // the queued end may still come; it only ends the next burst early
    if (!running) {
        running = true;
        ++number;
        age.start();
        QMetaObject::invokeMethod(app, [] { running = false; }, Qt::QueuedConnection);
    }
    return number;
}

QString locationFilePath() {
    static quint64 foundInBurst = 0;
    static QString path;
    const quint64 burst = currentBurst();
    if (burst == 0)
        return FindDataFile(QStringLiteral("wry.dll"));
    if (burst != foundInBurst) {
        path = FindDataFile(QStringLiteral("wry.dll"));
        foundInBurst = burst;
    }
    return path;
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

// The open location file, kept between lookups while the path names the same, unchanged file, so
// that an import of many lines neither opens it once per line nor reads the upper levels of the
// search again for every address. Every lookup checks the file's identity, size and change times
// first; any change, and the end of a burst, drops what was read before.
class LocationFile {
public:
    ~LocationFile() { close(); }

    bool open(const QString& path) {
        const QByteArray native = QFile::encodeName(path);
        struct stat info{};
        if (::stat(native.constData(), &info) != 0 || !S_ISREG(info.st_mode)) {
            close();
            return false;
        }
        if (m_fd >= 0 && native == m_path && sameVersion(info))
            return true;
        close();
        // Not blocking: opening a FIFO put in the file's place would wait for a writer forever.
        m_fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (m_fd < 0)
            return false;
        if (::fstat(m_fd, &m_version) != 0 || !S_ISREG(m_version.st_mode)) {
            close();
            return false;
        }
        m_path = native;
        return true;
    }

    // Reads kReadSize bytes at `offset`; whatever lies beyond the file's end reads as zero.
    void read(quint64 offset, char* buffer) {
        const quint64 burst = currentBurst();
        if (burst != m_cacheBurst) {
            m_cache.clear();
            m_cacheBurst = burst;
        }
        if (const auto cached = m_cache.constFind(offset); cached != m_cache.cend()) {
            std::memcpy(buffer, cached->data(), kReadSize);
            return;
        }
        std::memset(buffer, 0, kReadSize);
        if (offset <= quint64(LLONG_MAX) - kReadSize) {
            size_t done = 0;
            while (done < size_t(kReadSize)) {
                const ssize_t got = ::pread(m_fd, buffer + done, kReadSize - done, off_t(offset + done));
                if (got <= 0)
                    break;
                done += size_t(got);
            }
        }
        if (burst == 0)
            return;
        if (m_cache.size() >= kCacheLimit)
            m_cache.clear();
        std::array<char, kReadSize>& slot = m_cache[offset];
        std::memcpy(slot.data(), buffer, kReadSize);
    }

private:
    static constexpr qsizetype kCacheLimit = 1 << 16; // about 7 MB

    bool sameVersion(const struct stat& info) const {
        return info.st_dev == m_version.st_dev && info.st_ino == m_version.st_ino &&
               info.st_size == m_version.st_size && info.st_mtim.tv_sec == m_version.st_mtim.tv_sec &&
               info.st_mtim.tv_nsec == m_version.st_mtim.tv_nsec &&
               info.st_ctim.tv_sec == m_version.st_ctim.tv_sec &&
               info.st_ctim.tv_nsec == m_version.st_ctim.tv_nsec;
    }

    void close() {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        m_path.clear();
        m_cache.clear();
    }

    int m_fd = -1;
    QByteArray m_path;
    struct stat m_version{};
    QHash<quint64, std::array<char, kReadSize>> m_cache;
    quint64 m_cacheBurst = 0;
};

// Addresses are ASCII; only the place texts need the converter.
QString decode(QByteArrayView bytes) {
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return FromCodePage936(bytes);
    }
    return QString::fromLatin1(bytes);
}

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

    std::array<char, kReadSize> headerBytes{};
    file.read(0, headerBytes.data());
    const auto* header = reinterpret_cast<const unsigned char*>(headerBytes.data());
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
        file.read(base + mid * length + 1, record.data());
        if (compareBytes(key, field(record, kStartOffset, kStartSize)) < 0) {
            upper = mid;
        } else if (compareBytes(key, field(record, kEndOffset, kEndSize)) <= 0) {
            location.startAddress = decode(field(record, kStartOffset, kStartSize));
            location.endAddress = decode(field(record, kEndOffset, kEndSize));
            location.region = decode(field(record, kRegionOffset, kRegionSize));
            location.area = decode(field(record, kAreaOffset, kAreaSize));
            location.further = decode(field(record, kFurtherOffset, kFurtherSize));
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
