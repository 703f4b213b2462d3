#include "util/CodePage936.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kCodecName = "GB18030";

} // namespace

QByteArray ToCodePage936(const QString& text) {
    // Stateless: every call starts afresh, so one converter per thread serves all callers.
    thread_local QStringEncoder encoder(kCodecName, QStringConverter::Flag::Stateless);
    return encoder.encode(text);
}

QString FromCodePage936(QByteArrayView bytes) {
    thread_local QStringDecoder decoder(kCodecName, QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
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
