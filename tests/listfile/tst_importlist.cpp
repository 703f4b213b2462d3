#include "common/MessageBoxRecorder.h"
#include "common/TestRegistry.h"
#include "download/DownloadSettings.h"
#include "proxy/IListUrlSink.h"
#include "proxy/ListFile.h"
#include "proxy/ProxyListModel.h"
#include "util/CodePage936.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

class UrlList : public IListUrlSink {
public:
    QStringList urls;
    QStringList ListUrls() const override { return urls; }
    void AppendListUrl(const QString& url) override { urls.append(url); }
};

QStringList RowTexts(const ProxyListModel& model) {
    QStringList rows;
    for (int i = 0; i < model.Count(); ++i)
        rows.append(model.GetProxyText(i, true));
    return rows;
}

QString Summary(int total, int added, int duplicates, int errors) {
    return QString::asprintf(
        "代理服务器信息共%d条，其中\n  成功加入：%3d条\n  重复项目：%3d条\n  错误项目：%3d条", total, added,
        duplicates, errors);
}

const QString kNotADownloadedList = QStringLiteral("下载的文件不是代理数据列表文件");

QString NotAList(const QString& path) {
    return QStringLiteral("文件[%1]不是代理数据列表文件").arg(path);
}

} // namespace

class TestImportListFile : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_fileNumber = 0;

    QString WriteFile(const QByteArray& bytes) {
        const QString path = m_dir.filePath(QStringLiteral("list%1.txt").arg(++m_fileNumber));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write the test file");
        return path;
    }

    static void Fill(ProxyListModel& model, const QStringList& lines) {
        for (const QString& line : lines)
            QCOMPARE(model.AddProxy(line, false), 1);
    }

private Q_SLOTS:
    void counts_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QList<int>>("counts"); // total, added, duplicates, errors

        QTest::newRow("empty file") << QByteArray() << QStringList() << QList<int>{0, 0, 0, 0};
        QTest::newRow("only comments and directives")
            << QByteArray(
                   "; a comment\n;NewVersion:22版\n   ;indented comment\n;ProxyList:http://127.0.0.1/l.txt\n")
            << QStringList() << QList<int>{0, 0, 0, 0};
        QTest::newRow("leading blanks and tabs, blank lines")
            << QByteArray("  \t10.0.0.1:80\n \t  \n\n\t\t10.0.0.2:1080@SOCKS5 ;office\n")
            << QStringList{"10.0.0.1:80", "10.0.0.2:1080@SOCKS5 ;office"} << QList<int>{2, 2, 0, 0};
        QTest::newRow("CR LF line ends")
            << QByteArray("10.0.0.1:80\r\n\r\n10.0.0.2:8080@HTTP\r\n")
            << QStringList{"10.0.0.1:80", "10.0.0.2:8080@HTTP"} << QList<int>{2, 2, 0, 0};
        QTest::newRow("LF line ends, no final line end")
            << QByteArray("10.0.0.1:80\n10.0.0.2:8080@HTTP")
            << QStringList{"10.0.0.1:80", "10.0.0.2:8080@HTTP"} << QList<int>{2, 2, 0, 0};
        QTest::newRow("duplicates and errors")
            << QByteArray("10.0.0.1:80\n10.0.0.1:80\n10.0.0.2:99999\nproxy.example:3128\n:80\n")
            << QStringList{"10.0.0.1:80", "proxy.example:3128"} << QList<int>{5, 2, 1, 2};
        QTest::newRow("host names after the first line")
            << QByteArray("; header\n10.0.0.1:80\nproxy.example:3128@HTTPS\n")
            << QStringList{"10.0.0.1:80", "proxy.example:3128@HTTPS"} << QList<int>{2, 2, 0, 0};
    }
    void counts() {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, rows);
        QFETCH(QList<int>, counts);
        ProxyListModel model;
        testsupport::MessageBoxRecorder boxes;
        QVERIFY(ImportListFile(model, WriteFile(file), true, true, false));
        QCOMPARE(RowTexts(model), rows);
        QCOMPARE(boxes.Shown().size(), 1);
        QCOMPARE(boxes.Shown().at(0).text, Summary(counts[0], counts[1], counts[2], counts[3]));
        QCOMPARE(boxes.Shown().at(0).caption, QStringLiteral("添加结果"));
    }

    // The forms that today's lists and tools give come in with their type and login; "#" and "//"
    // lines are comments wherever they stand and count for nothing; a host name may come first.
    void todaysFormsComeIn() {
        ProxyListModel model;
        testsupport::MessageBoxRecorder boxes;
        const QByteArray file = "# exported by a tool\n"
                                "proxy.example:3128\n"
                                "http://203.0.113.9:80\n"
                                "socks5://198.51.100.1:1080\n"
                                "// a comment of another kind\n"
                                "user:pass@203.0.113.8:3128\n"
                                "[2001:db8::1]:8080\n"
                                "203.0.113.13 8080\n"
                                "  # indented\n"
                                "203.0.113.14:8080:user:pass\n"
                                "203.0.113.4:1080@SOCKS4A\n"
                                "203.0.113.5:1080\tSOCKS5\n"
                                "203.0.113.6:3128\n"
                                "203.0.113.7:1080@SOCKS5\n"
                                "socks5 198.51.100.2 1080 alice s3cret\n"
                                "https://198.51.100.3:443\n"
                                "not a proxy\n";
        QVERIFY(ImportListFile(model, WriteFile(file), true, true, false));
        QCOMPARE(
            RowTexts(model),
            (QStringList{"proxy.example:3128", "203.0.113.9:80", "198.51.100.1:1080@SOCKS5",
                         "203.0.113.8:3128", "[2001:db8::1]:8080", "203.0.113.13:8080", "203.0.113.14:8080",
                         "203.0.113.4:1080@SOCKS4A", "203.0.113.5:1080@SOCKS5", "203.0.113.6:3128",
                         "203.0.113.7:1080@SOCKS5", "198.51.100.2:1080@SOCKS5", "198.51.100.3:443@TLS"}));
        QCOMPARE(boxes.Texts(), QStringList{Summary(14, 13, 0, 1)});
        const QList<int> withLogin{3, 6, 11};
        for (int row = 0; row < model.Count(); ++row)
            QCOMPARE(model.HasLogin(row), withLogin.contains(row));
        QCOMPARE(model.Endpoint(3)->user, QStringLiteral("user"));
        QCOMPARE(model.Endpoint(3)->password, QStringLiteral("pass"));
        QCOMPARE(model.Endpoint(6)->password, QStringLiteral("pass"));
        QCOMPARE(model.Endpoint(11)->user, QStringLiteral("alice"));
        QCOMPARE(model.Endpoint(4)->host, QStringLiteral("2001:db8::1"));
        QCOMPARE(model.Endpoint(7)->kind, ProxyTypeSocks4a);
        QCOMPARE(model.Endpoint(8)->kind, ProxyTypeSocks5);
        QCOMPARE(model.Endpoint(12)->kind, ProxyTypeTls);
    }

    void summaryTextIsExact() {
        ProxyListModel model;
        testsupport::MessageBoxRecorder boxes;
        QVERIFY(ImportListFile(model, WriteFile("10.0.0.1:80\n10.0.0.1:80\n10.0.0.3:0\n10.0.0.4:81\n"), true,
                               true, false));
        QCOMPARE(boxes.Texts(), QStringList{QStringLiteral("代理服务器信息共4条，其中\n"
                                                           "  成功加入：  2条\n"
                                                           "  重复项目：  1条\n"
                                                           "  错误项目：  1条")});
        QCOMPARE(boxes.Shown().at(0).flags & 0xF, unsigned(MB_OK));
    }

    void rejectedFirstLineKeepsTheList_data() {
        QTest::addColumn<bool>("keepOldList");
        QTest::addColumn<bool>("downloaded");
        QTest::newRow("keep old list") << true << false;
        QTest::newRow("replace the list") << false << false;
        QTest::newRow("downloaded, keep old list") << true << true;
        QTest::newRow("downloaded, replace the list") << false << true;
    }
    void rejectedFirstLineKeepsTheList() {
        QFETCH(bool, keepOldList);
        QFETCH(bool, downloaded);
        ProxyListModel model;
        Fill(model, {"10.9.9.1:80 ;first", "10.9.9.2:3128@HTTPS"});
        const QStringList before = RowTexts(model);
        UrlList urls;
        testsupport::MessageBoxRecorder boxes;
        const QString path = WriteFile(";ProxyList:http://127.0.0.1/more.txt\n"
                                       ";NewVersion:24版\n" +
                                       QByteArray("<td>no proxy</td>\n").repeated(20) +
                                       "10.0.0.1:80\n"
                                       ";ProxyList:http://127.0.0.1/after.txt\n");
        QVERIFY(!ImportListFile(model, path, keepOldList, true, false, &urls,
                                downloaded ? ListFileSource::Download : ListFileSource::ChosenFile));
        QCOMPARE(RowTexts(model), before);
        // The directives before the rejected line have taken effect, none after it.
        QCOMPARE(urls.urls, QStringList{"http://127.0.0.1/more.txt"});
        QCOMPARE(boxes.Texts(), (QStringList{QStringLiteral("新版本Tarnwick(24版)已经发布，请去下载"),
                                             downloaded ? kNotADownloadedList : NotAList(path)}));
        QCOMPARE(boxes.Shown().at(1).caption, QStringLiteral("错误"));
    }

    void rejectionIsSilentWithoutMessages() {
        ProxyListModel model;
        testsupport::MessageBoxRecorder boxes;
        QVERIFY(
            !ImportListFile(model, WriteFile("<html><body>not found</body></html>\n"), false, false, false));
        QCOMPARE(model.Count(), 0);
        QVERIFY(boxes.Shown().isEmpty());
    }

    void replacesOnlyOnceTheFirstLineIsAccepted() {
        ProxyListModel model;
        testsupport::MessageBoxRecorder boxes;
        Fill(model, {"10.9.9.1:80", "10.9.9.2:80"});
        // Nothing but comments: nothing to replace the list with, so it stays.
        QVERIFY(ImportListFile(model, WriteFile("; nothing here\n;ProxyList:http://127.0.0.1/x\n"), false,
                               false, false));
        QCOMPARE(model.Count(), 2);
        // An accepted file replaces the list; a row equal to an old one counts as added again.
        QVERIFY(ImportListFile(model, WriteFile("; header\n10.9.9.2:80\n10.0.0.7:8080@SOCKS4\n"), false,
                               false, false));
        QCOMPARE(RowTexts(model), (QStringList{"10.9.9.2:80", "10.0.0.7:8080@SOCKS4"}));
        // Keeping the old list adds to it.
        QVERIFY(ImportListFile(model, WriteFile("10.0.0.8:81\n10.9.9.2:80\n"), true, true, false));
        QCOMPARE(RowTexts(model), (QStringList{"10.9.9.2:80", "10.0.0.7:8080@SOCKS4", "10.0.0.8:81"}));
        QCOMPARE(boxes.Texts(), QStringList{Summary(2, 1, 1, 0)});
    }

    void favouriteChecksTheNewRows() {
        ProxyListModel model;
        testsupport::MessageBoxRecorder boxes;
        Fill(model, {"10.9.9.1:80"});
        QVERIFY(ImportListFile(model, WriteFile("10.0.0.1:80\n10.0.0.2:80\n"), true, false, true));
        QCOMPARE(model.Count(), 3);
        QVERIFY(!model.IsChecked(0));
        QVERIFY(model.IsChecked(1));
        QVERIFY(model.IsChecked(2));
        QCOMPARE(model.FavouriteCount(), 2);
    }

    void newVersionNotice_data() {
        QTest::addColumn<QByteArray>("directive");
        QTest::addColumn<bool>("notice");
        QTest::newRow("newer") << QByteArray(";NewVersion:24版") << true;
        QTest::newRow("lower case directive") << QByteArray(";newversion:24版") << true;
        QTest::newRow("indented, mixed case") << QByteArray("\t ;NEWversion:24版") << true;
        QTest::newRow("blank after the colon") << QByteArray(";NewVersion: 24版") << false;
        QTest::newRow("same version") << QByteArray(";NewVersion:23版") << false;
        QTest::newRow("older") << QByteArray(";NewVersion:22版") << false;
        QTest::newRow("longer than the same") << QByteArray(";NewVersion:23版b") << true;
        QTest::newRow("empty version") << QByteArray(";NewVersion:") << false;
        QTest::newRow("a digit above 2") << QByteArray(";NewVersion:3") << true;
        QTest::newRow("not the directive") << QByteArray(";New Version:24版") << false;
    }
    void newVersionNotice() {
        QFETCH(QByteArray, directive);
        QFETCH(bool, notice);
        ProxyListModel model;
        testsupport::MessageBoxRecorder boxes;
        // Shown even with messages off.
        QVERIFY(ImportListFile(model, WriteFile(directive + "\r\n10.0.0.1:80\r\n"), true, false, false));
        QCOMPARE(model.Count(), 1);
        if (!notice) {
            QVERIFY(boxes.Shown().isEmpty());
            return;
        }
        const QString version = QString::fromUtf8(directive.mid(directive.indexOf(':') + 1));
        QCOMPARE(boxes.Texts(),
                 QStringList{QStringLiteral("新版本Tarnwick(%1)已经发布，请去下载").arg(version)});
    }

    void versionComparesAsCodePage936Bytes() {
        // "版" is 0xB0 0xE6 in code page 936, which sorts above every ASCII byte, and a lead byte above
        // 0xB0 sorts higher still, whatever the characters' Unicode values say.
        QCOMPARE(ToCodePage936(QStringLiteral("23版")), QByteArray("23\xB0\xE6"));
        ProxyListModel model;
        testsupport::MessageBoxRecorder boxes;
        QVERIFY(ImportListFile(model, WriteFile(";NewVersion:23z\n;NewVersion:23\xE7\x89\x88\xE4\xB8\x80\n"),
                               true, false, false));
        QCOMPARE(boxes.Texts(), QStringList{QStringLiteral("新版本Tarnwick(23版一)已经发布，请去下载")});
        boxes.Clear();
        // "丁" (U+4E01) is below "版" (U+7248) in Unicode but 0xB6 0xA1 in code page 936, above 0xB0 0xE6.
        QVERIFY(ImportListFile(model, WriteFile(";NewVersion:23丁\n"), true, false, false));
        QCOMPARE(boxes.Texts(), QStringList{QStringLiteral("新版本Tarnwick(23丁)已经发布，请去下载")});
    }

    void listUrlDirective() {
        ProxyListModel model;
        testsupport::MessageBoxRecorder boxes;
        UrlList urls;
        urls.urls =
            QStringList{"http://127.0.0.1/proxy/proxy_update/proxy.txt", "http://Example.test/List.TXT"};
        QVERIFY(ImportListFile(model,
                               WriteFile(";ProxyList:  HTTP://EXAMPLE.TEST/list.txt  \n"
                                         ";proxylist:\thttp://127.0.0.1/new.txt \r\n"
                                         "10.0.0.1:80\n"
                                         ";PROXYLIST:http://127.0.0.1/NEW.txt\n"
                                         ";ProxyList:   \n"
                                         ";ProxyListe:http://127.0.0.1/not-a-directive\n"
                                         ";ProxyList:http://127.0.0.1/last.txt\n"),
                               true, false, false, &urls));
        // Trimmed, compared whole without regard to case, appended at the end; an empty one is dropped.
        QCOMPARE(urls.urls,
                 (QStringList{"http://127.0.0.1/proxy/proxy_update/proxy.txt", "http://Example.test/List.TXT",
                              "http://127.0.0.1/new.txt", "http://127.0.0.1/last.txt"}));
        // Without a URL list the directive is read and ignored.
        QVERIFY(ImportListFile(model, WriteFile(";ProxyList:http://127.0.0.1/x\n10.0.0.9:80\n"), true, false,
                               false));
        QCOMPARE(model.Count(), 2);
    }

    void listUrlGoesToTheDownloadSettings() {
        DownloadSettings settings;
        settings.LoadDownloadSettings();
        const QString builtIn = DownloadSettings::BuiltInListUrl();
        const QStringList offered = DownloadSettings::OfferedListUrls();
        QCOMPARE(settings.m_urlList, offered);
        ProxyListModel model;
        testsupport::MessageBoxRecorder boxes;
        QVERIFY(ImportListFile(model,
                               WriteFile(";ProxyList:" + builtIn.toUpper().toUtf8() +
                                         "\n;ProxyList:http://127.0.0.1/mirror.txt\n10.0.0.1:80\n"),
                               true, false, false, &settings));
        QCOMPARE(settings.m_urlList, (offered + QStringList{"http://127.0.0.1/mirror.txt"}));
        // Kept in memory until the settings are next saved.
        DownloadSettings stored;
        stored.LoadDownloadSettings();
        QCOMPARE(stored.m_urlList, offered);
    }

    void utf8FileWithChineseDescriptions_data() {
        QTest::addColumn<QByteArray>("prefix");
        QTest::newRow("without byte-order mark") << QByteArray();
        QTest::newRow("with byte-order mark") << QByteArray("\xEF\xBB\xBF");
    }
    void utf8FileWithChineseDescriptions() {
        QFETCH(QByteArray, prefix);
        ProxyListModel model;
        testsupport::MessageBoxRecorder boxes;
        const QByteArray text =
            QStringLiteral("10.0.0.1:80 ;北京 电信\r\n10.0.0.2:1080@SOCKS5 ;上海「联通」\r\n").toUtf8();
        QVERIFY(ImportListFile(model, WriteFile(prefix + text), true, false, false));
        QCOMPARE(RowTexts(model), (QStringList{QStringLiteral("10.0.0.1:80 ;北京 电信"),
                                               QStringLiteral("10.0.0.2:1080@SOCKS5 ;上海「联通」")}));
    }

    void codePage936FileWithChineseDescriptions() {
        ProxyListModel model;
        testsupport::MessageBoxRecorder boxes;
        // 北京 电信 and 广州 written in code page 936 (not valid UTF-8).
        const QByteArray beijingTelecom("\xB1\xB1\xBE\xA9 \xB5\xE7\xD0\xC5");
        const QByteArray guangzhou("\xB9\xE3\xD6\xDD");
        QCOMPARE(ToCodePage936(QStringLiteral("北京 电信")), beijingTelecom);
        const QByteArray file = ";NewVersion:24\xB0\xE6\r\n10.0.0.1:80 ;" + beijingTelecom +
                                "\r\n10.0.0.2:8080@HTTP ;" + guangzhou + "\r\n";
        QVERIFY(ImportListFile(model, WriteFile(file), true, false, false));
        QCOMPARE(RowTexts(model), (QStringList{QStringLiteral("10.0.0.1:80 ;北京 电信"),
                                               QStringLiteral("10.0.0.2:8080@HTTP ;广州")}));
        QCOMPARE(boxes.Texts(), QStringList{QStringLiteral("新版本Tarnwick(24版)已经发布，请去下载")});
    }

    void openFailure() {
        ProxyListModel model;
        Fill(model, {"10.9.9.1:80"});
        testsupport::MessageBoxRecorder boxes;
        const QString missing = m_dir.filePath(QStringLiteral("no such file.txt"));
        QVERIFY(!ImportListFile(model, missing, false, true, false));
        QCOMPARE(boxes.Texts(), QStringList{QStringLiteral("文件[%1]打开失败").arg(missing)});
        QCOMPARE(boxes.Shown().at(0).caption, QStringLiteral("错误"));
        QVERIFY(!ImportListFile(model, m_dir.path(), false, true, false));                // a folder
        QVERIFY(!ImportListFile(model, QStringLiteral("/dev/zero"), false, true, false)); // endless
        QCOMPARE(boxes.Texts().last(), QStringLiteral("文件[/dev/zero]打开失败"));
        QVERIFY(!ImportListFile(model, missing, false, false, false));
        QCOMPARE(boxes.Shown().size(), 3);
        QCOMPARE(model.Count(), 1);
    }

    void overlongAndBinaryLines() {
        ProxyListModel model;
        testsupport::MessageBoxRecorder boxes;
        // A line of several mebibytes without a line end, then proxies: the long line is one error.
        QByteArray file = "10.0.0.1:80\n" + QByteArray(3 << 20, 'x') + "\n10.0.0.2:80\n";
        QVERIFY(ImportListFile(model, WriteFile(file), true, true, false));
        QCOMPARE(RowTexts(model), (QStringList{"10.0.0.1:80", "10.0.0.2:80"}));
        QCOMPARE(boxes.Texts(), QStringList{Summary(3, 2, 0, 1)});

        // Bytes of every value, NULs included: no crash, and the list holds what parsed.
        QByteArray binary = "10.0.0.3:80\n";
        for (int i = 0; i < 1 << 16; ++i)
            binary.append(char((i * 7919) & 0xFF));
        model.ClearProxies();
        QVERIFY(ImportListFile(model, WriteFile(binary), true, false, false));
        QVERIFY(model.Count() >= 1);
        QCOMPARE(model.GetProxyText(0, false), QStringLiteral("10.0.0.3:80"));
    }
};
TARNWICK_TEST(TestImportListFile)

#include "tst_importlist.moc"
