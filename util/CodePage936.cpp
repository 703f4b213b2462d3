#include "util/CodePage936.h"

#include "util/CodePage936Scanner.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kCodecName = "GB18030";

// Stateless: every call starts afresh, so one converter per thread serves all callers. A leading
// U+FEFF is a character like any other, in both directions.
constexpr auto kFlags = QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;

QString Convert(QByteArrayView bytes) {
    thread_local QStringDecoder decoder(kCodecName, kFlags);
    return decoder.decode(bytes);
}

// Appends the whole characters bytes[from, to) hold, one run at a time for the converter.
void AppendCharacters(QString& text, QByteArrayView bytes, qsizetype from, qsizetype to) {
    if (to > from)
        text += Convert(bytes.sliced(from, to - from));
}

bool EndsInsideCharacter(QByteArrayView bytes) {
    CodePage936Scanner scanner;
    for (const char c : bytes)
        scanner.Next(static_cast<unsigned char>(c));
    return scanner.InCharacter();
}

// The scanner tells where characters begin; a piece that is one byte from 0x80 up, or the
// incomplete sequence at the end, is broken and becomes U+FFFD; the runs of whole characters
// between the broken pieces go to the converter.
QString ConvertPieceByPiece(QByteArrayView bytes) {
    QString text;
    text.reserve(bytes.size());
    CodePage936Scanner scanner;
    qsizetype settled = 0;    // bytes whose start the scanner has told
    qsizetype pieceStart = 0; // where the open piece began
    qsizetype runStart = 0;   // where the run of whole characters not yet converted began
    auto endPiece = [&](qsizetype end) {
        if (end - pieceStart == 1 && static_cast<unsigned char>(bytes[pieceStart]) >= 0x80) {
            AppendCharacters(text, bytes, runStart, pieceStart);
            text += QChar::ReplacementCharacter;
            runStart = end;
        }
        pieceStart = end;
    };
    for (const char c : bytes) {
        const CodePage936Scanner::Settled step = scanner.Next(static_cast<unsigned char>(c));
        for (int i = 0; i < step.count; ++i, ++settled) {
            if (step.starts[static_cast<std::size_t>(i)] && settled > 0)
                endPiece(settled);
        }
    }
    if (scanner.InCharacter()) {
        AppendCharacters(text, bytes, runStart, pieceStart);
        text += QChar::ReplacementCharacter;
        return text;
    }
    AppendCharacters(text, bytes, runStart, bytes.size());
    return text;
}

} // namespace

QByteArray ToCodePage936(const QString& text) {
    thread_local QStringEncoder encoder(kCodecName, kFlags);
    return encoder.encode(text);
}

// The converter replaces a broken byte too, but not always one for one (81 FF is one U+FFFD
// there, A1 33 B1 B1 takes the 33 along), so a text with a U+FFFD is converted again, piece by
// piece, as the scanner cuts it. Without one, no byte was broken and the converter's text is the
// text, but for an incomplete sequence at the end, which it drops without a trace.
QString FromCodePage936(QByteArrayView bytes) {
    QString text = Convert(bytes);
    // A lone 0x80 or 0xFF is no character here, but converters differ on them: the ICU of Debian 13
    // reads 0x80 as the euro sign, as Windows' code page 936 does. The scanner's rule decides.
    if (text.contains(QChar::ReplacementCharacter) || bytes.contains('\x80') || bytes.contains('\xff'))
        return ConvertPieceByPiece(bytes);
    if (EndsInsideCharacter(bytes))
        text += QChar::ReplacementCharacter;
    return text;
}

int CompareCodePage936(const QString& a, const QString& b) {
    const QByteArray left = ToCodePage936(a);
    const QByteArray right = ToCodePage936(b);
    const qsizetype common = std::min(left.size(), right.size());
    // memcmp compares as unsigned char, which puts lead bytes (0x81..0xFE) above ASCII.
    const int order = common > 0 ? std::memcmp(left.constData(), right.constData(), size_t(common)) : 0;
    if (order != 0)
        return order < 0 ? -1 : 1;
    if (left.size() == right.size())
        return 0;
    return left.size() < right.size() ? -1 : 1;
}
