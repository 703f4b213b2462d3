#pragma once
// The places in the file system that the program needs, and the desktop shortcut it creates.
#include <QString>

// The running program file's full path; empty when the system cannot tell it.
QString GetProgramFile();
// The running program file's folder, with a trailing "/".
QString GetProgramFolder();
// The folder part of a file path, up to and including its last "/" ("/" for a file at the root).
QString FolderOfFile(const QString& filePath);
// The user's desktop folder (XDG), with a trailing "/"; false and `folder` untouched when unknown.
bool GetDesktopFolder(QString& folder);
// Writes an XDG desktop entry `linkFileName` (e.g. "塔恩维克.desktop") on the desktop that starts
// `targetPath`; an existing file of that name is replaced. True when the file was saved.
bool CreateDesktopShortcut(const QString& targetPath, const QString& linkFileName, const QString& description,
                           int showCommand);
// Marks a desktop entry as trusted for the desktops that ask for that before they start one from
// the desktop (GNOME's metadata::trusted). False when the file system keeps no such mark.
bool MarkDesktopEntryTrusted(const QString& entryFile);

// The per-user autostart folder ($XDG_CONFIG_HOME/autostart/), with a trailing "/"; false and
// `folder` untouched when unknown.
bool GetAutostartFolder(QString& folder);
// Writes the XDG autostart entry `entryFileName` (e.g. "Tarnwick.desktop") that starts `targetPath`
// when the user logs in; an existing entry of that name is replaced. True when the file was saved.
bool CreateAutostartEntry(const QString& targetPath, const QString& entryFileName, const QString& name,
                          const QString& description);
// The command line (the Exec value) of the autostart entry `entryFileName`; empty when the entry is
// missing, unreadable, has no Exec, or is switched off (Hidden=true, X-GNOME-Autostart-enabled=false).
QString ReadAutostartCommand(const QString& entryFileName);
// Removes the autostart entry; true when it is gone (also when there was none).
bool RemoveAutostartEntry(const QString& entryFileName);

// The per-user data folder for files the program writes at run time ($XDG_DATA_HOME/Tarnwick/),
// created when missing, with a trailing "/".
QString GetUserDataFolder();
// A read-only data file: the program folder first, then the XDG data folders; empty when absent.
QString FindDataFile(const QString& fileName);
// The program icon's file for desktop entries (in the data folder; the program writes it at start),
// and the Icon= value: that file when it exists, else the icon theme name "tarnwick".
QString DesktopIconFile();
QString DesktopIconName();
