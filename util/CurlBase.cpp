#include "util/CurlBase.h"

#include <QUrl>

#include <mutex>

namespace curlbase {

namespace {

// libcurl before 8.8 percent-decodes the proxy user name and password it is given (Debian 12 has
// 7.88); from 8.8 on (Debian 13) it takes them as they are.
bool DecodesProxyLogin() {
    static const bool decodes = curl_version_info(CURLVERSION_NOW)->version_num < 0x080800;
    return decodes;
}

QByteArray ProxyLoginPart(const QString& text) {
    return DecodesProxyLogin() ? QUrl::toPercentEncoding(text) : text.toUtf8();
}

} // namespace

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

void SetProxyLogin(CURL* easy, const QString& user, const QString& password) {
    if (user.isEmpty())
        return;
    curl_easy_setopt(easy, CURLOPT_PROXYUSERNAME, ProxyLoginPart(user).constData()); // libcurl copies it
    curl_easy_setopt(easy, CURLOPT_PROXYPASSWORD, ProxyLoginPart(password).constData());
    curl_easy_setopt(easy, CURLOPT_PROXYAUTH, static_cast<unsigned long>(CURLAUTH_BASIC));
}

} // namespace curlbase
