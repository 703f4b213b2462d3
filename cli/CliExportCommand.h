#pragma once
// `export FILE [--selected-kind favourite|normal|reserved]` writes the list (or the rows of one
// kind) as a list file ("-": standard output); `export --flashget [...]` copies it into FlashGet's proxy
// list.
#include "cli/CliCommand.h"

namespace cli {

class CliExportCommand : public CliCommand {
public:
    using CliCommand::CliCommand;
    int Run(const QStringList& args) override;

private:
    // Selects exactly the rows of `kind`.
    void SelectKind(const QString& kind);
};

} // namespace cli
