#pragma once
// The places in the file system that the program needs, and the desktop shortcut it creates.
#include <QString>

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
// The per-user data folder for files the program writes at run time ($XDG_DATA_HOME/Tarnwick/),
// created when missing, with a trailing "/".
QString GetUserDataFolder();
// A read-only data file: the program folder first, then the XDG data folders; empty when absent.
QString FindDataFile(const QString& fileName);
// The program icon's file for desktop entries (in the data folder; the program writes it at start),
// and the Icon= value: that file when it exists, else the icon theme name "tarnwick".
QString DesktopIconFile();
QString DesktopIconName();
