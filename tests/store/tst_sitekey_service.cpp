// The site key and the desktop's Secret Service, against a real gnome-keyring-daemon on a private
// session bus, a private bus without it and no bus at all: where the service runs the key leaves
// the data folder for it, and without one the key file serves exactly as before.
#include "common/FreshRegistry.h"
#include "common/MessageBoxRecorder.h"
#include "common/SecretServicePeer.h"
#include "common/TestFiles.h"
#include "common/TestRegistry.h"
#include "store/SiteStoreSteps.h"

#include "settings/Profile.h"
#include "settings/SettingNames.h"
#include "verify/SiteKeyService.h"
#include "verify/SitePasswordVault.h"
#include "verify/VerifyConfig.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <sys/stat.h>

using testsupport::readFile;
using testsupport::SecretServicePeer;
using testsupport::writeFile;

namespace {

const QString kUrl = QStringLiteral("http://alice:s3cr:et@127.0.0.1:81/a?x=1");
const QString kOtherUrl = QStringLiteral("http://bob:an0ther@127.0.0.1:82/");

QString keyFile() {
    return SitePasswordVault::KeyFilePath();
}

// The key the keyring holds for this key file, as secret-tool reads it back.
QByteArray keyInService(const SecretServicePeer& keyring) {
    return QByteArray::fromBase64(keyring.LookUp(QStringLiteral("key-file"), keyFile()).trimmed());
}

void useNoBus() {
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}

} // namespace

class TestSiteKeyService : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::FreshRegistry> m_registry;
    std::unique_ptr<QTemporaryDir> m_data;
    std::unique_ptr<QTemporaryDir> m_runtime;

    void startKeyring(SecretServicePeer& keyring) {
        QVERIFY2(keyring.Start(SecretServicePeer::WithKeyring), qPrintable(keyring.Log()));
        keyring.UseInThisProcess();
    }
    // The bus as a systemd user session offers it: only the socket $XDG_RUNTIME_DIR/bus.
    void offerAsRuntimeSocket(const SecretServicePeer& keyring) {
        QVERIFY(QFile::link(keyring.BusSocket(), m_runtime->filePath(QStringLiteral("bus"))));
        useNoBus();
    }

private Q_SLOTS:
    void init() {
        useNoBus();
        m_registry = std::make_unique<testsupport::FreshRegistry>();
        m_data = std::make_unique<QTemporaryDir>();
        m_runtime = std::make_unique<QTemporaryDir>();
        qputenv("XDG_DATA_HOME", m_data->path().toUtf8());
        qputenv("XDG_RUNTIME_DIR", m_runtime->path().toUtf8()); // no "bus" socket in it
        SitePasswordVault::ResetUserWarning();
        SiteKeyService::ForgetSlowService();
    }
    void cleanup() {
        useNoBus();
        m_registry.reset();
        SitePasswordVault::ResetUserWarning();
    }

    // No bus, a bus address that leads nowhere, or a bus without a Secret Service: the key file is
    // made, kept and used as it always was, and nobody is told anything.
    void withoutAServiceTheKeyFileServes_data() {
        QTest::addColumn<QString>("place");
        QTest::newRow("no session bus") << QStringLiteral("none");
        QTest::newRow("a bus address that leads nowhere") << QStringLiteral("gone");
        QTest::newRow("a bus without a Secret Service") << QStringLiteral("bus only");
    }
    void withoutAServiceTheKeyFileServes() {
        QFETCH(QString, place);
        SecretServicePeer bus;
        if (place == QLatin1String("gone")) {
            qputenv("DBUS_SESSION_BUS_ADDRESS",
                    "unix:path=" + QFile::encodeName(m_runtime->filePath(QStringLiteral("no-bus-here"))));
        } else if (place == QLatin1String("bus only")) {
            QVERIFY2(bus.Start(SecretServicePeer::BusOnly), qPrintable(bus.Log()));
            bus.UseInThisProcess();
        }
        QCOMPARE(SiteKeyService::Find(keyFile()).answer, SiteKeyService::Answer::Unavailable);

        testsupport::MessageBoxRecorder boxes;
        sitestore::SaveSite(kUrl);
        QVERIFY(sitestore::StoredUrl().contains(QStringLiteral("{sb1}")));
        QCOMPARE(sitestore::Mode(keyFile()), 0600);
        const QByteArray key = readFile(keyFile());
        QCOMPARE(key.size(), 32);
        QCOMPARE(sitestore::LoadedUrl(), kUrl);
        sitestore::SaveSite(kOtherUrl);
        QCOMPARE(sitestore::LoadedUrl(), kOtherUrl);
        QCOMPARE(readFile(keyFile()), key); // the same file key throughout
        QVERIFY(boxes.texts.isEmpty());
    }

    // The first use with the service running moves the file key there: what it sealed still opens,
    // the file is gone, and the service gives the same key back.
    void theFileKeyMovesIntoTheService_data() {
        QTest::addColumn<bool>("runtimeSocket");
        QTest::newRow("bus named by DBUS_SESSION_BUS_ADDRESS") << false;
        QTest::newRow("bus found at $XDG_RUNTIME_DIR/bus") << true;
    }
    void theFileKeyMovesIntoTheService() {
        QFETCH(bool, runtimeSocket);
        sitestore::SaveSite(kUrl); // no bus yet: sealed under a new key file
        const QString sealed = sitestore::StoredUrl();
        QVERIFY(sealed.contains(QStringLiteral("{sb1}")));
        const QByteArray fileKey = readFile(keyFile());
        QCOMPARE(fileKey.size(), 32);

        SecretServicePeer keyring;
        startKeyring(keyring);
        if (runtimeSocket)
            offerAsRuntimeSocket(keyring);
        testsupport::MessageBoxRecorder boxes;
        QCOMPARE(sitestore::LoadedUrl(), kUrl);
        QVERIFY(!QFileInfo::exists(keyFile()));
        QCOMPARE(keyInService(keyring), fileKey);

        sitestore::SaveSite(kOtherUrl); // sealed under the same key, now from the service
        QVERIFY(!QFileInfo::exists(keyFile()));
        QCOMPARE(sitestore::LoadedUrl(), kOtherUrl);
        QCOMPARE(SitePasswordVault::RevealSiteUrl(sealed), kUrl);
        QVERIFY(boxes.texts.isEmpty());
    }

    // With the service running from the start the key is made there and never written to a file.
    void aNewKeyIsMadeInTheServiceOnly() {
        SecretServicePeer keyring;
        startKeyring(keyring);
        sitestore::SaveSite(kUrl);
        QVERIFY(sitestore::StoredUrl().contains(QStringLiteral("{sb1}")));
        QVERIFY(!QFileInfo::exists(keyFile()));
        QCOMPARE(keyInService(keyring).size(), 32);
        QCOMPARE(sitestore::LoadedUrl(), kUrl);
        QVERIFY(!readFile(m_registry->storeFile()).contains("s3cr:et"));
    }

    // Passwords sealed while the service was away (under a new key file) still open once it is
    // back, beside those sealed under the service's key; that file is kept, as its key is another.
    void aKeyFileMadeWhileTheServiceWasAwayStillOpens() {
        SecretServicePeer keyring;
        startKeyring(keyring);
        sitestore::SaveSite(kUrl);
        const QString sealedInService = sitestore::StoredUrl();
        const QByteArray serviceKey = keyInService(keyring);

        useNoBus();
        testsupport::MessageBoxRecorder boxes;
        sitestore::SaveSite(kOtherUrl);
        const QByteArray fileKey = readFile(keyFile());
        QCOMPARE(fileKey.size(), 32);
        QCOMPARE(sitestore::LoadedUrl(), kOtherUrl);
        QVERIFY(boxes.texts.isEmpty());

        keyring.UseInThisProcess();
        QCOMPARE(sitestore::LoadedUrl(), kOtherUrl);
        QCOMPARE(SitePasswordVault::RevealSiteUrl(sealedInService), kUrl);
        QCOMPARE(readFile(keyFile()), fileKey);
        QCOMPARE(keyInService(keyring), serviceKey);
        QVERIFY(boxes.texts.isEmpty());
    }

    // A locked keyring is not unlocked and nobody is asked: the key file serves as without a
    // service, and the key is moved only when the keyring is open again.
    void aLockedKeyringLeavesTheKeyFileInUse() {
        SecretServicePeer keyring;
        startKeyring(keyring);
        QVERIFY(keyring.LockLoginKeyring());
        sitestore::SaveSite(kUrl);
        const QByteArray fileKey = readFile(keyFile());
        QCOMPARE(fileKey.size(), 32);
        QCOMPARE(sitestore::LoadedUrl(), kUrl);
        QCOMPARE(readFile(keyFile()), fileKey);
    }

    // A service that does not answer is given up after a short while and then left alone: the key
    // file serves meanwhile, and the key in the service is not touched.
    void aServiceThatDoesNotAnswerIsLeft() {
        SecretServicePeer keyring;
        startKeyring(keyring);
        sitestore::SaveSite(kUrl);
        const QByteArray serviceKey = keyInService(keyring);
        QCOMPARE(serviceKey.size(), 32);
        QVERIFY(keyring.Pause(true));
        sitestore::SaveSite(kOtherUrl);
        QCOMPARE(readFile(keyFile()).size(), 32);
        QCOMPARE(sitestore::LoadedUrl(), kOtherUrl);
        QCOMPARE(SiteKeyService::Find(keyFile()).answer, SiteKeyService::Answer::Unavailable);
        QVERIFY(keyring.Pause(false));
        QCOMPARE(keyInService(keyring), serviceKey);
        SiteKeyService::ForgetSlowService();
        QCOMPARE(sitestore::LoadedUrl(), kOtherUrl); // the file's key, beside the service's
    }

    // A key file that may not be used is not moved into the service either: refused and said as
    // without a service, and left as it is.
    void anUnusableKeyFileIsNotMoved() {
        writeFile(keyFile(), QByteArray(32, '\x22'));
        QVERIFY(::chmod(QFile::encodeName(keyFile()).constData(), 0644) == 0);
        SecretServicePeer keyring;
        startKeyring(keyring);
        testsupport::MessageBoxRecorder boxes;
        sitestore::SaveSite(kUrl);
        QCOMPARE(sitestore::StoredUrl(), QStringLiteral("http://alice:@127.0.0.1:81/a?x=1"));
        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY(boxes.texts.first().contains(QStringLiteral("可被其他用户读取")));
        QCOMPARE(sitestore::Mode(keyFile()), 0644);
        QCOMPARE(readFile(keyFile()), QByteArray(32, '\x22'));
        QVERIFY(keyInService(keyring).isEmpty());
    }
};
TARNWICK_TEST(TestSiteKeyService)

#include "tst_sitekey_service.moc"
