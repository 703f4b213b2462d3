#include "util/CurlTransfer.h"

void CurlTransfer::AttachTo(CURL* easy) {
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CurlTransfer::BodyCallback);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &CurlTransfer::HeaderCallback);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &CurlTransfer::ProgressCallback);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
}

size_t CurlTransfer::BodyCallback(char* data, size_t size, size_t count, void* self) {
    return static_cast<CurlTransfer*>(self)->OnBody(data, size * count);
}

size_t CurlTransfer::HeaderCallback(char* data, size_t size, size_t count, void* self) {
    static_cast<CurlTransfer*>(self)->OnHeaderLine(data, size * count);
    return size * count;
}

int CurlTransfer::ProgressCallback(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<CurlTransfer*>(self)->OnProgress() ? 0 : 1;
}
