// The site key against a real key file: a key that is lost, replaced or cannot be used never turns
// a sealed password into a password, never loses it for good and never goes unsaid.
#include "common/FreshRegistry.h"
#include "common/MessageBoxRecorder.h"
#include "common/TestFiles.h"
#include "common/TestRegistry.h"
#include "store/SiteStoreSteps.h"

#include "settings/Profile.h"
#include "settings/SettingNames.h"
#include "verify/SitePasswordVault.h"
#include "verify/VerifyConfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::readFile;
using testsupport::writeFile;

namespace {

const QString kUrl = QStringLiteral("http://alice:s3cr:et@127.0.0.1:81/a?x=1");
const QString kPassword = QStringLiteral("s3cr:et");

} // namespace

class TestSiteKey : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::FreshRegistry> m_registry;
    std::unique_ptr<QTemporaryDir> m_data;

    QString keyFile() const { return SitePasswordVault::KeyFilePath(); }

private Q_SLOTS:
    void init() {
        m_registry = std::make_unique<testsupport::FreshRegistry>();
        m_data = std::make_unique<QTemporaryDir>();
        qputenv("XDG_DATA_HOME", m_data->path().toUtf8());
        SitePasswordVault::ResetUserWarning();
    }
    void cleanup() {
        m_registry.reset();
        SitePasswordVault::ResetUserWarning();
    }

    // With the key deleted or replaced, a sealed password stays stored as it is, is never taken
    // for the password, and comes back when the old key does.
    void aLostKeyKeepsTheSealedPasswords_data() {
        QTest::addColumn<QString>("loss");
        QTest::newRow("key deleted") << QStringLiteral("deleted");
        QTest::newRow("key replaced by another") << QStringLiteral("replaced");
    }
    void aLostKeyKeepsTheSealedPasswords() {
        QFETCH(QString, loss);
        sitestore::SaveSite(kUrl);
        const QString sealed = sitestore::StoredUrl();
        QVERIFY(sealed.contains(QStringLiteral("{sb1}")));
        const QByteArray oldKey = readFile(keyFile());
        QVERIFY(QFile::remove(keyFile()));
        if (loss == QLatin1String("replaced"))
            sitestore::SaveSite(QStringLiteral("http://bob:other@127.0.0.1/")); // makes a new key
        sitestore::SaveSite(sealed);                                            // as loaded: the sealed text

        testsupport::MessageBoxRecorder boxes;
        VerifyConfig config;
        config.LoadVerifySettings();
        QCOMPARE(config.sites().first().url, sealed);
        config.SaveVerifySettings();
        config.SaveVerifySettings();
        QCOMPARE(sitestore::StoredUrl(), sealed); // not sealed again under the new key
        VerifyConfig again;
        again.LoadVerifySettings();
        QCOMPARE(boxes.texts.size(), 1); // once per run
        QVERIFY2(boxes.texts.first().contains(QStringLiteral("无法读取已保存的站点密码")),
                 qPrintable(boxes.texts.first()));
        QVERIFY(!boxes.texts.first().contains(kPassword));

        writeFile(keyFile(), oldKey);
        QFile::setPermissions(keyFile(), QFile::ReadOwner | QFile::WriteOwner);
        QCOMPARE(sitestore::LoadedUrl(), kUrl);
    }

    // A key file that cannot be used: the password is not stored readable, the file is left as it
    // is, and the user is told once.
    void anUnusableKeyIsRefusedAndSaid_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("folder") << QStringLiteral("folder");
        QTest::newRow("dangling link") << QStringLiteral("dangling");
        QTest::newRow("link to a good key") << QStringLiteral("link");
        QTest::newRow("wrong size") << QStringLiteral("short");
        QTest::newRow("readable by the group") << QStringLiteral("group");
        QTest::newRow("readable by others") << QStringLiteral("others");
        QTest::newRow("owned by another user") << QStringLiteral("owner");
        QTest::newRow("unreadable") << QStringLiteral("unreadable");
    }
    void anUnusableKeyIsRefusedAndSaid() {
        QFETCH(QString, kind);
        QTemporaryDir elsewhere;
        const QString goodKey = elsewhere.filePath(QStringLiteral("good.key"));
        writeFile(goodKey, QByteArray(32, '\x11'));
        QFile::setPermissions(goodKey, QFile::ReadOwner | QFile::WriteOwner);
        const QString target = elsewhere.filePath(QStringLiteral("planted.key"));
        QDir().mkpath(QFileInfo(keyFile()).absolutePath());
        const QByteArray native = QFile::encodeName(keyFile());
        if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(keyFile()));
        } else if (kind == QLatin1String("dangling")) {
            QVERIFY(QFile::link(target, keyFile()));
        } else if (kind == QLatin1String("link")) {
            QVERIFY(QFile::link(goodKey, keyFile()));
        } else {
            writeFile(keyFile(), QByteArray(kind == QLatin1String("short") ? 31 : 32, '\x22'));
            const int modes = kind == QLatin1String("group")        ? 0640
                              : kind == QLatin1String("others")     ? 0604
                              : kind == QLatin1String("unreadable") ? 0000
                                                                    : 0600;
            QVERIFY(::chmod(native.constData(), mode_t(modes)) == 0);
            if (kind == QLatin1String("owner")) {
                if (::geteuid() != 0)
                    QSKIP("only root can give a file to another user");
                QVERIFY(::chown(native.constData(), 65534, 65534) == 0);
            }
            if (kind == QLatin1String("unreadable") && ::geteuid() == 0)
                QSKIP("permissions do not bind root");
        }
        const int modeBefore = sitestore::Mode(keyFile());
        const QByteArray bytesBefore = readFile(keyFile());

        testsupport::MessageBoxRecorder boxes;
        sitestore::SaveSite(kUrl);
        sitestore::SaveSite(kUrl);
        const QString stored = sitestore::StoredUrl();
        QCOMPARE(stored, QStringLiteral("http://alice:@127.0.0.1:81/a?x=1")); // dropped, never readable
        QVERIFY(!readFile(m_registry->storeFile()).contains(kPassword.toUtf8()));
        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY2(boxes.texts.first().contains(QStringLiteral("无法使用站点密码的密钥文件")),
                 qPrintable(boxes.texts.first()));
        QVERIFY(boxes.texts.first().contains(keyFile()));
        // The file is left exactly as it was; nothing is created through a link.
        QCOMPARE(sitestore::Mode(keyFile()), modeBefore);
        QCOMPARE(readFile(keyFile()), bytesBefore);
        QVERIFY(!QFileInfo::exists(target));
    }

    // A sealed password does not open under a key that may not be used, even the right one.
    void theRightKeyWithOpenModesIsRefusedToo() {
        sitestore::SaveSite(kUrl);
        const QString sealed = sitestore::StoredUrl();
        QVERIFY(::chmod(QFile::encodeName(keyFile()).constData(), 0644) == 0);
        testsupport::MessageBoxRecorder boxes;
        QCOMPARE(sitestore::LoadedUrl(), sealed);
        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY(boxes.texts.first().contains(QStringLiteral("可被其他用户读取")));
        QVERIFY(::chmod(QFile::encodeName(keyFile()).constData(), 0600) == 0);
        QCOMPARE(sitestore::LoadedUrl(), kUrl);
    }

    void aNewKeyIsPrivate() {
        sitestore::SaveSite(kUrl);
        QCOMPARE(sitestore::Mode(keyFile()), 0600);
        QCOMPARE(QFileInfo(keyFile()).size(), 32);
        QVERIFY(!QFileInfo(keyFile()).isSymLink());
    }

    // A password in the clear from an older store is still a password, sealed at the next save.
    void aPlainPasswordOfAnOlderStoreIsReadAndSealed() {
        WriteProfileInt(settings::kDestinationSites, settings::kFavoriteSiteCount, 1);
        WriteProfileString(settings::kDestinationSites,
                           settings::SiteUrlName(settings::kFavoriteSiteCount, 0), kUrl);
        testsupport::MessageBoxRecorder boxes;
        VerifyConfig config;
        config.LoadVerifySettings();
        QCOMPARE(config.sites().first().url, kUrl);
        config.SaveVerifySettings();
        QVERIFY(sitestore::StoredUrl().contains(QStringLiteral("{sb1}")));
        QCOMPARE(sitestore::LoadedUrl(), kUrl);
        QVERIFY(boxes.texts.isEmpty());
    }
};
TARNWICK_TEST(TestSiteKey)

#include "tst_sitekey.moc"
