// Every line of the program's own form, "host:port@TYPE ;description", reads as it always has,
// now that the reader takes the other forms of today's lists too. The earlier reader is kept here,
// as it was, and both read the same generated lines: random and edge-case hosts, ports, types and
// descriptions, odd white space, code page 936 text.
#include "common/TestRegistry.h"

#include "proxy/ProxyParser.h"
#include "util/CodePage936.h"
#include "util/TextRules.h"

#include <QRandomGenerator>
#include <QTest>

#include <array>

namespace {

// The reader of the program's own form before the other forms came, kept to compare with.
namespace earlier {

const QString kTypeAlphabet = QStringLiteral("HTPSFGOERCK45");
const std::array<QString, 7> kAcceptedTypes = {
    QStringLiteral("HTTP"),   QStringLiteral("HTTPS"),  QStringLiteral("FTP"),  QStringLiteral("GOPHER"),
    QStringLiteral("SOCKS4"), QStringLiteral("SOCKS5"), QStringLiteral("SOCKS")};

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

template <typename Pred> QString leadingRun(const QString& text, Pred accept) {
    qsizetype n = 0;
    while (n < text.size() && accept(text[n]))
        ++n;
    return text.left(n);
}

long long decimalValue(const QString& digits) {
    long long value = 0;
    for (QChar c : digits) {
        value = value * 10 + (c.unicode() - u'0');
        if (value > 1'000'000'000LL)
            return value;
    }
    return value;
}

bool ParseProxy(const QString& line, QString& host, QString& port, QString& type, QString& description) {
    QString work = line;
    host.clear();
    port.clear();
    type.clear();
    description.clear();

    qsizetype at = work.indexOf(u';');
    if (at >= 0) {
        description = Trim(QStringView(work).mid(at + 1));
        work.truncate(at);
    }

    at = work.indexOf(u'@');
    if (at >= 0) {
        const QString rest = AsciiUpper(TrimLeft(QStringView(work).mid(at + 1)));
        type = Trim(leadingRun(rest, [](QChar c) { return kTypeAlphabet.contains(c); }));
        work.truncate(at);
    }

    at = work.indexOf(u':');
    if (at >= 0) {
        const QString rest = TrimLeft(QStringView(work).mid(at + 1));
        port = Trim(leadingRun(rest, isDigit));
        work.truncate(at);
    }

    host = Trim(work);
    if (host.isEmpty())
        return false;
    const long long portValue = decimalValue(port);
    if (portValue < 1 || portValue > 65535)
        return false;
    if (!type.isEmpty() &&
        std::find(kAcceptedTypes.begin(), kAcceptedTypes.end(), type) == kAcceptedTypes.end())
        return false;
    return true;
}

} // namespace earlier

// Lines of the program's own form. The parts that the newer forms give a meaning stay out: a type
// beginning "SOCKS4A" or "TLS" (the two new types, once read as SOCKS4 and refused), ":user:pass"
// or white space and a type word after the port, and a text after "@" that is itself host:port
// (a login before the host). docs/proxy-data.md lists these changes.
class OwnFormLines {
public:
    explicit OwnFormLines(quint32 seed) : m_random(seed) {}

    QString Next() {
        QString line = pick(m_blanks);
        const bool withPort = chance(90);
        line += host(withPort);
        if (withPort) {
            line += pick(m_blanks) + u':' + pick(m_blanks) + port() + pick(m_afterPort);
        }
        if (chance(60))
            line += u'@' + pick(m_blanks) + type();
        if (chance(50))
            line += pick(m_blanks) + u';' + description();
        return line + pick(m_blanks);
    }

private:
    bool chance(int percent) { return int(m_random.bounded(100)) < percent; }
    QString pick(const QStringList& choices) { return choices[int(m_random.bounded(choices.size()))]; }

    QString chinese(int count) {
        QByteArray bytes;
        for (int i = 0; i < count; ++i) {
            bytes.append(char(0xB0 + m_random.bounded(0xF7 - 0xB0 + 1)));
            bytes.append(char(0xA1 + m_random.bounded(0xFE - 0xA1 + 1)));
        }
        return FromCodePage936(bytes);
    }

    QString host(bool withPort) {
        switch (m_random.bounded(7)) {
        case 0:
        case 1:
            return QStringLiteral("%1.%2.%3.%4")
                .arg(m_random.bounded(256))
                .arg(m_random.bounded(256))
                .arg(m_random.bounded(256))
                .arg(m_random.bounded(256));
        case 2:
            return pick(m_hostNames);
        case 3:
            return chinese(1 + int(m_random.bounded(4))) + QStringLiteral(".example");
        case 4: {
            // Words with blanks between them: only where a port follows, since "host port" is a form
            // of its own now.
            if (withPort)
                return QStringLiteral("10.0.0.1 x");
            return QStringLiteral("10.0.0.1");
        }
        case 5:
            return QString(); // an empty host
        default:
            return QString::number(m_random.bounded(100000));
        }
    }

    QString port() {
        switch (m_random.bounded(4)) {
        case 0:
            return pick(m_edgePorts);
        case 1:
            return QString::number(m_random.bounded(70000)).rightJustified(int(m_random.bounded(7)), u'0');
        default:
            return QString::number(1 + m_random.bounded(65535));
        }
    }

    QString type() {
        QString text = chance(80) ? pick(m_types) : pick(m_oddTypes);
        // Any letter case.
        for (QChar& c : text) {
            if (chance(30))
                c = c.isUpper() ? c.toLower() : c.toUpper();
        }
        return text + (chance(30) ? pick(m_afterType) : QString());
    }

    QString description() {
        switch (m_random.bounded(4)) {
        case 0:
            return pick(m_descriptions);
        case 1:
            return chinese(1 + int(m_random.bounded(6)));
        case 2:
            return pick(m_blanks) + chinese(2) + u' ' + pick(m_descriptions);
        default:
            return QString();
        }
    }

    QRandomGenerator m_random;
    const QStringList m_blanks{"", "", "", " ", "  ", "\t", " \t ", "\v", "\f", "\r", " \r"};
    const QStringList m_hostNames{"proxy.example",  "Proxy.Example.ORG",
                                  "localhost",      "socks.example.net",
                                  "https.example",  "a-b_c.test",
                                  "#10.0.0.1",      "//x",
                                  "\u00a010.0.0.1", "中文",
                                  "[2001:db8",      "x:"};
    const QStringList m_edgePorts{"0",
                                  "00",
                                  "0080",
                                  "080",
                                  "1",
                                  "65535",
                                  "65536",
                                  "99999",
                                  "00001",
                                  "0065535",
                                  "8o80",
                                  "",
                                  "+80",
                                  "-1",
                                  "80.5",
                                  "1e3",
                                  "99999999999999999999",
                                  "000000000000000000080"};
    const QStringList m_afterPort{"",   "",     "",      "x",           "abc",    "/", "  中文", "-",
                                  " 1", " 2 3", "/path", " some words", "\tfast", "#", "?"};
    const QStringList m_types{"HTTP", "HTTPS", "FTP", "GOPHER", "SOCKS", "SOCKS4", "SOCKS5", ""};
    const QStringList m_oddTypes{"HTTPX", "SOCKS45", "TE", "telnet", "H T", "SOCKS4 A", "SOCKS5H", "T",
                                 "TL",    "S",       "45", "HTTP@x", "x",   "中",       "HTTPSS",  "FTPS"};
    const QStringList m_afterType{" ", "x", " x", "@", "@HTTP", " 中文", "/", "5", "\t2"};
    const QStringList m_descriptions{
        "fast one",  " spaced ", "a:b@c", "<保留代理>备用",      "1.2.3.4:80@SOCKS5",
        "北京 电信", ";;",       "@",     "http://127.0.0.1:80", "# not a comment"};
};

} // namespace

class TestOwnFormatCorpus : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void ownFormLinesReadAsBefore() {
        OwnFormLines lines(20270102);
        int accepted = 0;
        constexpr int kLines = 200000;
        for (int i = 0; i < kLines; ++i) {
            const QString line = lines.Next();
            QString host, port, type, description;
            const bool before = earlier::ParseProxy(line, host, port, type, description);
            ProxyLineParts now;
            const bool read = ReadProxyLine(line, now);
            const auto shown = [&] { return qPrintable(QStringLiteral("line \"%1\"").arg(line)); };
            QVERIFY2(read == before, shown());
            QVERIFY2(now.host == host && now.port == port && now.type == type &&
                         now.description == description,
                     shown());
            QVERIFY2(now.user.isEmpty() && now.password.isEmpty(), shown());
            accepted += read ? 1 : 0;
        }
        // Both outcomes are well represented.
        QVERIFY2(accepted > kLines / 5 && accepted < kLines * 4 / 5, qPrintable(QString::number(accepted)));
    }
};
TARNWICK_TEST(TestOwnFormatCorpus)

#include "tst_OwnFormatCorpus.moc"
