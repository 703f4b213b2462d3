#pragma once
// Site passwords are never stored as readable text. The password part of a stored site URL
// (scheme://user:password@host...) is kept as "{sb1}" followed by the URL-safe base64 of a
// libsodium secretbox (nonce and box) under a per-user key that is created on first use in the
// user's data folder with mode 0600. Base64url has no ':', '@' or '/', so the protected URL keeps
// the shape of the plain one; the box's authentication tells a protected password from a plain
// one that happens to start with the marker.
#include <QByteArray>
#include <QString>

namespace SitePasswordVault {

// The URL with its password in protected form; unchanged when it has no password. If the key
// cannot be created the password is dropped rather than stored readable.
QString ProtectSiteUrl(const QString& url);
// The URL with a protected password opened again; a plain password, or one that does not open
// under this user's key, is left as it stands.
QString RevealSiteUrl(const QString& storedUrl);

// The key file, for tests: $XDG_DATA_HOME/Tarnwick/site-secret.key.
QString KeyFilePath();

} // namespace SitePasswordVault
