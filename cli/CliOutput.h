#pragma once
// What the command line prints: results on standard output (a table, CSV or JSON), errors and
// notices on standard error in one line each, and the exit codes scripts rely on. CSV and JSON are
// written row by row, so that a list of any length takes no more memory than the list itself.
#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>

class ProxyListModel;

namespace cli {

constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// The version of the JSON documents (docs/command-line.md describes them); it goes up when a field
// changes its meaning or goes away, not when one is added.
constexpr int kJsonVersion = 1;

// What one destination site of a verified row gave.
struct CliSiteResult {
    QString site;       // the site's URL, without a user name or password
    int code = 0;       // VerifyResultCode
    double seconds = 0; // the probe's time, for a page that arrived (ok, mismatch)
};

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
    QList<CliSiteResult> sites; // known after a verification of this process only
};

class CliOutput {
public:
    enum class Format { Table, Csv, Json };
    // The site results of a row of the list, for the rows a run verified.
    using SiteResultsOf = std::function<QList<CliSiteResult>(int row)>;

    // "table", "csv", "json"; false for anything else.
    static bool ParseFormat(const QString& text, Format& format);

    static void Out(const QString& text);     // standard output, as it is
    static void OutLine(const QString& text); // standard output, with a line end
    // "tarnwick-cli: <text>" on standard error, line breaks of the text as spaces.
    static void Error(const QString& text);
    // The same for a notice or summary, which --quiet leaves out.
    static void Notice(const QString& text);
    static void SetQuiet(bool quiet);
    static bool IsQuiet();
    static bool StdoutIsTerminal();
    static bool StderrIsTerminal();

    static CliRow RowOf(const ProxyListModel& model, int row);
    static QList<CliRow> RowsOf(const ProxyListModel& model);
    // The kind as the list shows it: 常用, 一般 or 保留.
    static QString KindLabel(const QString& kind);
    // The untranslated codes of the JSON and CSV: a row's state ("untested", "testing", "ok",
    // "failed") from the text of its state column, and a site's result code.
    static QString StateCode(const QString& stateText);
    static QString SiteCode(int resultCode);
    // The fastest site that passed, in seconds; negative when none passed.
    static double BestSeconds(const CliRow& row);

    // Every row of the list in the format, CSV and JSON written as they are made.
    static void Print(const ProxyListModel& model, Format format, const SiteResultsOf& sitesOf = {});
    static void Print(const QList<CliRow>& rows, Format format);
    static QString Table(const QList<CliRow>& rows);
    static QByteArray CsvHeader();
    static QByteArray CsvLine(const CliRow& row);
    // A row of the "proxies" list of the JSON document.
    static QJsonObject JsonObject(const CliRow& row);
    static void OutBytes(const QByteArray& bytes); // standard output, without flushing

    // Columns in a terminal: wide (Chinese) characters take two.
    static int DisplayWidth(const QString& text);

private:
    static void PrintRows(int count, Format format, const std::function<CliRow(int)>& rowAt);
};

} // namespace cli
