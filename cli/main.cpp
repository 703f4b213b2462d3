#include "cli/CliProgram.h"
#include "util/Translation.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    // No GLib main loop is needed here: Qt's own event dispatcher is lighter on every verify worker
    // (about 15 kB each, 30 MB at 2,000 workers).
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
    DropQtLocaleNotice();
    QCoreApplication app(argc, argv);
    InstallTranslations();
    QCoreApplication::setApplicationName(QStringLiteral("Tarnwick"));
    QCoreApplication::setOrganizationName(QStringLiteral("Quillmoor"));

    int exitCode = 0;
    {
        cli::CliProgram program;
        exitCode = program.Run(QCoreApplication::arguments().mid(1));
    }
    // Workers of a stopped run may still sit in a probe, which is cut short within a second; the
    // store is written and the lock released by now, so the process ends without running the
    // destructors of what those threads still use.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(exitCode);
}
