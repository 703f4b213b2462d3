#include "proxy/ListFile.h"

#include "proxy/IListUrlSink.h"
#include "proxy/ProxyListModel.h"
#include "res/StringTable.h"
#include "util/CodePage936.h"
#include "util/MessageBox.h"
#include "util/TextLineReader.h"
#include "util/TextRules.h"
#include "util/Utf8Validator.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <optional>

namespace {

const QString kCaptionError = QStringLiteral("错误");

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
    ShowMessageBox(QStringLiteral("文件[%1]打开失败").arg(path), kCaptionError, MB_OK | MB_ICONERROR);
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
    if (CompareCodePage936(text, LoadResString(IDS_VERSION)) > 0)
        ShowMessageBox(QStringLiteral("新版本Tarnwick(%1)已经发布，请去下载").arg(text), {},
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

// How far the bytes are looked at to find the first data line before the file is read properly:
// far enough for any real list's comment header, short of reading a huge file once more.
constexpr qint64 kFirstLineScanBytes = 16 * 1024 * 1024;
const QByteArray kUtf8Mark = "\xEF\xBB\xBF";

bool IsWhiteSpaceByte(char b) {
    return b == ' ' || (b >= '\t' && b <= '\r');
}

// Where the first data line begins when it is to be refused, found from the raw bytes: the
// characters that decide (white space, ";", digits, line ends) are ASCII bytes in UTF-8 and in
// code page 936 alike, so this is the decision the line-by-line reading takes, made before the
// file is read whole (a 2 GB file of zeros is refused at its first byte). Nothing when the line
// is accepted, when there is none, or when it lies beyond the scanned bytes. A byte-order mark at
// the start of a line is passed over, as the UTF-8 reading of the line drops it. Read as code page
// 936 the mark is text, no digit, so that reading refuses the file at the mark's line: the file is
// refused either way, only perhaps at a line before the one found here.
std::optional<qint64> RefusedFirstDataLine(const QString& path) {
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    qint64 offset = 0;
    qint64 lineStart = 0;
    bool skippingLine = false;
    int markBytesLeft = 0; // of a byte-order mark at a line start, still to pass over
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    if (file.peek(3) == kUtf8Mark) {
        file.skip(3);
        offset = lineStart = 3;
    }
    while (offset < kFirstLineScanBytes) {
        const qint64 got = file.read(chunk.data(), chunk.size());
        if (got <= 0)
            return std::nullopt;
        for (qint64 i = 0; i < got; ++i, ++offset) {
            const char b = chunk[i];
            if (markBytesLeft > 0) {
                --markBytesLeft;
                continue;
            }
            if (offset == lineStart && b == kUtf8Mark[0]) {
                // The mark's other two bytes, which may lie in the next chunk.
                const QByteArray rest = chunk.mid(i + 1, qMin<qint64>(2, got - i - 1));
                if (rest + file.peek(2 - rest.size()) == kUtf8Mark.mid(1)) {
                    markBytesLeft = 2;
                    continue;
                }
            }
            if (b == '\n') {
                skippingLine = false;
                lineStart = offset + 1;
            } else if (skippingLine || IsWhiteSpaceByte(b)) {
                continue;
            } else if (offset - lineStart >= TextLineReader::kMaxLineBytes) {
                skippingLine = true; // past the part of an overlong line that is kept
            } else if (b == ';') {
                skippingLine = true;
            } else {
                return b >= '0' && b <= '9' ? std::nullopt : std::optional<qint64>(lineStart);
            }
        }
    }
    return std::nullopt;
}

// The directive lines before a refused first data line take effect as they would have when the
// file was read line by line; the bytes before it decide their encoding. The early look passes over
// a byte-order mark at a line start, which only the UTF-8 reading drops: read as code page 936 the
// mark is text, so its line is the first data line, refused there, and the directives end before it.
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
        if (text.isEmpty())
            continue;
        if (text.front() != QLatin1Char(';'))
            break;
        HandleSemicolonLine(text, urlSink);
    }
}

void ShowNotAList(const QString& path, ListFileSource source) {
    const QString text = source == ListFileSource::Download
                             ? QStringLiteral("下载的文件不是代理数据列表文件")
                             : QStringLiteral("文件[%1]不是代理数据列表文件").arg(path);
    ShowMessageBox(text, kCaptionError, MB_OK | MB_ICONERROR);
}

bool IsAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

QString SummaryText(const ImportCounts& counts) {
    return QStringLiteral("代理服务器信息共%1条，其中\n  成功加入：%2条\n  重复项目：%3条\n  错误项目：%4条")
        .arg(counts.total)
        .arg(counts.added, 3)
        .arg(counts.duplicates, 3)
        .arg(counts.errors, 3);
}

} // namespace

bool ImportListFile(ProxyListModel& model, const QString& path, bool keepOldList, bool showMessages,
                    bool favourite, IListUrlSink* urlSink, ListFileSource source) {
    if (const std::optional<qint64> refused = RefusedFirstDataLine(path)) {
        HandleLinesBefore(path, *refused, urlSink);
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
    bool acceptedFirstLine = false;
    QString rawLine;
    while (reader.ReadLine(rawLine)) {
        const QStringView line = WithoutLeadingSpace(rawLine);
        if (line.isEmpty())
            continue;
        if (line.front() == QLatin1Char(';')) {
            HandleSemicolonLine(line, urlSink);
            continue;
        }
        if (!acceptedFirstLine) {
            if (!IsAsciiDigit(line.front())) {
                reader.Close();
                if (showMessages)
                    ShowNotAList(path, source);
                return false;
            }
            acceptedFirstLine = true;
            if (!keepOldList)
                model.ClearProxies();
        }
        counts.Count(model.AddProxy(line.toString(), favourite));
    }
    reader.Close();

    if (showMessages)
        ShowMessageBox(SummaryText(counts), QStringLiteral("添加结果"), MB_OK | MB_ICONINFORMATION);
    model.UpdateStatusText();
    return true;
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
        file.write(model.GetProxyText(row, false).toUtf8());
        file.write("\r\n");
        ++count;
    }
    if (!file.commit()) {
        // A full disk or a lost device: the list was not saved, whatever was written.
        ShowMessageBox(QStringLiteral("文件[%1]写入失败").arg(path), kCaptionError, MB_OK | MB_ICONERROR);
        return false;
    }
    ShowMessageBox(QStringLiteral("成功保存代理服务器信息共%1条").arg(count), QStringLiteral("保存结果"),
                   MB_OK | MB_ICONINFORMATION);
    return true;
}
