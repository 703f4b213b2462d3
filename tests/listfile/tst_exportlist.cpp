#include "common/MessageBoxRecorder.h"
#include "common/TestFiles.h"
#include "common/TestRegistry.h"
#include "proxy/ListFile.h"
#include "proxy/ProxyListModel.h"
#include "proxy/ProxyParser.h"
#include "util/CodePage936.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using testsupport::readFile;

class TestExportListFile : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    static void Fill(ProxyListModel& model) {
        QCOMPARE(model.AddProxy(QStringLiteral("10.0.0.1:80"), false), 1);
        QCOMPARE(model.AddProxy(QStringLiteral("10.0.0.2:1080@SOCKS5 ;北京 电信"), true), 1);
        QCOMPARE(model.AddProxy(QStringLiteral("proxy.example:3128@HTTPS ;office"), false), 1);
    }

private Q_SLOTS:
    void writesEveryRowWithCrLf() {
        ProxyListModel model;
        Fill(model);
        testsupport::MessageBoxRecorder boxes;
        const QString path = m_dir.filePath(QStringLiteral("all.txt"));
        QVERIFY(ExportListFile(model, path, false));
        QCOMPARE(readFile(path),
                 QByteArray("10.0.0.1:80\r\n10.0.0.2:1080@SOCKS5\r\nproxy.example:3128@HTTPS\r\n"));
        QCOMPARE(boxes.Texts(), QStringList{QStringLiteral("成功保存代理服务器信息共3条")});
        QCOMPARE(boxes.Shown().at(0).caption, QStringLiteral("保存结果"));
    }

    void selectedOnly_data() {
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("nothing selected") << QList<int>{} << QByteArray();
        QTest::newRow("first and last")
            << QList<int>{0, 2} << QByteArray("10.0.0.1:80\r\nproxy.example:3128@HTTPS\r\n");
        QTest::newRow("middle") << QList<int>{1} << QByteArray("10.0.0.2:1080@SOCKS5\r\n");
    }
    void selectedOnly() {
        QFETCH(QList<int>, selected);
        QFETCH(QByteArray, content);
        ProxyListModel model;
        Fill(model);
        for (int row = 0; row < model.Count(); ++row)
            model.SetSelected(row, selected.contains(row));
        const QString path = m_dir.filePath(QStringLiteral("selected.txt"));
        {
            // An earlier, longer file is replaced whole.
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write(QByteArray(4096, 'z'));
        }
        testsupport::MessageBoxRecorder boxes;
        QVERIFY(ExportListFile(model, path, true));
        QCOMPARE(readFile(path), content);
        QCOMPARE(boxes.Texts(),
                 QStringList{QStringLiteral("成功保存代理服务器信息共%1条").arg(selected.size())});
    }

    void unwritableTarget_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("missing folder") << m_dir.filePath(QStringLiteral("no/such/folder/list.txt"));
        QTest::newRow("a folder") << m_dir.path();
    }
    void unwritableTarget() {
        QFETCH(QString, path);
        ProxyListModel model;
        Fill(model);
        testsupport::MessageBoxRecorder boxes;
        QVERIFY(!ExportListFile(model, path, false));
        QCOMPARE(boxes.Texts(), QStringList{QStringLiteral("文件[%1]打开失败").arg(path)});
        QCOMPARE(boxes.Shown().at(0).caption, QStringLiteral("错误"));
    }

    // Rows with a login are written "user:pass@host:port@TYPE" (the file is the user's), the others
    // as before, and the file imports with every type and login kept.
    void loginsGoIntoTheExportAndComeBack() {
        ProxyListModel model;
        Fill(model);
        QCOMPARE(model.AddProxy(QStringLiteral("socks5://alice:s3cr%3Aet@127.0.0.1:1080"), false), 1);
        QCOMPARE(model.AddProxy(QStringLiteral("127.0.0.2:3128:bob:pw;x"), false), 1);
        QCOMPARE(model.AddProxy(QStringLiteral("u%20x:@[::1]:8080@TLS ;本机"), false), 1);
        QCOMPARE(model.AddProxy(QStringLiteral("socks4a://127.0.0.3:1080"), false), 1);
        QCOMPARE(model.AddProxy(QStringLiteral("用户:密码 @127.0.0.4:70@gopher"), false), 1);
        testsupport::MessageBoxRecorder boxes;
        const QString path = m_dir.filePath(QStringLiteral("logins.txt"));
        QVERIFY(ExportListFile(model, path, false));
        QCOMPARE(readFile(path),
                 QByteArray("10.0.0.1:80\r\n10.0.0.2:1080@SOCKS5\r\nproxy.example:3128@HTTPS\r\n"
                            "alice:s3cr%3Aet@127.0.0.1:1080@SOCKS5\r\n"
                            "bob:pw@127.0.0.2:3128\r\n"
                            "u%20x:@[::1]:8080@TLS\r\n"
                            "127.0.0.3:1080@SOCKS4A\r\n"
                            "%E7%94%A8%E6%88%B7:%E5%AF%86%E7%A0%81%20@127.0.0.4:70@GOPHER\r\n"));

        ProxyListModel imported;
        QVERIFY(ImportListFile(imported, path, false, false, false));
        QCOMPARE(imported.Count(), model.Count());
        for (int row = 0; row < model.Count(); ++row) {
            QCOMPARE(imported.GetProxyText(row, false), model.GetProxyText(row, false));
            QCOMPARE(imported.LoginText(row), model.LoginText(row));
            QCOMPARE(imported.Endpoint(row), model.Endpoint(row));
        }
        QCOMPARE(imported.Endpoint(3)->user, QStringLiteral("alice"));
        QCOMPARE(imported.Endpoint(3)->password, QStringLiteral("s3cr:et"));
        QCOMPARE(imported.Endpoint(5)->user, QStringLiteral("u x"));
        QCOMPARE(imported.Endpoint(5)->host, QStringLiteral("::1"));
        QCOMPARE(imported.LoginText(7), ProxyLoginText(QStringLiteral("用户"), QStringLiteral("密码 ")));
    }

    void exportedListImportsAgain() {
        ProxyListModel model;
        Fill(model);
        testsupport::MessageBoxRecorder boxes;
        // A list whose first row is a host name cannot be imported again, so put a numeric one first.
        const QString path = m_dir.filePath(QStringLiteral("roundtrip.txt"));
        QVERIFY(ExportListFile(model, path, false));
        ProxyListModel copy;
        QVERIFY(ImportListFile(copy, path, false, false, false));
        QCOMPARE(copy.Count(), 3);
        for (int row = 0; row < 3; ++row)
            QCOMPARE(copy.GetProxyText(row, false), model.GetProxyText(row, false));
    }

    // The export writes UTF-8; the import reads a valid UTF-8 file as UTF-8 and any other as code
    // page 936, so the export and a code page 936 list of the same rows import alike.
    void exportIsUtf8AndImportsLikeCodePage936() {
        ProxyListModel model;
        QCOMPARE(model.AddProxy(QStringLiteral("127.0.0.9:80"), false), 1);
        QCOMPARE(model.AddProxy(QStringLiteral("代理.example:8080@HTTP"), false), 1);
        testsupport::MessageBoxRecorder boxes;
        const QString utf8Path = m_dir.filePath(QStringLiteral("utf8.txt"));
        QVERIFY(ExportListFile(model, utf8Path, false));
        const QByteArray utf8 = QStringLiteral("127.0.0.9:80\r\n代理.example:8080@HTTP\r\n").toUtf8();
        QCOMPARE(readFile(utf8Path), utf8);
        const QString codePagePath = m_dir.filePath(QStringLiteral("cp936.txt"));
        {
            QFile file(codePagePath);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(ToCodePage936(QString::fromUtf8(utf8)));
        }
        for (const QString& path : {utf8Path, codePagePath}) {
            ProxyListModel copy;
            QVERIFY(ImportListFile(copy, path, false, false, false));
            QCOMPARE(copy.Count(), 2);
            for (int row = 0; row < 2; ++row)
                QCOMPARE(copy.GetProxyText(row, false), model.GetProxyText(row, false));
        }
    }
};
TARNWICK_TEST(TestExportListFile)

#include "tst_exportlist.moc"
