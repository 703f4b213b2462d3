// The settings store against hostile files: damaged counts, saves killed half-way, files cut in
// their first lines, and things at the store's path that are no settings file at all. Every case
// runs on the real store file in a private configuration folder.
#include "common/FreshRegistry.h"
#include "common/MessageBoxRecorder.h"
#include "common/TestFiles.h"
#include "common/TestRegistry.h"

#include "download/DownloadSettings.h"
#include "platform/RegFileRegistry.h"
#include "settings/Profile.h"
#include "settings/SettingNames.h"
#include "verify/VerifyConfig.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using testsupport::readFile;
using testsupport::writeFile;

namespace {

const QString kKey = QStringLiteral("Software\\Quillmoor\\Tarnwick\\Test");

struct StoredValue {
    QString section;
    QString name;
    RegistryValue value;
};

// A store file as a save writes it, with the given values.
QByteArray savedStore(const QList<StoredValue>& values) {
    QTemporaryDir dir;
    RegFileRegistry reg(dir.filePath(QStringLiteral("model.reg")));
    for (const StoredValue& v : values)
        reg.setValue(RegistryRoot::CurrentUser, QStringLiteral("Software\\Quillmoor\\Tarnwick\\") + v.section,
                     v.name, v.value);
    reg.flush();
    return readFile(reg.filePath());
}

QByteArray savedStore(const QString& name, quint32 number) {
    return savedStore({{QStringLiteral("Test"), name, RegistryValue::fromDword(number)}});
}

QStringList entriesIn(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Another process holding a file locked with flock(1), as a save in progress holds its temporary file.
class FileHolder {
public:
    explicit FileHolder(const QString& path) {
        m_process.start(QStringLiteral("flock"),
                        {QStringLiteral("--exclusive"), QStringLiteral("--close"), path, QStringLiteral("-c"),
                         QStringLiteral("echo held; exec cat")});
    }
    ~FileHolder() {
        m_process.closeWriteChannel();
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    bool waitUntilHeld() {
        return m_process.waitForStarted(5000) && m_process.waitForReadyRead(5000) &&
               m_process.readAll().startsWith("held");
    }

private:
    QProcess m_process;
};

} // namespace

class TestStore : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::FreshRegistry> m_registry;

    QString storeFile() const { return m_registry->storeFile(); }
    QString storeFolder() const { return QFileInfo(storeFile()).absolutePath(); }

private Q_SLOTS:
    void init() { m_registry = std::make_unique<testsupport::FreshRegistry>(); }
    void cleanup() { m_registry.reset(); }

    // A damaged count of 2^31-1 reads only the numbered values that exist, in number order.
    void damagedCountsReadOnlyWhatExists_data() {
        QTest::addColumn<int>("count");
        QTest::newRow("largest count") << 0x7fffffff;
        QTest::newRow("count just above the entries") << 13;
        QTest::newRow("negative count") << -5;
    }
    void damagedCountsReadOnlyWhatExists() {
        QFETCH(int, count);
        const auto urlName = [](int i) { return settings::kOtherListUrl.arg(i, 2, 10, QLatin1Char('0')); };
        const QString a = QStringLiteral("http://a.test/a.txt");
        const QString b = QStringLiteral("http://b.test/b.txt");
        const QString c = QStringLiteral("http://c.test/c.txt");
        const QString& dl = settings::kDownloadSettings;
        const QString& ds = settings::kDestinationSites;
        const QString& fav = settings::kFavoriteSiteCount;
        const auto text = [](const char* t) { return RegistryValue::fromString(QString::fromUtf8(t)); };
        writeFile(storeFile(),
                  savedStore({{dl, settings::kOtherListUrlCount, RegistryValue::fromDword(quint32(count))},
                              {dl, urlName(12), RegistryValue::fromString(c)},
                              {dl, urlName(0), RegistryValue::fromString(a)},
                              {dl, urlName(5), RegistryValue::fromString(b)},
                              {dl, QStringLiteral("Proxy File List URL (5)"), RegistryValue::fromString(c)},
                              {ds, fav, RegistryValue::fromDword(quint32(count))},
                              {ds, settings::kUnfavoriteSiteCount, RegistryValue::fromDword(quint32(count))},
                              {ds, settings::SiteUrlName(fav, 7), text("http://127.0.0.1/seven")},
                              {ds, settings::SiteVerifyStringName(fav, 7), text("7")},
                              {ds, settings::SiteUrlName(fav, 2), text("http://127.0.0.1/two")},
                              {ds, settings::SiteUrlName(settings::kUnfavoriteSiteCount, 4),
                               text("ftp://127.0.0.1/")}}));
        Registry::reset();
        QElapsedTimer clock;
        clock.start();
        DownloadSettings download;
        download.LoadDownloadSettings();
        VerifyConfig verify;
        verify.LoadVerifySettings();
        QVERIFY2(clock.elapsed() < 10000, "a damaged count must not walk every number");

        const QStringList lists = download.m_urlList.mid(DownloadSettings::OfferedListUrls().size());
        QStringList sites;
        for (const DestinationSite& site : verify.sites())
            sites << site.url;
        if (count < 0) {
            QVERIFY(lists.isEmpty());
            QCOMPARE(verify.sites(), DefaultDestinationSites()); // nothing enabled: the defaults
            return;
        }
        QCOMPARE(lists, (QStringList{a, b, c}));
        QCOMPARE(download.m_urlCount, 3);
        QCOMPARE(sites,
                 (QStringList{QStringLiteral("http://127.0.0.1/two"),
                              QStringLiteral("http://127.0.0.1/seven"), QStringLiteral("ftp://127.0.0.1/")}));
        QCOMPARE(verify.sites()[1].verifyString, QStringLiteral("7"));
    }

    // What saves killed half-way left is removed at load; a save still running keeps its file.
    void staleTemporaryFilesAreRemovedAtLoad() {
        writeFile(storeFile(), savedStore(QStringLiteral("v"), 1));
        const QString dir = storeFolder();
        const QByteArray partial = readFile(storeFile()).left(30);
        for (const char* name : {"registry.reg.tmp-4242", "registry.reg.tmp-1", "registry.reg.tmp-99999999"})
            writeFile(dir + QLatin1Char('/') + QLatin1String(name), partial);
        // Not the store's own pattern, or not a plain file: left alone.
        const QStringList foreign{QStringLiteral("registry.reg.tmp-12ab"),
                                  QStringLiteral("registry.reg.tmp-"), QStringLiteral("other.reg.tmp-77"),
                                  QStringLiteral("registry.reg.broken-1")};
        for (const QString& name : foreign)
            writeFile(dir + QLatin1Char('/') + name, partial);
        QTemporaryDir elsewhere;
        const QString target = elsewhere.filePath(QStringLiteral("precious"));
        writeFile(target, "keep me");
        QVERIFY(QFile::link(target, dir + QStringLiteral("/registry.reg.tmp-31337")));
        // One held by a live process, as a save in progress holds its own.
        const QString held = dir + QStringLiteral("/registry.reg.tmp-5555");
        writeFile(held, partial);
        FileHolder holder(held);
        QVERIFY(holder.waitUntilHeld());

        testsupport::MessageBoxRecorder boxes;
        RegFileRegistry reg(storeFile());
        QStringList expected = foreign;
        expected << QStringLiteral("registry.reg") << QStringLiteral("registry.reg.tmp-31337")
                 << QStringLiteral("registry.reg.tmp-5555");
        expected.sort();
        QStringList found = entriesIn(dir);
        found.sort();
        QCOMPARE(found, expected);
        QCOMPARE(readFile(target), QByteArray("keep me"));
        QCOMPARE(reg.queryValue(RegistryRoot::CurrentUser, kKey, QStringLiteral("v"))->number, 1u);
        QVERIFY(boxes.texts.isEmpty());
    }

    // A save's own temporary file leaves nothing behind once the save is done, and another store of
    // the same file loading meanwhile does not take it away.
    void savesLeaveNoTemporaryFile() {
        RegFileRegistry reg(storeFile());
        for (int i = 0; i < 20; ++i) {
            reg.setValue(RegistryRoot::CurrentUser, kKey, QStringLiteral("v"),
                         RegistryValue::fromDword(quint32(i)));
            QVERIFY(reg.flush());
        }
        QCOMPARE(entriesIn(storeFolder()), QStringList{QStringLiteral("registry.reg")});
    }

    // Processes that load the store while others save it (every load removes what killed saves left
    // behind) never make a save fail and never find a damaged store.
    void loadsOfOtherProcessesNeverFailASave() {
        {
            RegFileRegistry first(storeFile());
            first.setValue(RegistryRoot::CurrentUser, QStringLiteral("Software\\Quillmoor\\Tarnwick\\Race"),
                           QStringLiteral("Start"), RegistryValue::fromDword(1));
            QVERIFY(first.flush());
        }
        const QString peer = QStringLiteral(TARNWICK_STORE_RACE_PEER);
        std::vector<std::unique_ptr<QProcess>> readers;
        for (int i = 0; i < 3; ++i) {
            readers.push_back(std::make_unique<QProcess>());
            readers.back()->start(peer, {QStringLiteral("read"), storeFile()});
            QVERIFY(readers.back()->waitForStarted(5000));
        }
        std::vector<std::unique_ptr<QProcess>> writers;
        for (int i = 0; i < 2; ++i) {
            writers.push_back(std::make_unique<QProcess>());
            writers.back()->start(
                peer, {QStringLiteral("write"), storeFile(), QStringLiteral("2000"), QStringLiteral("15")});
            QVERIFY(writers.back()->waitForStarted(5000));
        }
        int saves = 0;
        int failedSaves = 0;
        for (const auto& writer : writers) {
            QVERIFY(writer->waitForFinished(30000));
            const QList<QByteArray> words = writer->readAllStandardOutput().simplified().split(' ');
            QCOMPARE(words.size(), 4);
            saves += words[1].toInt();
            failedSaves += words[3].toInt();
        }
        int loads = 0;
        int damagedLoads = 0;
        for (const auto& reader : readers) {
            reader->closeWriteChannel();
            QVERIFY(reader->waitForFinished(10000));
            const QList<QByteArray> words = reader->readAllStandardOutput().simplified().split(' ');
            QCOMPARE(words.size(), 4);
            loads += words[1].toInt();
            damagedLoads += words[3].toInt();
        }
        qInfo("%d saves and %d loads side by side", saves, loads);
        QVERIFY(saves >= 500);
        QCOMPARE(failedSaves, 0);
        QCOMPARE(damagedLoads, 0);
        QCOMPARE(entriesIn(storeFolder()), QStringList{QStringLiteral("registry.reg")});
    }

    // A file cut within the first two lines a save writes is damaged, not an empty store.
    void cutWithinTheFirstTwoLinesIsSetAside() {
        const QByteArray good = savedStore(QStringLiteral("v"), 7);
        const qsizetype secondLineEnd = good.indexOf('\n', good.indexOf('\n') + 1) + 1;
        QVERIFY(secondLineEnd > 40);
        testsupport::MessageBoxRecorder boxes;
        for (qsizetype cut = 0; cut <= secondLineEnd; ++cut) {
            writeFile(storeFile(), good.left(cut));
            QString aside;
            {
                RegFileRegistry reg(storeFile(), 60000);
                aside = reg.setAsideFilePath();
                QVERIFY2(!aside.isEmpty(), QByteArray::number(cut).constData());
                reg.setValue(RegistryRoot::CurrentUser, kKey, QStringLiteral("new"),
                             RegistryValue::fromDword(1));
                QVERIFY(reg.flush());
            }
            QCOMPARE(readFile(aside), good.left(cut)); // kept as it was, not overwritten
            QFile::remove(aside);
            QFile::remove(storeFile());
        }
        QTRY_COMPARE(boxes.texts.size(), int(secondLineEnd + 1));
    }

    // Only a regular file of sane size is read; anything else is kept aside, said once, and never
    // blocks or fills the memory.
    void onlyARegularFileOfSaneSizeIsRead_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << QStringLiteral("fifo");
        QTest::newRow("link to /dev/zero") << QStringLiteral("zero");
        QTest::newRow("dangling link") << QStringLiteral("dangling");
        QTest::newRow("2 GB sparse file") << QStringLiteral("huge");
        QTest::newRow("just above the limit") << QStringLiteral("limit");
    }
    void onlyARegularFileOfSaneSizeIsRead() {
        QFETCH(QString, kind);
        QDir().mkpath(storeFolder());
        const QByteArray path = QFile::encodeName(storeFile());
        qint64 size = -1;
        if (kind == QLatin1String("fifo")) {
            QVERIFY(::mkfifo(path.constData(), 0600) == 0);
        } else if (kind == QLatin1String("zero")) {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), storeFile()));
        } else if (kind == QLatin1String("dangling")) {
            QVERIFY(QFile::link(storeFolder() + QStringLiteral("/gone.reg"), storeFile()));
        } else {
            size =
                kind == QLatin1String("huge") ? 2LL * 1024 * 1024 * 1024 : RegFileRegistry::kMaxFileBytes + 1;
            writeFile(storeFile(), savedStore(QStringLiteral("v"), 1).left(60));
            QFile sparse(storeFile());
            QVERIFY(sparse.resize(size));
        }
        testsupport::MessageBoxRecorder boxes;
        QElapsedTimer clock;
        clock.start();
        {
            RegFileRegistry reg(storeFile(), 10);
            QVERIFY2(clock.elapsed() < 5000, "the store is refused before it is read");
            QVERIFY(!reg.setAsideFilePath().isEmpty());
            QVERIFY(!reg.isReadOnly());
            const QFileInfo aside(reg.setAsideFilePath());
            if (kind == QLatin1String("zero") || kind == QLatin1String("dangling"))
                QVERIFY(aside.isSymLink()); // the link itself, where it pointed untouched
            if (size > 0)
                QCOMPARE(aside.size(), size);
            QTRY_COMPARE(boxes.texts.size(), 1);
            QVERIFY(boxes.texts.first().contains(aside.fileName()));
            reg.setValue(RegistryRoot::CurrentUser, kKey, QStringLiteral("new"), RegistryValue::fromDword(1));
            QVERIFY(reg.flush());
        }
        QVERIFY(!QFileInfo::exists(storeFolder() + QStringLiteral("/gone.reg")));
        RegFileRegistry again(storeFile());
        QVERIFY(again.setAsideFilePath().isEmpty());
        QCOMPARE(again.queryValue(RegistryRoot::CurrentUser, kKey, QStringLiteral("new"))->number, 1u);
        for (const QString& name : entriesIn(storeFolder()))
            if (name.contains(QLatin1String(".broken-")))
                QFile::remove(storeFolder() + QLatin1Char('/') + name);
    }

    // A link to a store elsewhere (a folder of dotfiles) is still read through.
    void aLinkToARegularStoreIsRead() {
        QTemporaryDir elsewhere;
        const QString real = elsewhere.filePath(QStringLiteral("registry.reg"));
        writeFile(real, savedStore(QStringLiteral("v"), 3));
        QDir().mkpath(storeFolder());
        QVERIFY(QFile::link(real, storeFile()));
        testsupport::MessageBoxRecorder boxes;
        RegFileRegistry reg(storeFile());
        QVERIFY(reg.setAsideFilePath().isEmpty());
        QCOMPARE(reg.queryValue(RegistryRoot::CurrentUser, kKey, QStringLiteral("v"))->number, 3u);
        QVERIFY(boxes.texts.isEmpty());
    }
};
TARNWICK_TEST(TestStore)

#include "tst_store.moc"
