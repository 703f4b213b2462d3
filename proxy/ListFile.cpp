#include "proxy/ListFile.h"

#include "proxy/IListUrlSink.h"
#include "proxy/ProxyListModel.h"
#include "res/StringTable.h"
#include "util/CodePage936.h"
#include "util/MessageBox.h"
#include "util/TextLineReader.h"
#include "util/TextRules.h"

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
                    bool favourite, IListUrlSink* urlSink) {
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
                    ShowMessageBox(QStringLiteral("下载的文件不是代理数据列表文件"), kCaptionError,
                                   MB_OK | MB_ICONERROR);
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
