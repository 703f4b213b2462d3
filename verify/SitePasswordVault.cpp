#include "verify/SitePasswordVault.h"

#include "platform/ShellHelpers.h"
#include "util/MessageBox.h"
#include "verify/SiteKeyService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

namespace SitePasswordVault {
namespace {

const QString kMarker = QStringLiteral("{sb1}");
constexpr qsizetype kSealedOverhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
constexpr auto kBase64Options = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

std::atomic<bool> g_userTold{false};

struct UserInfoSpan {
    qsizetype passwordStart = -1; // index of the password in the URL
    qsizetype passwordLength = 0;
};

// The password where the probe finds it: in the part between the scheme and the first "/",
// before its first "@", after the first ":" of that user part. An "@" in the path is no login.
std::optional<UserInfoSpan> FindPassword(const QString& url) {
    const qsizetype schemeEnd = url.indexOf(QLatin1String("://"));
    if (schemeEnd < 0)
        return std::nullopt;
    const qsizetype restStart = schemeEnd + 3;
    const qsizetype slash = url.indexOf(QLatin1Char('/'), restStart);
    const qsizetype authorityEnd = slash < 0 ? url.size() : slash;
    const qsizetype at = url.indexOf(QLatin1Char('@'), restStart);
    if (at < 0 || at >= authorityEnd)
        return std::nullopt;
    const qsizetype colon = url.indexOf(QLatin1Char(':'), restStart);
    if (colon < 0 || colon > at)
        return std::nullopt;
    return UserInfoSpan{colon + 1, at - colon - 1};
}

// The box of a field in the sealed form.
std::optional<QByteArray> SealedBox(const QString& field) {
    if (!field.startsWith(kMarker))
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(
        field.mid(kMarker.size()).toLatin1(), kBase64Options | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() < kSealedOverhead)
        return std::nullopt;
    return decoded.decoded;
}

bool EnsureSodium() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

QString ShownKeyPath() {
    return QDir::toNativeSeparators(KeyFilePath());
}

// Tells the user once per run.
void TellUser(const QString& text) {
    if (!g_userTold.exchange(true))
        ShowMessageBox(text, {}, MB_OK | MB_ICONWARNING);
}

void TellPasswordsUnreadable(const QString& why) {
    TellUser(QCoreApplication::translate(
                 "SitePasswordVault",
                 "无法读取已保存的站点密码：%1。\n\n这些站点的密码按原样保留，验证时不发送密码。"
                 "放回原来的密钥文件即可恢复；也可以在验证站点设置中重新输入密码。")
                 .arg(why));
}

void TellPasswordNotKept(const QString& why) {
    TellUser(QCoreApplication::translate(
                 "SitePasswordVault",
                 "无法使用站点密码的密钥文件：%1。\n\n站点密码不以明文保存，因此这次没有保存密码。"
                 "请修复或删除该文件，然后在验证站点设置中重新输入密码。")
                 .arg(why));
}

struct KeyRead {
    std::optional<QByteArray> key;
    bool missing = false; // no file at the path: one may be created
    QString problem;      // why the file there cannot be used
    dev_t device = 0;     // which file was read, so that only that one is removed after a move
    ino_t inode = 0;
};

KeyRead ReadKey() {
    KeyRead r;
    const QString shown = ShownKeyPath();
    const int fd =
        ::open(QFile::encodeName(KeyFilePath()).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        r.missing = error == ENOENT;
        r.problem =
            error == ELOOP
                ? QCoreApplication::translate("SitePasswordVault", "密钥文件 %1 是符号链接").arg(shown)
            : error == ENOENT
                ? QCoreApplication::translate("SitePasswordVault", "密钥文件 %1 不存在").arg(shown)
                : QCoreApplication::translate("SitePasswordVault", "密钥文件 %1 无法读取").arg(shown);
        return r;
    }
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        r.problem = QCoreApplication::translate("SitePasswordVault", "密钥文件 %1 不是普通文件").arg(shown);
    else if (st.st_uid != ::geteuid())
        r.problem = QCoreApplication::translate("SitePasswordVault", "密钥文件 %1 不属于当前用户").arg(shown);
    else if ((st.st_mode & (S_IRGRP | S_IROTH)) != 0)
        r.problem =
            QCoreApplication::translate("SitePasswordVault", "密钥文件 %1 可被其他用户读取").arg(shown);
    else if (st.st_size != crypto_secretbox_KEYBYTES)
        r.problem = QCoreApplication::translate("SitePasswordVault", "密钥文件 %1 的大小不对").arg(shown);
    r.device = st.st_dev;
    r.inode = st.st_ino;
    if (r.problem.isEmpty()) {
        QByteArray key(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
        if (::read(fd, key.data(), static_cast<size_t>(key.size())) == key.size())
            r.key = key;
        else
            r.problem = QCoreApplication::translate("SitePasswordVault", "密钥文件 %1 无法读取").arg(shown);
    }
    ::close(fd);
    return r;
}

KeyRead CreateKey() {
    const QByteArray path = QFile::encodeName(KeyFilePath());
    const int fd =
        ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        if (errno == EEXIST)
            return ReadKey(); // another instance may just have created it
        KeyRead r;
        r.problem =
            QCoreApplication::translate("SitePasswordVault", "无法创建密钥文件 %1").arg(ShownKeyPath());
        return r;
    }
    QByteArray key(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
    randombytes_buf(key.data(), static_cast<size_t>(key.size()));
    const bool written = ::write(fd, key.constData(), static_cast<size_t>(key.size())) == key.size();
    const bool closed = ::close(fd) == 0;
    KeyRead r;
    if (!written || !closed) {
        ::unlink(path.constData());
        r.problem =
            QCoreApplication::translate("SitePasswordVault", "无法写入密钥文件 %1").arg(ShownKeyPath());
        return r;
    }
    r.key = key;
    return r;
}

void Forget(std::optional<QByteArray>& key) {
    if (key)
        sodium_memzero(key->data(), static_cast<size_t>(key->size()));
    key.reset();
}

// Removes the key file once its key is in the service, and only the file that was read: one put
// there since, or holding another key, stays.
void RemoveMovedKeyFile(const KeyRead& moved) {
    KeyRead now = ReadKey();
    if (now.key && *now.key == *moved.key && now.device == moved.device && now.inode == moved.inode)
        ::unlink(QFile::encodeName(KeyFilePath()).constData());
    Forget(now.key);
}

struct ServiceKeys {
    std::optional<QByteArray> key;     // the key the service keeps: seals, and opens first
    std::optional<QByteArray> fileKey; // another key in the file beside it, for what it sealed
};

// The key from the Secret Service. When the service holds none yet, the key file's key is moved
// there (the file removed once the service gives it back) or, with no file and mayCreate, a new
// key is made there. No key when the service cannot be used: the key file then serves as before.
ServiceKeys KeysFromService(bool mayCreate) {
    ServiceKeys keys;
    const SiteKeyService::Lookup found = SiteKeyService::Find(KeyFilePath());
    if (found.answer == SiteKeyService::Answer::Unavailable)
        return keys;
    KeyRead file = ReadKey();
    if (found.answer == SiteKeyService::Answer::Found) {
        keys.key = found.key;
        if (file.key && *file.key == found.key)
            RemoveMovedKeyFile(file); // a move that ended before the file was removed
        else if (file.key)
            keys.fileKey = file.key; // sealed while the service was away
        Forget(file.key);
        return keys;
    }
    if (file.key) {
        if (SiteKeyService::Store(KeyFilePath(), *file.key)) {
            keys.key = file.key;
            RemoveMovedKeyFile(file);
        }
        Forget(file.key);
        return keys;
    }
    if (file.missing && mayCreate) {
        QByteArray key(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
        randombytes_buf(key.data(), static_cast<size_t>(key.size()));
        if (SiteKeyService::Store(KeyFilePath(), key))
            keys.key = key;
        sodium_memzero(key.data(), static_cast<size_t>(key.size()));
    }
    return keys; // a file that cannot be used is refused and said as before
}

std::optional<QByteArray> Seal(const QByteArray& plain) {
    if (!EnsureSodium()) {
        TellPasswordNotKept(QCoreApplication::translate("SitePasswordVault", "加密库无法初始化"));
        return std::nullopt;
    }
    ServiceKeys fromService = KeysFromService(true);
    Forget(fromService.fileKey);
    KeyRead read;
    read.key = std::move(fromService.key);
    if (!read.key) {
        read = ReadKey();
        if (read.missing)
            read = CreateKey();
    }
    if (!read.key) {
        TellPasswordNotKept(read.problem);
        return std::nullopt;
    }
    QByteArray& key = *read.key;
    QByteArray sealed(kSealedOverhead + plain.size(), Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(sealed.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(plain.constData()),
                          static_cast<unsigned long long>(plain.size()), nonce,
                          reinterpret_cast<const unsigned char*>(key.constData()));
    sodium_memzero(key.data(), static_cast<size_t>(key.size()));
    return sealed;
}

std::optional<QByteArray> OpenWith(const QByteArray& sealed, const QByteArray& key) {
    const auto* nonce = reinterpret_cast<const unsigned char*>(sealed.constData());
    const auto* box = nonce + crypto_secretbox_NONCEBYTES;
    const qsizetype boxSize = sealed.size() - qsizetype(crypto_secretbox_NONCEBYTES);
    QByteArray plain(boxSize - qsizetype(crypto_secretbox_MACBYTES), Qt::Uninitialized);
    const int rc = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), box,
                                              static_cast<unsigned long long>(boxSize), nonce,
                                              reinterpret_cast<const unsigned char*>(key.constData()));
    if (rc != 0)
        return std::nullopt;
    return plain;
}

std::optional<QByteArray> Open(const QByteArray& sealed) {
    if (!EnsureSodium()) {
        TellPasswordsUnreadable(QCoreApplication::translate("SitePasswordVault", "加密库无法初始化"));
        return std::nullopt;
    }
    ServiceKeys fromService = KeysFromService(false);
    std::optional<QByteArray> plain;
    if (fromService.key) {
        plain = OpenWith(sealed, *fromService.key);
        if (!plain && fromService.fileKey)
            plain = OpenWith(sealed, *fromService.fileKey);
        Forget(fromService.key);
        Forget(fromService.fileKey);
    } else {
        KeyRead read = ReadKey();
        if (!read.key) {
            TellPasswordsUnreadable(read.problem);
            return std::nullopt;
        }
        plain = OpenWith(sealed, *read.key);
        Forget(read.key);
    }
    if (!plain) {
        TellPasswordsUnreadable(
            QCoreApplication::translate("SitePasswordVault",
                                        "它们无法用密钥文件 %1 解开，密钥文件可能已被删除或更换")
                .arg(ShownKeyPath()));
        return std::nullopt;
    }
    return plain;
}

} // namespace

QString KeyFilePath() {
    return GetUserDataFolder() + QStringLiteral("site-secret.key");
}

void ResetUserWarning() {
    g_userTold = false;
}

bool IsSealedPassword(const QString& passwordField) {
    return SealedBox(passwordField).has_value();
}

QString SealText(const QString& plain) {
    const std::optional<QByteArray> sealed = Seal(plain.toUtf8());
    return sealed ? kMarker + QString::fromLatin1(sealed->toBase64(kBase64Options)) : QString();
}

std::optional<QString> OpenSealedText(const QString& sealed) {
    const std::optional<QByteArray> box = SealedBox(sealed);
    if (!box)
        return std::nullopt;
    const std::optional<QByteArray> plain = Open(*box);
    if (!plain)
        return std::nullopt;
    return QString::fromUtf8(*plain);
}

QString ProtectSiteUrl(const QString& url) {
    const std::optional<UserInfoSpan> span = FindPassword(url);
    if (!span || span->passwordLength == 0)
        return url;
    const QString password = url.mid(span->passwordStart, span->passwordLength);
    if (IsSealedPassword(password))
        return url; // sealed already, perhaps under a key that is gone: kept for that key
    const std::optional<QByteArray> sealed = Seal(password.toUtf8());
    QString stored = url;
    stored.replace(span->passwordStart, span->passwordLength,
                   sealed ? kMarker + QString::fromLatin1(sealed->toBase64(kBase64Options)) : QString());
    return stored;
}

QString RevealSiteUrl(const QString& storedUrl) {
    const std::optional<UserInfoSpan> span = FindPassword(storedUrl);
    if (!span)
        return storedUrl;
    const std::optional<QByteArray> box = SealedBox(storedUrl.mid(span->passwordStart, span->passwordLength));
    if (!box)
        return storedUrl; // no password, or one stored in the clear by an older store
    const std::optional<QByteArray> plain = Open(*box);
    if (!plain)
        return storedUrl;
    QString url = storedUrl;
    url.replace(span->passwordStart, span->passwordLength, QString::fromUtf8(*plain));
    return url;
}

} // namespace SitePasswordVault
