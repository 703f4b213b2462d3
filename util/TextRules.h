#pragma once
// The program's own text rules, used everywhere instead of Qt's Unicode-aware helpers:
// white space is exactly space, tab, line feed, vertical tab, form feed and carriage return;
// case changes and case-insensitive comparisons touch the ASCII letters only, so Chinese text
// and other non-ASCII characters are never altered or folded.
#include <QString>
#include <QStringView>

bool IsWhiteSpace(QChar c);
QString TrimLeft(QStringView text);
QString TrimRight(QStringView text);
QString Trim(QStringView text);

QChar AsciiUpper(QChar c);
QString AsciiUpper(QStringView text);
QString AsciiLower(QStringView text);

// Like a string comparison (negative, 0, positive) with ASCII letters folded to upper case.
int AsciiCompareNoCase(QStringView a, QStringView b);
bool AsciiEqualsNoCase(QStringView a, QStringView b);
bool AsciiStartsWithNoCase(QStringView text, QStringView prefix);
