#include "app/SettingsStore.h"

#include "platform/Registry.h"
#include "proxy/ProxyListModel.h"
#include "proxy/ProxyParser.h"
#include "settings/Profile.h"
#include "settings/SettingNames.h"
#include "util/TextRules.h"
#include "verify/SitePasswordVault.h"

#include <QStringList>
#include <algorithm>
#include <optional>

namespace settingsstore {

namespace {

// The lines numbered 000 to 999 are deleted before a save; higher numbers are left alone, and only
// the stored count decides what is read.
constexpr int kDeletedLineNumbers = 1000;

// Like the C library's atoi: an optional sign and the leading digits; 0 for anything else.
long long leadingNumber(const QString& text) {
    const QString s = Trim(text);
    qsizetype i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
        negative = s[i++] == QLatin1Char('-');
    long long value = 0;
    for (; i < s.size() && s[i].isDigit() && s[i].unicode() < 128 && value < (1LL << 40); ++i)
        value = value * 10 + (s[i].unicode() - '0');
    return negative ? -value : value;
}

QString listKey() {
    return ProfileRootKey() + QLatin1Char('\\') + settings::kProxyList;
}

// The numbers below `count` of the lines of the family that exist, ascending. Reading only the
// lines that exist gives the same list as reading every number below the count, without walking
// millions of numbers when a stored count is damaged.
QList<int> storedLineNumbers(const settings::NumberedTextSetting& lineSettings, int count) {
    const QString prefix =
        lineSettings.pattern.left(lineSettings.pattern.indexOf(QLatin1Char('%'))).toLower();
    QList<int> numbers;
    for (const QString& name : Registry::instance().valueNames(RegistryRoot::CurrentUser, listKey())) {
        const QString lower = name.toLower();
        if (!lower.startsWith(prefix))
            continue;
        bool ok = false;
        const int number = lower.mid(prefix.size()).toInt(&ok, 10);
        if (ok && number >= 0 && number < count &&
            lineSettings.NameOf(number).compare(name, Qt::CaseInsensitive) == 0)
            numbers << number;
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

// The non-empty saved lines of one kind, in their stored order.
QStringList savedLines(const settings::IntSetting& countSetting,
                       const settings::NumberedTextSetting& lineSettings) {
    const int count = GetProfileInt(countSetting);
    QStringList lines;
    for (const int number : storedLineNumbers(lineSettings, count)) {
        const QString line = GetProfileString(lineSettings.At(number));
        if (!line.isEmpty())
            lines << line;
    }
    return lines;
}

QStringList savedFavouriteLines() {
    return savedLines(settings::kFavoriteProxyCountSetting, settings::kFavoriteProxyLines);
}

QStringList savedNormalLines() {
    return savedLines(settings::kUnfavoriteProxyCountSetting, settings::kUnfavoriteProxyLines);
}

// A saved line of a proxy with a login: "{sb1}...@host:port@TYPE ;description", the sealed part
// (SitePasswordVault, base64url: no "@") holding the login as the user's list export writes it.
struct SavedLine {
    QString sealedLogin;
    QString proxyLine;
};

SavedLine splitSavedLine(const QString& line) {
    if (line.startsWith(QLatin1String("{sb1}"))) {
        const qsizetype at = line.indexOf(QLatin1Char('@'));
        if (at > 0)
            return {line.left(at), line.mid(at + 1)};
    }
    return {{}, line};
}

// The line as the store keeps it: the login sealed, never in the clear. A login that cannot be
// sealed (the key cannot be used; the user is told) is left out of the store.
QString storedLine(const ProxyListModel& model, int row) {
    const QString line = model.GetProxyText(row, true);
    QString sealed = model.SealedLogin(row);
    if (sealed.isEmpty() && model.HasLogin(row)) {
        sealed = SitePasswordVault::SealText(model.LoginText(row));
        model.SetSealedLogin(row, sealed);
    }
    return sealed.isEmpty() ? line : sealed + QLatin1Char('@') + line;
}

std::optional<QString> proxyKeyOf(const QString& savedLine) {
    const QString line = splitSavedLine(savedLine).proxyLine;
    QString host, port, type, description;
    if (!ParseProxy(line, host, port, type, description))
        return std::nullopt;
    return MakeProxyKey(host, port, type);
}

} // namespace

SystemProxy ParseSystemProxy(const QString& proxyServer, const QString& proxyEnable) {
    QString server = Trim(proxyServer);
    const qsizetype semicolon = server.indexOf(QLatin1Char(';'));
    if (semicolon >= 0)
        server = Trim(server.left(semicolon));
    const qsizetype equals = server.indexOf(QLatin1Char('='));
    if (equals >= 0) {
        const QString scheme = AsciiUpper(Trim(server.left(equals)));
        static const QStringList known{QStringLiteral("HTTP"), QStringLiteral("HTTPS"), QStringLiteral("FTP"),
                                       QStringLiteral("GOPHER"), QStringLiteral("SOCKS")};
        if (known.contains(scheme))
            server = Trim(server.mid(equals + 1)) + QLatin1Char('@') + scheme;
    }
    SystemProxy result;
    result.serverText = server;
    result.enabled = leadingNumber(proxyEnable) != 0 && !server.isEmpty();
    return result;
}

QPoint ClampToWorkArea(const QPoint& position, const QRect& workArea, int size) {
    const int right = workArea.x() + workArea.width();
    const int bottom = workArea.y() + workArea.height();
    const int left = std::min(std::max(position.x(), workArea.x()), right - size);
    const int top = std::min(std::max(position.y(), workArea.y()), bottom - size);
    return {left, top};
}

QPoint LoadWindowPosition(const QRect& workArea) {
    const QPoint saved(GetProfileInt(settings::kWindowPosLeftSetting),
                       GetProfileInt(settings::kWindowPosTopSetting));
    return ClampToWorkArea(saved, workArea);
}

void SaveWindowPosition(const QPoint& position) {
    WriteProfileInt(settings::kWindowPosLeftSetting, position.x());
    WriteProfileInt(settings::kWindowPosTopSetting, position.y());
}

int AddSavedLine(ProxyListModel& model, const QString& line, bool favourite) {
    const SavedLine saved = splitSavedLine(line);
    if (saved.sealedLogin.isEmpty())
        return model.AddProxy(line, favourite);
    const std::optional<QString> login = SitePasswordVault::OpenSealedText(saved.sealedLogin);
    const int result =
        model.AddProxy(login ? *login + QLatin1Char('@') + saved.proxyLine : saved.proxyLine, favourite);
    // The sealed form stays with a new entry: reused while its login stays, or kept for the old
    // key when it did not open.
    if (result == ProxyListModel::AddAdded)
        model.SetSealedLogin(model.Count() - 1, saved.sealedLogin);
    return result;
}

void LoadProxyList(ProxyListModel& model) {
    for (const QString& line : savedFavouriteLines())
        AddSavedLine(model, line, true);
    for (const QString& line : savedNormalLines())
        AddSavedLine(model, line, false);
}

QString SavedLineOfProxy(const QString& proxyText) {
    const std::optional<QString> key = proxyKeyOf(proxyText);
    if (!key)
        return {};
    const QStringList lines = savedFavouriteLines() + savedNormalLines();
    for (const QString& line : lines) {
        if (proxyKeyOf(line) == key)
            return line;
    }
    return {};
}

void SaveProxyList(const ProxyListModel& model) {
    Registry& registry = Registry::instance();
    if (registry.createKey(RegistryRoot::CurrentUser, listKey())) {
        for (int i = 0; i < kDeletedLineNumbers; ++i) {
            registry.deleteValue(RegistryRoot::CurrentUser, listKey(),
                                 settings::kFavoriteProxyLines.NameOf(i));
            registry.deleteValue(RegistryRoot::CurrentUser, listKey(),
                                 settings::kUnfavoriteProxyLines.NameOf(i));
        }
    }
    int favourites = 0;
    int normals = 0;
    for (int row = 0; row < model.Count(); ++row) {
        const QString line = storedLine(model, row);
        if (line.isEmpty())
            continue;
        if (model.IsChecked(row))
            WriteProfileString(settings::kFavoriteProxyLines.At(favourites++), line);
        else
            WriteProfileString(settings::kUnfavoriteProxyLines.At(normals++), line);
    }
    WriteProfileInt(settings::kFavoriteProxyCountSetting, favourites);
    WriteProfileInt(settings::kUnfavoriteProxyCountSetting, normals);
}

} // namespace settingsstore
