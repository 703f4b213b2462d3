#include "settings/RunSettings.h"

#include "platform/ShellHelpers.h"
#include "settings/Profile.h"
#include "settings/SettingNames.h"

#include <QFile>
#include <QFileInfo>

namespace {

constexpr int kShowCommand = 5; // shown as it is: the shortcut asks for no window state

// Any file of that name counts, even a dangling link.
bool fileIsThere(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

RunSettings::RunSettings(QObject* parent) : QObject(parent) {}

QString RunSettings::ProgramFile() const {
    return m_programFile.isEmpty() ? GetProgramFile() : m_programFile;
}

void RunSettings::LoadRunSettings() {
    m_browserOnly = GetProfileInt(settings::kBrowserOnlySetting) != 0;
    m_trayIcon = GetProfileInt(settings::kTrayIconSetting) != 0;
    QString desktop;
    if (GetDesktopFolder(desktop))
        m_desktopIcon = fileIsThere(desktop + settings::kDesktopShortcutFile);
    m_autoRun = !ReadAutostartCommand(settings::kAutostartEntryFile).isEmpty();
}

void RunSettings::ApplyRunSettings() {
    WriteProfileInt(settings::kBrowserOnlySetting, m_browserOnly ? 1 : 0);
    WriteProfileInt(settings::kTrayIconSetting, m_trayIcon ? 1 : 0);
    Q_EMIT trayIconApplied(m_trayIcon);

    // Without the program's own path there is nothing an entry could start.
    const QString program = ProgramFile();
    QString desktop;
    if (GetDesktopFolder(desktop) && (!m_desktopIcon || !program.isEmpty())) {
        const QString shortcut = desktop + settings::kDesktopShortcutFile;
        if (m_desktopIcon) {
            if (CreateDesktopShortcut(program, settings::kDesktopShortcutFile,
                                      settings::kDesktopShortcutDescription, kShowCommand))
                MarkDesktopEntryTrusted(shortcut);
        } else {
            QFile::remove(shortcut);
        }
    }

    if (m_autoRun && !program.isEmpty())
        CreateAutostartEntry(program, settings::kAutostartEntryFile, QStringLiteral("塔恩维克"),
                             settings::kDesktopShortcutDescription);
    else if (!m_autoRun)
        RemoveAutostartEntry(settings::kAutostartEntryFile);
}
