#pragma once
// Texts in the Chinese ANSI code page 936. GB18030 is its superset: it decodes every GBK byte
// sequence the same way and can encode every character, so it stands in for code page 936 here.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// A leading U+FEFF is kept in both directions: it is a character of the text, not a mark.
QByteArray ToCodePage936(const QString& text);
// Bytes that are not valid GB18030 become U+FFFD, one for each broken byte where a sequence
// breaks (the bytes after it are read again, see CodePage936Scanner) and one for an incomplete
// sequence at the end.
QString FromCodePage936(QByteArrayView bytes);
// The two texts as code page 936 bytes, compared byte by byte as unsigned values: <0, 0 or >0.
int CompareCodePage936(const QString& a, const QString& b);
