#pragma once
// The CAs every certificate of a probe is checked against: the system's store (libcurl's default
// bundle and folder, on Debian /etc/ssl/certs/ca-certificates.crt and /etc/ssl/certs), loaded
// once per process, at its first TLS handshake, and shared by every TLS connection, sites and TLS
// proxies alike. Left to itself libcurl reads the whole bundle again for each handshake, which
// with OpenSSL 3 costs far more CPU than the handshake and, at thousands of probes at once,
// hundreds of MB.
#include <curl/curl.h>

#include <QString>

class TlsTrustStore {
public:
    // Points the handle's certificate checks at the shared store. Where libcurl does not run on
    // OpenSSL the handle keeps libcurl's own loading (of the test file, when one is set); where the
    // store could not be loaded, each handshake loads the locations itself.
    static void ApplyTo(CURL* easy);

    // Only for the tests: the CAs of this PEM file instead of the system's store; empty for the
    // system's store again.
    static void SetTestCaFile(const QString& pemFile);
};
