/*
 * Selects the GSettings backend while the application object is being constructed and gives the
 * tests access to the settings through the separate gsettings command. Reading, writing and
 * resetting all go through RunGSettings, so they see what is stored and not what a backend object
 * remembers.
 */
#include "GSettingsTestEnvironment.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

namespace {

void chooseGSettingsBackend() {
    const QByteArray wanted = qgetenv("TARNWICK_TEST_GSETTINGS_BACKEND");
    // An unset and an empty variable both mean keyfile.
    qputenv("GSETTINGS_BACKEND", wanted.isEmpty() ? QByteArray("keyfile") : wanted);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(chooseGSettingsBackend)

namespace sysproxytest {

QString RunGSettings(const QStringList& args) {
    QProcess process;
    process.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    process.start(QStringLiteral("gsettings"), args);
    // Failing to start, running past ten seconds and a non-zero exit all end in a warning and an
    // empty string. GSettingsSet and ResetProxySettings drop that result, so only the warning
    // shows their failure.
    if (!process.waitForFinished(10000) || process.exitCode() != 0) {
        qWarning("gsettings %s failed: %s", qPrintable(args.join(QLatin1Char(' '))),
                 process.readAllStandardError().constData());
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QString GSettingsGet(const QString& schema, const QString& key) {
    return RunGSettings({QStringLiteral("get"), schema, key});
}

void GSettingsSet(const QString& schema, const QString& key, const QString& value) {
    RunGSettings({QStringLiteral("set"), schema, key, value});
}

void ResetProxySettings() {
    for (const char* schema :
         {"org.gnome.system.proxy", "org.gnome.system.proxy.http", "org.gnome.system.proxy.https",
          "org.gnome.system.proxy.ftp", "org.gnome.system.proxy.socks"})
        RunGSettings({QStringLiteral("reset-recursively"), QString::fromLatin1(schema)});
}

} // namespace sysproxytest
