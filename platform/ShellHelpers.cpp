#include "platform/ShellHelpers.h"

#include "util/AtomicFileWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gio/gio.h>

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

// An application entry that starts `targetPath`; `extraLines` end the group.
QString applicationEntry(const QString& name, const QString& description, const QString& targetPath,
                         const QString& extraLines) {
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Version=1.0\n"
                          "Name=%1\n"
                          "Comment=%2\n"
                          "Exec=%3\n"
                          "Icon=%4\n"
                          "Terminal=false\n")
               .arg(entryString(name), entryString(description), execArgument(targetPath),
                    entryString(DesktopIconName())) +
           extraLines;
}

// A plain file name inside a folder: no path separator, not "." or "..".
bool isPlainFileName(const QString& fileName) {
    return !fileName.isEmpty() && !fileName.contains(QLatin1Char('/')) && fileName != QLatin1String(".") &&
           fileName != QLatin1String("..");
}

// Writes the whole entry at once (a reader never sees half of one) in place of whatever is at the
// path: a link planted there is replaced by the entry, and the file it points at stays as it is.
bool saveEntryFile(const QString& path, const QString& entry, mode_t mode) {
    return WriteFileAtomically(path, entry.toUtf8(), mode);
}

} // namespace

QString GetProgramFile() {
    char buffer[PATH_MAX + 1];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, PATH_MAX);
    if (n <= 0)
        return {};
    return QFile::decodeName(QByteArray(buffer, static_cast<qsizetype>(n)));
}

QString GetProgramFolder() {
    const QString file = GetProgramFile();
    return file.isEmpty() ? QStringLiteral("./") : FolderOfFile(file);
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
    if (!GetDesktopFolder(desktop) || !isPlainFileName(linkFileName) || !QDir().mkpath(desktop))
        return false;
    const QString name = QFileInfo(linkFileName).completeBaseName();
    // Desktops start only entries that are marked executable.
    return saveEntryFile(
        desktop + linkFileName,
        applicationEntry(name, description, targetPath, QStringLiteral("Categories=Network;\n")), 0755);
}

bool MarkDesktopEntryTrusted(const QString& entryFile) {
    GFile* file = g_file_new_for_path(QFile::encodeName(entryFile).constData());
    GError* error = nullptr;
    const gboolean marked = g_file_set_attribute_string(file, "metadata::trusted", "true",
                                                        G_FILE_QUERY_INFO_NONE, nullptr, &error);
    if (error)
        g_error_free(error);
    g_object_unref(file);
    return marked;
}

bool GetAutostartFolder(QString& folder) {
    const QString configHome = xdgHome("XDG_CONFIG_HOME", QStringLiteral(".config"));
    if (configHome.isEmpty())
        return false;
    folder = withTrailingSlash(QDir::cleanPath(configHome + QStringLiteral("/autostart")));
    return true;
}

bool CreateAutostartEntry(const QString& targetPath, const QString& entryFileName, const QString& name,
                          const QString& description) {
    QString folder;
    if (!GetAutostartFolder(folder) || !isPlainFileName(entryFileName) || !QDir().mkpath(folder))
        return false;
    return saveEntryFile(
        folder + entryFileName,
        applicationEntry(name, description, targetPath, QStringLiteral("X-GNOME-Autostart-enabled=true\n")),
        0644);
}

QString ReadAutostartCommand(const QString& entryFileName) {
    QString folder;
    if (!GetAutostartFolder(folder) || !isPlainFileName(entryFileName))
        return {};
    GKeyFile* entry = g_key_file_new();
    QString command;
    if (g_key_file_load_from_file(entry, QFile::encodeName(folder + entryFileName).constData(),
                                  G_KEY_FILE_NONE, nullptr)) {
        const char* group = "Desktop Entry";
        // A missing key reads as false or null; an entry switched off by the desktop starts nothing.
        const bool hidden = g_key_file_get_boolean(entry, group, "Hidden", nullptr);
        GError* error = nullptr;
        const bool enabled =
            g_key_file_get_boolean(entry, group, "X-GNOME-Autostart-enabled", &error) || error;
        if (error)
            g_error_free(error);
        gchar* exec = g_key_file_get_string(entry, group, "Exec", nullptr);
        if (exec && !hidden && enabled)
            command = QString::fromUtf8(exec).trimmed();
        g_free(exec);
    }
    g_key_file_free(entry);
    return command;
}

bool RemoveAutostartEntry(const QString& entryFileName) {
    QString folder;
    if (!GetAutostartFolder(folder) || !isPlainFileName(entryFileName))
        return false;
    const QString path = folder + entryFileName;
    return QFile::remove(path) || (!QFileInfo(path).isSymLink() && !QFileInfo::exists(path));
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
