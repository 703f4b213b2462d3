#pragma once
// Profile access below HKEY_CURRENT_USER\Software\Quillmoor\Tarnwick\<section>.
#include <QString>

int GetProfileInt(const QString& section, const QString& valueName, int defaultValue);
QString GetProfileString(const QString& section, const QString& valueName, const QString& defaultValue = {});
bool WriteProfileInt(const QString& section, const QString& valueName, int value);
bool WriteProfileString(const QString& section, const QString& valueName, const QString& value);

// "Software\\Quillmoor\\Tarnwick": the settings root below HKEY_CURRENT_USER.
QString ProfileRootKey();
