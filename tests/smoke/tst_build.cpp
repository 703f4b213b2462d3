#include "common/TestRegistry.h"

#include <QTest>

// Every test area runs inside private folders: no test ever touches the real user's files.
class TestPrivateFolders : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void homeIsTemporary() { QVERIFY(qEnvironmentVariable("HOME").startsWith(QDir::tempPath())); }
};
TARNWICK_TEST(TestPrivateFolders)

#include "tst_build.moc"
