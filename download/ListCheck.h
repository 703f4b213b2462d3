#pragma once
// A list download address fetched the way a download fetches it, but directly, without a proxy,
// into a temporary file, and read as the importer reads it: whether the address was reached,
// whether the body is plain text, and how many of its lines are proxy lines.
#include <QString>

struct ListCheckResult {
    int downloadResult = -1; // kDownloadOk and the other DownloadFile codes
    bool timedOut = false;   // the time limit cut the transfer short
    qint64 bytes = 0;
    bool plainText = false;  // no NUL bytes and no markup: a text file, not a web page
    bool accepted = false;   // the importer takes the file (its first data line begins with a digit)
    int dataLines = 0;       // lines that are neither blank nor ";" comments and directives
    int proxyLines = 0;      // data lines that parse as a proxy
    int distinctProxies = 0; // proxies the importer adds to an empty list
    double seconds = 0.0;

    bool Good() const;
    QString Summary(int timeLimitMs) const;
};

ListCheckResult CheckListAddress(const QString& url, int timeLimitMs);
