#pragma once
// A stored value as the settings table (settings/SettingNames.h) describes it: its section, its
// name and what reading it gives while it is missing. Profile.h reads and writes these.
#include <QString>

namespace settings {

// A number; missing or not a number, it reads as defaultValue.
struct IntSetting {
    QString section;
    QString name;
    int defaultValue;
};

// A text; missing or not a text, it reads as defaultValue.
struct TextSetting {
    QString section;
    QString name;
    QString defaultValue;

    // The same value where its default is computed when it is read.
    TextSetting WithDefault(const QString& computed) const { return {section, name, computed}; }
};

// A family of numbered texts, e.g. "FavoriteProxy_000", "FavoriteProxy_001", ...: the pattern
// with "%1" for the number, written with at least `digits` digits; each member missing reads as
// defaultValue.
struct NumberedTextSetting {
    QString section;
    QString pattern;
    int digits;
    QString defaultValue;

    QString NameOf(int number) const { return pattern.arg(number, digits, 10, QLatin1Char('0')); }
    TextSetting At(int number) const { return {section, NameOf(number), defaultValue}; }
};

} // namespace settings
