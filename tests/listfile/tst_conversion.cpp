// Code page 936 conversions and the verify string search on character boundaries.
#include "common/TestRegistry.h"

#include "util/CodePage936.h"
#include "util/CodePage936Scanner.h"
#include "util/StreamSearch.h"
#include "verify/VerifyStringSearch.h"

#include <QRandomGenerator>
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

// Where the scanner says characters begin, byte by byte; the bytes it holds back at the end are
// inside the open sequence.
QList<bool> ScannerStarts(const QByteArray& bytes) {
    CodePage936Scanner scanner;
    QList<bool> starts;
    for (const char c : bytes) {
        const CodePage936Scanner::Settled step = scanner.Next(static_cast<unsigned char>(c));
        for (int i = 0; i < step.count; ++i)
            starts << step.starts[static_cast<std::size_t>(i)];
    }
    for (int i = 0; i < scanner.Unsettled(); ++i)
        starts << false;
    return starts;
}

// Up to twelve pieces: ASCII, digits, two- and four-byte characters, and the bytes that break
// them (lone leads, 0x80, 0xFF, four-byte shapes out of range or cut short).
QByteArray Gb18030ShapedBytes(QRandomGenerator& random) {
    auto in = [&random](int low, int high) { return char(random.bounded(low, high + 1)); };
    QByteArray bytes;
    const int pieces = random.bounded(1, 13);
    for (int i = 0; i < pieces; ++i) {
        switch (random.bounded(8)) {
        case 0:
            bytes += in(0x20, 0x7E);
            break;
        case 1:
            bytes += in(0x30, 0x39);
            break;
        case 2:
            bytes += in(0x81, 0xFE);
            bytes += random.bounded(2) ? in(0x40, 0x7E) : in(0x80, 0xFE);
            break;
        case 3: // a four-byte character, or past the end of a range
            bytes += random.bounded(2) ? in(0x81, 0x84) : in(0x90, 0xE3);
            bytes += in(0x30, 0x39);
            bytes += in(0x81, 0xFE);
            bytes += in(0x30, 0x39);
            break;
        case 4:
            bytes += in(0x81, 0xFE);
            break;
        case 5:
            bytes += random.bounded(2) ? char(0x80) : char(0xFF);
            break;
        case 6: // four-byte shapes with any lead
            bytes += in(0x80, 0xFF);
            bytes += in(0x30, 0x39);
            break;
        default:
            bytes += in(0x00, 0xFF);
            break;
        }
    }
    return bytes;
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
        QCOMPARE(ScannerStarts(bytes), expected);
    }

    // Expected texts from python3's decoder: bytes.fromhex(HEX).decode('gb18030', 'replace').
    void theDecoderReplacesAsPythonDoes_data() {
        QTest::addColumn<QByteArray>("hex");
        QTest::addColumn<QList<uint>>("codePoints");
        QTest::newRow("digit and lead after a lead")
            << QByteArray("a133b1b1") << QList<uint>{0xFFFD, 0x33, 0x5317};
        QTest::newRow("the same, then a character")
            << QByteArray("a133b1b1bea9") << QList<uint>{0xFFFD, 0x33, 0x5317, 0x4EAC};
        QTest::newRow("three of four at the end") << QByteArray("813081") << QList<uint>{0xFFFD};
        QTest::newRow("broken third byte at the end") << QByteArray("813041") << QList<uint>{0xFFFD};
        QTest::newRow("broken third byte") << QByteArray("81304142") << QList<uint>{0xFFFD, 0x30, 0x41, 0x42};
        QTest::newRow("0xFF after a lead") << QByteArray("81ff41") << QList<uint>{0xFFFD, 0xFFFD, 0x41};
        QTest::newRow("0x7F after a lead") << QByteArray("a17f") << QList<uint>{0xFFFD, 0x7F};
        QTest::newRow("0x80") << QByteArray("8041") << QList<uint>{0xFFFD, 0x41};
        QTest::newRow("0xFF before a digit") << QByteArray("ff308130") << QList<uint>{0xFFFD, 0x30, 0xFFFD};
        QTest::newRow("U+FFFF") << QByteArray("8431a439") << QList<uint>{0xFFFF};
        QTest::newRow("past U+FFFF") << QByteArray("8431a5304142")
                                     << QList<uint>{0xFFFD, 0x31, 0xFFFD, 0x30, 0x41, 0x42};
        QTest::newRow("lead 0x8A") << QByteArray("8a308130") << QList<uint>{0xFFFD, 0x30, 0xFFFD};
        QTest::newRow("U+10000") << QByteArray("90308130") << QList<uint>{0x10000};
        QTest::newRow("U+10FFFF") << QByteArray("e3329a35") << QList<uint>{0x10FFFF};
        QTest::newRow("past U+10FFFF") << QByteArray("e3329a3641") << QList<uint>{0xFFFD, 0x32, 0xFFFD};
        QTest::newRow("lead 0xFE") << QByteArray("fe39fe39") << QList<uint>{0xFFFD, 0x39, 0xFFFD};
        QTest::newRow("four bytes, then a lead") << QByteArray("8130813081") << QList<uint>{0x80, 0xFFFD};
        QTest::newRow("broken between characters")
            << QByteArray("d6d08130d6d0") << QList<uint>{0x4E2D, 0xFFFD, 0x30, 0x4E2D};
    }
    void theDecoderReplacesAsPythonDoes() {
        QFETCH(QByteArray, hex);
        QFETCH(QList<uint>, codePoints);
        QCOMPARE(FromCodePage936(QByteArray::fromHex(hex)).toUcs4(), codePoints);
    }

    // Strings of GB18030 pieces, broken ones among them, from a fixed seed: cut where the scanner
    // says characters begin, each piece decodes to one character and the pieces to the whole text.
    void theScannerStartsAreTheDecoders_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("a1 33 b1 b1") << QByteArray("\xA1\x33\xB1\xB1");
        QRandomGenerator random(936);
        for (int row = 0; row < 400; ++row) {
            const QByteArray bytes = Gb18030ShapedBytes(random);
            QTest::newRow(bytes.toHex(' ').constData()) << bytes;
        }
    }
    void theScannerStartsAreTheDecoders() {
        QFETCH(QByteArray, bytes);
        const QList<bool> starts = ScannerStarts(bytes);
        QCOMPARE(starts.size(), bytes.size());
        QString joined;
        for (qsizetype from = 0; from < bytes.size();) {
            qsizetype to = from + 1;
            while (to < bytes.size() && !starts[to])
                ++to;
            const QString piece = FromCodePage936(bytes.sliced(from, to - from));
            QVERIFY2(piece.toUcs4().size() == 1, bytes.sliced(from, to - from).toHex(' ').constData());
            joined += piece;
            from = to;
        }
        QCOMPARE(FromCodePage936(bytes), joined);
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
        // The digit after a lead is settled by the fourth byte: a character's second byte there, a
        // character of its own after a broken lead.
        QTest::newRow("digit inside a four-byte character")
            << QStringLiteral("3") << QByteArray("\xA1\x33\xB1\x35") << false;
        QTest::newRow("digit after a broken lead")
            << QStringLiteral("3") << QByteArray("\xA1\x33\xB1\xB1") << true;
        QTest::newRow("digit after a broken lead, the page ends")
            << QStringLiteral("3") << QByteArray("\xA1\x33\xB1\x41") << true;
        QTest::newRow("digits of an incomplete sequence")
            << QStringLiteral("30") << QByteArray("\x81\x33\x30") << false;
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
