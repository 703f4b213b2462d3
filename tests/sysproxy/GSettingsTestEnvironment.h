#pragma once
// The system-proxy tests talk to GSettings through the keyfile backend inside the runner's private
// XDG_CONFIG_HOME ($XDG_CONFIG_HOME/glib-2.0/settings/keyfile), so that the real `gsettings`
// command in a child process with the same environment sees what the program wrote. GIO picks its
// backend once per process, so the choice is made when the application object is created, before
// any test runs. A child run can ask for another backend through TARNWICK_TEST_GSETTINGS_BACKEND.
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace sysproxytest {

// Runs `gsettings args...` with this process's environment; its trimmed standard output.
QString RunGSettings(const QStringList& args);
// `gsettings get schema key`.
QString GSettingsGet(const QString& schema, const QString& key);
void GSettingsSet(const QString& schema, const QString& key, const QString& value);
// Every key of the proxy schemas back to its default.
void ResetProxySettings();

} // namespace sysproxytest
