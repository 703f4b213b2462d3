#include "tools/location/CountryCsvReader.h"

#include <QCoreApplication>
#include <QHash>

#include <arpa/inet.h>
#include <cstring>
#include <string_view>

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

std::string_view unquoted(std::string_view field) {
    field = trimmed(field);
    if (field.size() >= 2 && field.front() == '"' && field.back() == '"')
        field = trimmed(field.substr(1, field.size() - 2));
    return field;
}

// A field as it may stand in a one-line message: at most 40 bytes, control bytes as "?".
QString shown(std::string_view field) {
    QString text = QString::fromUtf8(field.data(), qsizetype(qMin<size_t>(field.size(), 40)));
    for (QChar& c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = u'?';
    }
    return field.size() > 40 ? text + QStringLiteral("...") : text;
}

bool parseIpv4(std::string_view text, quint32& address) {
    quint32 value = 0;
    int parts = 0;
    while (parts < 4) {
        int digits = 0;
        int number = 0;
        while (!text.empty() && text.front() >= '0' && text.front() <= '9' && digits < 4) {
            number = number * 10 + (text.front() - '0');
            text.remove_prefix(1);
            ++digits;
        }
        if (digits == 0 || digits > 3 || number > 255)
            return false;
        value = value << 8 | quint32(number);
        if (++parts < 4) {
            if (text.empty() || text.front() != '.')
                return false;
            text.remove_prefix(1);
        }
    }
    address = value;
    return text.empty();
}

bool parseIpv6(std::string_view text, unsigned char (&address)[16]) {
    char copy[64];
    if (text.size() >= sizeof copy)
        return false;
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    return ::inet_pton(AF_INET6, copy, address) == 1;
}

bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Checks each row and adds it to `ranges` when it is an IPv4 range of a known country; it keeps the
// last IPv4 range read, which the next must follow.
class RowReader {
public:
    RowReader(QList<CountryRange>& ranges, CountryCsvSummary& summary)
        : m_ranges(ranges), m_summary(summary) {}

    bool Read(std::string_view line, int number, QString& error) {
        std::string_view fields[3];
        int count = 0;
        for (size_t from = 0;;) {
            const size_t comma = line.find(',', from);
            if (count < 3)
                fields[count] =
                    unquoted(line.substr(from, comma == std::string_view::npos ? comma : comma - from));
            ++count;
            if (comma == std::string_view::npos)
                break;
            from = comma + 1;
        }
        if (count != 3)
            return fail(error, number,
                        QCoreApplication::translate("CountryCsvReader", "expected start,end,country"));
        const std::string_view code = fields[2];
        if (!code.empty() && (code.size() != 2 || !isLetter(code[0]) || !isLetter(code[1])))
            return fail(
                error, number,
                QCoreApplication::translate("CountryCsvReader", "\"%1\" is no two-letter country code")
                    .arg(shown(code)));
        const bool ipv6 = fields[0].find(':') != std::string_view::npos;
        if (ipv6 != (fields[1].find(':') != std::string_view::npos))
            return fail(error, number,
                        QCoreApplication::translate("CountryCsvReader",
                                                    "the range mixes an IPv4 and an IPv6 address"));
        return ipv6 ? readIpv6(fields, number, error) : readIpv4(fields, number, error);
    }

private:
    static bool fail(QString& error, int number, const QString& message) {
        error = QCoreApplication::translate("CountryCsvReader", "line %1: %2").arg(number).arg(message);
        return false;
    }

    bool readIpv6(const std::string_view (&fields)[3], int number, QString& error) {
        unsigned char start[16], end[16];
        for (int i = 0; i < 2; ++i) {
            if (!parseIpv6(fields[i], i == 0 ? start : end))
                return fail(error, number,
                            QCoreApplication::translate("CountryCsvReader", "\"%1\" is no IP address")
                                .arg(shown(fields[i])));
        }
        if (std::memcmp(end, start, sizeof start) < 0)
            return fail(error, number,
                        QCoreApplication::translate("CountryCsvReader", "the range ends before it starts"));
        ++m_summary.ipv6Rows;
        return true;
    }

    bool readIpv4(const std::string_view (&fields)[3], int number, QString& error) {
        CountryRange range;
        if (!parseIpv4(fields[0], range.start))
            return fail(error, number,
                        QCoreApplication::translate("CountryCsvReader", "\"%1\" is no IP address")
                            .arg(shown(fields[0])));
        if (!parseIpv4(fields[1], range.end))
            return fail(error, number,
                        QCoreApplication::translate("CountryCsvReader", "\"%1\" is no IP address")
                            .arg(shown(fields[1])));
        if (range.end < range.start)
            return fail(error, number,
                        QCoreApplication::translate("CountryCsvReader", "the range ends before it starts"));
        if (m_previousLine > 0 && range.start <= m_previousEnd) {
            return fail(
                error, number,
                range.start < m_previousStart
                    ? QCoreApplication::translate(
                          "CountryCsvReader", "the range lies before the one on line %1 (the rows must be "
                                              "in address order)")
                          .arg(m_previousLine)
                    : QCoreApplication::translate("CountryCsvReader", "the range overlaps the one on line %1")
                          .arg(m_previousLine));
        }
        m_previousStart = range.start;
        m_previousEnd = range.end;
        m_previousLine = number;
        ++m_summary.ipv4Rows;
        range.code = codeText(fields[2]);
        if (!range.code.isEmpty())
            m_ranges.append(range);
        return true;
    }

    // The code as a text shared by every range of the country; empty for no known country.
    QString codeText(std::string_view code) {
        if (code.empty())
            return {};
        const char upper[2] = {char(code[0] & ~0x20), char(code[1] & ~0x20)};
        if (upper[0] == 'Z' && upper[1] == 'Z')
            return {};
        const int key = upper[0] << 8 | upper[1];
        auto found = m_codes.constFind(key);
        if (found == m_codes.cend())
            found = m_codes.insert(key, QString::fromLatin1(upper, 2));
        return found.value();
    }

    QList<CountryRange>& m_ranges;
    CountryCsvSummary& m_summary;
    QHash<int, QString> m_codes;
    quint32 m_previousStart = 0;
    quint32 m_previousEnd = 0;
    int m_previousLine = 0;
};

} // namespace

bool ReadCountryCsv(const QByteArray& text, QList<CountryRange>& ranges, CountryCsvSummary& summary,
                    QString& error) {
    std::string_view rest(text.constData(), size_t(text.size()));
    if (rest.starts_with(kByteOrderMark))
        rest.remove_prefix(kByteOrderMark.size());
    RowReader reader(ranges, summary);
    for (int number = 1; !rest.empty(); ++number) {
        const size_t newline = rest.find('\n');
        const std::string_view line = trimmed(rest.substr(0, newline));
        rest.remove_prefix(newline == std::string_view::npos ? rest.size() : newline + 1);
        if (line.empty() || line.front() == '#')
            continue;
        if (!reader.Read(line, number, error))
            return false;
    }
    return true;
}
