// The real desktop program (offscreen) on a settings folder that refuses every save: it runs on,
// and its final save at the session's end (SIGTERM) says on standard error which file it could not
// write and why, and ends with an exit code other than 0, without waiting on a box.
#include "CliRunner.h"
#include "common/FailingFolder.h"
#include "common/TestRegistry.h"

#include <QProcess>
#include <QTest>

#include <csignal>
#include <cstring>

using namespace Qt::StringLiterals;

using namespace testsupport;

class TestDesktopSaveFailure : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void finalSaveThatFailsEndsWithAnErrorExit_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("read-only folder") << int(FailingFolder::Kind::ReadOnly);
        QTest::newRow("full disk") << int(FailingFolder::Kind::Full);
        QTest::newRow("file-size limit") << int(FailingFolder::Kind::SizeLimit);
    }
    void finalSaveThatFailsEndsWithAnErrorExit() {
        QFETCH(int, kind);
        CliRunner cli;
        const QString store = cli.StoreFile();
        FailingFolder failing(static_cast<FailingFolder::Kind>(kind), QFileInfo(store).absolutePath(),
                              FailingFolder::Who::ChildProcess);
        if (!failing.SkipReason().isEmpty())
            QSKIP(qPrintable(failing.SkipReason()));
        QVERIFY2(failing.Error().isEmpty(), qPrintable(failing.Error()));

        QProcess gui;
        gui.setProcessEnvironment(cli.Environment());
        failing.Prepare(gui);
        gui.start(CliRunner::GuiProgram(), {});
        QVERIFY(gui.waitForStarted(10000));
        // Its window is made and its timers run: the offscreen platform says so at the first fade
        // step, which it cannot show.
        QByteArray errors;
        QTRY_VERIFY_WITH_TIMEOUT(gui.state() != QProcess::Running ||
                                     (errors += gui.readAllStandardError()).contains("window opacity"),
                                 15000);
        QVERIFY2(gui.state() == QProcess::Running, errors.constData()); // a failed write ends nothing
        // The settings changed at the start have met the deferred save, which failed; its box stays
        // open in the offscreen program.
        QTest::qWait(800);
        QCOMPARE(gui.state(), QProcess::Running);

        ::kill(pid_t(gui.processId()), SIGTERM);
        QVERIFY2(gui.waitForFinished(15000), "the final save waits on something");
        errors += gui.readAllStandardError();
        QCOMPARE(gui.exitStatus(), QProcess::NormalExit);
        QCOMPARE(gui.exitCode(), 1);
        const QString reason = QString::fromLocal8Bit(std::strerror(failing.ExpectedErrno()));
        QVERIFY2(QString::fromUtf8(errors).contains(u"无法保存设置到 %1：%2"_s.arg(store, reason)),
                 errors.constData());
        QVERIFY(!QFileInfo::exists(store));
    }

    void finalSaveThatWorksEndsWithZero() {
        CliRunner cli;
        QProcess gui;
        gui.setProcessEnvironment(cli.Environment());
        gui.start(CliRunner::GuiProgram(), {});
        QVERIFY(gui.waitForStarted(10000));
        QByteArray errors;
        QTRY_VERIFY_WITH_TIMEOUT((errors += gui.readAllStandardError()).contains("window opacity"), 15000);
        ::kill(pid_t(gui.processId()), SIGTERM);
        QVERIFY(gui.waitForFinished(15000));
        errors += gui.readAllStandardError();
        QCOMPARE(gui.exitStatus(), QProcess::NormalExit);
        QCOMPARE(gui.exitCode(), 0);
        QVERIFY2(!errors.contains("无法保存设置"), errors.constData());
        QVERIFY(QFileInfo(cli.StoreFile()).isFile());
    }
};

TARNWICK_TEST(TestDesktopSaveFailure)

#include "tst_desktop_save_failure.moc"
