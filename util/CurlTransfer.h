#pragma once
// One transfer on an easy handle as libcurl sees it: a body block, a header line, a progress tick.
// The probes and the list downloads each derive their transfer from it and keep their own rules
// (limits, redirects, files) in the three handlers.
#include <curl/curl.h>

#include <cstddef>

class CurlTransfer {
public:
    CurlTransfer() = default;
    CurlTransfer(const CurlTransfer&) = delete;
    CurlTransfer& operator=(const CurlTransfer&) = delete;
    virtual ~CurlTransfer() = default;

    // Points the handle's body, header and progress callbacks at this transfer, which has to live
    // as long as the handle may still call them.
    void AttachTo(CURL* easy);

private:
    // One block of the body; returns the bytes taken, and fewer than size ends the transfer.
    virtual size_t OnBody(const char* data, size_t size) = 0;
    // One line of a response head, its line end included.
    virtual void OnHeaderLine(const char* data, size_t size) = 0;
    // Called every so often while the transfer runs, also when nothing arrives; false ends it.
    virtual bool OnProgress() = 0;

    static size_t BodyCallback(char* data, size_t size, size_t count, void* self);
    static size_t HeaderCallback(char* data, size_t size, size_t count, void* self);
    static int ProgressCallback(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
};
