#include "fuzz/FuzzInput.h"

FuzzInput::FuzzInput(const std::uint8_t* data, std::size_t size)
    : m_bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)) {}

quint8 FuzzInput::Byte() {
    return AtEnd() ? 0 : static_cast<quint8>(m_bytes[m_position++]);
}

quint32 FuzzInput::Number32() {
    quint32 n = 0;
    for (int i = 0; i < 4; ++i)
        n = n << 8 | Byte();
    return n;
}

quint32 FuzzInput::Below(quint32 count) {
    if (count <= 1)
        return 0;
    return (count <= 256 ? Byte() : Number32()) % count;
}

QByteArray FuzzInput::Bytes(int maxBytes) {
    const qsizetype wanted = Below(static_cast<quint32>(maxBytes) + 1);
    const qsizetype take = qMin(wanted, m_bytes.size() - qMin(m_position, m_bytes.size()));
    const QByteArray out = m_bytes.mid(m_position, take);
    m_position += take;
    return out;
}

QByteArray FuzzInput::Rest() {
    const QByteArray out = m_bytes.mid(m_position);
    m_position = m_bytes.size();
    return out;
}

QString FuzzInput::Text(int maxChars) {
    static const char32_t kSpecial[] = {
        U'\n', U'\r', U'\t', U'\v', U'\f', U' ', U'\0', U'"',  U'\\', U'[',      U']',      U'=',
        U';',  U'@',  U':',  U'/',  U'$',  U'#', U'-',  U'丄', U'代', U'\u3000', U'\uFEFF', U'\U0001F600'};
    const quint32 length = Below(static_cast<quint32>(maxChars) + 1);
    QString text;
    for (quint32 i = 0; i < length && !AtEnd(); ++i) {
        const quint8 b = Byte();
        char32_t c = 0;
        if (b < 0x60)
            c = U' ' + b; // printable ASCII
        else if (b < 0x60 + std::size(kSpecial))
            c = kSpecial[b - 0x60];
        else if (b < 0xF0)
            c = 0x4E00 + Number32() % 0x5000; // CJK ideographs
        else
            c = Number32() % 0x110000;
        if (c >= 0xD800 && c < 0xE000)
            c = U'?'; // no lone surrogates: a text is valid Unicode
        text += QString::fromUcs4(&c, 1);
    }
    return text;
}

QString FuzzInput::Pick(const QStringList& choices, bool freeText, int maxChars) {
    if (choices.isEmpty() || (freeText && (Byte() & 3) == 0))
        return Text(maxChars);
    return choices[Below(static_cast<quint32>(choices.size()))];
}
