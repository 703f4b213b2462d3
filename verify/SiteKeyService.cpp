#include "verify/SiteKeyService.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <sodium.h>
#include <sys/stat.h>
#include <thread>

#include <libsecret/secret.h>

namespace SiteKeyService {
namespace {

// Long enough for a keyring on a busy desktop, short enough that a dialog does not seem to hang.
constexpr auto kCallLimit = std::chrono::milliseconds(2500);
// After a service let a call run out, it is taken for absent a while, so that a dialog saving many
// sites waits once, not once per site.
constexpr auto kQuietAfterTimeout = std::chrono::seconds(60);
std::atomic<std::chrono::steady_clock::rep> g_quietUntil{0};

bool ServiceKeptQuiet() {
    return std::chrono::steady_clock::now().time_since_epoch().count() < g_quietUntil.load();
}
constexpr qsizetype kKeySize = crypto_secretbox_KEYBYTES;
const char* const kKeyFileAttribute = "key-file";

const SecretSchema* KeySchema() {
    static const SecretSchema schema = {
        "com.quillmoor.Tarnwick.SiteKey",
        SECRET_SCHEMA_NONE,
        {{kKeyFileAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr};
    return &schema;
}

// Cancels every call of a session that is still running when the limit has passed; the calls
// then return at once with an error.
class CallDeadline {
public:
    explicit CallDeadline(GCancellable* cancellable)
        : m_thread([this, cancellable] {
              std::unique_lock lock(m_mutex);
              if (!m_done.wait_for(lock, kCallLimit, [this] { return m_finished; })) {
                  g_quietUntil =
                      (std::chrono::steady_clock::now() + kQuietAfterTimeout).time_since_epoch().count();
                  g_cancellable_cancel(cancellable);
              }
          }) {}
    ~CallDeadline() {
        {
            std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_one();
        m_thread.join();
    }
    CallDeadline(const CallDeadline&) = delete;
    CallDeadline& operator=(const CallDeadline&) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_thread; // last: starts after the members it uses
};

// The session bus and a service proxy on it, both let go at the end: nothing is cached, so that
// a bus that went away (or another one named since) is found afresh by the next session.
class ServiceSession {
public:
    ServiceSession() {
        if (SessionBusAddress().isEmpty() || ServiceKeptQuiet())
            return; // without a bus GLib would try to start one
        m_cancellable = g_cancellable_new();
        m_deadline.emplace(m_cancellable);
        m_connection = g_bus_get_sync(G_BUS_TYPE_SESSION, m_cancellable, nullptr);
        if (!m_connection)
            return;
        m_service = secret_service_open_sync(SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_NONE, m_cancellable,
                                             nullptr);
    }
    ~ServiceSession() {
        g_clear_object(&m_service);
        g_clear_object(&m_connection);
        m_deadline.reset();
        g_clear_object(&m_cancellable);
    }
    ServiceSession(const ServiceSession&) = delete;
    ServiceSession& operator=(const ServiceSession&) = delete;

    SecretService* service() const { return m_service; }
    GCancellable* cancellable() const { return m_cancellable; }

private:
    GCancellable* m_cancellable = nullptr;
    std::optional<CallDeadline> m_deadline;
    GDBusConnection* m_connection = nullptr;
    SecretService* m_service = nullptr;
};

GHashTable* KeyAttributes(const QString& keyFilePath) {
    GHashTable* attributes = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free);
    g_hash_table_insert(attributes, g_strdup(kKeyFileAttribute), g_strdup(keyFilePath.toUtf8().constData()));
    return attributes;
}

// The key of an unlocked item; nullopt when it is locked or holds no key of the right form.
std::optional<QByteArray> KeyOfItem(SecretItem* item) {
    if (secret_item_get_locked(item))
        return std::nullopt;
    SecretValue* value = secret_item_get_secret(item);
    if (!value)
        return std::nullopt;
    gsize size = 0;
    const gchar* text = secret_value_get(value, &size);
    const auto decoded = QByteArray::fromBase64Encoding(QByteArray(text, qsizetype(size)),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    secret_value_unref(value);
    if (!decoded || decoded.decoded.size() != kKeySize)
        return std::nullopt;
    return decoded.decoded;
}

Lookup FindIn(const ServiceSession& session, const QString& keyFilePath) {
    Lookup result;
    if (!session.service())
        return result;
    GHashTable* attributes = KeyAttributes(keyFilePath);
    GError* error = nullptr;
    // No SECRET_SEARCH_UNLOCK: a locked keyring is left locked rather than prompting.
    GList* items = secret_service_search_sync(session.service(), KeySchema(), attributes,
                                              SECRET_SEARCH_LOAD_SECRETS, session.cancellable(), &error);
    g_hash_table_unref(attributes);
    if (error) {
        g_error_free(error);
        return result;
    }
    if (!items) {
        result.answer = Answer::Absent;
        return result;
    }
    const std::optional<QByteArray> key = KeyOfItem(static_cast<SecretItem*>(items->data));
    g_list_free_full(items, g_object_unref);
    if (key) {
        result.answer = Answer::Found;
        result.key = *key;
    }
    return result; // locked or damaged: unavailable
}

// True when the default collection exists and is unlocked, so that storing asks the user nothing.
bool DefaultCollectionOpen(const ServiceSession& session) {
    SecretCollection* collection = secret_collection_for_alias_sync(
        session.service(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, session.cancellable(), nullptr);
    if (!collection)
        return false;
    const bool open = !secret_collection_get_locked(collection);
    g_object_unref(collection);
    return open;
}

} // namespace

void ForgetSlowService() {
    g_quietUntil = 0;
}

QByteArray SessionBusAddress() {
    const QByteArray named = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    if (!named.isEmpty())
        return named;
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        return {};
    const QByteArray socket = runtime + "/bus";
    struct stat st{};
    if (::stat(socket.constData(), &st) != 0 || !S_ISSOCK(st.st_mode))
        return {};
    return "unix:path=" + socket;
}

Lookup Find(const QString& keyFilePath) {
    const ServiceSession session;
    return FindIn(session, keyFilePath);
}

bool Store(const QString& keyFilePath, const QByteArray& key) {
    const ServiceSession session;
    if (!session.service() || !DefaultCollectionOpen(session))
        return false;
    QByteArray text = key.toBase64();
    SecretValue* value = secret_value_new(text.constData(), text.size(), "text/plain");
    GHashTable* attributes = KeyAttributes(keyFilePath);
    const bool stored =
        secret_service_store_sync(session.service(), KeySchema(), attributes, SECRET_COLLECTION_DEFAULT,
                                  "塔恩维克 site-secret.key", value, session.cancellable(), nullptr);
    g_hash_table_unref(attributes);
    secret_value_unref(value);
    sodium_memzero(text.data(), size_t(text.size()));
    if (!stored)
        return false;
    const Lookup back = FindIn(session, keyFilePath);
    return back.answer == Answer::Found && back.key == key;
}

} // namespace SiteKeyService
