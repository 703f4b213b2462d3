// Two real programs on the private X server: the second start asks the running one for its
// manager, which comes up raised and with the focus, and ends.
#include "common/FreshRegistry.h"
#include "common/TestRegistry.h"
#include "x11/X11Tools.h"

#include "app/InstanceRequests.h"
#include "app/SingleInstanceLock.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

using x11test::RunTool;
using x11test::WaitFor;

namespace {

const QString kManagerCaption = QStringLiteral("塔恩维克～(参数设置)");

QString program() {
    return QStringLiteral(TARNWICK_BINARY_DIR "/tarnwick");
}

// The visible window of that exact caption, empty when there is none.
QString visibleWindow(const QString& caption) {
    return RunTool(QStringLiteral("xdotool"),
                   {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                    u'^' + QRegularExpression::escape(caption) + u'$'})
        .trimmed();
}

QString activeWindow() {
    return RunTool(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}).trimmed();
}

} // namespace

class TestX11SecondStart : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void secondStartShowsTheRunningManager() {
        testsupport::FreshRegistry registry;
        const QString lock = SingleInstanceLock::defaultLockPath();
        QProcess first;
        first.setProcessChannelMode(QProcess::ForwardedChannels);
        first.start(program(), {});
        QVERIFY(first.waitForStarted());
        QVERIFY(WaitFor([&] { return QFileInfo::exists(InstanceRequests::SocketPathFor(lock)); }, 15000));
        QVERIFY(visibleWindow(kManagerCaption).isEmpty());
        // Another program's window has the focus when the program is started again.
        QProcess editor;
        editor.start(QStringLiteral(TARNWICK_BINARY_DIR "/tests/x11_foreign_windows"),
                     {QStringLiteral("gedit"), QStringLiteral("Gedit"), QStringLiteral("notes.txt - gedit")});
        QVERIFY(editor.waitForStarted());
        QVERIFY(WaitFor([&] { return editor.canReadLine(); }, 5000));
        const QString editorWindow = QString::number(editor.readLine().trimmed().toULongLong(nullptr, 16));
        QVERIFY(WaitFor(
            [&] {
                RunTool(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), editorWindow});
                return activeWindow() == editorWindow;
            },
            10000));

        QProcess second;
        second.setProcessChannelMode(QProcess::ForwardedChannels);
        second.start(program(), {});
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QVERIFY(WaitFor([] { return !visibleWindow(kManagerCaption).isEmpty(); }, 10000));
        const QString manager = visibleWindow(kManagerCaption);
        QVERIFY2(WaitFor([&] { return activeWindow() == manager; }, 5000),
                 qPrintable(activeWindow() + QStringLiteral(" != ") + manager));
        QCOMPARE(first.state(), QProcess::Running);

        // Asked again while the manager is shown, it stays the one window in front.
        QProcess third;
        third.start(program(), {});
        QVERIFY(third.waitForFinished(10000));
        QCOMPARE(third.exitCode(), 0);
        QCOMPARE(visibleWindow(kManagerCaption), manager);

        editor.closeWriteChannel();
        QVERIFY(editor.waitForFinished(5000));
        first.terminate();
        QVERIFY(first.waitForFinished(10000));
        QCOMPARE(first.exitCode(), 0);
        QVERIFY(!QFileInfo::exists(InstanceRequests::SocketPathFor(lock)));
    }
};
TARNWICK_TEST(TestX11SecondStart)

#include "tst_x11_second_start.moc"
