#pragma once
// `judge URL [FILE] [--threads N] [--my-address ADDR]... [--format json]`: fetches a judge page
// (any page that echoes the request headers it received) through every HTTP proxy of the stored
// list or of a list file, and classes each as transparent, anonymous or elite; a proxy through
// which the page cannot be fetched is "failed". The GUI makes no such check.
#include "cli/CliCommand.h"

namespace cli {

class CliJudgeCommand : public CliCommand {
public:
    // The most proxies judged at once (each judge fetch has a thread of its own).
    static constexpr int kMaxThreads = 2000;

    using CliCommand::CliCommand;
    int Run(const QStringList& args) override;
};

} // namespace cli
