#pragma once
// General registry helpers for keys outside the program's own settings key.
#include "platform/Registry.h"

bool RegWriteString(RegistryRoot root, const QString& subKey, const QString& valueName, const QString& text);
bool RegWriteDword(RegistryRoot root, const QString& subKey, const QString& valueName, quint32 number);
// A string, binary or multi-string value up to its first null character (4096-byte buffer, the
// last byte always null); a number as "%u"; anything else, or a missing key or value, empty.
QString RegReadText(RegistryRoot root, const QString& subKey, const QString& valueName);
