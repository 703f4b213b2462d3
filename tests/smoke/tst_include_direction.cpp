#include "common/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

bool writeFile(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

} // namespace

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
        // The other forms an include can take reach a folder as well.
        QTest::newRow("angle brackets, upwards") << "proxy/A.cpp"
                                                 << "<app/ProgramState.h>" << false;
        QTest::newRow("angle brackets, downwards") << "proxy/A.cpp"
                                                   << "<util/Text.h>" << true;
        QTest::newRow("parent folder, upwards") << "proxy/A.cpp"
                                                << "\"../app/ProgramState.h\"" << false;
        QTest::newRow("parent folder, downwards") << "proxy/A.cpp"
                                                  << "\"../util/Text.h\"" << true;
        QTest::newRow("from a subfolder, upwards") << "ui/parts/A.cpp"
                                                   << "\"../../main/CProxyApp.h\"" << false;
        QTest::newRow("no folder part, a header of a folder above") << "proxy/A.cpp"
                                                                    << "\"ProgramState.h\"" << false;
        QTest::newRow("no folder part, its own folder") << "proxy/A.cpp"
                                                        << "\"Lines.h\"" << true;
        QTest::newRow("no folder part, a header of a folder below") << "proxy/A.cpp"
                                                                    << "\"Text.h\"" << true;
        QTest::newRow("dot, its own folder") << "proxy/A.cpp"
                                             << "\"./Lines.h\"" << true;
        QTest::newRow("spaces after the hash") << "proxy/A.cpp"
                                               << "  <app/ProgramState.h>" << false;
        QTest::newRow("a library header") << "proxy/A.cpp"
                                          << "<QString>" << true;
    }
    void judgesEachInclude() {
        QFETCH(QString, file);
        QFETCH(QString, include);
        QFETCH(bool, allowed);
        QTemporaryDir root;
        // Headers that bare names and parent folders find in the tree.
        for (const char* header : {"app/ProgramState.h", "util/Text.h", "proxy/Lines.h", "main/CProxyApp.h"})
            QVERIFY(writeFile(root.filePath(QString::fromLatin1(header)), "#pragma once\n"));
        // A plain path goes in quotes; a row gives any other form with its quotes or brackets, and
        // leading spaces spread the directive out.
        const QByteArray operand = include.trimmed().toUtf8();
        const bool whole = operand.startsWith('"') || operand.startsWith('<');
        const QByteArray directive = (include.startsWith(u' ') ? "#  include   " : "#include ") +
                                     (whole ? operand : '"' + operand + '"');
        QVERIFY(writeFile(root.filePath(file), "#pragma once\n" + directive + '\n'));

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
