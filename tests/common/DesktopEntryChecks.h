#pragma once
// Reading back the desktop entries the program writes (the desktop shortcut, the autostart entry).
#include <QByteArray>
#include <QProcess>
#include <QString>

namespace testsupport {

// The value of the first "key=" line of an entry; empty when there is none.
inline QString DesktopEntryValue(const QByteArray& entry, const QByteArray& key) {
    for (const QByteArray& line : entry.split('\n'))
        if (line.startsWith(key + '='))
            return QString::fromUtf8(line.mid(key.size() + 1));
    return {};
}

// desktop-file-validate's verdict: empty when the entry passes without error or warning, else what
// it printed.
inline QString DesktopEntryValidationErrors(const QString& file) {
    QProcess validate;
    validate.start(QStringLiteral("desktop-file-validate"), {file});
    if (!validate.waitForFinished(30000))
        return QStringLiteral("desktop-file-validate did not run");
    const QString output =
        QString::fromUtf8(validate.readAllStandardOutput() + validate.readAllStandardError());
    if (validate.exitStatus() != QProcess::NormalExit || validate.exitCode() != 0 ||
        output.contains(QLatin1String("error")) || output.contains(QLatin1String("warning")))
        return output.isEmpty() ? QStringLiteral("exit code %1").arg(validate.exitCode()) : output;
    return {};
}

} // namespace testsupport
