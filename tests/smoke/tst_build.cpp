#include "common/TestRegistry.h"

#include <QTest>

// Proves that the runner starts inside private folders; replaced as real areas arrive.
class TestPrivateFolders : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void homeIsTemporary() { QVERIFY(qEnvironmentVariable("HOME").startsWith(QDir::tempPath())); }
};
TARNWICK_TEST(TestPrivateFolders)

#include "tst_build.moc"
