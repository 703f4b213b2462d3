#pragma once
// Runs the real tarnwick-cli (and, for the store lock, the real desktop program) in a private
// HOME and XDG tree of its own, without a known desktop, so that the desktop's proxy is kept in
// the program's own store. Each runner is one user with one store.
#include "common/TestFiles.h"

#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

namespace testsupport {

struct CliResult {
    int exitCode = -1;
    QString out;
    QString err;
    bool finished = false;
};

class CliRunner {
public:
    CliRunner() {
        for (const char* sub : {"home", "config", "data", "cache", "runtime"})
            QDir().mkpath(m_dir.filePath(QString::fromLatin1(sub)));
        QFile::setPermissions(m_dir.filePath(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    static QString CliProgram() { return QStringLiteral(TARNWICK_BINARY_DIR "/tarnwick-cli"); }
    static QString GuiProgram() { return QStringLiteral(TARNWICK_BINARY_DIR "/tarnwick"); }

    QProcessEnvironment Environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_dir.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), m_dir.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("runtime")));
        for (const char* name :
             {"XDG_CURRENT_DESKTOP", "KDE_SESSION_VERSION", "KDE_FULL_SESSION", "DISPLAY", "WAYLAND_DISPLAY"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        for (auto it = m_overrides.cbegin(); it != m_overrides.cend(); ++it)
            env.insert(it.key(), it.value());
        return env;
    }
    // A variable every later run of this user gets (a desktop, say); set before those runs.
    void SetVariable(const QString& name, const QString& value) { m_overrides.insert(name, value); }

    // Starts the command line without waiting (for signals sent while it runs).
    void Start(QProcess& process, const QStringList& args) const {
        process.setProcessEnvironment(Environment());
        process.start(CliProgram(), args);
    }

    CliResult Run(const QStringList& args, int timeoutMs = 60000) const {
        QProcess process;
        Start(process, args);
        return Finish(process, timeoutMs);
    }

    // The same with `input` on its standard input (then closed).
    CliResult RunWithInput(const QStringList& args, const QByteArray& input, int timeoutMs = 60000) const {
        QProcess process;
        Start(process, args);
        process.write(input);
        process.closeWriteChannel();
        return Finish(process, timeoutMs);
    }

    // Runs the command line on a terminal of its own (script(1) gives it one): what it writes to
    // standard output and standard error arrives in `out`, as a terminal shows it.
    CliResult RunOnTerminal(const QStringList& args, int timeoutMs = 60000) const {
        QString command = ShellQuoted(CliProgram());
        for (const QString& arg : args)
            command += QLatin1Char(' ') + ShellQuoted(arg);
        QProcess process;
        process.setProcessEnvironment(Environment());
        process.start(QStringLiteral("script"),
                      {QStringLiteral("-qefc"), command, QStringLiteral("/dev/null")});
        return Finish(process, timeoutMs);
    }

    QString Path(const QString& name) const { return m_dir.filePath(name); }
    QString StoreFile() const {
        return m_dir.filePath(QStringLiteral("config/Quillmoor/Tarnwick/registry.reg"));
    }
    QString Store() const { return QString::fromUtf8(readFile(StoreFile())); }
    QString LockFile() const { return m_dir.filePath(QStringLiteral("runtime/Tarnwick_is_Running.lock")); }
    // A list file in the runner's folder.
    QString WriteList(const QString& name, const QByteArray& text) const {
        writeFile(Path(name), text);
        return Path(name);
    }

private:
    static CliResult Finish(QProcess& process, int timeoutMs) {
        CliResult result;
        result.finished = process.waitForFinished(timeoutMs);
        if (!result.finished) {
            process.kill();
            process.waitForFinished();
        }
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.out = QString::fromUtf8(process.readAllStandardOutput());
        result.err = QString::fromUtf8(process.readAllStandardError());
        return result;
    }
    static QString ShellQuoted(QString text) {
        text.replace(QLatin1String("'"), QLatin1String("'\\''"));
        return QLatin1Char('\'') + text + QLatin1Char('\'');
    }

    QTemporaryDir m_dir;
    QMap<QString, QString> m_overrides;
};

} // namespace testsupport
