#include "cli/CliOutput.h"

#include "cli/CliJsonList.h"
#include "proxy/ProxyListModel.h"
#include "res/StringTable.h"
#include "verify/VerifyResult.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace cli {

namespace {

bool IsWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

QString Padded(const QString& text, int width) {
    return text + QString(std::max(0, width - CliOutput::DisplayWidth(text)), QLatin1Char(' '));
}

QString CsvField(const QString& text) {
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QStringList Fields(const CliRow& row) {
    return {row.address, row.port, row.type, row.kind, row.state, row.description, row.result};
}

std::atomic<bool> quietOutput{false};

// Seconds as the probes measure them (to the millisecond), so that 0.012 reads 0.012.
double Milliseconds(double seconds) {
    return std::round(seconds * 1000.0) / 1000.0;
}

bool Measured(const CliSiteResult& site) {
    return site.code == VR_OK || site.code == VR_MISMATCH;
}

QJsonValue SecondsValue(double seconds) {
    return seconds < 0 ? QJsonValue(QJsonValue::Null) : QJsonValue(Milliseconds(seconds));
}

} // namespace

bool CliOutput::ParseFormat(const QString& text, Format& format) {
    if (text == QLatin1String("table"))
        format = Format::Table;
    else if (text == QLatin1String("csv"))
        format = Format::Csv;
    else if (text == QLatin1String("json"))
        format = Format::Json;
    else
        return false;
    return true;
}

void CliOutput::Out(const QString& text) {
    std::fputs(text.toUtf8().constData(), stdout);
}

void CliOutput::OutLine(const QString& text) {
    Out(text + QLatin1Char('\n'));
    // A reader of a pipe or a terminal gets every line as it is printed; a file gets them in blocks
    // (ten thousand result lines are ten thousand writes otherwise).
    static const bool toFile = [] {
        struct stat info{};
        return ::fstat(STDOUT_FILENO, &info) == 0 && (S_ISREG(info.st_mode) || S_ISCHR(info.st_mode)) &&
               ::isatty(STDOUT_FILENO) == 0;
    }();
    if (!toFile)
        std::fflush(stdout);
}

void CliOutput::OutBytes(const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

void CliOutput::Error(const QString& text) {
    QString line = text.simplified();
    std::fputs((QStringLiteral("tarnwick-cli: ") + line + QLatin1Char('\n')).toUtf8().constData(), stderr);
    std::fflush(stderr);
}

void CliOutput::Notice(const QString& text) {
    if (!IsQuiet())
        Error(text);
}

void CliOutput::SetQuiet(bool quiet) {
    quietOutput = quiet;
}

bool CliOutput::IsQuiet() {
    return quietOutput;
}

bool CliOutput::StdoutIsTerminal() {
    return ::isatty(STDOUT_FILENO) == 1;
}

bool CliOutput::StderrIsTerminal() {
    return ::isatty(STDERR_FILENO) == 1;
}

CliRow CliOutput::RowOf(const ProxyListModel& model, int row) {
    CliRow r;
    r.address = model.Text(row, ProxyListModel::ColHost);
    r.port = model.Text(row, ProxyListModel::ColPort);
    r.type = model.Text(row, ProxyListModel::ColType);
    r.kind = model.IsReserved(row)  ? QStringLiteral("reserved")
             : model.IsChecked(row) ? QStringLiteral("favourite")
                                    : QStringLiteral("normal");
    r.state = model.Text(row, ProxyListModel::ColStatus);
    r.description = model.Text(row, ProxyListModel::ColDescription);
    r.result = model.Text(row, ProxyListModel::ColResult);
    r.score = model.Score(row);
    return r;
}

QList<CliRow> CliOutput::RowsOf(const ProxyListModel& model) {
    QList<CliRow> rows;
    for (int row = 0; row < model.Count(); ++row)
        rows.append(RowOf(model, row));
    return rows;
}

QString CliOutput::KindLabel(const QString& kind) {
    if (kind == QLatin1String("reserved"))
        return QCoreApplication::translate("CliOutput", "保留");
    if (kind == QLatin1String("favourite"))
        return QCoreApplication::translate("CliOutput", "常用");
    return QCoreApplication::translate("CliOutput", "一般");
}

QString CliOutput::StateCode(const QString& stateText) {
    static const QString untested = LoadResSourceString(IDS_NOT_VERIFIED);
    static const QString testing = LoadResSourceString(IDS_VERIFYING);
    static const QString failed = LoadResSourceString(IDS_UNAVAILABLE);
    if (stateText == untested || stateText.isEmpty())
        return QStringLiteral("untested");
    if (stateText == testing)
        return QStringLiteral("testing");
    if (stateText == failed)
        return QStringLiteral("failed");
    return QStringLiteral("ok"); // the times and marks of the sites of a row that passed
}

QString CliOutput::SiteCode(int resultCode) {
    switch (resultCode) {
    case VR_NOT_VERIFIED:
        return QStringLiteral("untested");
    case VR_UNSUPPORTED:
        return QStringLiteral("unsupported");
    case VR_BAD_URL:
        return QStringLiteral("bad-url");
    case VR_CONNECT_FAILED:
        return QStringLiteral("connect-failed");
    case VR_PROTOCOL_UNAVAILABLE:
        return QStringLiteral("protocol-unavailable");
    case VR_SEND_FAILED:
        return QStringLiteral("send-failed");
    case VR_BAD_PASSWORD:
        return QStringLiteral("bad-password");
    case VR_MISMATCH:
        return QStringLiteral("mismatch");
    case VR_OK:
        return QStringLiteral("ok");
    case VR_CERT_UNTRUSTED:
        return QStringLiteral("certificate-untrusted");
    default: // VR_NO_HANDLE: the table shows it as a time-out
        return QStringLiteral("timeout");
    }
}

double CliOutput::BestSeconds(const CliRow& row) {
    double best = -1;
    for (const CliSiteResult& site : row.sites) {
        if (site.code == VR_OK && (best < 0 || site.seconds < best))
            best = site.seconds;
    }
    return best;
}

void CliOutput::Print(const ProxyListModel& model, Format format, const SiteResultsOf& sitesOf) {
    PrintRows(model.Count(), format, [&](int index) {
        CliRow row = RowOf(model, index);
        if (sitesOf)
            row.sites = sitesOf(index);
        return row;
    });
}

void CliOutput::Print(const QList<CliRow>& rows, Format format) {
    PrintRows(int(rows.size()), format, [&rows](int index) { return rows.at(index); });
}

void CliOutput::PrintRows(int count, Format format, const std::function<CliRow(int)>& rowAt) {
    switch (format) {
    case Format::Table: {
        QList<CliRow> rows;
        for (int index = 0; index < count; ++index)
            rows.append(rowAt(index));
        Out(Table(rows));
        break;
    }
    case Format::Csv:
        OutBytes(CsvHeader());
        for (int index = 0; index < count; ++index)
            OutBytes(CsvLine(rowAt(index)));
        break;
    case Format::Json: {
        CliJsonList list("proxies");
        for (int index = 0; index < count; ++index)
            list.Add(JsonObject(rowAt(index)));
        break;
    }
    }
    std::fflush(stdout);
}

QString CliOutput::Table(const QList<CliRow>& rows) {
    const QStringList headers = {QCoreApplication::translate("CliOutput", "代理服务器地址"),
                                 QCoreApplication::translate("CliOutput", "端口"),
                                 QCoreApplication::translate("CliOutput", "类型"),
                                 QCoreApplication::translate("CliOutput", "种类"),
                                 QCoreApplication::translate("CliOutput", "验证状态"),
                                 QCoreApplication::translate("CliOutput", "说明"),
                                 QCoreApplication::translate("CliOutput", "验证结果")};
    QList<QStringList> lines;
    lines.append(headers);
    for (const CliRow& row : rows) {
        QStringList fields = Fields(row);
        // The table is for people: its texts in the installed language (the row keeps the source).
        fields[3] = KindLabel(row.kind);
        fields[4] = ProxyListModel::ShownText(ProxyListModel::ColStatus, row.state);
        fields[5] = ProxyListModel::ShownText(ProxyListModel::ColDescription, row.description);
        fields[6] = ProxyListModel::ShownText(ProxyListModel::ColResult, row.result);
        lines.append(fields);
    }
    QList<int> widths(headers.size(), 0);
    for (const QStringList& line : lines) {
        for (qsizetype i = 0; i < line.size(); ++i)
            widths[i] = std::max(widths[i], DisplayWidth(line[i]));
    }
    QString out;
    for (const QStringList& line : lines) {
        QString text;
        for (qsizetype i = 0; i < line.size(); ++i)
            text += i + 1 < line.size() ? Padded(line[i], widths[i]) + QStringLiteral("  ") : line[i];
        out += text + QLatin1Char('\n');
    }
    return out;
}

QByteArray CliOutput::CsvHeader() {
    return "address,port,type,kind,state,description,result,score,seconds\n";
}

QByteArray CliOutput::CsvLine(const CliRow& row) {
    const double best = BestSeconds(row);
    const QStringList fields = {row.address,
                                row.port,
                                row.type,
                                row.kind,
                                StateCode(row.state),
                                CsvField(row.description),
                                CsvField(row.result),
                                QString::number(row.score),
                                best < 0 ? QString() : QString::number(Milliseconds(best), 'f', 3)};
    return (fields.join(QLatin1Char(',')) + QLatin1Char('\n')).toUtf8();
}

QJsonObject CliOutput::JsonObject(const CliRow& row) {
    QJsonArray sites;
    for (const CliSiteResult& site : row.sites) {
        sites.append(
            QJsonObject{{QStringLiteral("site"), site.site},
                        {QStringLiteral("code"), SiteCode(site.code)},
                        {QStringLiteral("seconds"), SecondsValue(Measured(site) ? site.seconds : -1)}});
    }
    return QJsonObject{{QStringLiteral("address"), row.address},
                       {QStringLiteral("port"), row.port.toInt()},
                       {QStringLiteral("type"), row.type},
                       {QStringLiteral("kind"), row.kind},
                       {QStringLiteral("state"), StateCode(row.state)},
                       {QStringLiteral("description"), row.description},
                       {QStringLiteral("score"), row.score},
                       {QStringLiteral("bestSeconds"), SecondsValue(BestSeconds(row))},
                       {QStringLiteral("sites"), sites}};
}

int CliOutput::DisplayWidth(const QString& text) {
    int width = 0;
    for (const char32_t c : text.toUcs4())
        width += IsWide(c) ? 2 : 1;
    return width;
}

} // namespace cli
