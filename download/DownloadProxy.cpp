#include "DownloadProxy.h"

QString DownloadProxyUrl() {
    return {};
}
