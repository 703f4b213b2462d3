#pragma once
// The system proxy kept in the program's own registry store under the Internet Settings key, for
// sessions whose desktop is unknown: the program still works and shows its state.
#include "sysproxy/SystemProxy.h"

class StoreSystemProxy : public SystemProxy {
public:
    DesktopKind Desktop() const override { return DesktopKind::None; }
    QString ReadProxyServer() override;
    quint32 ReadProxyEnable() override;
    bool WriteProxyServer(const QString& proxyServer) override;
    bool WriteProxyEnable(quint32 enable) override;
    void AnnounceChange() override {}
};
