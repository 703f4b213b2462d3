#pragma once
// Site passwords are never stored as readable text. The password part of a stored site URL
// (scheme://user:password@host...) is kept as "{sb1}" followed by the URL-safe base64 of a
// libsodium secretbox (nonce and box) under a per-user key that is created on first use in the
// user's data folder with mode 0600. Base64url has no ':', '@' or '/', so the protected URL keeps
// the shape of the plain one.
//
// A text in the sealed form (the marker and base64 of at least a nonce and a tag) is never a
// password: one that does not open under this user's key (the key file is gone, replaced or cannot
// be used) stays stored exactly as it is, so that the old key can still open it, and is never sent.
// A password stored in the clear by an older store is read as it is and sealed at the next save.
//
// The key file is used only when it is a regular file of this user that nobody else can read, not
// a link, of the right size. Whenever a password cannot be read or kept, the user is told once per
// run.
#include <QByteArray>
#include <QString>

#include <optional>

namespace SitePasswordVault {

// The URL with its password in protected form; unchanged when it has no password or when the
// password is already in the sealed form. If the key cannot be used the password is dropped
// rather than stored readable, and the user is told.
QString ProtectSiteUrl(const QString& url);
// The URL with a protected password opened again; a plain password is left as it stands, and so
// is a sealed one that does not open under this user's key (the user is told).
QString RevealSiteUrl(const QString& storedUrl);
// True when the password field of a URL is in the sealed form: not a password to send.
bool IsSealedPassword(const QString& passwordField);

// Any secret text (a proxy's login) in the same sealed form, "{sb1}" and base64url, under the same
// key; empty when the key cannot be used (the user is told, as for site passwords).
QString SealText(const QString& plain);
// The text of a sealed form; none when it is not one or does not open under this user's key (the
// user is told).
std::optional<QString> OpenSealedText(const QString& sealed);

// The key file, for tests: $XDG_DATA_HOME/Tarnwick/site-secret.key.
QString KeyFilePath();
// Lets the next problem be told again, as in a new run (for tests).
void ResetUserWarning();

} // namespace SitePasswordVault
