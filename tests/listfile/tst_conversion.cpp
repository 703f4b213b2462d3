// Code page 936 conversions and the verify string search on character boundaries.
#include "common/TestRegistry.h"

#include "util/CodePage936.h"
#include "util/CodePage936Scanner.h"
#include "util/StreamSearch.h"
#include "verify/VerifyStringSearch.h"

#include <QTest>

namespace {

const QChar kBom(0xFEFF);

// Fed whole, then one byte at a time: a search must not depend on where the chunks split.
bool FoundWholeAndInBytes(const QString& needle, const QByteArray& page) {
    VerifyStringSearch whole(needle);
    whole.Feed(page.constData(), std::size_t(page.size()));
    VerifyStringSearch bytes(needle);
    for (const char c : page)
        bytes.Feed(&c, 1);
    if (whole.Found() != bytes.Found())
        qFatal("the search depends on chunk splits");
    return whole.Found();
}

} // namespace

class TestConversion : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aLeadingByteOrderMarkIsKept() {
        const QString text = kBom + QStringLiteral("北京 ABC");
        const QByteArray bytes = ToCodePage936(text);
        QVERIFY2(bytes.startsWith("\x84\x31\x95\x33"), bytes.toHex().constData());
        QCOMPARE(FromCodePage936(bytes), text);
        QCOMPARE(ToCodePage936(QString(kBom)), QByteArray("\x84\x31\x95\x33"));
        QCOMPARE(FromCodePage936("\x84\x31\x95\x33"), QString(kBom));
        // Again, on the same thread's converters.
        QCOMPARE(FromCodePage936(ToCodePage936(text)), text);
    }

    void anIncompleteSequenceAtTheEndBecomesAReplacement_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        const QString ab = QStringLiteral("AB");
        const QString bad(QChar::ReplacementCharacter);
        QTest::newRow("lead byte") << QByteArray("AB\xD6") << ab + bad;
        QTest::newRow("lead byte 0x81") << QByteArray("AB\x81") << ab + bad;
        QTest::newRow("two of four") << QByteArray("AB\x81\x30") << ab + bad;
        QTest::newRow("three of four") << QByteArray("AB\x81\x30\x81") << ab + bad;
        QTest::newRow("complete two bytes") << QByteArray("AB\xD6\xD0") << ab + QStringLiteral("中");
        QTest::newRow("complete four bytes") << QByteArray("AB\x81\x30\x81\x30") << ab + QChar(0x80);
        QTest::newRow("nothing") << QByteArray() << QString();
    }
    void anIncompleteSequenceAtTheEndBecomesAReplacement() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(FromCodePage936(bytes), text);
    }

    void theScannerFindsCharacterStarts() {
        // 丄 = 81 41: the 41 inside it starts no character; a broken lead lets the next byte start one.
        const QByteArray bytes("\x81\x41\x42\xD6\x20\x81\x30\x81\x30\x43", 10);
        const QList<bool> expected{true, false, true, true, true, true, false, false, false, true};
        CodePage936Scanner scanner;
        QList<bool> starts;
        for (const char c : bytes)
            starts << scanner.Next(static_cast<unsigned char>(c));
        QCOMPARE(starts, expected);
        QVERIFY(!scanner.InCharacter());
    }

    void theVerifyStringMatchesOnCharacterBoundaries_data() {
        QTest::addColumn<QString>("needle");
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<bool>("found");
        QTest::newRow("inside a double-byte character")
            << QStringLiteral("ABC") << QByteArray("\x81\x41\x42\x43") << false;
        QTest::newRow("after a double-byte character")
            << QStringLiteral("ABC") << QByteArray("\xD6\xD0\x41\x42\x43") << true;
        QTest::newRow("after a UTF-8 character")
            << QStringLiteral("ABC") << QStringLiteral("中ABC").toUtf8() << true;
        QTest::newRow("plain ASCII page") << QStringLiteral("ABC") << QByteArray("<p>xABCx</p>") << true;
        QTest::newRow("Chinese in code page 936")
            << QStringLiteral("北京") << ToCodePage936(QStringLiteral("在北京")) << true;
        QTest::newRow("Chinese in UTF-8")
            << QStringLiteral("北京") << QStringLiteral("在北京").toUtf8() << true;
        // 北京 is B1 B1 BE A9; here its first byte is the second byte of the character C4 B1.
        QTest::newRow("Chinese split across characters")
            << QStringLiteral("北京") << QByteArray("\xC4\xB1\xB1\xBE\xA9\x41") << false;
        QTest::newRow("empty string") << QString() << QByteArray("\x81") << true;
    }
    void theVerifyStringMatchesOnCharacterBoundaries() {
        QFETCH(QString, needle);
        QFETCH(QByteArray, page);
        QFETCH(bool, found);
        QCOMPARE(FoundWholeAndInBytes(needle, page), found);
    }

    void aPlainByteSearchStaysPlain() {
        StreamSearch search("ABC");
        search.Feed("\x81\x41\x42\x43", 4);
        QVERIFY(search.Found());
    }
};
TARNWICK_TEST(TestConversion)

#include "tst_conversion.moc"
