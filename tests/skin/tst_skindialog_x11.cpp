#include "XvfbSession.h"
#include "common/PeerProcess.h"
#include "common/TestRegistry.h"

#include "ui/SkinFrame.h"

#include <QDeadlineTimer>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

namespace {

// The probe's window title starts with this (the platform may add the program's name).
const QString kTitle = QStringLiteral("框架测试");

bool waitForOutput(const testsupport::PeerProcess& probe, const QString& text, int timeoutMs = 10000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (probe.Output().contains(text))
            return true;
        QTest::qWait(30);
    }
    return probe.Output().contains(text);
}

} // namespace

// The framed dialog on a real X server under a window manager (Xvfb + openbox), driven by pointer
// events through the XTEST extension: the band drags through the window manager's move, the
// close box closes after the release.
class TestSkinDialogOnX11 : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::XvfbSession> m_x;
    std::unique_ptr<testsupport::PeerProcess> m_probe;
    qulonglong m_window = 0;

private Q_SLOTS:
    void initTestCase() {
        const QStringList missing = testsupport::XvfbSession::MissingPrograms();
        if (!missing.isEmpty())
            QSKIP(qPrintable(QStringLiteral("not installed: ") + missing.join(QStringLiteral(", ")) +
                             QStringLiteral(" (scripts/install-deps.sh installs them)")));
        m_x = std::make_unique<testsupport::XvfbSession>();
        QVERIFY2(m_x->Start(), qPrintable(m_x->Log()));
    }
    void cleanupTestCase() {
        m_probe.reset();
        m_x.reset();
    }

    void init() {
        m_probe = std::make_unique<testsupport::PeerProcess>();
        QVERIFY(
            m_probe->Start(QStandardPaths::findExecutable(QStringLiteral("env")),
                           {QStringLiteral("DISPLAY=") + m_x->Display(),
                            QStringLiteral("QT_QPA_PLATFORM=xcb"), QStringLiteral(TARNWICK_X11_FRAME_PROBE)},
                           {}));
        QVERIFY2(waitForOutput(*m_probe, QStringLiteral("shown")), qPrintable(m_probe->Output()));
        m_window = m_x->FindWindow(kTitle);
        QVERIFY2(m_window != 0, "the dialog's window did not appear");
        QTRY_VERIFY(m_x->WindowRect(m_window).isValid());
    }
    void cleanup() { m_probe.reset(); }

    // The frame reaches the screen as painted: the window manager adds no frame of its own.
    void frameOnScreen() {
        const QRect rect = m_x->WindowRect(m_window);
        QCOMPARE(rect.size(), QSize(306, 186));
        QTemporaryDir dir;
        const QImage screen(m_x->Screenshot(dir.filePath(QStringLiteral("screen.png"))));
        QVERIFY(!screen.isNull());
        const auto at = [&](int x, int y) { return screen.pixel(rect.x() + x, rect.y() + y) | 0xff000000u; };
        QCOMPARE(at(0, 0), SkinFrame::kCaptionBlue);
        QCOMPARE(at(2, 100), SkinFrame::kLightBlue);
        QCOMPARE(at(25, 4), SkinFrame::kLightBlue);
        QCOMPARE(at(306 - 18, 9), SkinFrame::kGlyphBlue);
        QCOMPARE(at(306 - 4, 3), SkinFrame::kCaptionBlue);
        QCOMPARE(at(150, 120), SkinFrame::kWhite);
    }

    // A drag on the band moves the dialog by the pointer's way; the dialog stays open.
    void bandDragMovesTheDialog() {
        const QRect before = m_x->WindowRect(m_window);
        const QPoint grip = before.topLeft() + QPoint(120, 12);
        m_x->MovePointer(grip);
        m_x->PressButton();
        m_x->MovePointer(grip + QPoint(40, 30));
        m_x->MovePointer(grip + QPoint(110, 70));
        m_x->ReleaseButton();
        QTRY_COMPARE(m_x->WindowRect(m_window).topLeft(), before.topLeft() + QPoint(110, 70));
        QTest::qWait(200);
        QVERIFY(!m_probe->Output().contains(QStringLiteral("closed")));
    }

    // A press on the close box closes the dialog as Cancel only once the button is released.
    void closeBoxClosesOnRelease() {
        const QRect rect = m_x->WindowRect(m_window);
        const SkinFrame frame(rect.width(), rect.height());
        m_x->MovePointer(rect.topLeft() + frame.CloseBox().center());
        m_x->PressButton();
        QTest::qWait(300);
        QVERIFY2(!m_probe->Output().contains(QStringLiteral("closed")), "closed before the release");
        m_x->ReleaseButton();
        QVERIFY2(waitForOutput(*m_probe, QStringLiteral("closed 0")), qPrintable(m_probe->Output()));
    }

    // A drag that starts on the close box moves the dialog first and closes it on the release.
    void dragFromTheCloseBox() {
        const QRect before = m_x->WindowRect(m_window);
        const SkinFrame frame(before.width(), before.height());
        const QPoint grip = before.topLeft() + frame.CloseBox().center();
        m_x->MovePointer(grip);
        m_x->PressButton();
        m_x->MovePointer(grip + QPoint(-30, 20));
        m_x->MovePointer(grip + QPoint(-90, 60));
        QTRY_COMPARE(m_x->WindowRect(m_window).topLeft(), before.topLeft() + QPoint(-90, 60));
        QVERIFY(!m_probe->Output().contains(QStringLiteral("closed")));
        m_x->ReleaseButton();
        QVERIFY2(waitForOutput(*m_probe, QStringLiteral("closed 0")), qPrintable(m_probe->Output()));
    }
};
TARNWICK_TEST(TestSkinDialogOnX11)

#include "tst_skindialog_x11.moc"
