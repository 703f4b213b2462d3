#include "platform/KioslavercFile.h"

#include <QFile>
#include <QSaveFile>

namespace {

QString groupOfHeader(const QString& line) {
    const QString trimmed = line.trimmed();
    if (!trimmed.startsWith(QLatin1Char('[')) || !trimmed.endsWith(QLatin1Char(']')))
        return {};
    // "[Group][$i]" carries flags after the name; a nested group "[A][B]" is a group of its own.
    const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
    const QString rest = trimmed.mid(close + 1);
    if (rest.isEmpty() || rest.startsWith(QLatin1String("[$")))
        return trimmed.mid(1, close - 1);
    return trimmed.mid(1, trimmed.size() - 2);
}

bool isHeader(const QString& line) {
    const QString trimmed = line.trimmed();
    return trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'));
}

// The key name of a "key[$e]=value" or "key[de]=value" line, without flags or locale.
QString keyOfLine(const QString& line) {
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')) || isHeader(trimmed))
        return {};
    const qsizetype equals = trimmed.indexOf(QLatin1Char('='));
    if (equals <= 0)
        return {};
    QString key = trimmed.left(equals).trimmed();
    const qsizetype bracket = key.indexOf(QLatin1Char('['));
    return bracket >= 0 ? QString() : key; // localised or flagged variants are not the plain key
}

QString unescape(const QString& raw) {
    QString out;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        if (c != QLatin1Char('\\') || i + 1 >= raw.size()) {
            out += c;
            continue;
        }
        const QChar next = raw.at(++i);
        switch (next.toLatin1()) {
        case 's':
            out += QLatin1Char(' ');
            break;
        case 't':
            out += QLatin1Char('\t');
            break;
        case 'n':
            out += QLatin1Char('\n');
            break;
        case 'r':
            out += QLatin1Char('\r');
            break;
        case '\\':
            out += QLatin1Char('\\');
            break;
        default:
            out += c;
            out += next;
            break;
        }
    }
    return out;
}

QString escape(const QString& value) {
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == QLatin1Char('\\'))
            out += QLatin1String("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QLatin1String("\\n");
        else if (c == QLatin1Char('\t'))
            out += QLatin1String("\\t");
        else if (c == QLatin1Char('\r'))
            out += QLatin1String("\\r");
        else if (c == QLatin1Char(' ') && (i == 0 || i == value.size() - 1))
            out += QLatin1String("\\s"); // leading and trailing blanks would be trimmed on reading
        else
            out += c;
    }
    return out;
}

} // namespace

bool KioslavercFile::Load(const QString& path) {
    m_lines.clear();
    m_endsWithNewline = true;
    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString text = QString::fromUtf8(file.readAll());
    if (text.isEmpty())
        return true;
    m_endsWithNewline = text.endsWith(QLatin1Char('\n'));
    m_lines = text.split(QLatin1Char('\n'));
    if (m_endsWithNewline)
        m_lines.removeLast();
    return true;
}

bool KioslavercFile::Save(const QString& path) const {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QString text = m_lines.join(QLatin1Char('\n'));
    if (m_endsWithNewline && !m_lines.isEmpty())
        text += QLatin1Char('\n');
    file.write(text.toUtf8());
    return file.commit();
}

qsizetype KioslavercFile::FindKey(const QString& group, const QString& key) const {
    qsizetype found = -1;
    QString current;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const QString& line = m_lines.at(i);
        if (isHeader(line)) {
            current = groupOfHeader(line);
            continue;
        }
        if (current == group && keyOfLine(line) == key)
            found = i;
    }
    return found;
}

QString KioslavercFile::Value(const QString& group, const QString& key, const QString& fallback) const {
    const qsizetype index = FindKey(group, key);
    if (index < 0)
        return fallback;
    const QString& line = m_lines.at(index);
    return unescape(line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed());
}

void KioslavercFile::SetValue(const QString& group, const QString& key, const QString& value) {
    const QString newLine = key + QLatin1Char('=') + escape(value);
    const qsizetype index = FindKey(group, key);
    if (index >= 0) {
        m_lines[index] = newLine;
        return;
    }
    // After the last key line of the group's last section.
    qsizetype insertAt = -1;
    QString current;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const QString& line = m_lines.at(i);
        if (isHeader(line)) {
            current = groupOfHeader(line);
            if (current == group)
                insertAt = i + 1;
            continue;
        }
        if (current == group && !line.trimmed().isEmpty())
            insertAt = i + 1;
    }
    if (insertAt >= 0) {
        m_lines.insert(insertAt, newLine);
        return;
    }
    if (!m_lines.isEmpty() && !m_lines.last().trimmed().isEmpty())
        m_lines << QString();
    m_lines << QLatin1Char('[') + group + QLatin1Char(']') << newLine;
}
