#pragma once
// The text rules of a destination site's URL as the site dialog edits it: the stored URL is built
// from scheme, user name, password and the rest of the URL, and split into them again for editing;
// the site list shows it with the password hidden.
#include <QString>

// The stored URL: `scheme` ("http://" or "ftp://"), then "user:password@" when the user name,
// trimmed of spaces, is not empty (the trimmed name, the password as typed), then `rest`. Empty when
// nothing but spaces follows the scheme: such a site names no server, and a ticked one would fail
// every proxy of a verification (and so delete them all where failed proxies are deleted).
QString BuildSiteUrl(const QString& scheme, const QString& userName, const QString& password,
                     const QString& rest);

// What the site dialog shows for a stored URL. With an "@", the part before the first "@" less a
// leading "http://" or "ftp://" (any letter case; another beginning gives no user information) is
// the user name and, after its first ":", the password; when the user name is not empty, the URL
// shown is that scheme and the part after the "@", otherwise the stored URL as it is.
struct SiteUrlFields {
    QString url;
    QString userName;
    QString password;
};
SiteUrlFields SplitSiteUrl(const QString& url);

// The URL as the site list shows it: the password of its user information as asterisks.
QString MaskedSiteUrl(const QString& url);

// The site dialog's checks on confirmation. The URL is trimmed; "http://" and "ftp://" (any case)
// are recognised, another "://" is refused, no protocol means "http://". An "http://" site's verify
// string must not occur in the URL (letter case counts; an empty string occurs everywhere).
struct SiteInput {
    enum Verdict { Accepted, UnknownProtocol, VerifyStringInUrl };
    Verdict verdict = Accepted;
    QString url;    // trimmed
    QString scheme; // "http://" or "ftp://"
    QString rest;   // the URL after the scheme, in the case as typed
};
SiteInput CheckSiteInput(const QString& url, const QString& verifyString);
