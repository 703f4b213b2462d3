// Message catalogues read by our own reader, and the country names made from iso-codes.
#include "common/TestRegistry.h"

#include "proxy/CountryNames.h"
#include "util/MoCatalog.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <utility>
#include <vector>

namespace {

using Pairs = std::vector<std::pair<QByteArray, QByteArray>>;

void putWord(QByteArray& bytes, qsizetype offset, quint32 value, bool bigEndian) {
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = char((value >> (bigEndian ? 8 * (3 - i) : 8 * i)) & 0xFF);
}

// A catalogue as msgfmt writes one: header, the two string tables, then the strings, each ending in
// a zero byte (no hash table).
QByteArray catalogue(const Pairs& pairs, bool bigEndian = false) {
    const quint32 count = quint32(pairs.size());
    const quint32 originals = 28, translations = originals + 8 * count;
    QByteArray bytes(qsizetype(translations + 8 * count), '\0');
    putWord(bytes, 0, 0x950412de, bigEndian);
    putWord(bytes, 8, count, bigEndian);
    putWord(bytes, 12, originals, bigEndian);
    putWord(bytes, 16, translations, bigEndian);
    for (quint32 i = 0; i < count; ++i) {
        for (const auto& [table, text] :
             {std::pair{originals, pairs[i].first}, {translations, pairs[i].second}}) {
            putWord(bytes, table + 8 * i, quint32(text.size()), bigEndian);
            putWord(bytes, table + 8 * i + 4, quint32(bytes.size()), bigEndian);
            bytes += text;
            bytes += '\0';
        }
    }
    return bytes;
}

const Pairs kSample = {
    {"", "Content-Type: text/plain; charset=UTF-8\n"},
    {"China", "中国"},
    {"United States", "美国"},
    {"menu\x04Open", "打开"},
    {QByteArray("file\0files", 10), QByteArray("文件\0", 7)},
};

} // namespace

class TestMoCatalog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsBothByteOrders_data() {
        QTest::addColumn<bool>("bigEndian");
        QTest::newRow("little-endian") << false;
        QTest::newRow("big-endian") << true;
    }

    void readsBothByteOrders() {
        QFETCH(bool, bigEndian);
        MoCatalog catalog;
        QString error;
        QVERIFY2(catalog.LoadFromBytes(catalogue(kSample, bigEndian), error), qPrintable(error));
        QCOMPARE(catalog.Translate(QStringLiteral("China")), QStringLiteral("中国"));
        QCOMPARE(catalog.Translate(QStringLiteral("United States")), QStringLiteral("美国"));
        QCOMPARE(catalog.Translate(QStringLiteral("Japan")), QString());
        // The header, texts with a context and plural forms are no plain translations.
        QCOMPARE(catalog.Count(), 2);
        QCOMPARE(catalog.Translate(QStringLiteral("Open")), QString());
    }

    void damagedCatalogueIsRefused_data() {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good = catalogue(kSample);
        QByteArray badMagic = good;
        badMagic[0] = 'x';
        QByteArray badRevision = good;
        putWord(badRevision, 4, 0x00020000, false);
        QByteArray hugeCount = good;
        putWord(hugeCount, 8, 0x40000000, false);
        QByteArray tableOutside = good;
        putWord(tableOutside, 16, 0xFFFFFFF0, false);
        QByteArray stringOutside = good;
        putWord(stringOutside, 28 + 8 + 4, quint32(good.size()) - 2, false); // "China" runs past the end
        QByteArray lengthOverflow = good;
        putWord(lengthOverflow, 28 + 8, 0xFFFFFFFF, false);
        QByteArray noZeroByte = good;
        noZeroByte.chop(1);
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("short header") << good.left(20);
        QTest::newRow("not a catalogue") << badMagic;
        QTest::newRow("unknown revision") << badRevision;
        QTest::newRow("count beyond the file") << hugeCount;
        QTest::newRow("table outside the file") << tableOutside;
        QTest::newRow("string runs past the end") << stringOutside;
        QTest::newRow("length wraps around") << lengthOverflow;
        QTest::newRow("last string without its zero byte") << noZeroByte;
    }

    void damagedCatalogueIsRefused() {
        QFETCH(QByteArray, bytes);
        MoCatalog catalog;
        QString error;
        QVERIFY(catalog.LoadFromBytes(catalogue(kSample), error));
        QVERIFY(!catalog.LoadFromBytes(bytes, error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(catalog.Count(), 0);
    }

    void missingFileIsReported() {
        MoCatalog catalog;
        QString error;
        QVERIFY(!catalog.Load(QStringLiteral("/nonexistent/iso_3166-1.mo"), error));
        QVERIFY(error.contains(QStringLiteral("/nonexistent/iso_3166-1.mo")));
    }

    // The catalogue iso-codes ships, read by our reader.
    void readsTheInstalledCountryCatalogue() {
        MoCatalog catalog;
        QString error;
        QVERIFY2(catalog.Load(CountryNames::DefaultCatalogFile(), error), qPrintable(error));
        QVERIFY(catalog.Count() > 200);
        QCOMPARE(catalog.Translate(QStringLiteral("Germany")), QStringLiteral("德国"));
    }
};
TARNWICK_TEST(TestMoCatalog)

class TestCountryNames : public QObject {
    Q_OBJECT
    CountryNames m_names;

private Q_SLOTS:
    void initTestCase() {
        QString error;
        QVERIFY2(m_names.Load(CountryNames::DefaultCodesFile(), CountryNames::DefaultCatalogFile(), error),
                 qPrintable(error));
    }

    void names_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::newRow("translated name") << "US"
                                         << "美国";
        QTest::newRow("translated name, six characters") << "UZ"
                                                         << "乌兹别克斯坦";
        QTest::newRow("too long, common name") << "KP"
                                               << "朝鲜";
        QTest::newRow("too long, short form") << "CD"
                                              << "刚果（金）";
        QTest::newRow("too long, short form of two characters") << "BA"
                                                                << "波黑";
        QTest::newRow("no country: Europe") << "EU"
                                            << "欧洲";
        QTest::newRow("no country: anonymous proxy") << "A1"
                                                     << "匿名代理";
        QTest::newRow("not in the list: the caller's name") << "ZZ"
                                                            << "Nowhere Land";
    }

    void names() {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QCOMPARE(m_names.Name(code, QStringLiteral("Nowhere Land")), name);
        QVERIFY(CountryNames::FitsRegion(name) || code == u"ZZ");
    }

    // The names as each release's iso-codes translates them, read from a list and a catalogue of
    // their own: every one fits the field whole.
    void fitsTheTranslationsOfEitherRelease_data() {
        QTest::addColumn<QByteArray>("english");
        QTest::addColumn<QByteArray>("translation");
        QTest::addColumn<QString>("name");
        QTest::newRow("Debian 13: a second name in brackets")
            << QByteArray("Cocos (Keeling) Islands") << QByteArray("科科斯 (基林) 群岛") << "科科斯群岛";
        QTest::newRow("Debian 12: no brackets")
            << QByteArray("Cocos (Keeling) Islands") << QByteArray("科科斯群岛") << "科科斯群岛";
        QTest::newRow("full-width brackets")
            << QByteArray("Cocos (Keeling) Islands") << QByteArray("科科斯（基林）群岛") << "科科斯群岛";
        QTest::newRow("brackets, and a short form of our own")
            << QByteArray("Falkland Islands (Malvinas)") << QByteArray("福克兰群岛(马尔维纳斯)")
            << "福克兰群岛";
        QTest::newRow("fits with its brackets")
            << QByteArray("Cocos (Keeling) Islands") << QByteArray("科科(基林)") << "科科(基林)";
    }

    void fitsTheTranslationsOfEitherRelease() {
        QFETCH(QByteArray, english);
        QFETCH(QByteArray, translation);
        QFETCH(QString, name);
        QTemporaryDir dir;
        const QString codes = dir.filePath(QStringLiteral("iso_3166-1.json"));
        const QString catalog = dir.filePath(QStringLiteral("iso_3166-1.mo"));
        const QByteArray code = english.startsWith("Cocos") ? "CC" : "FK";
        QFile codesFile(codes), catalogFile(catalog);
        QVERIFY(codesFile.open(QIODevice::WriteOnly) &&
                codesFile.write("{\"3166-1\": [{\"alpha_2\": \"" + code + "\", \"name\": \"" + english +
                                "\"}]}"));
        QVERIFY(catalogFile.open(QIODevice::WriteOnly) &&
                catalogFile.write(
                    catalogue({{"", "Content-Type: text/plain; charset=UTF-8\n"}, {english, translation}})));
        codesFile.close();
        catalogFile.close();
        CountryNames names;
        QString error;
        QVERIFY2(names.Load(codes, catalog, error), qPrintable(error));
        QCOMPARE(names.Name(QString::fromLatin1(code), QString()), name);
        QVERIFY(CountryNames::FitsRegion(name));
    }

    void withoutTranslationsNamesAreEnglish() {
        QTemporaryDir dir;
        CountryNames names;
        QString error;
        QVERIFY(
            !names.Load(CountryNames::DefaultCodesFile(), dir.filePath(QStringLiteral("none.mo")), error));
        QVERIFY(error.contains(QStringLiteral("none.mo")));
        QCOMPARE(names.Name(QStringLiteral("US"), QString()), QStringLiteral("United States"));
        QCOMPARE(names.Name(QStringLiteral("DE"), QString()), QStringLiteral("Germany"));
        // An English name too long for the field gives way to the common name.
        QCOMPARE(names.Name(QStringLiteral("IR"), QString()), QStringLiteral("Iran"));
    }

    void fitsRegionCountsCodePageBytes() {
        QVERIFY(CountryNames::FitsRegion(QStringLiteral("中非共和国")));      // 10 bytes
        QVERIFY(CountryNames::FitsRegion(QStringLiteral("链路本地地址")));    // 12 bytes
        QVERIFY(!CountryNames::FitsRegion(QStringLiteral("刚果民主共和国"))); // 14 bytes
        QVERIFY(CountryNames::FitsRegion(QStringLiteral("United States")));   // 13 bytes
        QVERIFY(!CountryNames::FitsRegion(QStringLiteral("United Kingdom")));
    }
};
TARNWICK_TEST(TestCountryNames)

#include "tst_country_names.moc"
