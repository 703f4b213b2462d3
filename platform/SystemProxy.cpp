#include "platform/SystemProxy.h"

#include "platform/GnomeSystemProxy.h"
#include "platform/KdeSystemProxy.h"
#include "platform/StoreSystemProxy.h"

namespace {

std::unique_ptr<SystemProxy>& currentInstance() {
    static std::unique_ptr<SystemProxy> backend;
    return backend;
}

} // namespace

std::unique_ptr<SystemProxy> SystemProxy::Create(DesktopKind desktop) {
    switch (desktop) {
    case DesktopKind::Gnome: {
        auto gnome = std::make_unique<GnomeSystemProxy>();
        if (gnome->IsAvailable())
            return gnome;
        break;
    }
    case DesktopKind::Kde:
        return std::make_unique<KdeSystemProxy>();
    case DesktopKind::None:
        break;
    }
    return std::make_unique<StoreSystemProxy>();
}

SystemProxy& SystemProxy::instance() {
    std::unique_ptr<SystemProxy>& backend = currentInstance();
    if (!backend)
        backend = Create(DetectDesktop());
    return *backend;
}

void SystemProxy::setInstance(std::unique_ptr<SystemProxy> backend) {
    currentInstance() = std::move(backend);
}
