#include "platform/RegFileRegistry.h"

#include "util/AtomicFileWrite.h"
#include "util/MessageBox.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QStringDecoder>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray kHeader = "Windows Registry Editor Version 5.00";
const QByteArray kOldHeader = "REGEDIT4";
// Files this program writes carry the signature line under the header and end with the closing
// line, so that one of them cut short anywhere, even at a line end, is recognised. A file without
// the signature (one written by hand or exported elsewhere) needs no closing line: it is read
// when it parses completely.
const QByteArray kSignature = "; Tarnwick settings file, complete only with its closing line";
const QByteArray kTrailer = "; end of registry";
// What a save writes before the first key: a file that is no more than a beginning of it was cut
// within its first two lines.
const QByteArray kOwnOpening = kHeader + '\n' + kSignature + '\n';
const QByteArray kTempInfix = ".tmp-";
// Lies outside the SaveStep values, which start at 0, so failing() matches no step while it is
// set.
constexpr int kNoFailure = -1;
std::atomic<int> g_failingStep{kNoFailure};

QString rootName(RegistryRoot root) {
    return root == RegistryRoot::LocalMachine ? QStringLiteral("HKEY_LOCAL_MACHINE")
                                              : QStringLiteral("HKEY_CURRENT_USER");
}

// Map keys and lookups both pass through here, which is what makes names case-insensitive. The
// spelling to show or save is kept apart, in KeyData::path and NamedValue::name.
QString fold(const QString& s) {
    return s.toLower();
}

// "\\A\\\\B\\" -> "A\\B": no empty components, no leading or trailing separators.
QString normalizeKey(const QString& key) {
    return key.split(QLatin1Char('\\'), Qt::SkipEmptyParts).join(QLatin1Char('\\'));
}

// The file is parsed line by line, so a key or value name with a line break in it could not be
// read back. Such names are refused before they enter the map.
bool hasLineBreak(const QString& s) {
    return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'));
}

// An empty key gives the root itself; "\\Software\\\\A" under CurrentUser gives
// "HKEY_CURRENT_USER\\Software\\A". Lookups and edits build their path here, so differently
// written separators reach the same entry.
QString fullPath(RegistryRoot root, const QString& key) {
    const QString normalized = normalizeKey(key);
    return normalized.isEmpty() ? rootName(root) : rootName(root) + QLatin1Char('\\') + normalized;
}

// --- writing ---

QByteArray quoted(const QString& s) {
    QByteArray out = "\"";
    for (const char c : s.toUtf8()) {
        // Only these two characters are escaped, matching the only two escapes that
        // LineParser::quotedText() accepts. Comparing single bytes works on UTF-8 because the
        // bytes of a multi-byte character are all 0x80 or above.
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

// Controls other than tab break the quoted form's line, and a half of a surrogate pair (a text
// read from a hand-written "hex(1):") has no UTF-8 form: the hex form keeps both as they are.
bool needsHexForm(const QString& s) {
    if (!s.isValidUtf16())
        return true;
    for (const QChar c : s)
        if (c.unicode() < 0x20 && c != QLatin1Char('\t'))
            return true;
    return false;
}

// Low byte first, whatever the machine's own byte order: "A" becomes 41,00. utf16Text() is the
// inverse.
QByteArray utf16Bytes(const QString& s) {
    QByteArray out;
    out.reserve(s.size() * 2);
    for (const QChar c : s) {
        out += static_cast<char>(c.unicode() & 0xFF);
        out += static_cast<char>(c.unicode() >> 8);
    }
    return out;
}

// "hex:01,02,..." wrapped like an export: lines end in ",\" and continue indented.
QByteArray hexForm(const QByteArray& prefix, const QByteArray& bytes, qsizetype lineStart) {
    QByteArray out = prefix;
    // Counts the characters already on the line, the value's name included, so the first line
    // wraps at the same width as the others.
    qsizetype column = lineStart + prefix.size();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (i > 0) {
            out += ',';
            ++column;
            // A continued line starts at column 2 and each byte with its comma takes 3, so after
            // 25 bytes the column is 2 + 75 = 77 and the line breaks. The break comes only after a
            // comma, so parse() can join the pieces without splitting a byte.
            if (column > 76) {
                out += "\\\n  ";
                column = 2;
            }
        }
        // The cast to uchar keeps a byte such as 0xFF from becoming a negative number; padding
        // turns 5 into "05".
        out += QByteArray::number(static_cast<uchar>(bytes[i]), 16).rightJustified(2, '0');
        column += 2;
    }
    return out;
}

// The prefix chosen here decides which branch of parseData() reads the value back, so the two must
// change together. The unnamed default value is written as "@".
QByteArray valueLine(const QString& name, const RegistryValue& v) {
    const QByteArray lead = (name.isEmpty() ? QByteArray("@") : quoted(name)) + '=';
    switch (v.type) {
    case RegistryType::String:
        if (needsHexForm(v.text))
            return lead + hexForm("hex(1):", utf16Bytes(v.text) + QByteArray(2, '\0'), lead.size());
        return lead + quoted(v.text);
    case RegistryType::Dword:
        // Eight hex digits hold any 32-bit number: 730 is written as dword:000002da.
        return lead + "dword:" + QByteArray::number(v.number, 16).rightJustified(8, '0');
    case RegistryType::Binary:
        return lead + hexForm("hex:", v.bytes, lead.size());
    case RegistryType::MultiString: {
        QByteArray data;
        for (const QString& s : v.strings)
            data += utf16Bytes(s) + QByteArray(2, '\0');
        // Each string has its own terminator and this one closes the list: {"a"} gives
        // 61,00,00,00,00,00 and an empty list just 00,00.
        data += QByteArray(2, '\0');
        return lead + hexForm("hex(7):", data, lead.size());
    }
    }
    // A type the program does not use itself, kept as it was read.
    return lead + hexForm("hex(" + QByteArray::number(static_cast<quint32>(v.type), 16) + "):", v.bytes,
                          lead.size());
}

// --- reading ---

class LineParser {
public:
    explicit LineParser(const QByteArray& line) : m_s(line) {}

    bool atEnd() const { return m_pos >= m_s.size(); }
    // Moves forward only on a match, so callers can try one token after another from the same
    // position.
    bool consume(const QByteArray& token) {
        if (!m_s.mid(m_pos).startsWith(token))
            return false;
        m_pos += token.size();
        return true;
    }
    // A quoted text with \" and \\ escapes, from the opening quote.
    bool quotedText(QByteArray& out) {
        if (!consume("\""))
            return false;
        while (m_pos < m_s.size()) {
            const char c = m_s[m_pos++];
            if (c == '"')
                return true;
            if (c == '\\') {
                if (m_pos >= m_s.size())
                    return false;
                const char e = m_s[m_pos++];
                // Any other escape makes the text malformed, and with it the whole file. A
                // hand-written path therefore needs its backslashes doubled.
                if (e != '"' && e != '\\')
                    return false;
                out += e;
            } else {
                out += c;
            }
        }
        // The line ended before the closing quote.
        return false;
    }
    QByteArray rest() const { return m_s.mid(m_pos); }

private:
    QByteArray m_s;
    qsizetype m_pos = 0;
};

// Reports invalid bytes as a failure, so that a damaged text is rejected and not loaded with
// replacement characters in it.
bool decodeUtf8(const QByteArray& bytes, QString& out) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    out = decoder(bytes);
    return !decoder.hasError();
}

// Appends to `out`, so the caller passes an empty array. No digits at all is a valid empty value,
// but an empty part, as in "01,,02" or after a trailing comma, fails because it is not a number.
bool parseHexBytes(const QByteArray& text, QByteArray& out) {
    const QByteArray trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return true;
    for (const QByteArray& part : trimmed.split(',')) {
        const QByteArray digits = part.trimmed();
        bool ok = false;
        const uint byte = digits.toUInt(&ok, 16);
        if (!ok || digits.size() > 2 || byte > 0xFF)
            return false;
        out += static_cast<char>(byte);
    }
    return true;
}

bool utf16Text(const QByteArray& bytes, QString& out) {
    // Each UTF-16 unit takes two bytes, so an odd count cannot be a whole text; the check also
    // keeps bytes[i + 1] within range.
    if (bytes.size() % 2 != 0)
        return false;
    out.clear();
    for (qsizetype i = 0; i < bytes.size(); i += 2)
        out += QChar(
            static_cast<char16_t>(static_cast<uchar>(bytes[i]) | (static_cast<uchar>(bytes[i + 1]) << 8)));
    return true;
}

// The inverse of the writer, which ends each text with a zero and the list with one more:
// "a\0b\0\0" -> {a, b}; "\0\0" -> {""}; "\0" -> {}. A list written without its last zero
// ("a\0b\0") reads the same.
QStringList multiStrings(QString text) {
    if (text.endsWith(QChar(0)))
        text.chop(1);
    if (text.isEmpty())
        return {};
    if (text.endsWith(QChar(0)))
        text.chop(1);
    return text.split(QChar(0));
}

// Leaves `value` untouched when it returns false. Text left over after a closing quote counts as
// malformed.
bool parseData(const QByteArray& data, RegistryValue& value) {
    LineParser p(data);
    if (data.startsWith('"')) {
        QByteArray raw;
        QString text;
        if (!p.quotedText(raw) || !p.rest().trimmed().isEmpty() || !decodeUtf8(raw, text))
            return false;
        value = RegistryValue::fromString(text);
        return true;
    }
    if (p.consume("dword:")) {
        const QByteArray digits = p.rest().trimmed();
        bool ok = false;
        const qulonglong n = digits.toULongLong(&ok, 16);
        // Up to eight hex digits always fit in 32 bits, so the length check makes the narrowing
        // cast below lossless.
        if (!ok || digits.size() > 8)
            return false;
        value = RegistryValue::fromDword(static_cast<quint32>(n));
        return true;
    }
    // Plain "hex:" means binary, the same as "hex(3):".
    uint kind = 3;
    if (p.consume("hex(")) {
        const QByteArray rest = p.rest();
        const qsizetype close = rest.indexOf("):");
        bool ok = false;
        // The type number is itself hexadecimal. For "hex(7):61,00" the rest is "7):61,00",
        // `close` is 1 and `kind` is 7; the consume() below then skips the three characters "7):".
        // With nothing between the brackets `ok` stays false and the value is rejected.
        kind = close > 0 ? rest.left(close).toUInt(&ok, 16) : 0;
        if (!ok)
            return false;
        p.consume(rest.left(close + 2));
    } else if (!p.consume("hex:")) {
        return false;
    }
    QByteArray bytes;
    if (!parseHexBytes(p.rest(), bytes))
        return false;
    QString text;
    switch (kind) {
    case 1: // a text in hex form (used for texts with line breaks)
        if (!utf16Text(bytes, text))
            return false;
        // Drops the one terminator that valueLine() adds: 61,00,00,00 gives "a". A text stored
        // without a terminator is taken as it is.
        if (text.endsWith(QChar(0)))
            text.chop(1);
        value = RegistryValue::fromString(text);
        return true;
    case 3:
        value = RegistryValue::fromBinary(bytes);
        return true;
    case 4:
        // The bytes are read low byte first, so da,02,00,00 is 730. The next save writes it in the
        // dword: form.
        if (bytes.size() != 4)
            return false;
        value = RegistryValue::fromDword(qFromLittleEndian<quint32>(bytes.constData()));
        return true;
    case 7:
        if (!utf16Text(bytes, text))
            return false;
        value = RegistryValue::fromMultiString(multiStrings(text));
        return true;
    default: // a type the program does not use (expandable text, 64-bit number...): kept as bytes
        value = RegistryValue::fromRawBytes(static_cast<quint32>(kind), bytes);
        return true;
    }
}

// Splits at the first backslash and leaves `root` unset when the head is not one of the two known
// roots, so callers must check the result before using it.
bool splitRoot(const QString& path, RegistryRoot& root, QString& key) {
    const qsizetype sep = path.indexOf(QLatin1Char('\\'));
    const QString head = sep < 0 ? path : path.left(sep);
    key = sep < 0 ? QString() : path.mid(sep + 1);
    if (head.compare(QLatin1String("HKEY_CURRENT_USER"), Qt::CaseInsensitive) == 0)
        root = RegistryRoot::CurrentUser;
    else if (head.compare(QLatin1String("HKEY_LOCAL_MACHINE"), Qt::CaseInsensitive) == 0)
        root = RegistryRoot::LocalMachine;
    else
        return false;
    return true;
}

// Tells the user once the work under way is done, so that the box never opens in the middle of
// whatever first touched the registry: from the event loop, or where the command line delivers it.
void tellUser(const QString& text) {
    PostMessageBox(text, QCoreApplication::translate("RegFileRegistry", "塔恩维克"), MB_OK | MB_ICONWARNING);
}

bool failing(RegFileRegistry::SaveStep step) {
    return g_failingStep.load() == static_cast<int>(step);
}

bool failing(AtomicWriteStep step) {
    switch (step) {
    case AtomicWriteStep::Write:
        return failing(RegFileRegistry::SaveStep::WriteTemp);
    case AtomicWriteStep::Sync:
        return failing(RegFileRegistry::SaveStep::SyncTemp);
    case AtomicWriteStep::Rename:
        return failing(RegFileRegistry::SaveStep::Rename);
    }
    return false;
}

// The advisory lock (flock) on the store's folder, which is never replaced as the store file is.
// Saves hold it shared from before their temporary file exists until after the rename; a load
// removes what killed saves left only while it holds it alone. So a load, in whatever process, never
// locks or removes the temporary file of a save under way.
class FolderLock {
public:
    enum class Use { Save, Cleanup };
    FolderLock(const QString& folder, Use use)
        : m_fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (m_fd < 0)
            return;
        if (use == Use::Cleanup) {
            m_held = ::flock(m_fd, LOCK_EX | LOCK_NB) == 0;
            return;
        }
        // A cleanup holds it for one look at the folder: a save waits for that, not forever.
        const QDeadlineTimer deadline(kSaveWaitMs);
        for (;;) {
            if (::flock(m_fd, LOCK_SH | LOCK_NB) == 0) {
                m_held = true;
                return;
            }
            if (errno != EWOULDBLOCK)
                return; // a folder that takes no lock: the save goes on without
            if (deadline.hasExpired()) {
                m_busy = true;
                return;
            }
            ::usleep(1000);
        }
    }
    ~FolderLock() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool held() const { return m_held; }
    // Held by another all the while: false also where the folder takes no lock at all.
    bool busy() const { return m_busy; }

private:
    static constexpr int kSaveWaitMs = 5000;
    int m_fd;
    bool m_held = false;
    bool m_busy = false;
};

} // namespace

RegFileRegistry::RegFileRegistry(const QString& filePath, int saveDelayMs)
    : m_filePath(filePath), m_saveDelayMs(saveDelayMs) {
    QCoreApplication* app = QCoreApplication::instance();
    // The guard is created only on the application's thread. Without it there is no timer and no
    // save at quit, and changes are written by flush() or the destructor.
    if (app && QThread::currentThread() == app->thread()) {
        m_eventGuard = std::make_unique<QObject>();
        QObject::connect(app, &QCoreApplication::aboutToQuit, m_eventGuard.get(), [this] { flush(); });
    }
    load();
}

RegFileRegistry::~RegFileRegistry() {
    // Saves before the guard goes. Destroying the guard then cancels timers and the quit
    // connection that captured `this`.
    flush();
    m_eventGuard.reset();
}

QString RegFileRegistry::defaultFilePath() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored like an unset one, so the file's place never depends
    // on the current directory.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/Quillmoor/Tarnwick/registry.reg");
}

// The setting is shared by all instances in the process and stays in force until it is changed.
void RegFileRegistry::failSavesAt(std::optional<SaveStep> step) {
    g_failingStep.store(step ? static_cast<int>(*step) : kNoFailure);
}

void RegFileRegistry::load() {
    removeStaleTempFiles();
    const QByteArray native = QFile::encodeName(m_filePath);
    // Without blocking: a FIFO at the path must not hold the start up.
    int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st{};
    if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd); // a folder is left where it is, as a file that cannot be opened
        fd = -1;
        errno = EISDIR;
    }
    if (fd < 0) {
        if (errno == ENOENT && !QFileInfo(m_filePath).isSymLink())
            return; // the first start
        if (errno == ENOENT) {
            setAside(QCoreApplication::translate("RegFileRegistry", "是指向不存在的文件的链接"));
            return;
        }
        m_readOnly = true;
        tellUser(QCoreApplication::translate(
                     "RegFileRegistry",
                     "无法读取塔恩维克的设置文件：\n%1\n\n本次运行将使用默认设置。为保护原文件，"
                     "本次运行中的设置更改不会被保存。")
                     .arg(QDir::toNativeSeparators(m_filePath)));
        return;
    }
    QByteArray text;
    const std::optional<QString> refusal = readStore(fd, text);
    ::close(fd);
    if (refusal) {
        setAside(*refusal);
        return;
    }
    KeyMap keys;
    if (parse(text, keys)) {
        m_keys = std::move(keys);
        return;
    }
    setAside(QCoreApplication::translate("RegFileRegistry", "已损坏或不完整"));
}

std::optional<QString> RegFileRegistry::readStore(int fd, QByteArray& text) {
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return QCoreApplication::translate("RegFileRegistry", "不是普通文件");
    if (st.st_size > kMaxFileBytes)
        return QCoreApplication::translate("RegFileRegistry", "大于 %1 MiB 的上限")
            .arg(kMaxFileBytes / (1024 * 1024));
    // Read to the limit, never further, even when the file grows meanwhile.
    text.resize(static_cast<qsizetype>(st.st_size) + 1);
    qsizetype done = 0;
    for (;;) {
        if (done == text.size()) {
            if (text.size() > kMaxFileBytes)
                return QCoreApplication::translate("RegFileRegistry", "大于 %1 MiB 的上限")
                    .arg(kMaxFileBytes / (1024 * 1024));
            text.resize(std::min<qsizetype>(text.size() * 2, kMaxFileBytes + 1));
        }
        const ssize_t n = ::read(fd, text.data() + done, static_cast<size_t>(text.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return QCoreApplication::translate("RegFileRegistry", "无法读取");
        if (n == 0)
            break;
        done += n;
    }
    text.resize(done);
    return std::nullopt;
}

void RegFileRegistry::removeStaleTempFiles() const {
    const QFileInfo store(m_filePath);
    const QString prefix = store.fileName() + QString::fromLatin1(kTempInfix);
    const QDir dir = store.absoluteDir();
    QStringList left;
    for (const QString& name :
         dir.entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System)) {
        const QString pid = name.mid(prefix.size());
        bool digits = !pid.isEmpty();
        for (const QChar c : pid)
            digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (digits)
            left << name;
    }
    if (left.isEmpty())
        return;
    // While no save runs: what is there then is what killed saves left. Else a later load removes it.
    const FolderLock alone(dir.absolutePath(), FolderLock::Use::Cleanup);
    if (!alone.held())
        return;
    for (const QString& name : left)
        removeIfUnheld(QFile::encodeName(dir.filePath(name)));
}

void RegFileRegistry::removeIfUnheld(const QByteArray& path) {
    // A save holds its temporary file locked while it writes it (older programs look for no more
    // than that); a file nobody holds is what a save that was killed left behind.
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat held{};
    struct stat now{};
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.constData(), &now) == 0 &&
        now.st_dev == held.st_dev && now.st_ino == held.st_ino)
        ::unlink(path.constData());
    ::close(fd);
}

void RegFileRegistry::setAside(const QString& reason) {
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = m_filePath + QStringLiteral(".broken-") + stamp;
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = m_filePath + QStringLiteral(".broken-") + stamp + QLatin1Char('-') + QString::number(n);
    if (::rename(QFile::encodeName(m_filePath).constData(), QFile::encodeName(target).constData()) != 0) {
        m_readOnly = true;
        tellUser(QCoreApplication::translate(
                     "RegFileRegistry",
                     "塔恩维克的设置文件%1，且无法改名保存：\n%2\n\n本次运行将使用默认设置。"
                     "为保护原文件，本次运行中的设置更改不会被保存。")
                     .arg(reason, QDir::toNativeSeparators(m_filePath)));
        return;
    }
    m_setAsidePath = target;
    tellUser(QCoreApplication::translate(
                 "RegFileRegistry", "塔恩维克的设置文件%1，无法读取。\n\n原文件已原样保留，改名为：\n%2\n\n"
                                    "本次运行将使用默认设置。")
                 .arg(reason, QDir::toNativeSeparators(target)));
}

bool RegFileRegistry::parse(const QByteArray& text, KeyMap& keys) {
    if (kOwnOpening.startsWith(text))
        return false; // cut within the first two lines of a save (or empty)
    QByteArray body = text;
    if (body.startsWith("\xEF\xBB\xBF"))
        body.remove(0, 3);
    QList<QByteArray> lines = body.split('\n');
    for (QByteArray& line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    if (lines.isEmpty())
        return false;
    const QByteArray first = lines.first().trimmed();
    if (first != kHeader && first != kOldHeader)
        return false;

    bool signedFile = false; // written by this program: complete only with its closing line
    bool closed = false;
    bool skipping = false; // inside a "[-key]" section, whose values mean nothing
    KeyData* current = nullptr;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QByteArray line = lines[i].trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith(';')) {
            if (line == kSignature)
                signedFile = true;
            else if (line == kTrailer && signedFile)
                closed = true;
            continue;
        }
        if (line.startsWith('[')) {
            const bool removal = line.startsWith("[-");
            QString path;
            RegistryRoot root;
            QString key;
            if (!line.endsWith(']') ||
                !decodeUtf8(line.mid(removal ? 2 : 1, line.size() - (removal ? 3 : 2)), path) ||
                !splitRoot(path, root, key))
                return false;
            const QString full = fullPath(root, key);
            current = nullptr;
            skipping = removal;
            if (removal) { // "[-key]" removes the key and its subkeys
                const QString folded = fold(full);
                for (auto it = keys.begin(); it != keys.end();)
                    it = it.key() == folded || it.key().startsWith(folded + QLatin1Char('\\'))
                             ? keys.erase(it)
                             : std::next(it);
                continue;
            }
            // Parents exist too, as they do after a create.
            QString partial;
            for (const QString& part : full.split(QLatin1Char('\\'))) {
                partial = partial.isEmpty() ? part : partial + QLatin1Char('\\') + part;
                KeyData& k = keys[fold(partial)];
                if (k.path.isEmpty())
                    k.path = partial;
            }
            current = &keys[fold(full)];
            continue;
        }
        if (!current && !skipping)
            return false;
        // A hex value may continue over lines that end in a backslash.
        while (line.endsWith('\\') && line.contains("=hex")) {
            line.chop(1);
            if (++i >= lines.size())
                return false;
            line += lines[i].trimmed();
        }
        LineParser p(line);
        QByteArray rawName;
        QString name;
        if (p.consume("@")) {
            name.clear();
        } else if (!p.quotedText(rawName) || !decodeUtf8(rawName, name)) {
            return false;
        }
        if (!p.consume("="))
            return false;
        if (p.rest().trimmed() == "-") { // "name"=- removes the value
            if (current)
                current->values.remove(fold(name));
            continue;
        }
        RegistryValue value;
        if (!parseData(p.rest(), value))
            return false;
        if (current)
            current->values.insert(fold(name), NamedValue{name, value});
    }
    return !signedFile || closed;
}

// Takes no lock, since saveLocked() calls it with the mutex held.
QByteArray RegFileRegistry::serialize() const {
    QByteArray out = kHeader + "\n" + kSignature + "\n";
    for (auto it = m_keys.cbegin(); it != m_keys.cend(); ++it) {
        const KeyData& key = it.value();
        // An empty key with subkeys exists through them; only empty leaves need their own line.
        const QString childPrefix = it.key() + QLatin1Char('\\');
        // The next map entry need not be a child: "a b" sorts between "a" and "a\\x" because a
        // space comes before a backslash. Searching for the prefix finds the first real subkey.
        const auto next = m_keys.lowerBound(childPrefix);
        if (key.values.isEmpty() && next != m_keys.cend() && next.key().startsWith(childPrefix))
            continue;
        out += "\n[" + key.path.toUtf8() + "]\n";
        for (const NamedValue& v : key.values)
            out += valueLine(v.name, v.value) + '\n';
    }
    out += '\n' + kTrailer + '\n';
    return out;
}

bool RegFileRegistry::saveLocked() {
    if (m_readOnly)
        return false;
    const QString dir = QFileInfo(m_filePath).absolutePath();
    if (!QDir().mkpath(dir))
        return false;
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    const FolderLock saving(dir, FolderLock::Use::Save);
    if (saving.busy())
        return false;
    const QString temp = m_filePath + QString::fromLatin1(kTempInfix) + QString::number(::getpid());
    ::unlink(QFile::encodeName(temp).constData());
    AtomicWriteOptions options;
    options.temporaryPath = temp;
    options.lockTemporary = true; // what the loads of older programs look for
    options.mayProceed = [](AtomicWriteStep step) { return !failing(step); };
    if (!WriteFileAtomically(m_filePath, serialize(), 0600, options))
        return false;
    ++m_saveCount;
    m_dirty = false;
    return true;
}

bool RegFileRegistry::flush() {
    QMutexLocker lock(&m_mutex);
    m_saveScheduled = false;
    if (!m_dirty)
        return !m_readOnly;
    errno = 0;
    const bool saved = saveLocked();
    // The system's reason, read before anything else can change errno; none for a read-only store,
    // which is never written and says so at its load.
    m_saveErrno = saved || m_readOnly ? 0 : (errno != 0 ? errno : EIO);
    return saved;
}

QString RegFileRegistry::lastSaveError() const {
    QMutexLocker lock(&m_mutex);
    return m_saveErrno == 0 ? QString() : QString::fromLocal8Bit(std::strerror(m_saveErrno));
}

void RegFileRegistry::deferredSave() {
    // Nobody waits on this save's result: the user hears of a failure, once a run, and the changes
    // stay pending for the next save.
    if (flush() || m_toldSaveFailure)
        return;
    const QString reason = lastSaveError();
    if (reason.isEmpty())
        return;
    m_toldSaveFailure = true;
    ShowMessageBox(QCoreApplication::translate(
                       "RegFileRegistry",
                       "无法保存设置到 %1：%2\n本次运行中的更改仍保留在内存中，程序会在下次保存时重试。")
                       .arg(QDir::toNativeSeparators(m_filePath), reason),
                   QCoreApplication::translate("RegFileRegistry", "塔恩维克"), MB_OK | MB_ICONWARNING);
}

void RegFileRegistry::KeepChangesInMemory() {
    QMutexLocker lock(&m_mutex);
    m_readOnly = true;
}

bool RegFileRegistry::hasPendingChanges() const {
    QMutexLocker lock(&m_mutex);
    return m_dirty;
}

void RegFileRegistry::markChanged() {
    m_dirty = true;
    if (!m_eventGuard || m_saveScheduled || QThread::currentThread() != m_eventGuard->thread())
        return;
    m_saveScheduled = true;
    QTimer::singleShot(m_saveDelayMs, m_eventGuard.get(), [this] { deferredSave(); });
}

// Creates the key and its missing parents, or returns null for a path that a "[...]" line could
// not hold. The pointer is into m_keys, so use it only while the mutex is held.
RegFileRegistry::KeyData* RegFileRegistry::ensureKey(RegistryRoot root, const QString& key) {
    const QString full = fullPath(root, key);
    if (hasLineBreak(full) || full.contains(QLatin1Char(']')))
        return nullptr;
    QString partial;
    bool created = false;
    for (const QString& part : full.split(QLatin1Char('\\'))) {
        partial = partial.isEmpty() ? part : partial + QLatin1Char('\\') + part;
        KeyData& k = m_keys[fold(partial)];
        if (k.path.isEmpty()) {
            k.path = partial;
            created = true;
        }
    }
    if (created)
        markChanged();
    return &m_keys[fold(full)];
}

const RegFileRegistry::KeyData* RegFileRegistry::findKey(RegistryRoot root, const QString& key) const {
    const auto it = m_keys.constFind(fold(fullPath(root, key)));
    return it == m_keys.cend() ? nullptr : &it.value();
}

bool RegFileRegistry::createKey(RegistryRoot root, const QString& key) {
    QMutexLocker lock(&m_mutex);
    return ensureKey(root, key) != nullptr;
}

bool RegFileRegistry::keyExists(RegistryRoot root, const QString& key) const {
    QMutexLocker lock(&m_mutex);
    // A root exists even when the map has no entry for it.
    return normalizeKey(key).isEmpty() || findKey(root, key) != nullptr;
}

bool RegFileRegistry::deleteKey(RegistryRoot root, const QString& key) {
    QMutexLocker lock(&m_mutex);
    if (normalizeKey(key).isEmpty())
        return false;
    const QString full = fold(fullPath(root, key));
    if (!m_keys.contains(full))
        return false;
    const QString prefix = full + QLatin1Char('\\');
    // The whole map is scanned because a key and its subkeys need not be neighbours in the sort
    // order.
    for (auto it = m_keys.begin(); it != m_keys.end();) {
        if (it.key() == full || it.key().startsWith(prefix))
            it = m_keys.erase(it);
        else
            ++it;
    }
    markChanged();
    return true;
}

bool RegFileRegistry::setValue(RegistryRoot root, const QString& key, const QString& name,
                               const RegistryValue& value) {
    QMutexLocker lock(&m_mutex);
    // Checked before ensureKey(), so that a refused name does not leave a new key behind.
    if (hasLineBreak(name))
        return false;
    KeyData* k = ensureKey(root, key);
    if (!k)
        return false;
    const QString folded = fold(name);
    const auto it = k->values.constFind(folded);
    // The name is compared with its case, so setting "Width" over a stored "width" is a change and
    // updates the spelling.
    if (it != k->values.cend() && it->name == name && it->value == value)
        return true; // unchanged: nothing to save
    k->values.insert(folded, NamedValue{name, value});
    markChanged();
    return true;
}

std::optional<RegistryValue> RegFileRegistry::queryValue(RegistryRoot root, const QString& key,
                                                         const QString& name) const {
    QMutexLocker lock(&m_mutex);
    const KeyData* k = findKey(root, key);
    if (!k)
        return std::nullopt;
    const auto it = k->values.constFind(fold(name));
    if (it == k->values.cend())
        return std::nullopt;
    return it->value;
}

bool RegFileRegistry::deleteValue(RegistryRoot root, const QString& key, const QString& name) {
    QMutexLocker lock(&m_mutex);
    const QString full = fold(fullPath(root, key));
    const auto keyIt = m_keys.find(full);
    // A missing key or value returns false and schedules no save. The key stays, even when its
    // last value goes.
    if (keyIt == m_keys.end() || keyIt->values.remove(fold(name)) == 0)
        return false;
    markChanged();
    return true;
}

// Names come in the order of their lower-case form but with the spelling last set.
QStringList RegFileRegistry::valueNames(RegistryRoot root, const QString& key) const {
    QMutexLocker lock(&m_mutex);
    QStringList names;
    if (const KeyData* k = findKey(root, key))
        for (const NamedValue& v : k->values)
            names << v.name;
    return names;
}

QStringList RegFileRegistry::subKeyNames(RegistryRoot root, const QString& key) const {
    QMutexLocker lock(&m_mutex);
    const QString prefix = fold(fullPath(root, key)) + QLatin1Char('\\');
    QStringList names;
    // Entries sharing a prefix are contiguous, so the walk can stop at the first mismatch. Below
    // "A", the path "A\\B" gives "B", while "A\\B\\C" is passed over as a deeper level.
    for (auto it = m_keys.lowerBound(prefix); it != m_keys.cend() && it.key().startsWith(prefix); ++it) {
        const QString rest = it->path.mid(prefix.size());
        if (!rest.contains(QLatin1Char('\\')))
            names << rest;
    }
    return names;
}
