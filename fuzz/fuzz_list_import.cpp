// The list-file import: any bytes, or lines made of proxy lines, comments and directives in UTF-8,
// code page 936 or UTF-8 with a byte-order mark, imported into a list that already holds rows.
// The reading the import must agree with is the file's lines read one by one (TextLineReader).
// Properties: the file is refused exactly when it has data lines (neither blank nor a ";", "#" or
// "//" comment) and none of the first 20 reads as a proxy in UTF-8 or in code page 936; a refused
// file leaves the list as it was, even when the import was to replace it; a taken file gives the
// rows of its distinct proxies in file order, after the old rows when they are kept (they go only
// once a line reads as a proxy); the ";ProxyList:" addresses and the new-version notices are those
// of the lines read (those before the end of the 20th data line of a refused file); importing the
// same file again adds nothing.
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/ScratchFolder.h"

#include "proxy/IListUrlSink.h"
#include "proxy/ListFile.h"
#include "proxy/ProxyListModel.h"
#include "proxy/ProxyParser.h"
#include "res/StringTable.h"
#include "res/resource.h"
#include "util/CodePage936.h"
#include "util/MessageBox.h"
#include "util/TextLineReader.h"
#include "util/TextRules.h"
#include "util/Utf8Validator.h"

#include <QFile>

#include <algorithm>
#include <cstdint>

namespace {

int g_notices = 0;

class UrlList : public IListUrlSink {
public:
    QStringList ListUrls() const override { return urls; }
    void AppendListUrl(const QString& url) override { urls << url; }
    QStringList urls;
};

const QStringList kOldRows = {QStringLiteral("1.2.3.4:80"), QStringLiteral("10.0.0.1:1080@SOCKS5 ;old")};

QByteArray MadeFile(FuzzInput& in) {
    static const QStringList kLines = {QStringLiteral("1.2.3.4:80"),
                                       QStringLiteral("  61.135.1.2:8080@HTTP ;北京 电信"),
                                       QStringLiteral("10.0.0.1:1080@socks4"),
                                       QStringLiteral("example.test:3128@HTTPS"),
                                       QStringLiteral("1.2.3.4:0080"),
                                       QStringLiteral(";ProxyList:http://list.test/a.txt"),
                                       QStringLiteral(";proxylist: HTTP://LIST.TEST/A.TXT "),
                                       QStringLiteral(";NewVersion:99版"),
                                       QStringLiteral(";NewVersion: 24版"),
                                       QStringLiteral("; a comment"),
                                       QStringLiteral("\t"),
                                       QString(),
                                       QStringLiteral("代理服务器列表"),
                                       QStringLiteral("x1.2.3.4:80"),
                                       QStringLiteral("# a comment"),
                                       QStringLiteral("// a comment"),
                                       QStringLiteral("proxy.test 8080"),
                                       QStringLiteral("socks5://u:p@10.0.0.2:1080"),
                                       QStringLiteral("u:p@10.0.0.3:3128@SOCKS4A"),
                                       QStringLiteral("[::1]:8080@TLS"),
                                       QStringLiteral("10.0.0.4:8080:u:p"),
                                       QStringLiteral("socks5 10.0.0.5 1080 u p"),
                                       QStringLiteral("<td>no proxy</td>")};
    QStringList lines;
    for (quint32 n = in.Below(40); n > 0 && !in.AtEnd(); --n)
        lines << in.Pick(kLines, true, 40);
    const QString text = lines.join(in.Flag() ? QStringLiteral("\r\n") : QStringLiteral("\n"));
    switch (in.Below(3)) {
    case 0:
        return text.toUtf8();
    case 1:
        return ToCodePage936(text);
    default:
        return "\xEF\xBB\xBF" + text.toUtf8();
    }
}

struct LineReading {
    QStringList dataLines;
    QStringList urls;
    int notices = 0;
    bool utf8 = true;
};

// The file's lines one by one, as the import reads them (up to maxLines of them).
LineReading ReadLines(const QString& path, qsizetype maxLines) {
    LineReading r;
    TextLineReader reader;
    if (!reader.Open(path))
        return r;
    r.utf8 = reader.FileEncoding() == TextLineReader::Encoding::Utf8;
    QString raw;
    for (qsizetype n = 0; n < maxLines && reader.ReadLine(raw); ++n) {
        const QString line = TrimLeft(raw);
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u"//"))
            continue;
        if (line.startsWith(u';')) {
            if (AsciiStartsWithNoCase(line, u";ProxyList:")) {
                const QString url = Trim(QStringView(line).mid(11));
                bool known = url.isEmpty();
                for (const QString& u : std::as_const(r.urls))
                    known = known || AsciiEqualsNoCase(u, url);
                if (!known)
                    r.urls << url;
            } else if (AsciiStartsWithNoCase(line, u";NewVersion:") &&
                       CompareCodePage936(line.mid(12), LoadResSourceString(IDS_VERSION)) > 0) {
                ++r.notices;
            }
            continue;
        }
        r.dataLines << line;
    }
    return r;
}

bool ReadsAsProxy(const QString& line) {
    ProxyLineParts parts;
    return ReadProxyLine(line, parts);
}

// The look at the first data lines, from the raw bytes line by line: refused when there are data
// lines and none of the first 20 reads as a proxy in either encoding; `lines` is how many lines
// the reading of a refused file goes through.
struct FirstLinesLook {
    bool refused = false;
    qsizetype end = 0;
    qsizetype lines = 0;
};

FirstLinesLook LookAtFirstLines(const QByteArray& bytes) {
    FirstLinesLook look;
    int dataLines = 0;
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype newline = bytes.indexOf('\n', start);
        const qsizetype end = newline < 0 ? bytes.size() : newline + 1;
        QByteArray line = bytes.mid(start, (newline < 0 ? bytes.size() : newline) - start);
        ++look.lines;
        start = end;
        if (line.endsWith('\r'))
            line.chop(1);
        // A mark at the line start is dropped when the line is read as UTF-8, text in code page 936.
        const QByteArray utf8 = line.startsWith("\xEF\xBB\xBF") ? line.mid(3) : line;
        const QByteArray text = utf8.trimmed();
        if (text.isEmpty() || text.startsWith(';') || text.startsWith('#') || text.startsWith("//"))
            continue;
        if (ReadsAsProxy(QString::fromUtf8(utf8)) || ReadsAsProxy(FromCodePage936(line)))
            return {};
        if (++dataLines == 20) {
            look.refused = true;
            look.end = end;
            return look;
        }
    }
    look.refused = dataLines > 0;
    look.end = bytes.size();
    return look;
}

QStringList Keys(const ProxyListModel& model) {
    QStringList keys;
    for (int row = 0; row < model.Count(); ++row) {
        QString host, port, type, description;
        ParseProxy(model.GetProxyText(row, false), host, port, type, description);
        keys << MakeProxyKey(host, port, type);
    }
    return keys;
}

QStringList ExpectedKeys(const QStringList& oldLines, const QStringList& lines) {
    QStringList keys;
    for (const QString& line : oldLines + lines) {
        QString host, port, type, description;
        if (ParseProxy(line, host, port, type, description)) {
            const QString key = MakeProxyKey(host, port, type);
            if (!keys.contains(key))
                keys << key;
        }
    }
    return keys;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ScratchFolder::Instance();
    SetMessageBoxHandler([](const QString& text, const QString&, unsigned) {
        g_notices += text.startsWith(QStringLiteral("新版本"));
        return int(IDOK);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    const bool keepOldList = in.Flag();
    const bool favourite = in.Flag();
    const QByteArray bytes = in.Flag() ? in.Rest() : MadeFile(in);
    const QString path = ScratchFolder::Instance().FreshPath(QStringLiteral("list.txt"));
    ScratchFolder::WriteBytes(path, bytes);
    const QString detail = QString::fromUtf8(bytes.left(600).toPercentEncoding(" :;@./"));

    ProxyListModel model;
    for (const QString& line : kOldRows)
        model.AddProxy(line, false);
    const QStringList oldKeys = Keys(model);
    UrlList sink;
    g_notices = 0;
    const bool taken = ImportListFile(model, path, keepOldList, false, favourite, &sink);
    const FirstLinesLook look = LookAtFirstLines(bytes);
    const LineReading lines = ReadLines(path, look.refused ? look.lines : bytes.size() + 1);

    FuzzRequire(taken == !look.refused,
                "the file is refused exactly when none of its first 20 data lines reads as a proxy", detail);
    if (!taken) {
        FuzzRequire(Keys(model) == oldKeys, "a refused file leaves the list as it was", detail);
    } else {
        // The old rows go only once a line reads as a proxy.
        const bool replaced =
            !keepOldList && std::any_of(lines.dataLines.begin(), lines.dataLines.end(), ReadsAsProxy);
        const QStringList expected = ExpectedKeys(replaced ? QStringList() : kOldRows, lines.dataLines);
        FuzzRequire(Keys(model) == expected, "a taken file gives the rows of its distinct proxies in order",
                    detail + QStringLiteral("\nrows: ") + Keys(model).join(u' ') +
                        QStringLiteral("\nexpected: ") + expected.join(u' '));
        if (favourite)
            for (int row = replaced ? 0 : int(oldKeys.size()); row < model.Count(); ++row)
                FuzzRequire(model.IsChecked(row), "the rows a favourite import adds are checked", detail);
    }
    // A refused file's directives are decoded as the bytes before the end of its look read; they
    // agree with the whole file's reading when both are read in the same encoding.
    bool sameEncoding = true;
    if (!taken && !bytes.startsWith("\xEF\xBB\xBF")) {
        Utf8Validator head;
        head.Feed(bytes.left(look.end));
        sameEncoding = head.IsValid() == lines.utf8;
    }
    if (sameEncoding) {
        FuzzRequire(sink.urls == lines.urls, "the list addresses are those of the lines read",
                    detail + QStringLiteral("\nimport: ") + sink.urls.join(u' ') +
                        QStringLiteral("\nlines: ") + lines.urls.join(u' '));
        FuzzRequire(g_notices == lines.notices, "the new-version notices are those of the lines read",
                    detail);
    }

    if (taken) {
        const int rows = model.Count();
        FuzzRequire(ImportListFile(model, path, true, false, favourite, &sink) && model.Count() == rows,
                    "importing the same file again adds nothing", detail);
    }
    QFile::remove(path);
    return 0;
}
