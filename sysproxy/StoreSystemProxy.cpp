#include "sysproxy/StoreSystemProxy.h"

#include "settings/RegistryHelpers.h"
#include "settings/SettingNames.h"

QString StoreSystemProxy::ReadProxyServer() {
    return RegReadText(RegistryRoot::CurrentUser, settings::kInternetSettingsKey, settings::kProxyServer);
}

quint32 StoreSystemProxy::ReadProxyEnable() {
    return RegReadText(RegistryRoot::CurrentUser, settings::kInternetSettingsKey, settings::kProxyEnable)
        .toUInt();
}

bool StoreSystemProxy::WriteProxyServer(const QString& proxyServer) {
    return RegWriteString(RegistryRoot::CurrentUser, settings::kInternetSettingsKey, settings::kProxyServer,
                          proxyServer);
}

bool StoreSystemProxy::WriteProxyEnable(quint32 enable) {
    return RegWriteDword(RegistryRoot::CurrentUser, settings::kInternetSettingsKey, settings::kProxyEnable,
                         enable);
}
