#pragma once
// `import FILE|URL [--favourite] [--replace]`: a list file read through the list-file import, or a
// list downloaded by the list downloader and then imported; the list is stored afterwards.
#include "cli/CliCommand.h"

namespace cli {

class CliImportCommand : public CliCommand {
public:
    using CliCommand::CliCommand;
    int Run(const QStringList& args) override;

private:
    bool ImportFile(const QString& path, bool keepOldList, bool favourite);
    bool ImportUrl(const QString& url, bool keepOldList, bool favourite);
};

} // namespace cli
