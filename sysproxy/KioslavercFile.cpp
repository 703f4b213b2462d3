#include "sysproxy/KioslavercFile.h"

#include <QFile>
#include <QSaveFile>

namespace {

bool isHeader(const QByteArray& line) {
    const QByteArray trimmed = line.trimmed();
    return trimmed.startsWith('[') && trimmed.endsWith(']');
}

QByteArray groupOfHeader(const QByteArray& line) {
    const QByteArray trimmed = line.trimmed();
    // "[Group][$i]" carries flags after the name; a nested group "[A][B]" is a group of its own.
    const qsizetype close = trimmed.indexOf(']');
    const QByteArray rest = trimmed.mid(close + 1);
    if (rest.isEmpty() || rest.startsWith("[$"))
        return trimmed.mid(1, close - 1);
    return trimmed.mid(1, trimmed.size() - 2);
}

// The key name of a "key=value" line; empty for comments, headers, and the "key[$e]=value" or
// "key[de]=value" variants, which are not the plain key.
QByteArray keyOfLine(const QByteArray& line) {
    const QByteArray trimmed = line.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith('#') || isHeader(trimmed))
        return {};
    const qsizetype equals = trimmed.indexOf('=');
    if (equals <= 0)
        return {};
    const QByteArray key = trimmed.left(equals).trimmed();
    return key.contains('[') ? QByteArray() : key;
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
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    if (bytes.isEmpty())
        return true;
    m_endsWithNewline = bytes.endsWith('\n');
    m_lines = bytes.split('\n');
    if (m_endsWithNewline)
        m_lines.removeLast();
    return true;
}

QByteArray KioslavercFile::Bytes() const {
    QByteArray bytes = m_lines.join('\n');
    if (m_endsWithNewline && !m_lines.isEmpty())
        bytes += '\n';
    return bytes;
}

bool KioslavercFile::Save(const QString& path) const {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = Bytes();
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

qsizetype KioslavercFile::FindKey(const QByteArray& group, const QByteArray& key) const {
    qsizetype found = -1;
    QByteArray current;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const QByteArray& line = m_lines.at(i);
        if (isHeader(line)) {
            current = groupOfHeader(line);
            continue;
        }
        if (current == group && keyOfLine(line) == key)
            found = i;
    }
    return found;
}

QByteArray KioslavercFile::LineEndTail(qsizetype nearLine) const {
    if (m_lines.isEmpty())
        return {};
    const qsizetype at = qBound(qsizetype(0), nearLine, m_lines.size() - 1);
    return m_lines.at(at).endsWith('\r') ? QByteArray("\r") : QByteArray();
}

QString KioslavercFile::Value(const QString& group, const QString& key, const QString& fallback) const {
    const qsizetype index = FindKey(group.toUtf8(), key.toUtf8());
    if (index < 0)
        return fallback;
    const QByteArray& line = m_lines.at(index);
    return unescape(QString::fromUtf8(line.mid(line.indexOf('=') + 1).trimmed()));
}

void KioslavercFile::SetValue(const QString& group, const QString& key, const QString& value) {
    const QByteArray groupName = group.toUtf8();
    const QByteArray newLine = key.toUtf8() + '=' + escape(value).toUtf8();
    const qsizetype index = FindKey(groupName, key.toUtf8());
    if (index >= 0) {
        m_lines[index] = newLine + LineEndTail(index);
        return;
    }
    // After the last key line of the group's last section.
    qsizetype insertAt = -1;
    QByteArray current;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const QByteArray& line = m_lines.at(i);
        if (isHeader(line)) {
            current = groupOfHeader(line);
            if (current == groupName)
                insertAt = i + 1;
            continue;
        }
        if (current == groupName && !line.trimmed().isEmpty())
            insertAt = i + 1;
    }
    if (insertAt >= 0) {
        m_lines.insert(insertAt, newLine + LineEndTail(insertAt - 1));
        return;
    }
    const QByteArray tail = LineEndTail(m_lines.size() - 1);
    if (!m_lines.isEmpty() && !m_lines.last().trimmed().isEmpty())
        m_lines << tail;
    m_lines << '[' + groupName + ']' + tail << newLine + tail;
}
