#pragma once
// What the program does before and while it connects to the desktop. --help and --version are
// answered without a display. A display that cannot be reached (none named, or the platform plugin
// cannot start on it) ends the program with one line on standard error and exit code 1, instead of
// Qt's several lines and an abort.
#include <QByteArray>

#include <optional>

class ProgramStart {
public:
    // The exit code when the command line asks for the help or the version, printed on standard
    // output; none when the program is to start.
    static std::optional<int> AnswerInformationRequest(int argc, char** argv);

    // The help text and the version line as --help and --version print them.
    static QByteArray HelpText();
    static QByteArray VersionText();

    // Around the construction of the application object, where Qt connects to the display: a
    // fatal message in between ends the program as said above. Qt's other messages meanwhile are
    // held back and given to the previous message handler once the start has succeeded.
    static void BeginPlatformStart();
    static void EndPlatformStart();

    // The line said when the platform cannot start, from the environment and the plugin that
    // failed (empty when Qt did not name it).
    static QByteArray NoDisplayLine(const QByteArray& plugin);
};
