#include "common/TestFiles.h"
#include "common/TestRegistry.h"

#include "GSettingsTestEnvironment.h"
#include "common/MessageBoxRecorder.h"
#include "sysproxy/KdeSystemProxy.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace sysproxytest;
using testsupport::MessageBoxRecorder;

using testsupport::readFile;
using testsupport::writeFile;

namespace {

// A kioslaverc as Plasma leaves it, with groups and keys the program must not disturb.
const QByteArray kExisting = "[$Version]\n"
                             "update_info=kioslave.upd:kf5_ProxyType_rename\n"
                             "\n"
                             "[Notification Messages]\n"
                             "WarnOnLeaveSSLMode=false\n"
                             "\n"
                             "[Proxy Settings]\n"
                             "# set by the user\n"
                             "NoProxyFor=localhost,127.0.0.1,.intranet.test\n"
                             "Proxy Config Script=\n"
                             "ReversedException=false\n"
                             "httpProxy=http://old.proxy.test 8080\n"
                             "ProxyType=0\n"
                             "\n"
                             "[Proxy Settings][Nested]\n"
                             "httpProxy=keep me\n"
                             "\n"
                             "[Cache Settings]\n"
                             "MaxCacheSize=51200\n";

struct stat statOf(const QString& path) {
    struct stat info{};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info;
}

// A kioslaverc with the given bytes, in a folder of its own that goes when the test ends.
struct TempKioslaverc {
    // All members are initialised before this body runs, so path can be used here although it is
    // declared further down.
    explicit TempKioslaverc(const QByteArray& bytes) { writeFile(path, bytes); }
    // dir must stay above path: members are initialised in the order of their declaration, and
    // path is built from the folder dir has made. The folder goes with this object, so a reference
    // to path is good only as long as the object lives.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kioslaverc"));
};

// A process that the test stops whatever way the test ends.
class ChildProcess : public QProcess {
public:
    // A failed QVERIFY returns from the test function at once, so the stop has to sit in a
    // destructor to be reached on that way out too. Waiting after the kill lets the process end
    // before the QProcess base is destroyed, which would otherwise warn that it is still running.
    ~ChildProcess() override {
        kill();
        waitForFinished();
    }
};

} // namespace

// The KDE backend on a real kioslaverc, and its D-Bus notice on a private session bus.
class TestKdeSystemProxy : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void writeKeepsEverythingElse() {
        const TempKioslaverc rc(kExisting);
        const QString& path = rc.path;
        KdeSystemProxy proxy(path);
        // An address without a kind stands for http, https and ftp together and leaves socks
        // empty. Of these keys only httpProxy is in the group already, so it changes where it
        // stands; the other three are added after ProxyType, the group's last line, and before the
        // blank line that ends the group.
        QVERIFY(proxy.WriteProxyServer(QStringLiteral("10.0.0.1:3128")));
        // ProxyType exists, so 0 becomes 1 in place and the order of the lines stays the same.
        QVERIFY(proxy.WriteProxyEnable(1));
        // The whole file is compared, so a moved comment, a lost blank line or a change to
        // httpProxy in the nested group would show. That group's header begins with the same
        // words, and must still count as a different group.
        QCOMPARE(readFile(path), QByteArray("[$Version]\n"
                                            "update_info=kioslave.upd:kf5_ProxyType_rename\n"
                                            "\n"
                                            "[Notification Messages]\n"
                                            "WarnOnLeaveSSLMode=false\n"
                                            "\n"
                                            "[Proxy Settings]\n"
                                            "# set by the user\n"
                                            "NoProxyFor=localhost,127.0.0.1,.intranet.test\n"
                                            "Proxy Config Script=\n"
                                            "ReversedException=false\n"
                                            "httpProxy=http://10.0.0.1 3128\n"
                                            "ProxyType=1\n"
                                            "httpsProxy=http://10.0.0.1 3128\n"
                                            "ftpProxy=http://10.0.0.1 3128\n"
                                            "socksProxy=\n"
                                            "\n"
                                            "[Proxy Settings][Nested]\n"
                                            "httpProxy=keep me\n"
                                            "\n"
                                            "[Cache Settings]\n"
                                            "MaxCacheSize=51200\n"));
    }

    // Files as people and older tools leave them: each is edited in place and nothing else of it
    // changes, byte for byte.
    void oddFilesSurviveAnEdit_data() {
        // Each row is put through the same two writes, a socks-only server and then enable 1. The
        // wanted result is therefore the same everywhere: three empty keys, one socks address and
        // ProxyType=1. The rows differ in where those lines must land.
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        // Added lines must take the line ends of the file: the three new keys end in CRLF like the
        // lines around them.
        QTest::newRow("CRLF line ends")
            << QByteArray("[General]\r\nfoo=bar\r\n\r\n[Proxy Settings]\r\nProxyType=0\r\n"
                          "httpProxy=http://old.test 1\r\n")
            << QByteArray("[General]\r\nfoo=bar\r\n\r\n[Proxy Settings]\r\nProxyType=1\r\nhttpProxy=\r\n"
                          "httpsProxy=\r\nftpProxy=\r\nsocksProxy=socks://10.0.0.1 1080\r\n");
        // The missing line end at the end of the file is kept as well. ProxyType=0 gets one since
        // lines now follow it, and the new last line, socksProxy, goes without.
        QTest::newRow("no final line end")
            << QByteArray("[General]\nfoo=bar\n\n[Proxy Settings]\nProxyType=0")
            << QByteArray("[General]\nfoo=bar\n\n[Proxy Settings]\nProxyType=1\nhttpProxy=\nhttpsProxy=\n"
                          "ftpProxy=\nsocksProxy=socks://10.0.0.1 1080");
        // With no group to edit, a blank line and the group header are added at the end. ProxyType
        // comes last here because the enable flag is written after the server keys; in the rows
        // above it was already present and kept its place.
        QTest::newRow("no final line end, no proxy group")
            << QByteArray("[General]\nfoo=bar")
            << QByteArray("[General]\nfoo=bar\n\n[Proxy Settings]\nhttpProxy=\nhttpsProxy=\nftpProxy=\n"
                          "socksProxy=socks://10.0.0.1 1080\nProxyType=1");
        // Each key is changed in whichever copy of the group holds it: httpProxy and ProxyType in
        // the first, socksProxy in the second. Keys found in neither, httpsProxy and ftpProxy, are
        // added to the last copy.
        QTest::newRow("group twice")
            << QByteArray("[Proxy Settings]\nhttpProxy=http://a.test 1\nProxyType=0\n\n[Other]\nx=1\n\n"
                          "[Proxy Settings]\nsocksProxy=socks://b.test 2\n")
            << QByteArray("[Proxy Settings]\nhttpProxy=\nProxyType=1\n\n[Other]\nx=1\n\n"
                          "[Proxy Settings]\nsocksProxy=socks://10.0.0.1 1080\nhttpsProxy=\nftpProxy=\n");
        // The commented httpProxy line must not be taken for the key, although it comes first and
        // holds the same name. New keys go before the blank line that separates the group from the
        // next one.
        QTest::newRow("comments")
            << QByteArray("# written by hand\n[Proxy Settings]\n# httpProxy=http://commented.test 1\n"
                          "httpProxy=http://a.test 1\n\n[Other]\n#x=1\n")
            << QByteArray(
                   "# written by hand\n[Proxy Settings]\n# httpProxy=http://commented.test 1\n"
                   "httpProxy=\nhttpsProxy=\nftpProxy=\nsocksProxy=socks://10.0.0.1 1080\nProxyType=1\n\n"
                   "[Other]\n#x=1\n");
        // GBK and Latin-1 bytes that are no UTF-8, in other groups and in the proxy group itself.
        QTest::newRow("bytes that are no UTF-8")
            << QByteArray("[Notes]\nwhere=\xb1\xb1\xbe\xa9\n\n[Proxy Settings]\n# caf\xe9\n"
                          "NoProxyFor=\xb1\xb1\xbe\xa9.test\nProxyType=0\n\n[\xc9\xcf\xba\xa3]\nk=\xff\xfe\n")
            << QByteArray(
                   "[Notes]\nwhere=\xb1\xb1\xbe\xa9\n\n[Proxy Settings]\n# caf\xe9\n"
                   "NoProxyFor=\xb1\xb1\xbe\xa9.test\nProxyType=1\nhttpProxy=\nhttpsProxy=\nftpProxy=\n"
                   "socksProxy=socks://10.0.0.1 1080\n\n[\xc9\xcf\xba\xa3]\nk=\xff\xfe\n");
        // A suffix in brackets makes a different key, so httpProxy[$e] and ProxyType[de] stay as
        // they are and all five plain keys are added after them.
        QTest::newRow("flagged and localised keys are other keys")
            << QByteArray("[Proxy Settings]\nhttpProxy[$e]=$HTTP_PROXY\nProxyType[de]=0\n")
            << QByteArray("[Proxy Settings]\nhttpProxy[$e]=$HTTP_PROXY\nProxyType[de]=0\nhttpProxy=\n"
                          "httpsProxy=\nftpProxy=\nsocksProxy=socks://10.0.0.1 1080\nProxyType=1\n");
    }
    void oddFilesSurviveAnEdit() {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        const TempKioslaverc rc(before);
        const QString& path = rc.path;
        KdeSystemProxy proxy(path);
        // The server has to be written before the flag, since the rows that lack ProxyType expect
        // it after the four proxy keys.
        QVERIFY(proxy.WriteProxyServer(QStringLiteral("socks=10.0.0.1:1080")));
        QVERIFY(proxy.WriteProxyEnable(1));
        QCOMPARE(readFile(path), after);
        // Reading back shows that the edited file still parses, for instance that the two halves
        // of a split group are read as one.
        QCOMPARE(proxy.ReadProxyServer(), QStringLiteral("socks=10.0.0.1:1080"));
        QCOMPARE(proxy.ReadProxyEnable(), 1u);
    }

    // The file is replaced by a finished new one, never rewritten where it stands: a reader (or a
    // crash) sees the old file or the new one. The user's permissions stay, and a kioslaverc that
    // links elsewhere (a dotfile manager's) keeps its link.
    void fileIsReplacedAtomically() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("kioslaverc"));
        const QString oldName = dir.filePath(QStringLiteral("old"));
        writeFile(path, kExisting);
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0600), 0);
        // A hard link gives the old file a second name. A rewrite in place would show through it,
        // while a replacement leaves it with the old bytes. It also keeps the old inode in use, so
        // the new file cannot be given the same number by chance and the comparison below can be
        // relied on.
        QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(oldName).constData()), 0);
        const ino_t inode = statOf(path).st_ino;

        QVERIFY(KdeSystemProxy(path).WriteProxyEnable(1));
        QVERIFY(statOf(path).st_ino != inode);
        QCOMPARE(readFile(oldName), kExisting); // the old file was never touched
        QVERIFY(readFile(path).contains("\nProxyType=1\n"));
        // A new file would normally get its mode from the umask, so 0600 here means the mode was
        // carried over from the old file.
        QCOMPARE(statOf(path).st_mode & 0777, mode_t(0600));
        // Hidden files are listed too, so a temporary file left behind under a dotted name would
        // make this fail. The check has to come before the link and its target folder are set up,
        // because the link would add a name to the list.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{QStringLiteral("kioslaverc"), QStringLiteral("old")}));

        // The target lies in another folder than the link, so the backend must resolve the link
        // before it replaces anything. Replacing the path as given would turn the link into a
        // plain file and leave the target with its old contents.
        const QString target = dir.filePath(QStringLiteral("dotfiles/kioslaverc"));
        QVERIFY(QDir().mkpath(QFileInfo(target).absolutePath()));
        writeFile(target, kExisting);
        const QString link = dir.filePath(QStringLiteral("linked"));
        QVERIFY(QFile::link(target, link));
        QVERIFY(KdeSystemProxy(link).WriteProxyEnable(1));
        QVERIFY(QFileInfo(link).isSymLink());
        QVERIFY(readFile(target).contains("\nProxyType=1\n"));
    }

    // A kioslaverc that cannot be read or written: nothing is damaged, the write gives false, and
    // the user is told once, not at every switch.
    void unwritableFileIsReportedOnce_data() {
        // Both rows fail because of what kind of file is in the way, not because of permission
        // bits, so they fail for root as well. In the second row a plain file stands where the
        // parent folder would have to be.
        QTest::addColumn<QString>("relativePath");
        QTest::newRow("kioslaverc is a folder") << "kioslaverc";
        QTest::newRow("its folder cannot be made") << "plain-file/kioslaverc";
    }
    void unwritableFileIsReportedOnce() {
        QFETCH(QString, relativePath);
        // An earlier test or data row in this process may already have reported a failure, and
        // without this call the box expected below could be held back.
        SystemProxy::ForgetReportedWriteFailures();
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("kioslaverc")));
        writeFile(dir.filePath(QStringLiteral("plain-file")), "keep");
        const QString path = dir.filePath(relativePath);
        KdeSystemProxy proxy(path);
        MessageBoxRecorder boxes;
        QVERIFY(!proxy.WriteProxyServer(QStringLiteral("10.0.0.1:3128")));
        QVERIFY(!proxy.WriteProxyEnable(1));
        // A second object for the same path must stay silent too, which shows that the record of
        // what was reported does not belong to one object.
        QVERIFY(!KdeSystemProxy(path).WriteProxyEnable(0));
        // Three writes failed, and one box was shown.
        QCOMPARE(boxes.boxes.size(), 1);
        QVERIFY(boxes.boxes.first().startsWith(QStringLiteral("无法完成操作|")));
        QVERIFY(boxes.boxes.first().contains(path));
        QCOMPARE(readFile(dir.filePath(QStringLiteral("plain-file"))), QByteArray("keep"));
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("kioslaverc"))).isDir());
        // A file that cannot be read counts as proxy disabled, just as a missing one does.
        QCOMPARE(proxy.ReadProxyEnable(), 0u);
    }

    // KDE has no gopher proxy either: the proxies are cleared and the user is told.
    void gopherIsReported() {
        SystemProxy::ForgetReportedWriteFailures();
        const TempKioslaverc rc(kExisting);
        const QString& path = rc.path;
        KdeSystemProxy proxy(path);
        MessageBoxRecorder boxes;
        // The result is false although the file does change: the old httpProxy is emptied, so
        // traffic does not keep going to a server the user has just replaced. The flag write that
        // follows is an ordinary one and succeeds.
        QVERIFY(!proxy.WriteProxyServer(QStringLiteral("gopher=10.0.0.1:70")));
        QVERIFY(proxy.WriteProxyEnable(1));
        QCOMPARE(proxy.ReadProxyServer(), QString());
        QVERIFY(readFile(path).contains("\nhttpProxy=\n"));
        QCOMPARE(boxes.boxes.size(), 1);
        QVERIFY(boxes.boxes.first().startsWith(QStringLiteral("无法完成操作|")));
        // The box repeats the rejected server string, so the user can tell which setting was not
        // taken over.
        QVERIFY(boxes.boxes.first().contains(QStringLiteral("gopher=10.0.0.1:70")));
    }

    void forms_data() {
        // proxyServer is what gets written, lines are whole lines the file must then hold, and
        // readBack is what the backend must make of them again.
        QTest::addColumn<QString>("proxyServer");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("readBack");
        // Three equal addresses and no socks read back as the bare form, not as a list of three
        // kinds.
        QTest::newRow("bare") << "10.0.0.1:3128"
                              << QStringList{"httpProxy=http://10.0.0.1 3128",
                                             "httpsProxy=http://10.0.0.1 3128",
                                             "ftpProxy=http://10.0.0.1 3128", "socksProxy="}
                              << "10.0.0.1:3128";
        QTest::newRow("socks") << "socks=10.0.0.1:1080"
                               << QStringList{"httpProxy=", "httpsProxy=", "ftpProxy=",
                                              "socksProxy=socks://10.0.0.1 1080"}
                               << "socks=10.0.0.1:1080";
        QTest::newRow("https") << "https=10.0.0.1:443"
                               << QStringList{"httpProxy=", "httpsProxy=http://10.0.0.1 443",
                                              "ftpProxy=", "socksProxy="}
                               << "https=10.0.0.1:443";
        QTest::newRow("ftp") << "ftp=10.0.0.1:21"
                             << QStringList{"httpProxy=", "httpsProxy=", "ftpProxy=http://10.0.0.1 21",
                                            "socksProxy="}
                             << "ftp=10.0.0.1:21";
        // Different addresses are kept apart by kind and joined with a semicolon when read back.
        QTest::newRow("http and https")
            << "http=10.0.0.1:80;https=10.0.0.2:443"
            << QStringList{"httpProxy=http://10.0.0.1 80", "httpsProxy=http://10.0.0.2 443",
                           "ftpProxy=", "socksProxy="}
            << "http=10.0.0.1:80;https=10.0.0.2:443";
    }
    void forms() {
        QFETCH(QString, proxyServer);
        QFETCH(QStringList, lines);
        QFETCH(QString, readBack);
        const TempKioslaverc rc(kExisting);
        const QString& path = rc.path;
        KdeSystemProxy proxy(path);
        QVERIFY(proxy.WriteProxyServer(
            QStringLiteral("http=9.9.9.1:1;https=9.9.9.2:2;ftp=9.9.9.3:3;socks=9.9.9.4:4")));
        QVERIFY(proxy.WriteProxyServer(proxyServer));
        QVERIFY(proxy.WriteProxyEnable(1));
        const QStringList written = QString::fromUtf8(readFile(path)).split(QLatin1Char('\n'));
        // The list holds whole lines, so "httpProxy=" matches only a line with an empty value and
        // not one that merely starts that way.
        for (const QString& line : lines)
            QVERIFY2(written.contains(line), qPrintable(line));
        QVERIFY(written.contains(QStringLiteral("ProxyType=1")));
        QCOMPARE(proxy.ReadProxyServer(), readBack);
        QCOMPARE(proxy.ReadProxyEnable(), 1u);
        // A new object has nothing but the file to go by, so this rules out an answer remembered
        // from the write.
        QCOMPARE(KdeSystemProxy(path).ReadProxyServer(), readBack);
    }

    void noneKeepsLastServer() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("kioslaverc"));
        KdeSystemProxy proxy(path); // no file yet
        QCOMPARE(proxy.ReadProxyServer(), QString());
        QCOMPARE(proxy.ReadProxyEnable(), 0u);
        // The first write has to create the file; until then, reading gives an empty server and 0.
        QVERIFY(proxy.WriteProxyServer(QStringLiteral("socks=10.0.0.1:1080")));
        QVERIFY(proxy.WriteProxyEnable(1));
        // An empty server is not stored over the last one. Together with the flag 0 it switches
        // the proxy off and leaves the address in the file, so it can be read again below.
        QVERIFY(proxy.WriteProxyServer(QString()));
        QVERIFY(proxy.WriteProxyEnable(0));
        QVERIFY(readFile(path).contains("\nProxyType=0\n"));
        QCOMPARE(proxy.ReadProxyServer(), QStringLiteral("socks=10.0.0.1:1080"));
        QCOMPARE(proxy.ReadProxyEnable(), 0u);
    }

    // Values written by Plasma itself, in its older and newer spellings.
    void readsPlasmaValues_data() {
        // group is only the body of the proxy group; the test puts the header in front of it.
        QTest::addColumn<QByteArray>("group");
        QTest::addColumn<QString>("proxyServer");
        QTest::addColumn<uint>("enable");
        QTest::newRow("space form") << QByteArray(
                                           "ProxyType=1\nhttpProxy=http://10.0.0.1 8080\n"
                                           "httpsProxy=http://10.0.0.1 8080\nftpProxy=http://10.0.0.1 8080\n")
                                    << "10.0.0.1:8080" << 1u;
        // The port may follow a colon instead of a space. Http and socks without https and ftp
        // give the form that names each kind.
        QTest::newRow("colon form") << QByteArray("ProxyType=1\nhttpProxy=http://10.0.0.1:8080\n"
                                                  "socksProxy=socks://10.0.0.2:1080\n")
                                    << "http=10.0.0.1:8080;socks=10.0.0.2:1080" << 1u;
        // Only type 1 counts as enabled. The server is still read, so a type of 2 hides no
        // address.
        QTest::newRow("PAC type reads as disabled")
            << QByteArray("ProxyType=2\nhttpProxy=http://10.0.0.1 8080\n") << "http=10.0.0.1:8080" << 0u;
        // The carriage return must not become part of the port or of the type, or 8080 and 1 would
        // not be recognised.
        QTest::newRow("CRLF line ends")
            << QByteArray("ProxyType=1\r\nhttpProxy=http://10.0.0.1 8080\r\n") << "http=10.0.0.1:8080" << 1u;
        // The value is a variable name without a port. It is returned as the host with port 0, not
        // looked up in the environment.
        QTest::newRow("environment type reads as disabled")
            << QByteArray("ProxyType=4\nhttpProxy=HTTP_PROXY\n") << "http=HTTP_PROXY:0" << 0u;
    }
    void readsPlasmaValues() {
        QFETCH(QByteArray, group);
        QFETCH(QString, proxyServer);
        QFETCH(uint, enable);
        // The httpProxy in the group before is a decoy: a search for the key that ignored groups
        // would return no.test.
        const TempKioslaverc rc("[Other]\nhttpProxy=http://no.test 1\n\n[Proxy Settings]\n" + group);
        const QString& path = rc.path;
        KdeSystemProxy proxy(path);
        QCOMPARE(proxy.ReadProxyServer(), proxyServer);
        QCOMPARE(proxy.ReadProxyEnable(), enable);
    }

    void defaultPathFollowsXdgConfigHome() {
        // XDG_CONFIG_HOME must be set while this runs, since the expected path is built from it
        // directly.
        QCOMPARE(KdeSystemProxy().KioslavercPath(), qEnvironmentVariable("XDG_CONFIG_HOME") + "/kioslaverc");
    }

    // Chromium reads ~/.config/kioslaverc whatever XDG_CONFIG_HOME says: a switch writes it as
    // well when it is another file, editing what the user has there, and writes one file once
    // when both names lead to it.
    void kioslavercWhereChromiumReadsIt_data() {
        QTest::addColumn<QString>("xdgConfigHome"); // below the temporary HOME; "-" unset
        QTest::addColumn<bool>("homeConfigIsLink"); // ~/.config a symbolic link to $XDG_CONFIG_HOME
        QTest::addColumn<int>("files");
        QTest::newRow("moved configuration folder") << "xdg-config" << false << 2;
        QTest::newRow("the same folder") << ".config" << false << 1;
        QTest::newRow("the same folder, written oddly") << ".config/../.config/" << false << 1;
        QTest::newRow("XDG_CONFIG_HOME unset") << "-" << false << 1;
        QTest::newRow("~/.config links to it") << "xdg-config" << true << 1;
    }
    void kioslavercWhereChromiumReadsIt() {
        QFETCH(QString, xdgConfigHome);
        QFETCH(bool, homeConfigIsLink);
        QFETCH(int, files);
        QTemporaryDir home;
        const QByteArray savedHome = qgetenv("HOME");
        const QByteArray savedXdg = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", home.path().toUtf8());
        if (xdgConfigHome == QLatin1String("-"))
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", home.filePath(xdgConfigHome).toUtf8());
        const QString xdgFolder = xdgConfigHome == QLatin1String("-")
                                      ? home.filePath(QStringLiteral(".config"))
                                      : home.filePath(xdgConfigHome);
        QVERIFY(QDir().mkpath(xdgFolder));
        if (homeConfigIsLink)
            QVERIFY(QFile::link(xdgFolder, home.filePath(QStringLiteral(".config"))));
        else
            QVERIFY(QDir().mkpath(home.filePath(QStringLiteral(".config"))));
        const QString homeFile = home.filePath(QStringLiteral(".config/kioslaverc"));
        const QString xdgFile = xdgFolder + QStringLiteral("/kioslaverc");
        writeFile(homeFile, kExisting); // the user's own file where Chromium looks

        KdeSystemProxy proxy;
        const QStringList written = proxy.KioslavercPaths();
        const bool wrote =
            proxy.WriteProxyServer(QStringLiteral("10.0.0.7:3128")) && proxy.WriteProxyEnable(1);
        qputenv("HOME", savedHome);
        qputenv("XDG_CONFIG_HOME", savedXdg);
        QVERIFY(wrote);

        QCOMPARE(written.size(), files);
        for (const QString& path : {homeFile, xdgFile}) {
            const QByteArray text = readFile(path);
            QVERIFY2(text.contains("ProxyType=1\n"), text.constData());
            QCOMPARE(text.count("httpProxy=http://10.0.0.7 3128\n"), 1);
        }
        const QByteArray chromiumReads = readFile(homeFile);
        QVERIFY(
            chromiumReads.contains("WarnOnLeaveSSLMode=false\n")); // the user's file was edited, not replaced
        QVERIFY(chromiumReads.contains("NoProxyFor=localhost,127.0.0.1,.intranet.test\n"));
    }

    // GTK programs and Firefox on Plasma read the GNOME settings.
    void alsoWritesGnomeSettings() {
        QTemporaryDir dir;
        KdeSystemProxy proxy(dir.filePath(QStringLiteral("kioslaverc")));
        // Only https is set, so the host must turn up in the https schema of the GNOME settings.
        // The values compared below carry single quotes because they are in the text form
        // GSettings uses for strings.
        QVERIFY(proxy.WriteProxyServer(QStringLiteral("https=10.0.0.5:8443")));
        QVERIFY(proxy.WriteProxyEnable(1));
        QCOMPARE(GSettingsGet(QStringLiteral("org.gnome.system.proxy.https"), QStringLiteral("host")),
                 QStringLiteral("'10.0.0.5'"));
        QCOMPARE(GSettingsGet(QStringLiteral("org.gnome.system.proxy"), QStringLiteral("mode")),
                 QStringLiteral("'manual'"));
    }

    void announcesOnTheSessionBus() {
        ChildProcess bus;
        bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                  QStringLiteral("--print-address=1")});
        QVERIFY(bus.waitForStarted());
        while (!bus.canReadLine() && bus.waitForReadyRead(10000)) {
        }
        const QString address = QString::fromUtf8(bus.readLine()).trimmed();
        QVERIFY(!address.isEmpty());

        ChildProcess monitor;
        monitor.start(QStringLiteral("dbus-monitor"),
                      {QStringLiteral("--address"), address,
                       QStringLiteral("type='signal',interface='org.kde.KIO.Scheduler'")});
        QVERIFY(monitor.waitForStarted());

        // Qt keeps the first session bus it connects to for the whole process, so the notice is
        // sent by a child run of this executable that knows only the private bus.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
        env.insert(QStringLiteral("TARNWICK_TEST_PRIVATE_BUS"), address);
        env.insert(QStringLiteral("TARNWICK_TEST_ANNOUNCE_CHILD"), QStringLiteral("1"));
        const auto announceFromChild = [&env] {
            QProcess child;
            child.setProcessEnvironment(env);
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--class"), QStringLiteral("TestKdeAnnounce")});
            return child.waitForFinished(30000) && child.exitCode() == 0;
        };
        // The monitor may still be registering: announce until it has seen one notice.
        QByteArray seen;
        QElapsedTimer clock;
        clock.start();
        while (!seen.contains("reparseSlaveConfiguration") && clock.elapsed() < 20000) {
            QVERIFY(announceFromChild());
            monitor.waitForReadyRead(200);
            seen += monitor.readAllStandardOutput();
        }
        QVERIFY(seen.contains("path=/KIO/Scheduler"));
        QVERIFY(seen.contains("interface=org.kde.KIO.Scheduler"));
        QVERIFY(seen.contains("string \"\""));
    }
};
TARNWICK_TEST(TestKdeSystemProxy)

// The child side of announcesOnTheSessionBus: one notice on the session bus it was given.
class TestKdeAnnounce : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void announce() {
        // An ordinary run of all tests reaches this class too. Skipping there keeps it from
        // sending the notice on the user's own session bus.
        if (!qEnvironmentVariableIsSet("TARNWICK_TEST_ANNOUNCE_CHILD"))
            QSKIP("run by announcesOnTheSessionBus");
        QTemporaryDir dir;
        KdeSystemProxy(dir.filePath(QStringLiteral("kioslaverc"))).AnnounceChange();
        // The notice is only queued when AnnounceChange returns, and the process ends soon after.
        // Messages on one connection keep their order, so a reply to this later call means the bus
        // has already received the notice.
        QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"),
            QStringLiteral("GetId"))); // waits until the notice is out
    }
};
TARNWICK_TEST(TestKdeAnnounce)

#include "tst_KdeSystemProxy.moc"
