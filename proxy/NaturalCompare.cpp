#include "proxy/NaturalCompare.h"

#include "util/CodePage936.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

bool isWhiteByte(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isSeparatorByte(char c) {
    static const char kSeparators[] = "-_!~`';,+=()[]{}^& \t";
    return c != '\0' && std::strchr(kSeparators, c) != nullptr;
}

bool isDigitByte(char c) {
    return c >= '0' && c <= '9';
}

unsigned byteValue(char c) {
    return static_cast<unsigned char>(c);
}

// Moves `pos` past the leading white space and then past the separators.
qsizetype skipIgnored(QByteArrayView text, qsizetype pos) {
    while (pos < text.size() && isWhiteByte(text[pos]))
        ++pos;
    while (pos < text.size() && isSeparatorByte(text[pos]))
        ++pos;
    return pos;
}

// A double-byte character (lead 0x81..0xFE, trail 0x40..0xFE except 0x7F) or a four-byte GB18030
// sequence is one character: its trail bytes are never read as digits, separators or letters.
qsizetype characterLength(QByteArrayView text, qsizetype pos) {
    const unsigned lead = byteValue(text[pos]);
    if (lead < 0x81 || lead > 0xFE || pos + 1 >= text.size())
        return 1;
    const unsigned second = byteValue(text[pos + 1]);
    if (second >= 0x30 && second <= 0x39) {
        if (pos + 3 < text.size()) {
            const unsigned third = byteValue(text[pos + 2]);
            const unsigned fourth = byteValue(text[pos + 3]);
            if (third >= 0x81 && third <= 0xFE && fourth >= 0x30 && fourth <= 0x39)
                return 4;
        }
        return 1;
    }
    return (second >= 0x40 && second <= 0xFE && second != 0x7F) ? 2 : 1;
}

int signedByte(char c) {
    int value = static_cast<signed char>(c);
    if (c >= 'a' && c <= 'z')
        value -= 'a' - 'A';
    return value;
}

// The value of the digit run at `pos`, held as a 32-bit number (saturated).
qint64 digitRunValue(QByteArrayView text, qsizetype& pos) {
    qint64 value = 0;
    while (pos < text.size() && isDigitByte(text[pos])) {
        value = qMin<qint64>(value * 10 + (text[pos] - '0'), INT_MAX);
        ++pos;
    }
    return value;
}

int lengthDifference(qsizetype a, qsizetype b) {
    return static_cast<int>(std::clamp<qsizetype>(a - b, -INT_MAX, INT_MAX));
}

// Most list texts are ASCII (addresses, ports, types), which code page 936 keeps as they are.
QByteArray codePageBytes(const QString& text) {
    for (QChar c : text) {
        if (c.unicode() >= 0x80)
            return ToCodePage936(text);
    }
    return text.toLatin1();
}

} // namespace

int CompareNaturalBytes(QByteArrayView a, QByteArrayView b) {
    qsizetype i = 0;
    qsizetype j = 0;
    for (;;) {
        if (i == a.size() || j == b.size())
            return lengthDifference(a.size() - i, b.size() - j);
        i = skipIgnored(a, i);
        j = skipIgnored(b, j);
        if (i == a.size() || j == b.size())
            return lengthDifference(a.size() - i, b.size() - j);

        const bool numberA = isDigitByte(a[i]);
        const bool numberB = isDigitByte(b[j]);
        if (numberA != numberB)
            return numberA ? -1 : 1;
        if (numberA) {
            const qint64 valueA = digitRunValue(a, i);
            const qint64 valueB = digitRunValue(b, j);
            if (valueA != valueB)
                return static_cast<int>(valueA - valueB);
            continue;
        }
        const qsizetype lengthA = characterLength(a, i);
        const qsizetype lengthB = characterLength(b, j);
        for (qsizetype k = 0; k < qMin(lengthA, lengthB); ++k) {
            const int byteA = lengthA == 1 ? signedByte(a[i]) : static_cast<signed char>(a[i + k]);
            const int byteB = lengthB == 1 ? signedByte(b[j]) : static_cast<signed char>(b[j + k]);
            if (byteA != byteB)
                return byteA - byteB;
        }
        if (lengthA != lengthB)
            return lengthA < lengthB ? -1 : 1;
        i += lengthA;
        j += lengthB;
    }
}

int CompareNatural(const QString& a, const QString& b) {
    return CompareNaturalBytes(codePageBytes(a), codePageBytes(b));
}

NaturalSortKey MakeNaturalSortKey(const QString& text) {
    NaturalSortKey key;
    AppendNaturalSortKey(text, key);
    return key;
}

void AppendNaturalSortKey(const QString& text, NaturalSortKey& key) {
    // Numbers are their values (below 2^31); characters lie above 2^40 and pack their signed bytes
    // into 9-bit fields, lead byte first, so that they compare like byte strings. The last element
    // tells how the text ended: -2 when nothing was left, -1 when only ignored characters were left.
    constexpr qint64 kCharacterBase = qint64(1) << 40;
    const QByteArray bytes = codePageBytes(text);
    const QByteArrayView view(bytes);
    qsizetype pos = 0;
    for (;;) {
        if (pos == view.size()) {
            key.push_back(-2);
            return;
        }
        pos = skipIgnored(view, pos);
        if (pos == view.size()) {
            key.push_back(-1);
            return;
        }
        if (isDigitByte(view[pos])) {
            key.push_back(digitRunValue(view, pos));
            continue;
        }
        const qsizetype length = characterLength(view, pos);
        qint64 packed = 0;
        for (qsizetype k = 0; k < 4; ++k) {
            packed <<= 9;
            if (k < length)
                packed |=
                    (length == 1 ? signedByte(view[pos]) : static_cast<signed char>(view[pos + k])) + 129;
        }
        key.push_back(kCharacterBase + packed);
        pos += length;
    }
}
