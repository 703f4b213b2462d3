#pragma once
// The list's natural text order: digit runs compare by value (9 before 10, 61.1.2.3 before
// 61.10.2.3), ASCII letters ignore case, blanks and the separators -_!~`';,+=()[]{}^& are skipped,
// and texts compare in the bytes of code page 936 as signed values, so Chinese sorts before ASCII.
#include <QByteArrayView>
#include <QString>
#include <vector>

// Negative, 0 or positive like a string comparison.
int CompareNatural(const QString& a, const QString& b);
// The same order on texts already in code page 936 bytes.
int CompareNaturalBytes(QByteArrayView a, QByteArrayView b);

// A key whose lexicographic order (std::vector's operator<) is exactly CompareNatural's order, so
// that a sort can convert each row once instead of on every comparison.
using NaturalSortKey = std::vector<qint64>;
NaturalSortKey MakeNaturalSortKey(const QString& text);
// Appends the key of `text` to `keys` (a sort keeps the keys of all rows in one buffer).
void AppendNaturalSortKey(const QString& text, NaturalSortKey& keys);
