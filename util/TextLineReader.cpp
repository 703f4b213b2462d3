#include "util/TextLineReader.h"

#include "util/CodePage936.h"
#include "util/Utf8Validator.h"

#include <QFileInfo>

#include <algorithm>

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
        m_buffer.clear();
        m_position = 0;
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
    m_buffer.clear();
    m_position = 0;
    return m_file.seek(0);
}

QString TextLineReader::Decode(QByteArrayView bytes) const {
    // LF never occurs inside a multi-byte character of either encoding, so lines decode alone.
    if (m_encoding == Encoding::Utf8)
        return QString::fromUtf8(bytes);
    return FromCodePage936(bytes);
}

bool TextLineReader::Fill() {
    if (m_position < m_buffer.size())
        return true;
    m_buffer.resize(kChunkBytes);
    const qint64 got = m_file.read(m_buffer.data(), kChunkBytes);
    m_buffer.resize(got > 0 ? got : 0);
    m_position = 0;
    return got > 0;
}

bool TextLineReader::ReadLine(QString& line) {
    line.clear();
    if (!m_file.isOpen())
        return false;
    QByteArray bytes;
    bool readAny = false;
    bool ended = false;
    while (!ended && Fill()) {
        readAny = true;
        qsizetype end = m_buffer.indexOf('\n', m_position);
        ended = end >= 0;
        if (!ended)
            end = m_buffer.size();
        // Keep at most kMaxLineBytes of a line; the rest of an overlong line is dropped.
        const qsizetype room = kMaxLineBytes - bytes.size();
        bytes.append(m_buffer.constData() + m_position, std::min(end - m_position, room));
        m_position = ended ? end + 1 : end;
    }
    if (!readAny)
        return false;
    if (ended && bytes.endsWith('\r'))
        bytes.chop(1);
    line = Decode(bytes);
    return true;
}
