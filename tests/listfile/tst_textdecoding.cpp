/*
 * Checks the steps that turn the bytes of a text file into lines: UTF-8 validation, conversion to
 * and from code page 936, and a line reader that settles on one of the two encodings for the whole
 * file. The validator and the converter are given bytes directly, while the reader tests write a
 * file to a temporary folder, open it and pull lines from it. The cases sit mostly at borders:
 * malformed sequences, read chunks, line ends and the length limit.
 */
#include "common/TestRegistry.h"
#include "util/CodePage936.h"
#include "util/TextLineReader.h"
#include "util/Utf8Validator.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestTextDecoding : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString WriteFile(const QByteArray& bytes) {
        const QString path = m_dir.filePath(QStringLiteral("text.txt"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write the test file");
        return path;
    }

private Q_SLOTS:
    void utf8Validity_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("valid");
        QTest::newRow("ASCII") << QByteArray("10.0.0.1:80\r\n") << true;
        QTest::newRow("Chinese") << QStringLiteral("北京电信").toUtf8() << true;
        QTest::newRow("four bytes") << QByteArray("\xF0\x9F\x98\x80") << true;
        QTest::newRow("highest") << QByteArray("\xF4\x8F\xBF\xBF") << true;
        // 0xB1 has the bit pattern of a continuation byte (10xxxxxx), so it cannot begin a UTF-8
        // character.
        QTest::newRow("code page 936") << QByteArray("\xB1\xB1\xBE\xA9") << false;
        QTest::newRow("overlong two bytes") << QByteArray("\xC0\x80") << false;
        QTest::newRow("overlong three bytes") << QByteArray("\xE0\x80\xAF") << false;
        QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << false;
        QTest::newRow("above U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << false;
        // 0xE5 announces two more bytes but only 0x8C follows, so input that stops inside a
        // character has to count as invalid.
        QTest::newRow("cut off at the end") << QByteArray("ab\xE5\x8C") << false;
        QTest::newRow("lone continuation") << QByteArray("a\x80") << false;
    }
    void utf8Validity() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, valid);
        Utf8Validator whole;
        whole.Feed(bytes);
        QCOMPARE(whole.IsValid(), valid);
        // Fed one byte at a time the answer is the same.
        Utf8Validator pieces;
        for (const char c : bytes)
            pieces.Feed(QByteArrayView(&c, 1));
        QCOMPARE(pieces.IsValid(), valid);
    }

    void codePage936RoundTrip() {
        const QString text = QStringLiteral("塔恩维克 23版 €");
        QCOMPARE(FromCodePage936(ToCodePage936(text)), text);
        QCOMPARE(ToCodePage936(QStringLiteral("版")), QByteArray("\xB0\xE6"));
        QCOMPARE(CompareCodePage936(QStringLiteral("24版"), QStringLiteral("23版")), 1);
        // The order follows the encoded bytes: the leading space is 0x20 and '2' is 0x32, so the
        // first byte decides before 24 and 23 are compared.
        QCOMPARE(CompareCodePage936(QStringLiteral(" 24版"), QStringLiteral("23版")), -1);
        QCOMPARE(CompareCodePage936(QStringLiteral("23版"), QStringLiteral("23版")), 0);
        QCOMPARE(CompareCodePage936(QStringLiteral("23"), QStringLiteral("23版")), -1);
    }

    void readerDetectsTheWholeFile() {
        // Valid UTF-8 for more than one read chunk, then a code page 936 byte pair: the whole file
        // is code page 936.
        const QByteArray file = QByteArray(200 * 1024, 'a') + "\n\xB1\xB1\xBE\xA9\r\n";
        TextLineReader reader;
        QVERIFY(reader.Open(WriteFile(file)));
        // No line has been read yet, so Open must already have looked past the first 200 KiB to
        // give this answer.
        QCOMPARE(reader.FileEncoding(), TextLineReader::Encoding::CodePage936);
        QString line;
        QVERIFY(reader.ReadLine(line));
        QCOMPARE(line.size(), 200 * 1024);
        QVERIFY(reader.ReadLine(line));
        QCOMPARE(line, QStringLiteral("北京"));
        QVERIFY(!reader.ReadLine(line));
    }

    void readerLineEnds() {
        TextLineReader reader;
        // The literal is split after the byte order mark because a following 'a' would be read as
        // one more hex digit of \xBF. A lone CR stays inside its line, trailing blanks are kept,
        // and the last line counts without a line break.
        QVERIFY(reader.Open(WriteFile("\xEF\xBB\xBF"
                                      "a\r\nb\rc\n\nd \t")));
        QCOMPARE(reader.FileEncoding(), TextLineReader::Encoding::Utf8);
        QStringList lines;
        for (QString line; reader.ReadLine(line);)
            lines.append(line);
        QCOMPARE(lines, (QStringList{"a", "b\rc", "", "d \t"}));
    }

    void readerJoinsLinesAcrossReads() {
        // The CR of a CR LF is the last byte of one 64 KiB read and the LF the first of the next.
        const QByteArray first = QByteArray(64 * 1024 - 1, 'a');
        TextLineReader reader;
        QVERIFY(reader.Open(WriteFile(first + "\r\nb\r\n")));
        QString line;
        QVERIFY(reader.ReadLine(line));
        QCOMPARE(line, QString::fromLatin1(first));
        QVERIFY(reader.ReadLine(line));
        QCOMPARE(line, QStringLiteral("b"));
        QVERIFY(!reader.ReadLine(line));
    }

    void readerCutsOverlongLines() {
        // The 5000 bytes over the limit are dropped up to the line break and not returned as a
        // line of their own, so the second read gives "next".
        const QByteArray file = QByteArray(TextLineReader::kMaxLineBytes + 5000, 'x') + "\nnext";
        TextLineReader reader;
        QVERIFY(reader.Open(WriteFile(file)));
        QString line;
        QVERIFY(reader.ReadLine(line));
        QCOMPARE(line.size(), TextLineReader::kMaxLineBytes);
        QVERIFY(reader.ReadLine(line));
        QCOMPARE(line, QStringLiteral("next"));
    }
};
TARNWICK_TEST(TestTextDecoding)

#include "tst_textdecoding.moc"
