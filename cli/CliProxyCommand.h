#pragma once
// The desktop's proxy: `switch PROXY` applies one, `off` applies none, `status` tells the proxy in
// use and the backend that keeps it (GNOME settings, KDE's kioslaverc, or the program's own store).
#include "cli/CliCommand.h"

namespace cli {

class CliProxyCommand : public CliCommand {
public:
    enum class Mode { Switch, Off, Status };
    CliProxyCommand(ProgramState& state, CliStore& store, Mode mode)
        : CliCommand(state, store), m_mode(mode) {}
    int Run(const QStringList& args) override;

    // How the command line names a backend: in a sentence and for machines.
    static QString BackendLabel(int desktopKind);
    static QString BackendId(int desktopKind);

private:
    int Status(bool json);
    int Apply(const QString& proxy);

    Mode m_mode;
};

} // namespace cli
