#pragma once
// What every libcurl user of the program shares: the one process-wide set-up, owning handles for
// easy handles and header lists, and the making of both. The probes (InternetClient) and the list
// downloads (DownloadFile) build their transfers on it, each deriving from CurlTransfer, which takes
// a handle's body, header and progress callbacks.
#include <curl/curl.h>

#include <QString>

#include <initializer_list>
#include <memory>

namespace curlbase {

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;

struct HeaderListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, HeaderListDeleter>;

// Sets libcurl up once per process (the first call does it, on whatever thread); false when that
// failed, then and at every later call.
bool GlobalInit();

// A new easy handle after the set-up; null when either could not be made.
EasyHandle NewEasyHandle();

// The request header lines in order; null when the list could not be allocated.
HeaderList MakeHeaderList(std::initializer_list<const char*> lines);

// Gives the handle the proxy's login: the user name and the password each as an option of its own
// (never one "user:pass" text, which would split at a ':' in the user name), so that both arrive
// exactly as given; Basic for an HTTP proxy, sent with the first request. Nothing for an empty
// user name.
void SetProxyLogin(CURL* easy, const QString& user, const QString& password);

} // namespace curlbase
