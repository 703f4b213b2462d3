#pragma once
// The desktop program started as a user of a Wayland session would start it: a home and XDG
// folders of its own with a settings file written beforehand, the session's WAYLAND_DISPLAY,
// DISPLAY and XDG_SESSION_TYPE, no QT_QPA_PLATFORM unless a test sets one, no session bus (so no
// tray host either). It is killed when the object goes away.
#include "common/WaylandSession.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace waylandtest {

inline QString ProgramPath() {
    return QStringLiteral(TARNWICK_BINARY_DIR "/tarnwick");
}

// The settings a start reads: the saved place, the browser rule and the tray icon.
struct StoredSettings {
    QPoint place{300, 200};
    bool browserOnly = false;
    bool trayIcon = true;
};

class ProgramOnSession {
public:
    ProgramOnSession() { m_process.setProcessChannelMode(QProcess::MergedChannels); }
    ~ProgramOnSession() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    ProgramOnSession(const ProgramOnSession&) = delete;
    ProgramOnSession& operator=(const ProgramOnSession&) = delete;

    void WriteSettings(const StoredSettings& settings) {
        const QString file = m_dir.filePath(QStringLiteral("config/Quillmoor/Tarnwick/registry.reg"));
        QDir().mkpath(QFileInfo(file).path());
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        const auto dword = [](int value) {
            return QStringLiteral("dword:%1").arg(uint(value), 8, 16, QLatin1Char('0'));
        };
        out.write(
            QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n"
                           "[HKEY_CURRENT_USER\\Software\\Quillmoor\\Tarnwick\\Window Position]\r\n"
                           "\"WindowPosLeft\"=%1\r\n\"WindowPosTop\"=%2\r\n\r\n"
                           "[HKEY_CURRENT_USER\\Software\\Quillmoor\\Tarnwick\\Advanced Settings]\r\n"
                           "\"Only visible when using Explorer\"=%3\r\n\"Place icon on systray\"=%4\r\n")
                .arg(dword(settings.place.x()), dword(settings.place.y()), dword(settings.browserOnly),
                     dword(settings.trayIcon))
                .toUtf8());
    }

    // `variables` are set over the session's ("NAME=" with nothing after it removes one).
    void Start(const testsupport::WaylandSession& session, const QStringList& variables = {},
               const QStringList& arguments = {}) {
        QProcessEnvironment env = session.SessionEnvironment(QProcessEnvironment::systemEnvironment());
        for (const char* name :
             {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
            const QString dir = m_dir.filePath(QString::fromLatin1(name).toLower());
            QDir().mkpath(dir);
            QFile::setPermissions(dir,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            env.insert(QString::fromLatin1(name), dir);
        }
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        for (const char* name : {"QT_QPA_PLATFORM", "DBUS_SESSION_BUS_ADDRESS", "XDG_CURRENT_DESKTOP"})
            env.remove(QString::fromLatin1(name));
        for (const QString& variable : variables) {
            const QString name = variable.section(QLatin1Char('='), 0, 0);
            const QString value = variable.section(QLatin1Char('='), 1);
            if (value.isEmpty())
                env.remove(name);
            else
                env.insert(name, value);
        }
        m_process.setProcessEnvironment(env);
        m_process.start(ProgramPath(), arguments);
        QVERIFY2(m_process.waitForStarted(10000), qPrintable(m_process.errorString()));
    }

    // The Qt platform plugin it loaded ("xcb", "wayland-generic", ...), once it has one.
    QString PlatformPlugin() const {
        QFile maps(QStringLiteral("/proc/%1/maps").arg(m_process.processId()));
        if (!maps.open(QIODevice::ReadOnly))
            return {};
        static const QRegularExpression plugin(QStringLiteral("/platforms/libq([\\w-]+)\\.so"));
        const QRegularExpressionMatch match = plugin.match(QString::fromLocal8Bit(maps.readAll()));
        return match.hasMatch() ? match.captured(1) : QString();
    }
    // Its visible X windows on the session's Xwayland (xdotool by process id).
    QStringList X11Windows(const testsupport::WaylandSession& session) const {
        if (session.X11Display().isEmpty())
            return {};
        return session
            .Run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                             QStringLiteral("--pid"), QString::number(m_process.processId())})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Everything it wrote so far, standard output and error together.
    QString Output() {
        m_output += QString::fromLocal8Bit(m_process.readAll());
        return m_output;
    }
    bool Running() const { return m_process.state() == QProcess::Running; }
    QString LockFile() const {
        return m_dir.filePath(QStringLiteral("xdg_runtime_dir/Tarnwick_is_Running.lock"));
    }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_output;
};

} // namespace waylandtest
