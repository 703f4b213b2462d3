#include "platform/ShellHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <climits>
#include <unistd.h>

namespace {

QString withTrailingSlash(QString folder) {
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QString homeFolder() {
    return qEnvironmentVariable("HOME");
}

// $XDG_..._HOME when it is an absolute path, else the fallback below HOME.
QString xdgHome(const char* variable, const QString& fallbackBelowHome) {
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return value;
    const QString home = homeFolder();
    return home.isEmpty() ? QString() : home + QLatin1Char('/') + fallbackBelowHome;
}

// The XDG_DESKTOP_DIR line of user-dirs.dirs: XDG_DESKTOP_DIR="$HOME/Desktop" or an absolute path.
QString desktopFromUserDirs() {
    const QString configHome = xdgHome("XDG_CONFIG_HOME", QStringLiteral(".config"));
    if (configHome.isEmpty())
        return {};
    QFile file(configHome + QStringLiteral("/user-dirs.dirs"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QString found;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (!line.startsWith(QLatin1String("XDG_DESKTOP_DIR=")))
            continue;
        QString value = line.mid(int(qstrlen("XDG_DESKTOP_DIR="))).trimmed();
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2);
        if (value.startsWith(QLatin1String("$HOME"))) {
            if (homeFolder().isEmpty())
                continue;
            value = homeFolder() + value.mid(5);
        }
        if (QDir::isAbsolutePath(value))
            found = value; // the last definition counts, as for a shell
    }
    return found;
}

QString resolveDesktop() {
    const QString fromEnvironment = qEnvironmentVariable("XDG_DESKTOP_DIR");
    if (!fromEnvironment.isEmpty() && QDir::isAbsolutePath(fromEnvironment))
        return fromEnvironment;
    const QString fromUserDirs = desktopFromUserDirs();
    if (!fromUserDirs.isEmpty())
        return fromUserDirs;
    const QString home = homeFolder();
    return home.isEmpty() ? QString() : home + QStringLiteral("/Desktop");
}

// A value of type string in a desktop entry: backslash, line breaks and tabs escaped.
QString entryString(const QString& text) {
    QString out;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else if (c == QLatin1Char('\t'))
            out += QStringLiteral("\\t");
        else
            out += c;
    }
    return out;
}

// The program path as one quoted argument of the Exec key: inside the quotes ", `, $ and \ get a
// backslash, % is doubled; then the whole is escaped as a string value.
QString execArgument(const QString& path) {
    QString quoted = QStringLiteral("\"");
    for (const QChar c : path) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    return entryString(quoted);
}

} // namespace

QString GetProgramFolder() {
    char buffer[PATH_MAX + 1];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, PATH_MAX);
    if (n <= 0)
        return QStringLiteral("./");
    return FolderOfFile(QFile::decodeName(QByteArray(buffer, static_cast<qsizetype>(n))));
}

QString FolderOfFile(const QString& filePath) {
    const qsizetype slash = filePath.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QStringLiteral("./") : filePath.left(slash + 1);
}

bool GetDesktopFolder(QString& folder) {
    const QString desktop = resolveDesktop();
    if (desktop.isEmpty())
        return false;
    folder = withTrailingSlash(QDir::cleanPath(desktop));
    return true;
}

bool CreateDesktopShortcut(const QString& targetPath, const QString& linkFileName, const QString& description,
                           int showCommand) {
    Q_UNUSED(showCommand); // a desktop entry has no window state; the program decides how it shows
    QString desktop;
    if (!GetDesktopFolder(desktop) || linkFileName.isEmpty() || linkFileName.contains(QLatin1Char('/')) ||
        !QDir().mkpath(desktop))
        return false;
    const QString name = QFileInfo(linkFileName).completeBaseName();
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Version=1.0\n"
                                         "Name=%1\n"
                                         "Comment=%2\n"
                                         "Exec=%3\n"
                                         "Icon=%4\n"
                                         "Terminal=false\n"
                                         "Categories=Network;\n")
                              .arg(entryString(name), entryString(description), execArgument(targetPath),
                                   entryString(DesktopIconName()));
    QSaveFile file(desktop + linkFileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(entry.toUtf8());
    if (!file.commit())
        return false;
    // Desktops start only entries that are marked executable.
    return QFile::setPermissions(desktop + linkFileName, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                             QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                                             QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                             QFileDevice::ExeOther);
}

QString DesktopIconFile() {
    return GetUserDataFolder() + QStringLiteral("tarnwick.png");
}

QString DesktopIconName() {
    const QString file = DesktopIconFile();
    return QFileInfo::exists(file) ? file : QStringLiteral("tarnwick");
}

QString GetUserDataFolder() {
    QString base = xdgHome("XDG_DATA_HOME", QStringLiteral(".local/share"));
    if (base.isEmpty())
        base = QDir::tempPath();
    const QString folder = base + QStringLiteral("/Tarnwick");
    QDir().mkpath(folder);
    return withTrailingSlash(folder);
}

QString FindDataFile(const QString& fileName) {
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')) || fileName == QLatin1String("..") ||
        fileName == QLatin1String("."))
        return {};
    QStringList folders{GetProgramFolder()};
    const QString dataHome = xdgHome("XDG_DATA_HOME", QStringLiteral(".local/share"));
    if (!dataHome.isEmpty())
        folders << dataHome + QStringLiteral("/Tarnwick/");
    QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dataDirs.isEmpty())
        dataDirs = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString& dir : dataDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(dir))
            folders << withTrailingSlash(dir) + QStringLiteral("Tarnwick/");
    for (const QString& folder : folders) {
        const QFileInfo candidate(folder + fileName);
        if (candidate.isFile())
            return candidate.filePath();
    }
    return {};
}
