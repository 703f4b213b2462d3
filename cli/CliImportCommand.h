#pragma once
// `import FILE|URL [--favourite] [--replace]`: a list file (or standard input, "-") read through
// the list-file import, or a list downloaded by the list downloader and then imported; the list is
// stored afterwards.
#include "cli/CliCommand.h"

namespace cli {

class CliImportCommand : public CliCommand {
public:
    using CliCommand::CliCommand;
    int Run(const QStringList& args) override;

private:
    // `argument` names the file, or "-" standard input.
    bool ImportFile(const QString& argument, bool keepOldList, bool favourite);
    bool ImportUrl(const QString& url, bool keepOldList, bool favourite);
};

} // namespace cli
