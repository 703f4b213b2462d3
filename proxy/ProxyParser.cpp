#include "proxy/ProxyParser.h"

#include "util/TextRules.h"

#include <QByteArray>
#include <QHash>
#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <array>

namespace {

const QString kTypeAlphabet = QStringLiteral("HTPSFGOERCK45");

const std::array<QString, 9> kAcceptedTypes = {
    QStringLiteral("HTTP"),   QStringLiteral("HTTPS"),   QStringLiteral("FTP"),
    QStringLiteral("GOPHER"), QStringLiteral("SOCKS4"),  QStringLiteral("SOCKS5"),
    QStringLiteral("SOCKS"),  QStringLiteral("SOCKS4A"), QStringLiteral("TLS")};

// Indexed by type code.
const std::array<QString, 9> kTypeCodeTexts = {QString(),
                                               QStringLiteral("HTTP"),
                                               QStringLiteral("HTTPS"),
                                               QStringLiteral("SOCKS"),
                                               QStringLiteral("SOCKS4"),
                                               QStringLiteral("SOCKS5"),
                                               QStringLiteral("FTP"),
                                               QStringLiteral("SOCKS4A"),
                                               QStringLiteral("TLS")};

// The characters percent-encoding leaves alone in a login besides the unreserved ones: the
// sub-delimiters of a URL's user part except ";", which starts a line's description.
const QByteArray kLoginKeptCharacters = "!$&'()*+,=";

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

bool isAcceptedType(const QString& upper) {
    return std::find(kAcceptedTypes.begin(), kAcceptedTypes.end(), upper) != kAcceptedTypes.end();
}

// The longest leading run of characters that satisfy `accept`.
template <typename Pred> QString leadingRun(const QString& text, Pred accept) {
    qsizetype n = 0;
    while (n < text.size() && accept(text[n]))
        ++n;
    return text.left(n);
}

// The decimal value of a digit text, saturated so that long texts stay far above 65535.
long long decimalValue(const QString& digits) {
    long long value = 0;
    for (QChar c : digits) {
        value = value * 10 + (c.unicode() - u'0');
        if (value > 1'000'000'000LL)
            return value;
    }
    return value;
}

bool isPortText(const QString& text) {
    if (text.isEmpty() || !std::all_of(text.begin(), text.end(), isDigit))
        return false;
    const long long value = decimalValue(text);
    return value >= 1 && value <= 65535;
}

QStringList whiteSpaceWords(QStringView text) {
    QStringList words;
    qsizetype i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsWhiteSpace(text[i]))
            ++i;
        const qsizetype start = i;
        while (i < text.size() && !IsWhiteSpace(text[i]))
            ++i;
        if (i > start)
            words << text.mid(start, i - start).toString();
    }
    return words;
}

QString percentDecoded(const QString& text) {
    return QString::fromUtf8(QByteArray::fromPercentEncoding(text.toUtf8()));
}

// An IPv6 address as a line may give it: hexadecimal digits, ":" (at least two) and the dots of an
// embedded IPv4 address. The system reads it properly when it connects.
bool isIpv6Text(const QString& text) {
    if (text.count(u':') < 2)
        return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        return isDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F') || c == u':' || c == u'.';
    });
}

// "[addr]" for an IPv6 address in brackets at the start of the text; the characters it takes.
qsizetype bracketedIpv6Length(QStringView text) {
    if (!text.startsWith(u'['))
        return 0;
    const qsizetype close = text.indexOf(u']');
    return close > 0 && isIpv6Text(text.mid(1, close - 1).toString()) ? close + 1 : 0;
}

// The type text of a word after white space ("1.2.3.4:1080<TAB>SOCKS5"); empty when it is none.
QString typeWord(const QString& word) {
    const QString upper = AsciiUpper(word);
    return isAcceptedType(upper) ? upper : QString();
}

// The type at the start of the text after "@": the leading run of type letters, with "SOCKS4A"
// and "TLS" read whole (the letters A and L end the run of the older types).
QString typeAfterAt(const QString& upperRest) {
    QString type = leadingRun(upperRest, [](QChar c) { return kTypeAlphabet.contains(c); });
    if (type == QLatin1String("SOCKS4") && upperRest.mid(6, 1) == QLatin1String("A"))
        type = QStringLiteral("SOCKS4A");
    else if (type == QLatin1String("T") && upperRest.startsWith(QLatin1String("TLS")))
        type = QStringLiteral("TLS");
    return type;
}

// What follows the port digits of the program's own form, before "@" and ";": ":user:pass" is a
// login, white space and a type word the type; anything else is ignored.
void readAfterPort(const QString& afterPort, bool allowLogin, ProxyLineParts& parts) {
    if (allowLogin && afterPort.startsWith(u':')) {
        const QString fields = TrimRight(QStringView(afterPort).mid(1));
        const qsizetype colon = fields.indexOf(u':');
        const QString user = fields.left(colon);
        const QString password = fields.mid(colon + 1);
        const auto hasSpace = [](const QString& t) { return std::any_of(t.begin(), t.end(), IsWhiteSpace); };
        if (colon > 0 && !password.isEmpty() && !hasSpace(user) && !hasSpace(password)) {
            parts.user = user;
            parts.password = password;
        }
        return;
    }
    if (parts.type.isEmpty() && !afterPort.isEmpty() && IsWhiteSpace(afterPort.front())) {
        const QStringList words = whiteSpaceWords(afterPort);
        if (!words.isEmpty())
            parts.type = typeWord(words.front());
    }
}

// The program's own form, "host:port@type ;description". The description is cut off first, then
// the type, then the port; the parts keep what was found when the line is refused.
bool readOwnForm(const QString& line, bool allowTrailingLogin, ProxyLineParts& parts) {
    QString work = line;
    parts = {};

    qsizetype at = work.indexOf(u';');
    if (at >= 0) {
        parts.description = Trim(QStringView(work).mid(at + 1));
        work.truncate(at);
    }

    at = work.indexOf(u'@');
    if (at >= 0) {
        parts.type = Trim(typeAfterAt(AsciiUpper(TrimLeft(QStringView(work).mid(at + 1)))));
        work.truncate(at);
    }

    QString afterPort;
    at = work.indexOf(u':');
    if (at >= 0) {
        const QString rest = TrimLeft(QStringView(work).mid(at + 1));
        parts.port = Trim(leadingRun(rest, isDigit));
        afterPort = rest.mid(parts.port.size());
        work.truncate(at);
    }

    parts.host = Trim(work);
    if (parts.host.isEmpty())
        return false;
    if (!isPortText(parts.port))
        return false;
    if (!parts.type.isEmpty() && !isAcceptedType(parts.type))
        return false;
    readAfterPort(afterPort, allowTrailingLogin, parts);
    return true;
}

// "host:port[@TYPE]" with the host an IPv6 address in brackets, or the program's own form.
bool readHostPart(const QString& text, bool allowTrailingLogin, ProxyLineParts& parts) {
    const QString start = TrimLeft(text);
    const qsizetype length = bracketedIpv6Length(start);
    if (length == 0)
        return readOwnForm(text, allowTrailingLogin, parts);
    // The address stands in for a plain host while the rest is read as the program's own form.
    if (!readOwnForm(u'h' + start.mid(length), allowTrailingLogin, parts) || parts.host != u'h')
        return false;
    parts.host = start.left(length);
    return true;
}

enum class FormResult { NotThisForm, Refused, Read };

// The part of a line before its description.
QString withoutDescription(const QString& line) {
    const qsizetype semicolon = line.indexOf(u';');
    return semicolon < 0 ? line : line.left(semicolon);
}

// "scheme://[user:pass@]host:port[/...]" for the schemes of proxies; "http" is the default type.
FormResult readSchemeForm(const QString& work, ProxyLineParts& parts) {
    const QString text = TrimLeft(work);
    const qsizetype schemeEnd = text.indexOf(QLatin1String("://"));
    if (schemeEnd <= 0)
        return FormResult::NotThisForm;
    static const QHash<QString, QString> kSchemeTypes = {
        {QStringLiteral("http"), QString()},
        {QStringLiteral("https"), QStringLiteral("TLS")},
        {QStringLiteral("socks4"), QStringLiteral("SOCKS4")},
        {QStringLiteral("socks4a"), QStringLiteral("SOCKS4A")},
        {QStringLiteral("socks5"), QStringLiteral("SOCKS5")},
        {QStringLiteral("socks5h"), QStringLiteral("SOCKS5")},
    };
    const auto type = kSchemeTypes.constFind(AsciiLower(QStringView(text).left(schemeEnd)));
    if (type == kSchemeTypes.cend())
        return FormResult::NotThisForm;

    const QString rest = text.mid(schemeEnd + 3);
    qsizetype end = 0;
    while (end < rest.size() && !QStringView(u"/?#").contains(rest[end]) && !IsWhiteSpace(rest[end]))
        ++end;
    const QString authority = rest.left(end);
    const qsizetype at = authority.lastIndexOf(u'@');
    const QString hostPort = authority.mid(at + 1);

    ProxyLineParts read;
    read.description = parts.description;
    read.type = type.value();
    if (at >= 0) {
        const QString userInfo = authority.left(at);
        const qsizetype colon = userInfo.indexOf(u':');
        read.user = percentDecoded(userInfo.left(colon));
        read.password = colon < 0 ? QString() : percentDecoded(userInfo.mid(colon + 1));
        if (read.user.isEmpty())
            return FormResult::Refused;
    }
    qsizetype hostLength = bracketedIpv6Length(hostPort);
    if (hostLength == 0)
        hostLength = hostPort.indexOf(u':');
    if (hostLength <= 0 || hostPort.mid(hostLength, 1) != QLatin1String(":"))
        return FormResult::Refused;
    read.host = hostPort.left(hostLength);
    read.port = hostPort.mid(hostLength + 1);
    if (!isPortText(read.port))
        return FormResult::Refused;
    parts = read;
    return FormResult::Read;
}

// A host as the white-space forms give it: an IPv6 address (bare or in brackets, held in
// brackets), or a name or IPv4 address with a dot, or "localhost". Words of a sentence have no dot.
QString hostWord(const QString& word) {
    if (isIpv6Text(word))
        return u'[' + word + u']';
    if (bracketedIpv6Length(word) == word.size())
        return word;
    const bool nameCharacters = std::all_of(word.begin(), word.end(), [](QChar c) {
        return isDigit(c) || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'.' || c == u'-' ||
               c == u'_';
    });
    if (!nameCharacters || word.startsWith(u'.'))
        return {};
    return word.contains(u'.') || AsciiEqualsNoCase(word, u"localhost") ? word : QString();
}

// The proxychains line: "socks5 host port [user pass]" (also socks4 and http).
FormResult readProxychainsForm(const QString& work, ProxyLineParts& parts) {
    const QStringList words = whiteSpaceWords(work);
    if (words.size() != 3 && words.size() != 5)
        return FormResult::NotThisForm;
    const QString kind = AsciiLower(words[0]);
    QString type;
    if (kind == QLatin1String("socks4") || kind == QLatin1String("socks5"))
        type = AsciiUpper(kind);
    else if (kind != QLatin1String("http"))
        return FormResult::NotThisForm;
    const QString host = hostWord(words[1]);
    if (host.isEmpty() || !isPortText(words[2]))
        return FormResult::NotThisForm;
    ProxyLineParts read;
    read.host = host;
    read.port = words[2];
    read.type = type;
    read.description = parts.description;
    if (words.size() == 5) {
        read.user = words[3];
        read.password = words[4];
    }
    parts = read;
    return FormResult::Read;
}

// "user:pass@host:port[@TYPE]": the text after the first "@" reads as a proxy itself, the text
// before it holds a ":".
FormResult readLoginForm(const QString& line, ProxyLineParts& parts) {
    const QString work = withoutDescription(line);
    const qsizetype at = work.indexOf(u'@');
    if (at < 0)
        return FormResult::NotThisForm;
    const QString userInfo = TrimLeft(QStringView(work).left(at));
    const qsizetype colon = userInfo.indexOf(u':');
    if (colon <= 0)
        return FormResult::NotThisForm;
    ProxyLineParts read;
    if (!readHostPart(line.mid(at + 1), false, read))
        return FormResult::NotThisForm;
    read.user = percentDecoded(userInfo.left(colon));
    read.password = percentDecoded(userInfo.mid(colon + 1));
    parts = read;
    return FormResult::Read;
}

// "host port [TYPE]", separated by blanks or tabs.
FormResult readWhiteSpaceForm(const QString& work, ProxyLineParts& parts) {
    const QStringList words = whiteSpaceWords(work);
    if (words.size() < 2)
        return FormResult::NotThisForm;
    const QString host = hostWord(words[0]);
    if (host.isEmpty() || !isPortText(words[1]))
        return FormResult::NotThisForm;
    ProxyLineParts read;
    read.host = host;
    read.port = words[1];
    read.type = words.size() > 2 ? typeWord(words[2]) : QString();
    read.description = parts.description;
    parts = read;
    return FormResult::Read;
}

} // namespace

bool ReadProxyLine(const QString& line, ProxyLineParts& parts) {
    ProxyLineParts own;
    const bool ownRead = readOwnForm(line, true, own);
    parts = own;
    const QString work = withoutDescription(line);

    switch (readSchemeForm(work, parts)) {
    case FormResult::Read:
        return true;
    case FormResult::Refused:
        parts = own;
        return false;
    case FormResult::NotThisForm:
        break;
    }
    if (bracketedIpv6Length(TrimLeft(work)) > 0) {
        if (readHostPart(line, true, parts))
            return true;
        parts = own;
        return false;
    }
    if (readLoginForm(line, parts) == FormResult::Read)
        return true;
    if (ownRead)
        return true;
    // The forms of words apart only where the own form finds no proxy, so that a line the own form
    // reads never changes its reading by losing words after its port.
    if (readProxychainsForm(work, parts) == FormResult::Read ||
        readWhiteSpaceForm(work, parts) == FormResult::Read)
        return true;
    parts = own;
    return false;
}

bool ParseProxy(const QString& line, QString& host, QString& port, QString& type, QString& description) {
    ProxyLineParts parts;
    const bool read = ReadProxyLine(line, parts);
    host = parts.host;
    port = parts.port;
    type = parts.type;
    description = parts.description;
    return read;
}

bool IsProxyCommentLine(QStringView line) {
    qsizetype start = 0;
    while (start < line.size() && IsWhiteSpace(line[start]))
        ++start;
    const QStringView text = line.mid(start);
    return text.startsWith(u'#') || text.startsWith(u"//");
}

QString ProxyLoginText(const QString& user, const QString& password) {
    if (user.isEmpty())
        return {};
    return QString::fromLatin1(QUrl::toPercentEncoding(user, kLoginKeptCharacters) + ':' +
                               QUrl::toPercentEncoding(password, kLoginKeptCharacters));
}

QString MakeProxyKey(const QString& host, const QString& port, const QString& type) {
    QString key = AsciiUpper(QString(host + u':' + port + u'@' + type));
    if (type.isEmpty())
        key += QStringLiteral("HTTP");
    if (key.endsWith(QLatin1String("@SOCKS4A")))
        key.chop(1);
    if (key.endsWith(u'4') || key.endsWith(u'5'))
        key.chop(1);
    return key;
}

std::optional<int> ProxyTypeCode(const QString& type) {
    const QString upper = AsciiUpper(type);
    for (int code = 0; code < int(kTypeCodeTexts.size()); ++code) {
        if (upper == kTypeCodeTexts[size_t(code)])
            return code;
    }
    return std::nullopt;
}

QString ProxyTypeText(int code) {
    return code >= 0 && code < int(kTypeCodeTexts.size()) ? kTypeCodeTexts[size_t(code)] : QString();
}
