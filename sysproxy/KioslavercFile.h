#pragma once
// A KDE configuration file edited in place: values of one group are read and replaced while every
// other line (groups, keys, comments, blank lines) stays exactly as it was, byte for byte. The
// file is handled as bytes, so text in another encoding, CRLF line ends and a missing final line
// end survive an edit.
#include <QByteArray>
#include <QList>
#include <QString>

class KioslavercFile {
public:
    // A missing file reads as empty; false when an existing file cannot be read.
    bool Load(const QString& path);
    // Atomic replacement; false when the file could not be written.
    bool Save(const QString& path) const;

    // The value of `key` in `group` (the last one when the file repeats it, as KDE reads it),
    // unescaped; `fallback` when absent.
    QString Value(const QString& group, const QString& key, const QString& fallback = {}) const;
    // Replaces the value in place, or adds the key at the end of the group's last section, or the
    // group at the end of the file. New lines end like the file's lines (CRLF or LF).
    void SetValue(const QString& group, const QString& key, const QString& value);

    // The whole file as Save writes it.
    QByteArray Bytes() const;

private:
    // Index of the line holding `key` in `group` (the last occurrence), or -1.
    qsizetype FindKey(const QByteArray& group, const QByteArray& key) const;
    // "\r" when the lines of the file end with CRLF, else empty.
    QByteArray LineEndTail(qsizetype nearLine) const;

    QList<QByteArray> m_lines; // without their "\n"; a CRLF line keeps its "\r"
    bool m_endsWithNewline = true;
};
