/*
 * Trims, folds and compares text by fixed rules for white space and ASCII letters. The trims share
 * one white-space test and return new strings. The case-insensitive equality and prefix tests both
 * rest on one comparison, which folds character by character and so builds no folded copies.
 */
#include "util/TextRules.h"

bool IsWhiteSpace(QChar c) {
    const char16_t u = c.unicode();
    return u == u' ' || (u >= u'\t' && u <= u'\r'); // tab, LF, VT, FF, CR
}

QString TrimLeft(QStringView text) {
    qsizetype begin = 0;
    while (begin < text.size() && IsWhiteSpace(text[begin]))
        ++begin;
    return text.mid(begin).toString();
}

QString TrimRight(QStringView text) {
    qsizetype end = text.size();
    while (end > 0 && IsWhiteSpace(text[end - 1]))
        --end;
    return text.left(end).toString();
}

QString Trim(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    // On text that is all white space, begin reaches end here, the second loop does not run and
    // the result is empty.
    while (begin < end && IsWhiteSpace(text[begin]))
        ++begin;
    while (end > begin && IsWhiteSpace(text[end - 1]))
        --end;
    return text.mid(begin, end - begin).toString();
}

QChar AsciiUpper(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') ? QChar(char16_t(u - (u'a' - u'A'))) : c;
}

namespace {

QChar asciiLower(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') ? QChar(char16_t(u + (u'a' - u'A'))) : c;
}

template <typename Map> QString mapEachChar(QStringView text, Map map) {
    // The characters start out uninitialized, so the loop has to write every position; one
    // character in gives exactly one out.
    QString result(text.size(), Qt::Uninitialized);
    QChar* out = result.data();
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = map(text[i]);
    return result;
}

} // namespace

QString AsciiUpper(QStringView text) {
    return mapEachChar(text, [](QChar c) { return AsciiUpper(c); });
}

QString AsciiLower(QStringView text) {
    return mapEachChar(text, asciiLower);
}

int AsciiCompareNoCase(QStringView a, QStringView b) {
    const qsizetype n = qMin(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const int ca = AsciiUpper(a[i]).unicode();
        const int cb = AsciiUpper(b[i]).unicode();
        // Folding to upper case decides where punctuation sorts: "_" (95) against "a" (folded to
        // 65) gives 30, so "_" comes after the letters.
        if (ca != cb)
            return ca - cb;
    }
    // When the common part is equal the shorter text comes first: "ab" against "ABC" gives -1.
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

bool AsciiEqualsNoCase(QStringView a, QStringView b) {
    return a.size() == b.size() && AsciiCompareNoCase(a, b) == 0;
}

bool AsciiStartsWithNoCase(QStringView text, QStringView prefix) {
    return text.size() >= prefix.size() && AsciiCompareNoCase(text.left(prefix.size()), prefix) == 0;
}
