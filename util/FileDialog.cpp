#include "util/FileDialog.h"

#include "util/MessageBox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>

namespace {

FileDialogHandler& currentHandler() {
    static FileDialogHandler handler;
    return handler;
}

// "*.TXT" as "*.[tT][xX][tT]"; "*.*" as "*", as the file dialogs of the desktop it came from read it.
QString caseFreePattern(const QString& pattern) {
    if (pattern == QLatin1String("*.*"))
        return QStringLiteral("*");
    QString result;
    for (const QChar c : pattern) {
        const QChar lower = c.toLower(), upper = c.toUpper();
        if (c.isLetter() && lower != upper && c.unicode() < 0x80)
            result += u'[' + lower + upper + u']';
        else
            result += c;
    }
    return result;
}

QString& lastFolder() {
    static QString folder;
    return folder;
}

QString startFolder() {
    if (!lastFolder().isEmpty() && QFileInfo(lastFolder()).isDir())
        return lastFolder();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

QString withDefaultExtension(const QString& path, const QString& extension) {
    if (extension.isEmpty() || path.isEmpty() || QFileInfo(path).fileName().contains(u'.'))
        return path;
    return path + u'.' + extension;
}

QString askHandler(const FileDialogRequest& request) {
    if (currentHandler())
        return currentHandler()(request);
    std::fprintf(stderr, "[%s] cancelled: no file dialog\n", FileDialogCaption(request).toUtf8().constData());
    return {};
}

bool replaceConfirmed(const QString& path) {
    const QString text =
        QFileInfo(path).fileName() + QCoreApplication::translate("FileDialog", " 已存在。\n要替换它吗？");
    return ShowMessageBox(text, QCoreApplication::translate("FileDialog", "另存为"),
                          MB_YESNO | MB_ICONWARNING) == IDYES;
}

} // namespace

QString ShowFileDialog(const FileDialogRequest& given) {
    FileDialogRequest request = given;
    if (request.folder.isEmpty())
        request.folder = startFolder();
    for (;;) {
        QString path = askHandler(request);
        if (path.isEmpty())
            return {};
        lastFolder() = QFileInfo(path).absolutePath();
        if (request.mode == FileDialogRequest::Mode::Open) {
            if (request.fileMustExist && !QFileInfo(path).isFile())
                return {};
            return path;
        }
        path = withDefaultExtension(path, request.defaultExtension);
        if (!request.askBeforeOverwrite || !QFileInfo::exists(path) || replaceConfirmed(path))
            return path;
    }
}

void ForgetLastFileDialogFolder() {
    lastFolder().clear();
}

FileDialogHandler SetFileDialogHandler(FileDialogHandler handler) {
    FileDialogHandler previous = std::move(currentHandler());
    currentHandler() = std::move(handler);
    return previous;
}

QStringList FileDialogNameFilters(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    QStringList result;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts[i];
        if (description.isEmpty())
            break;
        QStringList patterns;
        for (const QString& pattern : parts[i + 1].split(u';', Qt::SkipEmptyParts))
            patterns << caseFreePattern(pattern.trimmed());
        result << description + QStringLiteral(" (") + patterns.join(u' ') + u')';
    }
    return result;
}

QString FileDialogCaption(const FileDialogRequest& request) {
    if (!request.caption.isEmpty())
        return request.caption;
    return request.mode == FileDialogRequest::Mode::Open
               ? QCoreApplication::translate("FileDialog", "打开")
               : QCoreApplication::translate("FileDialog", "另存为");
}
