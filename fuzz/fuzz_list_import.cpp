// The list-file import: any bytes, or lines made of proxy lines, comments and directives in UTF-8,
// code page 936 or UTF-8 with a byte-order mark, imported into a list that already holds rows.
// The reading the import must agree with is the file's lines read one by one (TextLineReader).
// Properties: the file is taken exactly when its first data line starts with a digit, so the
// early refusal from the raw bytes decides as the lines do; a refused file leaves the list as it
// was, even when the import was to replace it; a taken file gives the rows of its distinct proxies
// in file order, after the old rows when they are kept (they go only once a first data line is there); the
// ";ProxyList:" addresses and the new-version notices are those of the lines read (those before the first
// data line of a refused file); importing the same file again adds nothing.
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
                                       QStringLiteral("x1.2.3.4:80")};
    QStringList lines;
    for (quint32 n = in.Below(24); n > 0 && !in.AtEnd(); --n)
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
    bool taken = false;
    QStringList dataLines;
    QStringList urls;
    int notices = 0;
    bool utf8 = true;
};

// The file's lines one by one, as the import reads them.
LineReading ReadLines(const QString& path) {
    LineReading r;
    TextLineReader reader;
    if (!reader.Open(path))
        return r;
    r.utf8 = reader.FileEncoding() == TextLineReader::Encoding::Utf8;
    bool first = true;
    QString raw;
    while (reader.ReadLine(raw)) {
        const QString line = TrimLeft(raw);
        if (line.isEmpty())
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
                       CompareCodePage936(line.mid(12), LoadResString(IDS_VERSION)) > 0) {
                ++r.notices;
            }
            continue;
        }
        if (first && !(line[0] >= u'0' && line[0] <= u'9'))
            return r;
        first = false;
        r.dataLines << line;
    }
    r.taken = true;
    return r;
}

// Where the first line that is neither blank nor ";..." starts (the file's size when there is none).
qsizetype FirstDataLineStart(const QByteArray& bytes) {
    qsizetype start = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (start < bytes.size()) {
        const qsizetype end = bytes.indexOf('\n', start);
        const QByteArray line = bytes.mid(start, end < 0 ? -1 : end - start).trimmed();
        if (!line.isEmpty() && !line.startsWith(';'))
            return start;
        if (end < 0)
            break;
        start = end + 1;
    }
    return bytes.size();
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
    const LineReading lines = ReadLines(path);

    FuzzRequire(taken == lines.taken,
                "the file is taken exactly when its first data line starts with a digit", detail);
    if (!taken) {
        FuzzRequire(Keys(model) == oldKeys, "a refused file leaves the list as it was", detail);
    } else {
        // The old rows go only once a first data line is there to replace them.
        const bool replaced = !keepOldList && !lines.dataLines.isEmpty();
        const QStringList expected = ExpectedKeys(replaced ? QStringList() : kOldRows, lines.dataLines);
        FuzzRequire(Keys(model) == expected, "a taken file gives the rows of its distinct proxies in order",
                    detail + QStringLiteral("\nrows: ") + Keys(model).join(u' ') +
                        QStringLiteral("\nexpected: ") + expected.join(u' '));
        if (favourite)
            for (int row = replaced ? 0 : int(oldKeys.size()); row < model.Count(); ++row)
                FuzzRequire(model.IsChecked(row), "the rows a favourite import adds are checked", detail);
    }
    // A refused file's directives are decoded as the bytes before its first data line read; they
    // agree with the whole file's reading when both are read in the same encoding.
    bool sameEncoding = true;
    if (!taken && !bytes.startsWith("\xEF\xBB\xBF")) {
        Utf8Validator head;
        head.Feed(bytes.left(FirstDataLineStart(bytes)));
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
