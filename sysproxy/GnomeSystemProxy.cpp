#include "sysproxy/GnomeSystemProxy.h"

#include "sysproxy/SchemeProxyTable.h"

#include <QCoreApplication>

#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gio.h>
#include <gio/gsettingsbackend.h>

#include <array>

namespace {

constexpr const char* kProxySchema = "org.gnome.system.proxy";
constexpr const char* kModeManual = "manual";
constexpr const char* kModeNone = "none";

struct GObjectDeleter {
    void operator()(gpointer object) const {
        if (object)
            g_object_unref(object);
    }
};
using SettingsPtr = std::unique_ptr<GSettings, GObjectDeleter>;

bool schemaInstalled() {
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source)
        return false;
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, kProxySchema, TRUE);
    if (!schema)
        return false;
    g_settings_schema_unref(schema);
    return true;
}

QString stringKey(GSettings* settings, const char* key) {
    gchar* value = g_settings_get_string(settings, key);
    const QString text = QString::fromUtf8(value);
    g_free(value);
    return text;
}

QString backendTypeName() {
    GSettingsBackend* backend = g_settings_backend_get_default();
    const QString name = QString::fromLatin1(G_OBJECT_TYPE_NAME(backend));
    g_object_unref(backend);
    return name;
}

} // namespace

struct GnomeSystemProxy::Impl {
    bool reportLostWrites = true;
    SettingsPtr root;
    std::array<SettingsPtr, SchemeProxyTable::SchemeCount> schemes;

    SchemeProxyTable ReadTable() const {
        SchemeProxyTable table;
        for (int s = 0; s < SchemeProxyTable::SchemeCount; ++s) {
            GSettings* child = schemes[s].get();
            table[SchemeProxyTable::Scheme(s)] = {stringKey(child, "host"),
                                                  g_settings_get_int(child, "port")};
        }
        return table;
    }

    void WriteTable(const SchemeProxyTable& table) {
        for (int s = 0; s < SchemeProxyTable::SchemeCount; ++s) {
            GSettings* child = schemes[s].get();
            const SchemeProxy& proxy = table[SchemeProxyTable::Scheme(s)];
            g_settings_set_string(child, "host", proxy.host.toUtf8().constData());
            g_settings_set_int(child, "port", proxy.port);
        }
    }
};

GnomeSystemProxy::GnomeSystemProxy(bool reportLostWrites) : d(std::make_unique<Impl>()) {
    d->reportLostWrites = reportLostWrites;
    if (!schemaInstalled())
        return;
    d->root.reset(g_settings_new(kProxySchema));
    for (int s = 0; s < SchemeProxyTable::SchemeCount; ++s)
        d->schemes[s].reset(
            g_settings_get_child(d->root.get(), SchemeProxyTable::SchemeName(SchemeProxyTable::Scheme(s))));
}

GnomeSystemProxy::~GnomeSystemProxy() = default;

bool GnomeSystemProxy::IsAvailable() const {
    return d->root != nullptr;
}

bool GnomeSystemProxy::BackendPersists() const {
    const QString name = backendTypeName();
    return name != QLatin1String("GMemorySettingsBackend") && name != QLatin1String("GNullSettingsBackend");
}

QString GnomeSystemProxy::ReadProxyServer() {
    if (!IsAvailable())
        return {};
    return d->ReadTable().ToProxyServerText();
}

quint32 GnomeSystemProxy::ReadProxyEnable() {
    if (!IsAvailable())
        return 0;
    return stringKey(d->root.get(), "mode") == QLatin1String(kModeManual) ? 1 : 0;
}

bool GnomeSystemProxy::WriteProxyServer(const QString& proxyServer) {
    if (!IsAvailable())
        return false;
    if (proxyServer.trimmed().isEmpty())
        return true;
    const SchemeProxyTable table = SchemeProxyTable::FromProxyServerText(proxyServer);
    d->WriteTable(table);
    g_settings_sync();
    if (!BackendPersists() || !(d->ReadTable() == table))
        return ReportLostWrite();
    if (table == SchemeProxyTable())
        return d->reportLostWrites && ReportUnsupportedProxy(proxyServer);
    return true;
}

bool GnomeSystemProxy::WriteProxyEnable(quint32 enable) {
    if (!IsAvailable())
        return false;
    const char* mode = enable != 0 ? kModeManual : kModeNone;
    g_settings_set_string(d->root.get(), "mode", mode);
    g_settings_sync();
    if (!BackendPersists() || stringKey(d->root.get(), "mode") != QLatin1String(mode))
        return ReportLostWrite();
    return true;
}

LoginWrite GnomeSystemProxy::WriteProxyLogin(const QString& proxyServer, const ProxyLogin& login) {
    if (!IsAvailable())
        return login.IsEmpty() ? LoginWrite::Kept : LoginWrite::NoPlace;
    const bool httpProxy =
        !SchemeProxyTable::FromProxyServerText(proxyServer)[SchemeProxyTable::Http].host.isEmpty();
    const ProxyLogin kept = httpProxy ? login : ProxyLogin();
    GSettings* http = d->schemes[SchemeProxyTable::Http].get();
    g_settings_set_boolean(http, "use-authentication", !kept.IsEmpty());
    g_settings_set_string(http, "authentication-user", kept.user.toUtf8().constData());
    g_settings_set_string(http, "authentication-password",
                          kept.IsEmpty() ? "" : kept.password.toUtf8().constData());
    g_settings_sync();
    const bool readBack =
        bool(g_settings_get_boolean(http, "use-authentication")) == !kept.IsEmpty() &&
        stringKey(http, "authentication-user") == kept.user &&
        stringKey(http, "authentication-password") == (kept.IsEmpty() ? QString() : kept.password);
    if (!BackendPersists() || !readBack) {
        ReportLostWrite();
        return LoginWrite::Lost;
    }
    return kept == login ? LoginWrite::Kept : LoginWrite::NoPlace;
}

ProxyLogin GnomeSystemProxy::ReadProxyLogin() {
    if (!IsAvailable())
        return {};
    GSettings* http = d->schemes[SchemeProxyTable::Http].get();
    if (!g_settings_get_boolean(http, "use-authentication"))
        return {};
    return {stringKey(http, "authentication-user"), stringKey(http, "authentication-password")};
}

bool GnomeSystemProxy::ReportLostWrite() {
    if (!d->reportLostWrites)
        return false;
    return ReportWriteFailure(QCoreApplication::translate(
                                  "GnomeSystemProxy",
                                  "桌面的代理设置没有保存下来：设置服务（GSettings 后端 %1）不保留写入的值，"
                                  "浏览器和其他程序不会使用这个代理。\n请在正常的桌面会话中运行本程序。")
                                  .arg(backendTypeName()));
}
