#include "proxy/ListFile.h"

#include "proxy/IListUrlSink.h"
#include "proxy/ProxyListModel.h"
#include "proxy/ProxyParser.h"
#include "res/StringTable.h"
#include "util/CodePage936.h"
#include "util/MessageBox.h"
#include "util/TextLineReader.h"
#include "util/TextRules.h"
#include "util/Utf8Validator.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

const char* const kCaptionError = QT_TRANSLATE_NOOP("ListFile", "错误");

struct ImportCounts {
    int total = 0;
    int added = 0;
    int duplicates = 0;
    int errors = 0;

    void Count(int addResult) {
        ++total;
        if (addResult > 0)
            ++added;
        else if (addResult == 0)
            ++duplicates;
        else
            ++errors;
    }
};

void ShowOpenFailure(const QString& path) {
    ShowMessageBox(QCoreApplication::translate("ListFile", "文件[%1]打开失败").arg(path),
                   QCoreApplication::translate("ListFile", kCaptionError), MB_OK | MB_ICONERROR);
}

// The text after a directive's name, or nothing when the line is not that directive.
std::optional<QStringView> DirectiveArgument(QStringView line, QStringView name) {
    if (!AsciiStartsWithNoCase(line, name))
        return std::nullopt;
    return line.mid(name.size());
}

void HandleNewVersion(QStringView version) {
    // Versions order as code page 936 bytes, so " 24版" (a blank first) is not newer than "23版".
    const QString text = version.toString();
    if (CompareCodePage936(text, LoadResSourceString(IDS_VERSION)) > 0)
        ShowMessageBox(
            QCoreApplication::translate("ListFile", "新版本Tarnwick(%1)已经发布，请去下载").arg(text), {},
            MB_OK | MB_ICONINFORMATION);
}

void HandleListUrl(QStringView argument, IListUrlSink* urlSink) {
    if (!urlSink)
        return;
    const QString url = Trim(argument);
    if (url.isEmpty())
        return;
    for (const QString& known : urlSink->ListUrls()) {
        if (AsciiEqualsNoCase(known, url))
            return;
    }
    urlSink->AppendListUrl(url);
}

// Comments and directives: lines whose first character after the leading white space is ";".
void HandleSemicolonLine(QStringView line, IListUrlSink* urlSink) {
    if (const auto version = DirectiveArgument(line, u";NewVersion:"))
        HandleNewVersion(*version);
    else if (const auto url = DirectiveArgument(line, u";ProxyList:"))
        HandleListUrl(*url, urlSink);
}

QStringView WithoutLeadingSpace(const QString& line) {
    qsizetype start = 0;
    while (start < line.size() && IsWhiteSpace(line.at(start)))
        ++start;
    return QStringView(line).mid(start);
}

// How far the bytes are looked at to find the first data lines before the file is read properly:
// far enough for any real list's comment header, short of reading a huge file once more.
constexpr qint64 kFirstLineScanBytes = 16 * 1024 * 1024;
// A file is a list when one of its first data lines (those that begin within the scanned bytes)
// reads as a proxy: enough for the heading lines of a table copied from a web page.
constexpr int kFirstDataLinesLooked = 20;
const QByteArray kUtf8Mark = "\xEF\xBB\xBF";

bool IsWhiteSpaceByte(char b) {
    return b == ' ' || (b >= '\t' && b <= '\r');
}

// A data line is a line that is neither blank nor a ";", "#" or "//" comment; the characters that
// decide are ASCII bytes in UTF-8 and in code page 936 alike. A byte-order mark at the start of a
// line is passed over, as the UTF-8 reading of the line drops it.
bool IsDataLineBytes(QByteArrayView bytes) {
    if (bytes.startsWith(kUtf8Mark))
        bytes = bytes.sliced(kUtf8Mark.size());
    qsizetype start = 0;
    while (start < bytes.size() && IsWhiteSpaceByte(bytes[start]))
        ++start;
    const QByteArrayView text = bytes.sliced(start);
    return !text.isEmpty() && !text.startsWith(';') && !text.startsWith('#') && !text.startsWith("//");
}

// The own form takes any text before ":digits" for a host, so a web page's line
// ("<html><body>10.0.0.1:8080</body></html>") reads as a proxy. Whether a file is a list at all,
// and where a replacing import lets the old list go, is decided by lines whose host could be one:
// letters of any script, digits, ".", "-" and "_", or an IPv6 address in brackets.
bool CouldBeHost(const QString& host) {
    if (host.startsWith(u'['))
        return host.size() > 2 && host.endsWith(u']');
    return !host.isEmpty() && std::all_of(host.begin(), host.end(), [](QChar c) {
        return c.isLetterOrNumber() || c == u'.' || c == u'-' || c == u'_';
    });
}

bool ReadsAsListProxy(const QString& text) {
    ProxyLineParts parts;
    return ReadProxyLine(text, parts) && CouldBeHost(parts.host);
}

// Whether the line reads as a proxy in either encoding the reading may choose.
bool LineBytesReadAsProxy(QByteArrayView bytes) {
    if (bytes.endsWith('\r'))
        bytes.chop(1);
    const QByteArrayView utf8 = bytes.startsWith(kUtf8Mark) ? bytes.sliced(kUtf8Mark.size()) : bytes;
    if (ReadsAsListProxy(QString::fromUtf8(utf8)))
        return true;
    const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char b) { return uchar(b) < 0x80; });
    return !ascii && ReadsAsListProxy(FromCodePage936(bytes));
}

// Where the reading of a file that is no list ends, found from the raw bytes before the file is
// read whole: the file is refused when data lines begin within the scanned bytes and none of the
// first kFirstDataLinesLooked of them reads as a proxy (a 2 GB file of zeros is one line, refused
// once the scan has passed its first 16 MB). Nothing when the file is a list, when it holds no data
// line there, or when it cannot be opened (the reading then says so).
struct RefusedList {
    qint64 end = 0;              // where the look ended
    bool semicolonLines = false; // whether lines that may be directives came before
};

std::optional<RefusedList> RefusedListEnd(const QString& path) {
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    RefusedList refused;
    int dataLines = 0;
    QByteArray line; // the kept part of the current line
    // Judges the line in hand; true when the look is over.
    const auto lineEnds = [&]() {
        if (IsDataLineBytes(line)) {
            if (LineBytesReadAsProxy(line))
                return true;
            ++dataLines;
        } else if (line.contains(';')) {
            refused.semicolonLines = true;
        }
        line.clear();
        return dataLines >= kFirstDataLinesLooked;
    };
    const auto keep = [&](const char* bytes, qint64 size) {
        line.append(bytes, qMin<qint64>(size, TextLineReader::kMaxLineBytes - line.size()));
    };
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    qint64 offset = 0;
    while (offset < kFirstLineScanBytes) {
        const qint64 got = file.read(chunk.data(), qMin<qint64>(chunk.size(), kFirstLineScanBytes - offset));
        if (got <= 0)
            break;
        const char* from = chunk.constData();
        const char* const stop = from + got;
        while (from < stop) {
            const auto* newline = static_cast<const char*>(std::memchr(from, '\n', size_t(stop - from)));
            keep(from, (newline ? newline : stop) - from);
            if (!newline)
                break;
            from = newline + 1;
            if (lineEnds()) {
                if (dataLines < kFirstDataLinesLooked)
                    return std::nullopt; // a line read as a proxy
                refused.end = offset + (from - chunk.constData());
                return refused;
            }
        }
        offset += got;
    }
    // The end of the file or of the scan ends the line in hand.
    if (!line.isEmpty() && lineEnds() && dataLines < kFirstDataLinesLooked)
        return std::nullopt;
    if (dataLines == 0)
        return std::nullopt;
    refused.end = offset;
    return refused;
}

// The directive lines before the point where a refused file is refused take effect as they would
// have when the file was read line by line; the bytes before it decide their encoding. Data lines
// and "#" and "//" comments between them are passed over. The early look passes over a byte-order
// mark at a line start, which only the UTF-8 reading drops: read as code page 936 the mark is text,
// so there a comment line that starts with one is a data line.
void HandleLinesBefore(const QString& path, qint64 end, IListUrlSink* urlSink) {
    QFile file(path);
    if (end <= 0 || !file.open(QIODevice::ReadOnly))
        return;
    QByteArray head = file.read(end);
    const bool bom = head.startsWith("\xEF\xBB\xBF");
    if (bom)
        head.remove(0, 3);
    Utf8Validator validator;
    validator.Feed(head);
    const bool utf8 = bom || validator.IsValid();
    for (QByteArray bytes : head.split('\n')) {
        bytes.truncate(TextLineReader::kMaxLineBytes);
        if (bytes.endsWith('\r'))
            bytes.chop(1);
        const QString line = utf8 ? QString::fromUtf8(bytes) : FromCodePage936(bytes);
        const QStringView text = WithoutLeadingSpace(line);
        if (!text.isEmpty() && text.front() == QLatin1Char(';'))
            HandleSemicolonLine(text, urlSink);
    }
}

void ShowNotAList(const QString& path, ListFileSource source) {
    const QString text =
        source == ListFileSource::Download
            ? QCoreApplication::translate("ListFile", "下载的文件不是代理数据列表文件")
            : QCoreApplication::translate("ListFile", "文件[%1]不是代理数据列表文件").arg(path);
    ShowMessageBox(text, QCoreApplication::translate("ListFile", kCaptionError), MB_OK | MB_ICONERROR);
}

QString SummaryText(const ImportCounts& counts) {
    return QCoreApplication::translate(
               "ListFile", "代理服务器信息共%1条，其中\n  成功加入：%2条\n  重复项目：%3条\n  错误项目：%4条")
        .arg(counts.total)
        .arg(counts.added, 3)
        .arg(counts.duplicates, 3)
        .arg(counts.errors, 3);
}

} // namespace

bool ImportListFile(ProxyListModel& model, const QString& path, bool keepOldList, bool showMessages,
                    bool favourite, IListUrlSink* urlSink, ListFileSource source) {
    if (const std::optional<RefusedList> refused = RefusedListEnd(path)) {
        if (refused->semicolonLines)
            HandleLinesBefore(path, refused->end, urlSink);
        if (showMessages)
            ShowNotAList(path, source);
        return false;
    }
    TextLineReader reader;
    if (!reader.Open(path)) {
        if (showMessages)
            ShowOpenFailure(path);
        return false;
    }

    ImportCounts counts;
    bool oldListGone = keepOldList; // the old list goes at the first line that reads as a proxy
    QString rawLine;
    while (reader.ReadLine(rawLine)) {
        const QStringView line = WithoutLeadingSpace(rawLine);
        if (line.isEmpty() || IsProxyCommentLine(line))
            continue;
        if (line.front() == QLatin1Char(';')) {
            HandleSemicolonLine(line, urlSink);
            continue;
        }
        const QString text = line.toString();
        if (!oldListGone && ReadsAsListProxy(text)) {
            model.ClearProxies();
            oldListGone = true;
        }
        counts.Count(model.AddProxy(text, favourite));
    }
    reader.Close();

    if (showMessages)
        ShowMessageBox(SummaryText(counts), QCoreApplication::translate("ListFile", "添加结果"),
                       MB_OK | MB_ICONINFORMATION);
    model.UpdateStatusText();
    return true;
}

QString ListFileLine(const ProxyListModel& model, int row) {
    const QString login = model.LoginText(row);
    const QString text = model.GetProxyText(row, false);
    return login.isEmpty() ? text : login + u'@' + text;
}

bool ExportListFile(const ProxyListModel& model, const QString& path, bool selectedOnly) {
    // The old file stays intact until the new one is complete; where no file can be made beside
    // it, the target is written in place.
    QSaveFile file(path);
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly)) {
        ShowOpenFailure(path);
        return false;
    }
    int count = 0;
    for (int row = 0; row < model.Count(); ++row) {
        if (selectedOnly && !model.IsSelected(row))
            continue;
        file.write(ListFileLine(model, row).toUtf8());
        file.write("\r\n");
        ++count;
    }
    if (!file.commit()) {
        // A full disk or a lost device: the list was not saved, whatever was written.
        ShowMessageBox(QCoreApplication::translate("ListFile", "文件[%1]写入失败").arg(path),
                       QCoreApplication::translate("ListFile", kCaptionError), MB_OK | MB_ICONERROR);
        return false;
    }
    ShowMessageBox(QCoreApplication::translate("ListFile", "成功保存代理服务器信息共%1条").arg(count),
                   QCoreApplication::translate("ListFile", "保存结果"), MB_OK | MB_ICONINFORMATION);
    return true;
}
