#include "util/CurlBase.h"

#include <mutex>

namespace curlbase {

bool GlobalInit() {
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] { ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    return ok;
}

EasyHandle NewEasyHandle() {
    if (!GlobalInit())
        return EasyHandle();
    return EasyHandle(curl_easy_init());
}

HeaderList MakeHeaderList(std::initializer_list<const char*> lines) {
    HeaderList list;
    for (const char* line : lines) {
        curl_slist* grown = curl_slist_append(list.get(), line);
        if (grown == nullptr)
            return HeaderList();
        (void)list.release(); // the grown list holds the earlier items
        list.reset(grown);
    }
    return list;
}

} // namespace curlbase
