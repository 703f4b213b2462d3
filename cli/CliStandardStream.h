#pragma once
// A FILE argument of "-": standard input for a command that reads a list file, standard output
// for `export`. The list-file code reads and writes named files, so the stream goes through a file
// in a private temporary folder; while this lives, a message naming that file names the stream
// instead ("文件[标准输入]..."). A file really named "-" is reached as "./-".
#include "util/MessageBox.h"

#include <QString>
#include <QTemporaryDir>

namespace cli {

class CliStandardStream {
public:
    enum class Direction { Input, Output };

    explicit CliStandardStream(Direction direction);
    ~CliStandardStream();
    CliStandardStream(const CliStandardStream&) = delete;
    CliStandardStream& operator=(const CliStandardStream&) = delete;

    static bool Names(const QString& argument) { return argument == QLatin1String("-"); }

    // Input: copies standard input into the file; false (after telling why) when it cannot.
    bool ReadStandardInput();
    // Output: copies the file (written by then) to standard output; false after telling why.
    bool WriteStandardOutput();
    // The file that stands for the stream.
    QString Path() const { return m_path; }

private:
    QString ShownName() const;

    Direction m_direction;
    QTemporaryDir m_dir;
    QString m_path;
    MessageBoxHandler m_previous;
};

} // namespace cli
