#pragma once
// `list`: the stored list as a table, CSV or JSON.
#include "cli/CliCommand.h"

namespace cli {

class CliListCommand : public CliCommand {
public:
    using CliCommand::CliCommand;
    int Run(const QStringList& args) override;
};

} // namespace cli
