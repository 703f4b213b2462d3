#pragma once
// How much an HTTP proxy tells about its client, judged from a page that echoes the request
// headers it received (one "Name: value" line per header, or the "HTTP_NAME = value" lines of the
// usual judge scripts):
//   transparent  the client's own address appears in a header, or X-Forwarded-For is there
//   anonymous    headers that only a proxy adds are there (Via, Forwarded, X-Real-IP, ...), without
//                the client's address
//   elite        neither
#include <QByteArray>
#include <QString>
#include <QStringList>

enum class ProxyAnonymity { Failed, Transparent, Anonymous, Elite };

// "failed", "transparent", "anonymous", "elite".
QString AnonymityName(ProxyAnonymity anonymity);

// `page` is the judge's answer; `ownAddresses` are the client's addresses as text. The Host header
// and the judge's own lines about the connection (REMOTE_ADDR, SERVER_*, ...) are not considered:
// they name the judge or the proxy, not the client.
ProxyAnonymity ClassifyJudgePage(const QByteArray& page, const QStringList& ownAddresses);

// The addresses of this machine's interfaces (loopback included), as text.
QStringList LocalAddresses();
