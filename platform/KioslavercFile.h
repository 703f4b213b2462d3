#pragma once
// A KDE configuration file edited in place: values of one group are read and replaced while every
// other line (groups, keys, comments, blank lines) stays exactly as it was.
#include <QMap>
#include <QString>
#include <QStringList>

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
    // group at the end of the file.
    void SetValue(const QString& group, const QString& key, const QString& value);

    QStringList Lines() const { return m_lines; }

private:
    // Index of the line holding `key` in `group` (the last occurrence), or -1.
    qsizetype FindKey(const QString& group, const QString& key) const;

    QStringList m_lines;
    bool m_endsWithNewline = true;
};
