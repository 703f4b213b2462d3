#pragma once
// What the command line prints: results on standard output (a table, CSV or JSON), errors and
// notices on standard error in one line each, and the exit codes scripts rely on.
#include <QList>
#include <QString>

class ProxyListModel;

namespace cli {

constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// One row of the list as the command line shows it.
struct CliRow {
    QString address;
    QString port;
    QString type;
    QString kind; // "favourite", "normal" or "reserved"
    QString state;
    QString description;
    QString result;
    int score = -1;
};

class CliOutput {
public:
    enum class Format { Table, Csv, Json };

    // "table", "csv", "json"; false for anything else.
    static bool ParseFormat(const QString& text, Format& format);

    static void Out(const QString& text);     // standard output, as it is
    static void OutLine(const QString& text); // standard output, with a line end
    // "tarnwick-cli: <text>" on standard error, line breaks of the text as spaces.
    static void Error(const QString& text);
    static bool StdoutIsTerminal();
    static bool StderrIsTerminal();

    static CliRow RowOf(const ProxyListModel& model, int row);
    static QList<CliRow> RowsOf(const ProxyListModel& model);
    // The kind as the list shows it: 常用, 一般 or 保留.
    static QString KindLabel(const QString& kind);

    static void Print(const QList<CliRow>& rows, Format format);
    static QString Table(const QList<CliRow>& rows);
    static QString Csv(const QList<CliRow>& rows);
    static QString Json(const QList<CliRow>& rows);

    // Columns in a terminal: wide (Chinese) characters take two.
    static int DisplayWidth(const QString& text);
};

} // namespace cli
