#pragma once
// The program's registry: keys below a root, each holding typed values.
// On Linux the whole registry is one UTF-8 text file in the .reg export syntax
// ($XDG_CONFIG_HOME/Quillmoor/Tarnwick/...), loaded once and saved atomically in batches.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

enum class RegistryRoot { CurrentUser, LocalMachine };

// The types the program uses. A value of any other type (an expandable text, a 64-bit number...)
// keeps its type number and its bytes, so that a store holding one is read and written back as it was.
enum class RegistryType : quint32 { String = 1, Binary = 3, Dword = 4, MultiString = 7 };

struct RegistryValue {
    RegistryType type = RegistryType::String;
    QString text;        // String
    quint32 number = 0;  // Dword
    QByteArray bytes;    // Binary, and any type not listed above
    QStringList strings; // MultiString

    static RegistryValue fromString(const QString& s);
    static RegistryValue fromDword(quint32 n);
    static RegistryValue fromBinary(const QByteArray& b);
    static RegistryValue fromMultiString(const QStringList& l);
    static RegistryValue fromRawBytes(quint32 type, const QByteArray& b);
    bool operator==(const RegistryValue&) const = default;
};

// Key paths use backslashes below the root, e.g. "Software\\Quillmoor\\Tarnwick\\Proxy List";
// key and value names compare without regard to ASCII case, as the system registry does.
class Registry {
public:
    virtual ~Registry() = default;

    virtual bool createKey(RegistryRoot root, const QString& key) = 0;
    virtual bool keyExists(RegistryRoot root, const QString& key) const = 0;
    virtual bool deleteKey(RegistryRoot root, const QString& key) = 0; // with its subkeys
    virtual bool setValue(RegistryRoot root, const QString& key, const QString& name,
                          const RegistryValue& value) = 0; // creates the key when missing
    virtual std::optional<RegistryValue> queryValue(RegistryRoot root, const QString& key,
                                                    const QString& name) const = 0;
    virtual bool deleteValue(RegistryRoot root, const QString& key, const QString& name) = 0;
    virtual QStringList valueNames(RegistryRoot root, const QString& key) const = 0;
    virtual QStringList subKeyNames(RegistryRoot root, const QString& key) const = 0;

    // Writes pending changes to permanent storage now; returns false when that failed.
    virtual bool flush() = 0;

    // The registry the program uses. Created on first use from the current environment.
    static Registry& instance();
    // Drops the current instance (flushing it) so that the next instance() reads the environment
    // anew; tests call it after pointing XDG_CONFIG_HOME at a fresh folder.
    static void reset();
};
