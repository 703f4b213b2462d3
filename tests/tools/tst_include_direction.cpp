// The check that the folders depend one way only, run over small trees of its own: every form an
// include can take reaches the folder it names.
#include "common/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Writes `text` to `path` below `root`, making its folders.
bool writeFile(const QString& root, const QString& path, const QByteArray& text) {
    const QString full = root + QLatin1Char('/') + path;
    QDir().mkpath(QFileInfo(full).path());
    QFile file(full);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

} // namespace

class TestIncludeDirection : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void eachFormOfAnInclude_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("include");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("folder path, upwards")
            << "proxy/Lines.cpp" << QByteArray("#include \"app/ProgramState.h\"") << false;
        QTest::newRow("angle brackets, upwards")
            << "proxy/Lines.cpp" << QByteArray("#include <app/ProgramState.h>") << false;
        QTest::newRow("parent folder, upwards")
            << "proxy/Lines.cpp" << QByteArray("#include \"../app/ProgramState.h\"") << false;
        QTest::newRow("no folder part, upwards")
            << "proxy/Lines.cpp" << QByteArray("#include \"ProgramState.h\"") << false;
        QTest::newRow("spaces after the hash")
            << "proxy/Lines.cpp" << QByteArray("#  include   <app/ProgramState.h>") << false;
        QTest::newRow("a folder beside it")
            << "verify/Probe.cpp" << QByteArray("#include \"sysproxy/Switch.h\"") << false;
        QTest::newRow("from a subfolder, upwards")
            << "ui/parts/Knob.cpp" << QByteArray("#include \"../../main/CProxyApp.h\"") << false;
        QTest::newRow("folder path, downwards")
            << "proxy/Lines.cpp" << QByteArray("#include \"util/Text.h\"") << true;
        QTest::newRow("angle brackets, downwards")
            << "proxy/Lines.cpp" << QByteArray("#include <util/Text.h>") << true;
        QTest::newRow("parent folder, downwards")
            << "proxy/Lines.cpp" << QByteArray("#include \"../util/Text.h\"") << true;
        QTest::newRow("its own folder, no folder part")
            << "proxy/Lines.cpp" << QByteArray("#include \"Lines.h\"") << true;
        QTest::newRow("its own folder, dot")
            << "proxy/Lines.cpp" << QByteArray("#include \"./Lines.h\"") << true;
        QTest::newRow("a library header") << "proxy/Lines.cpp" << QByteArray("#include <QString>") << true;
    }

    void eachFormOfAnInclude() {
        QFETCH(QString, file);
        QFETCH(QByteArray, include);
        QFETCH(bool, allowed);
        QTemporaryDir tree;
        for (const char* header :
             {"app/ProgramState.h", "util/Text.h", "proxy/Lines.h", "sysproxy/Switch.h", "main/CProxyApp.h"})
            QVERIFY(writeFile(tree.path(), QString::fromLatin1(header), "#pragma once\n"));
        QVERIFY(writeFile(tree.path(), file, include + '\n'));

        QProcess check;
        check.start(QStringLiteral("bash"),
                    {QStringLiteral(TARNWICK_SOURCE_DIR "/scripts/check-include-direction.sh"), tree.path()});
        QVERIFY(check.waitForFinished(60000));
        const QString errors = QString::fromUtf8(check.readAllStandardError());
        QCOMPARE(check.exitCode() == 0, allowed);
        if (!allowed)
            QVERIFY2(errors.startsWith(file + QLatin1Char(':')), qPrintable(errors));
    }
};
TARNWICK_TEST(TestIncludeDirection)

#include "tst_include_direction.moc"
