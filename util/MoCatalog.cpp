#include "util/MoCatalog.h"

#include <QFile>

namespace {

constexpr quint32 kMagic = 0x950412de;
constexpr qsizetype kHeaderSize = 28;

class MoReader {
public:
    explicit MoReader(const QByteArray& bytes) : m_bytes(bytes) {}

    bool readMagic() {
        if (m_bytes.size() < kHeaderSize)
            return false;
        m_bigEndian = false;
        if (word(0) == kMagic)
            return true;
        m_bigEndian = true;
        return word(0) == kMagic;
    }

    quint32 word(qsizetype offset) const {
        const auto* p = reinterpret_cast<const unsigned char*>(m_bytes.constData() + offset);
        if (m_bigEndian)
            return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
        return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
    }

    bool holds(quint64 offset, quint64 length) const {
        return offset <= quint64(m_bytes.size()) && length <= quint64(m_bytes.size()) - offset;
    }

    // Entry `index` of the string table at `table`: the string's bytes (without the zero byte
    // that follows them in the file).
    bool string(quint32 table, quint32 index, QByteArray& text) const {
        const quint64 entry = quint64(table) + quint64(index) * 8;
        if (!holds(entry, 8))
            return false;
        const quint32 length = word(qsizetype(entry));
        const quint32 offset = word(qsizetype(entry) + 4);
        if (!holds(offset, quint64(length) + 1) || m_bytes[qsizetype(offset) + qsizetype(length)] != '\0')
            return false;
        text = m_bytes.mid(qsizetype(offset), qsizetype(length));
        return true;
    }

private:
    const QByteArray& m_bytes;
    bool m_bigEndian = false;
};

} // namespace

bool MoCatalog::Load(const QString& path, QString& error) {
    m_translations.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    if (!LoadFromBytes(file.readAll(), error)) {
        error = QStringLiteral("%1: %2").arg(path, error);
        return false;
    }
    return true;
}

bool MoCatalog::LoadFromBytes(const QByteArray& bytes, QString& error) {
    m_translations.clear();
    MoReader reader(bytes);
    if (!reader.readMagic()) {
        error = QStringLiteral("not a message catalogue");
        return false;
    }
    if (reader.word(4) >> 16 != 0) {
        error = QStringLiteral("unknown catalogue revision %1").arg(reader.word(4));
        return false;
    }
    const quint32 count = reader.word(8);
    const quint32 originals = reader.word(12);
    const quint32 translations = reader.word(16);
    if (!reader.holds(originals, quint64(count) * 8) || !reader.holds(translations, quint64(count) * 8)) {
        error = QStringLiteral("string tables lie outside the file");
        return false;
    }
    QHash<QString, QString> found;
    found.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        QByteArray original, translation;
        if (!reader.string(originals, i, original) || !reader.string(translations, i, translation)) {
            error = QStringLiteral("string %1 lies outside the file").arg(i);
            return false;
        }
        // The empty text holds the catalogue's header; contexts (\4) and plural forms (\0) are
        // never plain texts.
        if (original.isEmpty() || original.contains('\x04') || original.contains('\0'))
            continue;
        found.insert(QString::fromUtf8(original), QString::fromUtf8(translation));
    }
    m_translations = std::move(found);
    return true;
}

QString MoCatalog::Translate(const QString& text) const {
    return m_translations.value(text);
}
