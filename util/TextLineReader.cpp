#include "util/TextLineReader.h"

#include "util/CodePage936.h"
#include "util/Utf8Validator.h"

#include <QFileInfo>

namespace {

constexpr qsizetype kChunkBytes = 64 * 1024;
constexpr QByteArrayView kUtf8Bom("\xEF\xBB\xBF");

} // namespace

bool TextLineReader::Open(const QString& path) {
    m_file.close();
    // Only regular files: a device such as /dev/zero never ends.
    if (!QFileInfo(path).isFile())
        return false;
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly))
        return false;
    if (!DetectEncoding()) {
        m_file.close();
        return false;
    }
    return true;
}

bool TextLineReader::DetectEncoding() {
    const QByteArray head = m_file.peek(kUtf8Bom.size());
    if (head == kUtf8Bom) {
        // A byte-order mark declares UTF-8 even when the rest is damaged.
        m_encoding = Encoding::Utf8;
        m_file.skip(kUtf8Bom.size());
        return true;
    }
    Utf8Validator validator;
    QByteArray chunk(kChunkBytes, Qt::Uninitialized);
    for (;;) {
        const qint64 got = m_file.read(chunk.data(), chunk.size());
        if (got < 0)
            return false;
        if (got == 0)
            break;
        validator.Feed(QByteArrayView(chunk.constData(), got));
        if (validator.HasFailed())
            break;
    }
    m_encoding = validator.IsValid() ? Encoding::Utf8 : Encoding::CodePage936;
    return m_file.seek(0);
}

QString TextLineReader::Decode(QByteArrayView bytes) const {
    // LF never occurs inside a multi-byte character of either encoding, so lines decode alone.
    if (m_encoding == Encoding::Utf8)
        return QString::fromUtf8(bytes);
    return FromCodePage936(bytes);
}

bool TextLineReader::ReadLine(QString& line) {
    line.clear();
    if (!m_file.isOpen() || m_file.atEnd())
        return false;
    QByteArray bytes = m_file.readLine(kMaxLineBytes + 2);
    if (bytes.isEmpty())
        return false;
    if (bytes.endsWith('\n')) {
        bytes.chop(1);
        if (bytes.endsWith('\r'))
            bytes.chop(1);
    } else if (!m_file.atEnd()) {
        // An overlong line: drop the rest of it.
        for (QByteArray rest = m_file.readLine(kChunkBytes); !rest.isEmpty() && !rest.endsWith('\n');
             rest = m_file.readLine(kChunkBytes)) {
        }
    }
    bytes.truncate(kMaxLineBytes);
    line = Decode(bytes);
    return true;
}
