#pragma once
// What every sub-command of the command line shares: its options and --help, the store opened for
// reading or writing, and the program's state loaded from it as the desktop program loads it.
#include "cli/CliStore.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

class ProgramState;

namespace cli {

class CliCommand {
public:
    CliCommand(ProgramState& state, CliStore& store) : m_state(state), m_store(store) {}
    virtual ~CliCommand() = default;
    CliCommand(const CliCommand&) = delete;
    CliCommand& operator=(const CliCommand&) = delete;

    // The sub-command's arguments (without its name); gives the exit code.
    virtual int Run(const QStringList& args) = 0;

protected:
    // Reads the arguments, with the --help and -q/--quiet every command has. False when the
    // command ends here: after --help (exit 0) or a usage error (exit 2, told on standard error);
    // `exitCode` says which.
    bool Parse(QCommandLineParser& parser, const QString& name, const QString& description,
               const QStringList& args, int& exitCode);
    // Opens the store; false (after the message, exit 1) when a write was refused.
    bool OpenStore(CliStore::Access access, int& exitCode);
    // The settings sections (verify, download) alone, or with the desktop's proxy and the saved list.
    void LoadSections();
    void LoadStoredList();
    // Reads a list file ("-": standard input) into the (empty) list, for a command that works on a
    // file instead of the stored list; false after telling why.
    bool LoadListFile(const QString& argument);
    static QString HelpText(const QCommandLineParser& parser, const QString& name);
    // A usage error: told on standard error with a hint at --help; gives 2.
    static int UsageError(const QString& name, const QString& text);

    ProgramState& m_state;
    CliStore& m_store;
};

} // namespace cli
