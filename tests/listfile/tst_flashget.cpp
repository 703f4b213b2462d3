#include "common/MessageBoxRecorder.h"
#include "common/TestRegistry.h"
#include "platform/Registry.h"
#include "proxy/FlashGetExport.h"
#include "proxy/ProxyListModel.h"
#include "settings/SettingNames.h"

#include <QDirIterator>
#include <QFile>
#include <QTest>

namespace {

const QString kProxyKey = QStringLiteral("Software\\JetCar\\JetCar\\Proxy");

QString SlotKey(int slot) {
    return kProxyKey + QStringLiteral("\\Proxy%1").arg(slot);
}

std::optional<RegistryValue> Value(const QString& key, const QString& name) {
    return Registry::instance().queryValue(RegistryRoot::CurrentUser, key, name);
}

std::optional<quint32> Number(const QString& key, const QString& name) {
    const auto value = Value(key, name);
    if (!value || value->type != RegistryType::Dword)
        return std::nullopt;
    return value->number;
}

std::optional<QString> Text(const QString& key, const QString& name) {
    const auto value = Value(key, name);
    if (!value || value->type != RegistryType::String)
        return std::nullopt;
    return value->text;
}

// Every file of the registry store below the configuration folder, as text.
QString StoreFilesText() {
    QString all;
    QDirIterator it(qEnvironmentVariable("XDG_CONFIG_HOME"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            all += QString::fromUtf8(file.readAll());
    }
    return all;
}

} // namespace

class TestExportToFlashGet : public QObject {
    Q_OBJECT

    static void Fill(ProxyListModel& model, const QStringList& lines) {
        for (const QString& line : lines)
            QCOMPARE(model.AddProxy(line, false), 1);
    }

private Q_SLOTS:
    void init() { Registry::instance().deleteKey(RegistryRoot::CurrentUser, kProxyKey); }

    void keyNames() {
        QCOMPARE(settings::kFlashGetProxyKey, kProxyKey);
        QCOMPARE(settings::kFlashGetSlotKeyPrefix + QLatin1Char('2'), SlotKey(2));
    }

    void threeRowsTakeSlotsTwoToFour() {
        ProxyListModel model;
        Fill(model, {"10.0.0.1:80@HTTP ;北京", "10.0.0.2:01080@SOCKS5", "proxy.example:3128"});
        testsupport::MessageBoxRecorder boxes(IDNO); // No: the whole list
        ExportToFlashGet(model);
        QCOMPARE(boxes.Shown().size(), 2);
        QCOMPARE(boxes.Shown().at(1).text, QStringLiteral("已导出 3 个代理到 FlashGet 的代理列表。"));
        QCOMPARE(boxes.Shown().at(1).caption, QStringLiteral("导出到FlashGet"));
        QCOMPARE(boxes.Shown().at(1).flags, unsigned(MB_OK | MB_ICONINFORMATION));
        QCOMPARE(boxes.Shown().at(0).text,
                 QStringLiteral("如果要导出选中的代理，请选择“是”，要导出全部列表，请选择“否”"));
        QCOMPARE(boxes.Shown().at(0).caption, QStringLiteral("请选择导出选中的代理还是全部的代理"));
        QCOMPARE(boxes.Shown().at(0).flags, unsigned(MB_YESNOCANCEL | MB_ICONQUESTION));

        QCOMPARE(Number(kProxyKey, "Count"), std::optional<quint32>(5));
        QCOMPARE(Text(SlotKey(2), "Title"), std::optional<QString>("10.0.0.1:80@HTTP"));
        QCOMPARE(Text(SlotKey(2), "Server"), std::optional<QString>("10.0.0.1"));
        QCOMPARE(Number(SlotKey(2), "Port"), std::optional<quint32>(80));
        QCOMPARE(Number(SlotKey(2), "Type"), std::optional<quint32>(3));
        QCOMPARE(Number(SlotKey(2), "Flags"), std::optional<quint32>(14));
        QCOMPARE(Text(SlotKey(3), "Title"), std::optional<QString>("10.0.0.2:01080@SOCKS5"));
        QCOMPARE(Number(SlotKey(3), "Port"), std::optional<quint32>(1080));
        QCOMPARE(Number(SlotKey(3), "Type"), std::optional<quint32>(7));
        QCOMPARE(Text(SlotKey(4), "Title"), std::optional<QString>("proxy.example:3128"));
        QCOMPARE(Text(SlotKey(4), "Server"), std::optional<QString>("proxy.example"));
        QCOMPARE(Number(SlotKey(4), "Type"), std::nullopt);
        QCOMPARE(Number(SlotKey(4), "Flags"), std::optional<quint32>(14));
        QVERIFY(!Registry::instance().keyExists(RegistryRoot::CurrentUser, SlotKey(0)));
        QVERIFY(!Registry::instance().keyExists(RegistryRoot::CurrentUser, SlotKey(1)));
        QVERIFY(!Registry::instance().keyExists(RegistryRoot::CurrentUser, SlotKey(5)));

        // The store on disk holds the same layout, ready to import where FlashGet runs.
        QVERIFY(Registry::instance().flush());
        const QString store = StoreFilesText();
        QVERIFY2(
            store.contains(QStringLiteral("[HKEY_CURRENT_USER\\Software\\JetCar\\JetCar\\Proxy\\Proxy3]"),
                           Qt::CaseInsensitive),
            qPrintable(store));
        QVERIFY(store.contains(QStringLiteral("\"Title\"=\"10.0.0.2:01080@SOCKS5\"")));
        QVERIFY(store.contains(QStringLiteral("\"Count\"=dword:00000005"), Qt::CaseInsensitive));
        QVERIFY(store.contains(QStringLiteral("\"Port\"=dword:00000438"), Qt::CaseInsensitive));
    }

    void selectedRowsOnly() {
        ProxyListModel model;
        Fill(model, {"10.0.0.1:80", "10.0.0.2:81", "10.0.0.3:82"});
        for (int row = 0; row < 3; ++row)
            model.SetSelected(row, row == 2);
        testsupport::MessageBoxRecorder boxes(IDYES);
        ExportToFlashGet(model);
        QCOMPARE(boxes.Texts().last(), QStringLiteral("已导出 1 个代理到 FlashGet 的代理列表。"));
        QCOMPARE(Number(kProxyKey, "Count"), std::optional<quint32>(3));
        QCOMPARE(Text(SlotKey(2), "Title"), std::optional<QString>("10.0.0.3:82"));
        QVERIFY(!Registry::instance().keyExists(RegistryRoot::CurrentUser, SlotKey(3)));
    }

    void nothingSelectedWritesOnlyTheCount() {
        ProxyListModel model;
        Fill(model, {"10.0.0.1:80", "10.0.0.2:81"});
        for (int row = 0; row < 2; ++row)
            model.SetSelected(row, false);
        testsupport::MessageBoxRecorder boxes(IDYES);
        ExportToFlashGet(model);
        QCOMPARE(Number(kProxyKey, "Count"), std::optional<quint32>(2));
        QVERIFY(Registry::instance().subKeyNames(RegistryRoot::CurrentUser, kProxyKey).isEmpty());
    }

    void typeCodes_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("code"); // -1: no "Type" value
        QTest::newRow("SOCKS5") << "10.0.0.1:1080@SOCKS5" << 7;
        QTest::newRow("SOCKS4") << "10.0.0.1:1080@SOCKS4" << 9;
        QTest::newRow("SOCKS") << "10.0.0.1:1080@socks" << 9;
        QTest::newRow("HTTP") << "10.0.0.1:80@HTTP" << 3;
        QTest::newRow("HTTPS") << "10.0.0.1:443@HTTPS" << 3;
        QTest::newRow("FTP") << "10.0.0.1:21@FTP" << -1;
        QTest::newRow("GOPHER") << "10.0.0.1:70@GOPHER" << -1;
        QTest::newRow("untyped") << "10.0.0.1:8080" << -1;
    }
    void typeCodes() {
        QFETCH(QString, line);
        QFETCH(int, code);
        // A "Type" left by an earlier export stays where the row has no code.
        Registry::instance().setValue(RegistryRoot::CurrentUser, SlotKey(2), "Type",
                                      RegistryValue::fromDword(99));
        ProxyListModel model;
        Fill(model, {line});
        testsupport::MessageBoxRecorder boxes(IDNO);
        ExportToFlashGet(model);
        QCOMPARE(Number(SlotKey(2), "Type"), std::optional<quint32>(code < 0 ? 99 : code));
        QCOMPARE(Text(SlotKey(2), "Title"), std::optional<QString>(model.GetProxyText(0, false)));
        QCOMPARE(Number(SlotKey(2), "Flags"), std::optional<quint32>(14));
        QCOMPARE(Number(kProxyKey, "Count"), std::optional<quint32>(3));
    }

    void untypedRow() {
        ProxyListModel model;
        Fill(model, {"10.0.0.9:3128 ;no type"});
        testsupport::MessageBoxRecorder boxes(IDNO);
        ExportToFlashGet(model);
        QCOMPARE(Text(SlotKey(2), "Title"), std::optional<QString>("10.0.0.9:3128"));
        QCOMPARE(Number(SlotKey(2), "Port"), std::optional<quint32>(3128));
        QVERIFY(!Value(SlotKey(2), "Type"));
    }

    void emptyListAndCancel() {
        ProxyListModel model;
        {
            testsupport::MessageBoxRecorder boxes(IDYES);
            ExportToFlashGet(model);
            QCOMPARE(boxes.Texts(), QStringList{QStringLiteral("代理列表是空的")});
            QCOMPARE(boxes.Shown().at(0).caption, QStringLiteral("无法完成操作"));
        }
        Fill(model, {"10.0.0.1:80"});
        testsupport::MessageBoxRecorder boxes(IDCANCEL);
        ExportToFlashGet(model);
        QCOMPARE(boxes.Shown().size(), 1);
        QVERIFY(!Registry::instance().keyExists(RegistryRoot::CurrentUser, kProxyKey));
    }
};
TARNWICK_TEST(TestExportToFlashGet)

#include "tst_flashget.moc"
