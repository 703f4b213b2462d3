#include "util/TlsTrustStore.h"

#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include <QByteArray>

#include <cstring>
#include <mutex>

namespace {

std::mutex g_mutex;
QByteArray g_testCaFile;       // empty: the system's store
X509_STORE* g_store = nullptr; // the store of g_testCaFile, or of the system's
bool g_storeTried = false;     // g_store was loaded (or failed to load) for g_testCaFile
QByteArray g_systemFile;       // libcurl's default bundle and folder, read from a fresh handle once
QByteArray g_systemPath;

bool CurlUsesOpenSsl() {
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    return info != nullptr && info->ssl_version != nullptr &&
           std::strncmp(info->ssl_version, "OpenSSL", 7) == 0;
}

// libcurl's own default locations, asked of a handle none of whose CA options were set yet.
void NoteSystemLocations(CURL* easy) {
    static std::once_flag noted;
    std::call_once(noted, [easy] {
        char* file = nullptr;
        char* path = nullptr;
        curl_easy_getinfo(easy, CURLINFO_CAINFO, &file);
        curl_easy_getinfo(easy, CURLINFO_CAPATH, &path);
        g_systemFile = file != nullptr ? QByteArray(file) : QByteArray();
        g_systemPath = path != nullptr ? QByteArray(path) : QByteArray();
    });
}

// A store of the given locations; null when nothing could be loaded from them.
X509_STORE* LoadStore(const QByteArray& file, const QByteArray& path) {
    if (file.isEmpty() && path.isEmpty())
        return nullptr;
    X509_STORE* store = X509_STORE_new();
    if (store == nullptr)
        return nullptr;
    if (X509_STORE_load_locations(store, file.isEmpty() ? nullptr : file.constData(),
                                  path.isEmpty() ? nullptr : path.constData()) != 1) {
        X509_STORE_free(store);
        return nullptr;
    }
    return store;
}

// The store for the current locations, loaded on first use. A store once handed out is never
// freed: handles in flight may still use it (only the tests change the locations, a few times).
// The mutex is held.
X509_STORE* CurrentStore() {
    if (!g_storeTried) {
        g_storeTried = true;
        g_store =
            g_testCaFile.isEmpty() ? LoadStore(g_systemFile, g_systemPath) : LoadStore(g_testCaFile, {});
    }
    return g_store;
}

// Called as a TLS connection (to a site or to a TLS proxy) is set up: only a probe that gets that
// far needs the store, so a run of plain HTTP and SOCKS probes never loads it, and the first
// handshake, not every probe's set-up, waits for the loading.
CURLcode UseSharedStore(CURL*, void* sslContext, void*) {
    auto* context = static_cast<SSL_CTX*>(sslContext);
    const std::lock_guard lock(g_mutex);
    if (X509_STORE* store = CurrentStore()) {
        SSL_CTX_set1_cert_store(context, store);
        return CURLE_OK;
    }
    // The shared store could not be loaded: this connection loads the locations itself, as
    // libcurl would have.
    const QByteArray& file = g_testCaFile.isEmpty() ? g_systemFile : g_testCaFile;
    const QByteArray& path = g_testCaFile.isEmpty() ? g_systemPath : QByteArray();
    if (!file.isEmpty() || !path.isEmpty())
        SSL_CTX_load_verify_locations(context, file.isEmpty() ? nullptr : file.constData(),
                                      path.isEmpty() ? nullptr : path.constData());
    return CURLE_OK;
}

} // namespace

void TlsTrustStore::ApplyTo(CURL* easy) {
    static const bool openSsl = CurlUsesOpenSsl();
    if (!openSsl) {
        const std::lock_guard lock(g_mutex);
        if (!g_testCaFile.isEmpty()) {
            curl_easy_setopt(easy, CURLOPT_CAINFO, g_testCaFile.constData()); // libcurl copies it
            curl_easy_setopt(easy, CURLOPT_PROXY_CAINFO, g_testCaFile.constData());
        }
        return;
    }
    NoteSystemLocations(easy);
    // Nothing for libcurl to load: the shared store replaces the empty one it sets up.
    curl_easy_setopt(easy, CURLOPT_CAINFO, nullptr);
    curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
    curl_easy_setopt(easy, CURLOPT_PROXY_CAINFO, nullptr);
    curl_easy_setopt(easy, CURLOPT_PROXY_CAPATH, nullptr);
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &UseSharedStore);
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, nullptr);
}

void TlsTrustStore::SetTestCaFile(const QString& pemFile) {
    const std::lock_guard lock(g_mutex);
    g_testCaFile = pemFile.toLocal8Bit();
    g_storeTried = false;
    g_store = nullptr;
}
