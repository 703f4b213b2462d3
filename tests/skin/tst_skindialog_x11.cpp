#include "common/PeerProcess.h"
#include "common/TestRegistry.h"
#include "common/XvfbSession.h"

#include "ui/CHoverButton.h"
#include "ui/SkinFrame.h"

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
    return QTest::qWaitFor([&] { return probe.Output().contains(text); }, timeoutMs);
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
    QTemporaryDir m_shots;

    // Starts the probe dialog (ending one that runs) and waits until its window is on screen.
    bool StartProbe(const QStringList& arguments) {
        m_probe = std::make_unique<testsupport::PeerProcess>();
        const bool started = m_probe->Start(QStandardPaths::findExecutable(QStringLiteral("env")),
                                            QStringList{QStringLiteral("DISPLAY=") + m_x->Display(),
                                                        QStringLiteral("XAUTHORITY=") + m_x->Authority(),
                                                        QStringLiteral("QT_QPA_PLATFORM=xcb"),
                                                        QStringLiteral(TARNWICK_X11_FRAME_PROBE)} +
                                                arguments,
                                            {});
        if (!started || !waitForOutput(*m_probe, QStringLiteral("shown"))) {
            qWarning("%s", qPrintable(m_probe->Output()));
            return false;
        }
        m_window = m_x->FindWindow(kTitle);
        if (m_window == 0) {
            qWarning("the dialog's window did not appear");
            return false;
        }
        return QTest::qWaitFor([&] { return m_x->WindowRect(m_window).isValid(); }, 10000);
    }

    // The colour of a pixel of the screen, from a fresh screenshot.
    QRgb ScreenPixel(QPoint at) const {
        const QImage screen(m_x->Screenshot(m_shots.filePath(QStringLiteral("screen.png"))));
        return screen.isNull() ? 0 : screen.pixel(at) | 0xff000000u;
    }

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

    void init() { QVERIFY(StartProbe({})); }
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

    void bandDragMovesTheDialog_data() {
        QTest::addColumn<QPoint>("grip");
        QTest::newRow("left of the title") << QPoint(120, 12);
        QTest::newRow("on the tab") << QPoint(306 - 70, 20);
        QTest::newRow("where a minimize box would be") << QPoint(306 - 49, 12);
        QTest::newRow("where a maximize box would be") << QPoint(306 - 31, 12);
    }
    // A drag on the band moves the dialog by the pointer's way; the dialog stays open. A dialog
    // without minimize and maximize boxes has only band where they would be.
    void bandDragMovesTheDialog() {
        QFETCH(QPoint, grip);
        const QRect before = m_x->WindowRect(m_window);
        const QPoint start = before.topLeft() + grip;
        m_x->MovePointer(start);
        m_x->PressButton();
        m_x->MovePointer(start + QPoint(40, 30));
        m_x->MovePointer(start + QPoint(110, 70));
        m_x->ReleaseButton();
        QTRY_COMPARE(m_x->WindowRect(m_window).topLeft(), before.topLeft() + QPoint(110, 70));
        QCOMPARE(m_x->WindowRect(m_window).size(), before.size());
        QTest::qWait(200); // a close after the drag would be reported within this time
        QVERIFY(!m_probe->Output().contains(QStringLiteral("closed")));
    }

    // The pointer over a drawn button lights its orange border; leaving puts back what was there;
    // a click through the pointer clicks it and leaves the dialog open.
    void buttonHoverThroughThePointer() {
        const QRect rect = m_x->WindowRect(m_window);
        const QPoint button = rect.topLeft() + QPoint(3 + 200, 23 + 120); // client (200, 120), 80 x 30
        m_x->MovePointer(rect.topLeft() + QPoint(100, 100));
        const QRgb leftBefore = ScreenPixel(button + QPoint(1, 15));
        const QRgb topBefore = ScreenPixel(button + QPoint(40, 1));
        QVERIFY(leftBefore != CHoverButton::kHoverPens.left.colour);
        m_x->MovePointer(button + QPoint(40, 15));
        QTRY_COMPARE(ScreenPixel(button + QPoint(1, 15)), CHoverButton::kHoverPens.left.colour);
        QCOMPARE(ScreenPixel(button + QPoint(78, 15)), CHoverButton::kHoverPens.right.colour);
        QCOMPARE(ScreenPixel(button + QPoint(40, 1)), CHoverButton::kHoverPens.top.colour);
        QCOMPARE(ScreenPixel(button + QPoint(40, 28)), CHoverButton::kHoverPens.bottom.colour);
        m_x->MovePointer(rect.topLeft() + QPoint(100, 100));
        QTRY_COMPARE(ScreenPixel(button + QPoint(1, 15)), leftBefore);
        QCOMPARE(ScreenPixel(button + QPoint(40, 1)), topBefore);

        m_x->MovePointer(button + QPoint(40, 15));
        m_x->PressButton();
        m_x->ReleaseButton();
        QVERIFY2(waitForOutput(*m_probe, QStringLiteral("clicked")), qPrintable(m_probe->Output()));
        QVERIFY(!m_probe->Output().contains(QStringLiteral("closed")));
    }

    // A press on the close box closes the dialog as Cancel only once the button is released.
    void closeBoxClosesOnRelease() {
        const QRect rect = m_x->WindowRect(m_window);
        const SkinFrame frame(rect.width(), rect.height());
        m_x->MovePointer(rect.topLeft() + frame.CloseBox().center());
        m_x->PressButton();
        QVERIFY2(waitForOutput(*m_probe, QStringLiteral("pressed")), qPrintable(m_probe->Output()));
        QTest::qWait(300); // held: the dialog must not close before the release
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

    // A dialog whose flags ask for minimize and maximize boxes shows their glyphs; the maximize
    // box maximizes and restores it through the window manager, the minimize box iconifies it.
    void minimizeAndMaximizeBoxes() {
        QVERIFY(StartProbe({QStringLiteral("boxes")}));
        const QRect normal = m_x->WindowRect(m_window);
        QCOMPARE(normal.size(), QSize(306, 186));
        const auto maximizeBox = [this] {
            const QRect rect = m_x->WindowRect(m_window);
            return rect.topLeft() + SkinFrame(rect.width(), rect.height()).MaximizeBox().center();
        };
        const SkinFrame frame(normal.width(), normal.height());
        QCOMPARE(ScreenPixel(normal.topLeft() + QPoint(306 - 54, 17)), SkinFrame::kGlyphBlue); // minimize
        QCOMPARE(ScreenPixel(normal.topLeft() + QPoint(306 - 36, 9)), SkinFrame::kGlyphBlue);  // maximize

        m_x->MovePointer(maximizeBox());
        m_x->PressButton();
        m_x->ReleaseButton();
        QTRY_COMPARE(m_x->WindowRect(m_window).size(), QSize(1024, 768));
        m_x->MovePointer(maximizeBox());
        m_x->PressButton();
        m_x->ReleaseButton();
        QTRY_COMPARE(m_x->WindowRect(m_window).size(), normal.size());

        const QRect rect = m_x->WindowRect(m_window);
        m_x->MovePointer(rect.topLeft() + frame.MinimizeBox().center());
        m_x->PressButton();
        m_x->ReleaseButton();
        QTRY_VERIFY(!m_x->WindowRect(m_window).isValid()); // iconified: no longer viewable
        QVERIFY(!m_probe->Output().contains(QStringLiteral("closed")));
    }
};
TARNWICK_TEST(TestSkinDialogOnX11)

#include "tst_skindialog_x11.moc"
