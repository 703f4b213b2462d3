#pragma once
// The proxy that the environment names for a download, read as curl and most command-line tools
// read it: http_proxy for http:// (only in lower case: a web server's CGI sets HTTP_PROXY from a
// request header), https_proxy or HTTPS_PROXY for https://, ftp_proxy or FTP_PROXY for ftp://,
// else all_proxy or ALL_PROXY; no_proxy or NO_PROXY lists the hosts reached directly.
#include <QString>

// The libcurl proxy URL for a download of `url` ("http://host:port" when the variable gives no
// scheme), empty for a direct connection.
QString EnvironmentProxyUrl(const QString& url);

// Whether `host` is one that `noProxy` ("*", or host names, domains, addresses and address/bits
// blocks separated by commas or spaces) names: a name matches itself and every name below it.
bool HostExcludedByNoProxy(const QString& host, const QString& noProxy);
