#pragma once
// A destination site's URL: how a probe reads it (SiteUrl, the one reading that the worker, the
// site check and the site dialog's check share), and the text rules of the site dialog: the stored
// URL is built from scheme, user name, password and the rest of the URL, and split into them again
// for editing; the site list shows it with the password hidden.
#include <QString>

#include <optional>

class SiteUrl {
public:
    enum class Scheme { Other = 0, Http = 1, Ftp = 2, Https = 3 };

    // The scheme named before the first "://" of `url`, in any letter case; none without "://".
    static std::optional<Scheme> SchemeOf(const QString& url);
    // A job takes a site whose URL begins with "http://", "https://" or "ftp://" in any letter
    // case, with nothing before it.
    static bool IsJobSite(const QString& url);

    // Reads `url` as a probe reads it. Leading white space is skipped; the scheme ends at the first
    // "://"; the path runs from the first "/" after it; the user information is what stands before
    // the first "@" between the two (the user name, then the password after its first ":"); the
    // host ends at its first ":", and the port is the leading digits after it, kept to 16 bits.
    explicit SiteUrl(const QString& url);

    // False for a URL without "://" or with nothing but spaces, and when a ":" after the host is
    // followed by a port that reads as 0 (none, letters, a multiple of 65536). What was read up to
    // the failure stays readable.
    bool IsReadable() const { return m_readable; }
    Scheme GetScheme() const { return m_scheme; }
    const QString& Host() const { return m_host; }
    quint16 Port() const { return m_port; } // 0: the protocol's default port
    const QString& Path() const { return m_path; }
    // The login a probe sends. A password in the sealed form (stored, and it did not open under
    // this user's key) is no password: then neither it nor the user name is sent.
    const QString& User() const { return m_user; }
    const QString& Password() const { return m_password; }

    // The address an http:// or https:// probe asks for, in the site's scheme: no user part, the
    // path percent-encoded where it has to be, "/" for an empty path.
    QString HttpRequestUrl() const;
    // The address an HTTP proxy is asked for to log in to an ftp:// site: the server alone.
    QString FtpGatewayUrl() const;

private:
    bool Read(const QString& url);

    bool m_readable = false;
    Scheme m_scheme = Scheme::Other;
    QString m_host;
    quint16 m_port = 0;
    QString m_path;
    QString m_user;
    QString m_password;
};

// The stored URL: `scheme` ("http://", "https://" or "ftp://"), then "user:password@" when the user name,
// trimmed of white space (Trim's six characters), is not empty (the trimmed name, the password as
// typed), then `rest`. Empty when nothing but white space follows the scheme: such a site names no server,
// and a ticked one would fail every proxy of a verification (and so delete them all where failed proxies are
// deleted).
QString BuildSiteUrl(const QString& scheme, const QString& userName, const QString& password,
                     const QString& rest);

// What the site dialog shows for a stored URL. The user information is read as a probe reads it:
// after a leading "http://", "https://" or "ftp://" (any letter case; another beginning gives none), up to
// the first "@" before the path (an "@" in the path or query is no login). It holds the user name and, after
// its first ":", the password; when the user name is not empty, the URL shown is that scheme and the part
// after the "@", otherwise the stored URL as it is.
struct SiteUrlFields {
    QString url;
    QString userName;
    QString password;
};
SiteUrlFields SplitSiteUrl(const QString& url);

// The URL as the site list shows it: the password of its user information as asterisks.
QString MaskedSiteUrl(const QString& url);

// The site dialog's checks on confirmation. The URL is trimmed (Trim); its scheme is read as a probe reads
// it (SiteUrl::SchemeOf): "http://", "https://" and "ftp://" (any case) are recognised, another
// scheme is refused, and a URL without "://" is taken as an "http://" one. The verify string of
// an "http://" or "https://" site must not occur in the URL (letter case counts; an empty string
// occurs everywhere).
struct SiteInput {
    enum Verdict { Accepted, UnknownProtocol, VerifyStringInUrl };
    Verdict verdict = Accepted;
    QString url;    // trimmed
    QString scheme; // "http://", "https://" or "ftp://"
    QString rest;   // the URL after the scheme, in the case as typed
};
SiteInput CheckSiteInput(const QString& url, const QString& verifyString);
