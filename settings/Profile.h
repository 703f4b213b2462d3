#pragma once
// Profile access below HKEY_CURRENT_USER\Software\Quillmoor\Tarnwick\<section>.
#include "settings/Setting.h"

#include <QList>
#include <QString>

#include <functional>

int GetProfileInt(const QString& section, const QString& valueName, int defaultValue);
QString GetProfileString(const QString& section, const QString& valueName, const QString& defaultValue = {});
bool WriteProfileInt(const QString& section, const QString& valueName, int value);
bool WriteProfileString(const QString& section, const QString& valueName, const QString& value);

// The same through the settings table (settings/SettingNames.h): a value missing reads as its
// default there.
int GetProfileInt(const settings::IntSetting& setting);
QString GetProfileString(const settings::TextSetting& setting);
bool WriteProfileInt(const settings::IntSetting& setting, int value);
bool WriteProfileString(const settings::TextSetting& setting, const QString& value);

// "Software\\Quillmoor\\Tarnwick": the settings root below HKEY_CURRENT_USER.
QString ProfileRootKey();

// The numbers i in 0..count-1 whose value nameOf(i) exists in the section, ascending. Reading only
// these gives what reading every number below a stored count gives, and a damaged count of
// millions costs no more than the values that exist.
QList<int> GetProfileNumbersInUse(const QString& section, int count,
                                  const std::function<QString(int)>& nameOf);
// The same for the members of a numbered family of the settings table.
QList<int> GetProfileNumbersInUse(const settings::NumberedTextSetting& family, int count);
