#include "cli/CliOutput.h"

#include "proxy/ProxyListModel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>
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

void CliOutput::Error(const QString& text) {
    QString line = text.simplified();
    std::fputs((QStringLiteral("tarnwick-cli: ") + line + QLatin1Char('\n')).toUtf8().constData(), stderr);
    std::fflush(stderr);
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
        return QStringLiteral("保留");
    if (kind == QLatin1String("favourite"))
        return QStringLiteral("常用");
    return QStringLiteral("一般");
}

void CliOutput::Print(const QList<CliRow>& rows, Format format) {
    switch (format) {
    case Format::Table:
        Out(Table(rows));
        break;
    case Format::Csv:
        Out(Csv(rows));
        break;
    case Format::Json:
        Out(Json(rows));
        break;
    }
    std::fflush(stdout);
}

QString CliOutput::Table(const QList<CliRow>& rows) {
    const QStringList headers = {QStringLiteral("代理服务器地址"), QStringLiteral("端口"),
                                 QStringLiteral("类型"),           QStringLiteral("种类"),
                                 QStringLiteral("验证状态"),       QStringLiteral("说明"),
                                 QStringLiteral("验证结果")};
    QList<QStringList> lines;
    lines.append(headers);
    for (const CliRow& row : rows) {
        QStringList fields = Fields(row);
        fields[3] = KindLabel(row.kind);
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

QString CliOutput::Csv(const QList<CliRow>& rows) {
    QString out = QStringLiteral("address,port,type,kind,state,description,result\n");
    for (const CliRow& row : rows) {
        QStringList fields;
        for (const QString& field : Fields(row))
            fields.append(CsvField(field));
        out += fields.join(QLatin1Char(',')) + QLatin1Char('\n');
    }
    return out;
}

QString CliOutput::Json(const QList<CliRow>& rows) {
    QJsonArray array;
    for (const CliRow& row : rows) {
        array.append(QJsonObject{{QStringLiteral("address"), row.address},
                                 {QStringLiteral("port"), row.port},
                                 {QStringLiteral("type"), row.type},
                                 {QStringLiteral("kind"), row.kind},
                                 {QStringLiteral("state"), row.state},
                                 {QStringLiteral("description"), row.description},
                                 {QStringLiteral("result"), row.result},
                                 {QStringLiteral("score"), row.score}});
    }
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Indented));
}

int CliOutput::DisplayWidth(const QString& text) {
    int width = 0;
    for (const char32_t c : text.toUcs4())
        width += IsWide(c) ? 2 : 1;
    return width;
}

} // namespace cli
