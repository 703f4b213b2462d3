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

bool EndsInsideCharacter(QByteArrayView bytes) {
    CodePage936Scanner scanner;
    for (const char c : bytes)
        scanner.Next(static_cast<unsigned char>(c));
    return scanner.InCharacter();
}

} // namespace

QByteArray ToCodePage936(const QString& text) {
    thread_local QStringEncoder encoder(kCodecName, kFlags);
    return encoder.encode(text);
}

QString FromCodePage936(QByteArrayView bytes) {
    thread_local QStringDecoder decoder(kCodecName, kFlags);
    QString text = decoder.decode(bytes);
    // The converter drops an incomplete sequence at the end without a trace.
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
