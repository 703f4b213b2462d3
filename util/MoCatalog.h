#pragma once
// A gettext message catalogue (.mo file): the translations of one text domain in one language,
// such as the country names that iso-codes ships for zh_CN.
#include <QByteArray>
#include <QHash>
#include <QString>

class MoCatalog {
public:
    // Reads the catalogue at `path`. False with a message when the file cannot be read or is no
    // well-formed catalogue; the catalogue is then empty.
    bool Load(const QString& path, QString& error);
    // The same from the file's bytes. Every offset and length is checked against the data, so a
    // damaged file gives an error and never a read outside it.
    bool LoadFromBytes(const QByteArray& bytes, QString& error);

    // The translation of `text`, empty when the catalogue has none. Texts with a context or plural
    // forms are not looked up by this.
    QString Translate(const QString& text) const;
    qsizetype Count() const { return m_translations.size(); }

private:
    QHash<QString, QString> m_translations;
};
