#include "common/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The check that keeps the folders depending one way, run on small trees of its own.
class TestIncludeDirection : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void judgesEachInclude_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("include");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("interface uses utilities") << "ui/A.h"
                                                  << "util/B.h" << true;
        QTest::newRow("same folder") << "proxy/A.cpp"
                                     << "proxy/B.h" << true;
        QTest::newRow("owner uses downloads") << "app/A.cpp"
                                              << "download/B.h" << true;
        QTest::newRow("tests use anything") << "tests/ui/A.cpp"
                                            << "main/B.h" << true;
        QTest::newRow("fuzz targets use the core") << "fuzz/fuzz_a.cpp"
                                                   << "download/B.h" << true;
        QTest::newRow("the core reaches a fuzz target") << "proxy/A.cpp"
                                                        << "fuzz/FuzzInput.h" << false;
        QTest::newRow("the entry point reaches a fuzz target") << "main/A.cpp"
                                                               << "fuzz/FuzzInput.h" << false;
        QTest::newRow("unknown folder is not judged") << "util/A.h"
                                                      << "curl/curl.h" << true;
        QTest::newRow("utility reaches the interface") << "util/A.h"
                                                       << "ui/B.h" << false;
        QTest::newRow("settings reach the owner") << "settings/A.cpp"
                                                  << "app/B.h" << false;
        QTest::newRow("side by side on one level") << "verify/A.cpp"
                                                   << "sysproxy/B.h" << false;
        QTest::newRow("platform reaches settings") << "platform/A.cpp"
                                                   << "settings/B.h" << false;
    }
    void judgesEachInclude() {
        QFETCH(QString, file);
        QFETCH(QString, include);
        QFETCH(bool, allowed);
        QTemporaryDir root;
        const QString path = root.filePath(file);
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile source(path);
        QVERIFY(source.open(QIODevice::WriteOnly));
        source.write("#pragma once\n#include \"" + include.toUtf8() + "\"\n");
        source.close();

        QProcess check;
        check.start(QStringLiteral("bash"),
                    {QStringLiteral(TARNWICK_SOURCE_DIR "/scripts/check-include-direction.sh"), root.path()});
        QVERIFY(check.waitForFinished(30000));
        QCOMPARE(check.exitCode() == 0, allowed);
        if (!allowed)
            QVERIFY(QString::fromUtf8(check.readAllStandardError()).contains(file));
    }
};
TARNWICK_TEST(TestIncludeDirection)

#include "tst_include_direction.moc"
