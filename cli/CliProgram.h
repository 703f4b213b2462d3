#pragma once
// tarnwick-cli: the program's jobs without a window, on the same state, code and settings store as
// the desktop program. Picks the sub-command, answers the program's message boxes on standard
// error and gives the exit code (0 done, 1 failed, 2 bad usage).
#include "app/ProgramState.h"
#include "cli/CliStore.h"

#include <QStringList>

namespace cli {

class CliProgram {
public:
    CliProgram();
    ~CliProgram();
    CliProgram(const CliProgram&) = delete;
    CliProgram& operator=(const CliProgram&) = delete;

    // The arguments after the program name.
    int Run(const QStringList& args);

    static QString HelpText();

private:
    ProgramState m_state;
    CliStore m_store;
};

} // namespace cli
