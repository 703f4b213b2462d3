#include "common/TestRegistry.h"

#include "common/FreshRegistry.h"
#include "settings/Profile.h"
#include "settings/RegistryHelpers.h"
#include "settings/SettingNames.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

Q_DECLARE_METATYPE(RegistryValue)

namespace {

const QString kKey = QStringLiteral("Software\\Some\\Where");

} // namespace

class TestRegistryHelpers : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::FreshRegistry> m_registry;

private Q_SLOTS:
    void init() { m_registry = std::make_unique<testsupport::FreshRegistry>(); }
    void cleanup() { m_registry.reset(); }

    void readTextRules_data() {
        QTest::addColumn<RegistryValue>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("text") << RegistryValue::fromString("10.0.0.1:80") << "10.0.0.1:80";
        QTest::newRow("text up to a null")
            << RegistryValue::fromString(QString::fromUtf8("ab\0cd", 5)) << "ab";
        QTest::newRow("4095 bytes fit")
            << RegistryValue::fromString(QString(4095, 'x')) << QString(4095, 'x');
        QTest::newRow("longer text cut to 4095 bytes")
            << RegistryValue::fromString(QString(5000, 'y')) << QString(4095, 'y');
        // 4093 ASCII bytes leave room for two bytes: a three-byte character does not fit and is not split.
        QTest::newRow("cut between characters")
            << RegistryValue::fromString(QString(4093, 'z') + QStringLiteral("中文")) << QString(4093, 'z');
        QTest::newRow("binary up to a null") << RegistryValue::fromBinary(QByteArray("abc\0def", 7)) << "abc";
        QTest::newRow("binary without null") << RegistryValue::fromBinary("bytes") << "bytes";
        QTest::newRow("multi gives its first string")
            << RegistryValue::fromMultiString({"first", "second"}) << "first";
        QTest::newRow("multi empty") << RegistryValue::fromMultiString({}) << "";
        QTest::newRow("dword as unsigned") << RegistryValue::fromDword(0xFFFFFFFFu) << "4294967295";
        QTest::newRow("dword zero") << RegistryValue::fromDword(0) << "0";
        QTest::newRow("any other type is empty")
            << RegistryValue::fromRawBytes(2, QByteArray("a\0\0\0", 4)) << "";
    }
    void readTextRules() {
        QFETCH(RegistryValue, value);
        QFETCH(QString, expected);
        QVERIFY(Registry::instance().setValue(RegistryRoot::CurrentUser, kKey, QStringLiteral("v"), value));
        QCOMPARE(RegReadText(RegistryRoot::CurrentUser, kKey, QStringLiteral("v")), expected);
    }

    void readTextOfMissingIsEmpty() {
        QVERIFY(RegReadText(RegistryRoot::CurrentUser, kKey, QStringLiteral("v")).isEmpty());
        QVERIFY(RegWriteDword(RegistryRoot::CurrentUser, kKey, QStringLiteral("other"), 1));
        QVERIFY(RegReadText(RegistryRoot::CurrentUser, kKey, QStringLiteral("v")).isEmpty());
        QVERIFY(RegReadText(RegistryRoot::LocalMachine, kKey, QStringLiteral("other")).isEmpty());
    }

    void writesCreateTheKeyWithTheirType() {
        QVERIFY(RegWriteString(RegistryRoot::LocalMachine, kKey + QStringLiteral("\\Run"),
                               QStringLiteral("Tarnwick"), QStringLiteral("/usr/bin/tarnwick")));
        QVERIFY(RegWriteDword(RegistryRoot::CurrentUser, settings::kInternetSettingsKey,
                              settings::kProxyEnable, 1));
        Registry::reset(); // through the file
        const auto text = Registry::instance().queryValue(
            RegistryRoot::LocalMachine, kKey + QStringLiteral("\\Run"), QStringLiteral("tarnwick"));
        QCOMPARE(text->type, RegistryType::String);
        QCOMPARE(text->text, QStringLiteral("/usr/bin/tarnwick"));
        const auto number = Registry::instance().queryValue(
            RegistryRoot::CurrentUser, settings::kInternetSettingsKey, settings::kProxyEnable);
        QCOMPARE(number->type, RegistryType::Dword);
        QCOMPARE(
            RegReadText(RegistryRoot::CurrentUser, settings::kInternetSettingsKey, settings::kProxyEnable),
            QStringLiteral("1"));
    }

    void profileValuesLiveBelowTheSettingsRoot() {
        QCOMPARE(GetProfileInt(settings::kWindowPosition, settings::kWindowPosLeft, 730), 730);
        QCOMPARE(
            GetProfileString(settings::kProxyList, QStringLiteral("FavoriteProxy_000"), QStringLiteral("d")),
            QStringLiteral("d"));
        QVERIFY(WriteProfileInt(settings::kWindowPosition, settings::kWindowPosLeft, -20));
        QVERIFY(WriteProfileString(settings::kProxyList, QStringLiteral("FavoriteProxy_000"),
                                   QStringLiteral("1.2.3.4:80 ;北京")));
        Registry::reset();
        QCOMPARE(GetProfileInt(settings::kWindowPosition, settings::kWindowPosLeft, 730), -20);
        QCOMPARE(GetProfileString(settings::kProxyList, QStringLiteral("FavoriteProxy_000")),
                 QStringLiteral("1.2.3.4:80 ;北京"));
        const auto raw = Registry::instance().queryValue(
            RegistryRoot::CurrentUser, QStringLiteral("Software\\Quillmoor\\Tarnwick\\Window Position"),
            QStringLiteral("WindowPosLeft"));
        QCOMPARE(raw->type, RegistryType::Dword);
        QCOMPARE(raw->number, 0xFFFFFFECu);
    }

    void numberedNamesHaveAtLeastThreeDigits() {
        QCOMPARE(settings::NumberedName(settings::kFavoriteProxyLine, 0),
                 QStringLiteral("FavoriteProxy_000"));
        QCOMPARE(settings::NumberedName(settings::kUnfavoriteProxyLine, 999),
                 QStringLiteral("UnfavoriteProxy_999"));
        QCOMPARE(settings::NumberedName(settings::kUnfavoriteProxyLine, 1499),
                 QStringLiteral("UnfavoriteProxy_1499"));
    }
};
TARNWICK_TEST(TestRegistryHelpers)

#include "tst_registryhelpers.moc"
