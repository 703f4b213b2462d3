#include "verify/SitePasswordVault.h"

#include "platform/ShellHelpers.h"

#include <QFile>

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

namespace SitePasswordVault {
namespace {

const QString kMarker = QStringLiteral("{sb1}");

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

bool EnsureSodium() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

std::optional<QByteArray> ReadKey() {
    QFile file(KeyFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray key = file.read(crypto_secretbox_KEYBYTES + 1);
    if (key.size() != crypto_secretbox_KEYBYTES)
        return std::nullopt;
    return key;
}

std::optional<QByteArray> CreateKey() {
    const QByteArray path = QFile::encodeName(KeyFilePath());
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return ReadKey(); // another instance may just have created it
    QByteArray key(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
    randombytes_buf(key.data(), static_cast<size_t>(key.size()));
    const bool written = ::write(fd, key.constData(), static_cast<size_t>(key.size())) == key.size();
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        ::unlink(path.constData());
        return std::nullopt;
    }
    return key;
}

std::optional<QByteArray> Seal(const QByteArray& plain) {
    if (!EnsureSodium())
        return std::nullopt;
    std::optional<QByteArray> key = ReadKey();
    if (!key)
        key = CreateKey();
    if (!key)
        return std::nullopt;
    QByteArray sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(),
                      Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(sealed.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(plain.constData()),
                          static_cast<unsigned long long>(plain.size()), nonce,
                          reinterpret_cast<const unsigned char*>(key->constData()));
    sodium_memzero(key->data(), static_cast<size_t>(key->size()));
    return sealed;
}

std::optional<QByteArray> Open(const QByteArray& sealed) {
    if (sealed.size() < qsizetype(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) || !EnsureSodium())
        return std::nullopt;
    std::optional<QByteArray> key = ReadKey();
    if (!key)
        return std::nullopt;
    const auto* nonce = reinterpret_cast<const unsigned char*>(sealed.constData());
    const auto* box = nonce + crypto_secretbox_NONCEBYTES;
    const qsizetype boxSize = sealed.size() - qsizetype(crypto_secretbox_NONCEBYTES);
    QByteArray plain(boxSize - qsizetype(crypto_secretbox_MACBYTES), Qt::Uninitialized);
    const int rc = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), box,
                                              static_cast<unsigned long long>(boxSize), nonce,
                                              reinterpret_cast<const unsigned char*>(key->constData()));
    sodium_memzero(key->data(), static_cast<size_t>(key->size()));
    if (rc != 0)
        return std::nullopt;
    return plain;
}

constexpr auto kBase64Options = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

} // namespace

QString KeyFilePath() {
    return GetUserDataFolder() + QStringLiteral("site-secret.key");
}

QString ProtectSiteUrl(const QString& url) {
    const std::optional<UserInfoSpan> span = FindPassword(url);
    if (!span || span->passwordLength == 0)
        return url;
    const QString password = url.mid(span->passwordStart, span->passwordLength);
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
    const QString field = storedUrl.mid(span->passwordStart, span->passwordLength);
    if (!field.startsWith(kMarker))
        return storedUrl;
    const auto decoded = QByteArray::fromBase64Encoding(
        field.mid(kMarker.size()).toLatin1(), kBase64Options | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return storedUrl;
    const std::optional<QByteArray> plain = Open(*decoded);
    if (!plain)
        return storedUrl;
    QString url = storedUrl;
    url.replace(span->passwordStart, span->passwordLength, QString::fromUtf8(*plain));
    return url;
}

} // namespace SitePasswordVault
