#pragma once
// `verify [FILE] [--threads N] [--site URL --expect TEXT]... [--favourites-only] [--format json]
// [--switch-best]`:
// a verification run of the scheduler over the stored list (or a list file), with a live progress
// line on a terminal, one result line per proxy otherwise, or JSON at the end. SIGINT, SIGTERM and
// SIGHUP stop the run as the stop button does; what finished is still printed. A completed run of
// the stored list is stored (its end-of-run actions change the list) when the store is free.
#include "cli/CliCommand.h"
#include "cli/CliOutput.h"

#include <QList>
#include <QMap>

class ProxyListModel;

namespace cli {

class CliVerifyCommand : public CliCommand {
public:
    // The most workers the command line runs at once (the desktop program keeps 200); its runs
    // go to a ProbePool.
    static constexpr int kMaxThreads = 10000;

    using CliCommand::CliCommand;
    int Run(const QStringList& args) override;

    // A result line: the proxy, its status and its result text, tab-separated.
    static QString ResultLine(const CliRow& row);
    // done / total, working, failed, elapsed.
    static QString ProgressText(int done, int total, int working, int failed, qint64 elapsedMs);

private:
    // Each row of the list by its proxy text: ticked or not.
    using ListMarks = QMap<QString, bool>;
    static ListMarks MarksOf(const ProxyListModel& list);
    // What the end-of-run actions changed in the list, in one line; empty when nothing changed.
    static QString EditsText(const ListMarks& before, const ListMarks& after);

    // The threads within what the open-file limit allows; tells when it had to lower them.
    int FitThreadsToFileLimit(int threads);
};

} // namespace cli
