// Importing files that are no proxy lists: refused at once, however big, with words that fit where
// the file came from.
#include "common/MessageBoxRecorder.h"
#include "common/TestFiles.h"
#include "common/TestRegistry.h"

#include "download/DownloadSettings.h"
#include "download/ProxyListImport.h"
#include "proxy/IListUrlSink.h"
#include "proxy/ListFile.h"
#include "proxy/ProxyListModel.h"
#include "util/TextLineReader.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr qint64 kTwoGigabytes = 2LL * 1024 * 1024 * 1024;

class UrlList : public IListUrlSink {
public:
    QStringList urls;
    QStringList ListUrls() const override { return urls; }
    void AppendListUrl(const QString& url) override { urls.append(url); }
};

} // namespace

class TestImportFaults : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    QString SparseFile(const QByteArray& head, qint64 size) {
        const QString path = m_dir.filePath(QStringLiteral("big.txt"));
        testsupport::writeFile(path, head);
        QFile file(path);
        if (!file.resize(size))
            qFatal("cannot make the sparse file");
        return path;
    }

private Q_SLOTS:
    // A 2 GB sparse file (zeros after an optional header) is refused at its first data line,
    // without being read through; the directives before it still count.
    void aHugeFileIsRefusedAtOnce_data() {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QString>("newVersionBox");
        QTest::newRow("zeros from the start") << QByteArray() << QString();
        QTest::newRow("a header, then zeros") << QByteArray("; list\n;NewVersion:99版\n")
                                              << QStringLiteral("新版本Tarnwick(99版)已经发布，请去下载");
    }
    void aHugeFileIsRefusedAtOnce() {
        QFETCH(QByteArray, head);
        QFETCH(QString, newVersionBox);
        const QString path = SparseFile(head, kTwoGigabytes);
        ProxyListModel model;
        QCOMPARE(model.AddProxy(QStringLiteral("10.9.9.1:80"), false), 1);
        testsupport::MessageBoxRecorder boxes;
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!ImportListFile(model, path, false, true, false));
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(model.Count(), 1);
        QStringList expected;
        if (!newVersionBox.isEmpty())
            expected << newVersionBox;
        expected << QStringLiteral("文件[%1]不是代理数据列表文件").arg(path);
        QCOMPARE(boxes.texts, expected);
        QFile::remove(path);
    }

    // The early look decides as the line-by-line reading does.
    void theEarlyLookAgreesWithTheReading_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("rows");
        QTest::newRow("byte-order mark, comment, data")
            << QByteArray("\xEF\xBB\xBF; c\r\n10.0.0.1:80\r\n") << true << 1;
        QTest::newRow("blank lines and spaces first") << QByteArray("\n  \t\r\n  10.0.0.1:80\n") << true << 1;
        QTest::newRow("indented comment") << QByteArray("   ;x\n10.0.0.2:80\n") << true << 1;
        QTest::newRow("a host name first") << QByteArray("; c\nproxy.test:80\n10.0.0.1:80\n") << true << 2;
        QTest::newRow("Chinese first") << QStringLiteral("代理\n10.0.0.1:80\n").toUtf8() << true << 1;
        QTest::newRow("code page 936 first") << QByteArray("\xb4\xfa\xc0\xed\n10.0.0.1:80\n") << true << 1;
        QTest::newRow("a code page 936 host name") << QByteArray("\xb4\xfa\xc0\xed.test:80\n") << true << 1;
        QTest::newRow("comments of other lists first")
            << QByteArray("# c\n// c\n#\n  # c\n10.0.0.1:80\n") << true << 1;
        QTest::newRow("nothing reads as a proxy") << QByteArray("<html>\n<body>\nnot found\n") << false << 0;
        QTest::newRow("a web page with an address in it")
            << QByteArray("<!DOCTYPE html><html><body>10.0.0.1:8080</body></html>\n<p>x=1:2</p>\n") << false
            << 0;
        QTest::newRow("an IPv6 address in brackets") << QByteArray("[::1]:8080\n") << true << 1;
        QTest::newRow("a proxy after 19 lines that are none")
            << QByteArray("words\n").repeated(19) + "10.0.0.1:80\n"
            << true << 1;
        QTest::newRow("a proxy after 20 lines that are none")
            << QByteArray("words\n").repeated(20) + "10.0.0.1:80\n"
            << false << 0;
        QTest::newRow("comments count for nothing")
            << QByteArray("words\n# c\n; c\n// c\n\n").repeated(19) + "10.0.0.1:80\n"
            << true << 1;
        QTest::newRow("a line that is no proxy in either encoding")
            << QByteArray("\xb4\xfa\xc0\xed\n") << false << 0;
        QTest::newRow("only comments") << QByteArray("; a\n; b\n") << true << 0;
        // A byte-order mark that starts a line is dropped when the line is read as UTF-8.
        QTest::newRow("a mark starting a later line") << QByteArray("; c\n\xEF\xBB\xBF"
                                                                    "10.0.0.1:80\n")
                                                      << true << 1;
        QTest::newRow("a mark after the file's own") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF"
                                                                   "10.0.0.1:80\n")
                                                     << true << 1;
        QTest::newRow("a mark across the look's chunks") << QByteArray(64 * 1024 - 1, '\n') + "\xEF\xBB\xBF"
                                                                                              "10.0.0.1:80\n"
                                                         << true << 1;
        QTest::newRow("a mark before a host name")
            << QByteArray("\n\xEF\xBB\xBFproxy.test:80\n") << true << 1;
        QTest::newRow("a mark before a line of words")
            << QByteArray("\n\xEF\xBB\xBFnot a list\n") << false << 0;
        // Two bytes of a mark are a code page 936 character, so the host begins with it.
        QTest::newRow("half a mark") << QByteArray("\n\xEF\xBB"
                                                   "10.0.0.1:80\n")
                                     << true << 1;
        QByteArray overlong(TextLineReader::kMaxLineBytes + 10, ' ');
        QTest::newRow("what an overlong blank line drops") << overlong + "letters\n10.0.0.3:80\n"
                                                           << true << 1;
    }
    void theEarlyLookAgreesWithTheReading() {
        QFETCH(QByteArray, content);
        QFETCH(bool, accepted);
        QFETCH(int, rows);
        const QString path = m_dir.filePath(QStringLiteral("list.txt"));
        testsupport::writeFile(path, content);
        ProxyListModel model;
        testsupport::MessageBoxRecorder boxes;
        QCOMPARE(ImportListFile(model, path, true, false, false), accepted);
        QCOMPARE(model.Count(), rows);
    }

    // A refused file's directives are those before the point where the look refuses it: the end of
    // its 20th data line, or the end of the file. A byte-order mark starting a line is dropped in a
    // UTF-8 file, but is text in a code page 936 one (a byte that is no UTF-8 makes it one), so
    // there the comment it starts is a data line.
    void theDirectivesOfARefusedFileEndAtItsFirstDataLine_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<QStringList>("boxes");
        const QString newVersion = QStringLiteral("新版本Tarnwick(99版)已经发布，请去下载");
        QTest::newRow("lines of words")
            << QByteArray("; c\n;ProxyList:http://a.test/\nnot a proxy\n"
                          ";ProxyList:http://b.test/\n;NewVersion:99版\n")
            << QStringList{QStringLiteral("http://a.test/"), QStringLiteral("http://b.test/")}
            << QStringList{newVersion};
        QTest::newRow("after the 20th data line")
            << QByteArray(";ProxyList:http://a.test/\n") + QByteArray("words\n").repeated(20) +
                   ";ProxyList:http://b.test/\n10.0.0.1:80\n"
            << QStringList{QStringLiteral("http://a.test/")} << QStringList();
        QTest::newRow("a mark starting a comment, UTF-8")
            << QByteArray(";ProxyList:http://a.test/代\n\xEF\xBB\xBF; c\n;ProxyList:http://b.test/\n"
                          ";NewVersion:99版\nnot a proxy\n")
            << QStringList{QStringLiteral("http://a.test/代"), QStringLiteral("http://b.test/")}
            << QStringList{newVersion};
        QTest::newRow("a mark starting a directive, code page 936")
            << QByteArray(";ProxyList:http://a.test/\xB4\xFA\n\xEF\xBB\xBF;ProxyList:http://c.test/\n"
                          ";ProxyList:http://b.test/\nnot a proxy\n")
            << QStringList{QStringLiteral("http://a.test/代"), QStringLiteral("http://b.test/")}
            << QStringList();
    }
    void theDirectivesOfARefusedFileEndAtItsFirstDataLine() {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, urls);
        QFETCH(QStringList, boxes);
        const QString path = m_dir.filePath(QStringLiteral("list.txt"));
        testsupport::writeFile(path, content);
        ProxyListModel model;
        UrlList sink;
        testsupport::MessageBoxRecorder recorder;
        QVERIFY(!ImportListFile(model, path, true, false, false, &sink));
        QCOMPARE(sink.urls, urls);
        QCOMPARE(recorder.texts, boxes);
    }

    // The download's own file is named as downloaded; a file the user chose, by its path.
    void theMessageNamesTheFileItIs() {
        const QString path = m_dir.filePath(QStringLiteral("Download.txt"));
        testsupport::writeFile(path, "<html><body>not found</body></html>\n");
        ProxyListModel model;
        DownloadSettings settings;
        testsupport::MessageBoxRecorder boxes;
        QVERIFY(!MakeProxyListImporter(model, settings)(path, true, true, false));
        QVERIFY(!ImportListFile(model, path, true, true, false));
        QCOMPARE(boxes.texts, (QStringList{QStringLiteral("下载的文件不是代理数据列表文件"),
                                           QStringLiteral("文件[%1]不是代理数据列表文件").arg(path)}));
    }
};
TARNWICK_TEST(TestImportFaults)

#include "tst_importfaults.moc"
