#include "FrameImage.h"
#include "common/TestRegistry.h"

#include "ui/CSkinDialog.h"
#include "ui/SkinStyle.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using testsupport::Pixel;
using testsupport::RenderedWidget;

namespace {

// A small dialog placing its controls the way the program's dialogs do: absolute positions in
// client coordinates and a fixed client size.
class PlacedDialog : public CSkinDialog {
public:
    explicit PlacedDialog(Qt::WindowFlags extraFlags = {}) {
        if (extraFlags)
            setWindowFlags(windowFlags() | extraFlags);
        setWindowTitle(QStringLiteral("验证站点"));
        label = new QLabel(QStringLiteral("网址："), this);
        label->setGeometry(10, 10, 60, 20);
        edit = new QLineEdit(this);
        edit->setGeometry(80, 10, 140, 22);
        check = new QCheckBox(QStringLiteral("启用"), this);
        check->setGeometry(10, 50, 80, 20);
        group = new QGroupBox(QStringLiteral("分组"), this);
        group->setGeometry(100, 45, 130, 60);
        hidden = new QLabel(QStringLiteral("隐藏"), this);
        hidden->setGeometry(10, 80, 40, 20);
        hidden->hide();
        setFixedSize(240, 120);
    }
    QLabel* label;
    QLineEdit* edit;
    QCheckBox* check;
    QGroupBox* group;
    QLabel* hidden;
};

void showAndWait(QWidget& widget) {
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
}

// Mouse events at a point of the screen, wherever the window has moved to meanwhile.
void pressAt(QWidget& window, QPoint global) {
    QTest::mousePress(&window, Qt::LeftButton, {}, window.mapFromGlobal(global));
}
void moveTo(QWidget& window, QPoint global) {
    QTest::mouseMove(&window, window.mapFromGlobal(global));
}
void releaseAt(QWidget& window, QPoint global) {
    QTest::mouseRelease(&window, Qt::LeftButton, {}, window.mapFromGlobal(global));
}

} // namespace

// What the controls of a framed dialog see, and what the frame leaves visible around them.
class TestSkinDialogClientArea : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Controls placed on the dialog keep their client coordinates and sit inside the frame; the
    // size the dialog gave itself is its client size.
    void controlsKeepClientCoordinates() {
        PlacedDialog dlg;
        showAndWait(dlg);
        QCOMPARE(dlg.size(), QSize(246, 146));
        QCOMPARE(dlg.ClientArea()->geometry(), QRect(3, 23, 240, 120));
        QCOMPARE(dlg.label->geometry(), QRect(10, 10, 60, 20));
        QCOMPARE(dlg.label->mapTo(&dlg, QPoint(0, 0)), QPoint(13, 33));
        QCOMPARE(dlg.edit->mapTo(&dlg, QPoint(0, 0)), QPoint(83, 33));
        QVERIFY(dlg.label->isVisible());
        QVERIFY(dlg.group->isVisible());
        QVERIFY(!dlg.hidden->isVisible()); // a control hidden by the dialog stays hidden
        QVERIFY(dlg.findChild<QLineEdit*>() == dlg.edit);

        // A control made while the dialog is shown moves into the client area as well.
        auto* late = new QLabel(QStringLiteral("后加"), &dlg);
        late->setGeometry(150, 90, 50, 20);
        late->show();
        QTRY_COMPARE(late->mapTo(&dlg, QPoint(0, 0)), QPoint(153, 113));
        QVERIFY(late->isVisible());

        // Hiding and showing again keeps the size.
        dlg.hide();
        showAndWait(dlg);
        QCOMPARE(dlg.size(), QSize(246, 146));
    }

    // A dialog with a layout keeps it; the frame is its contents margin.
    void layoutDialogUsesTheClientArea() {
        CSkinDialog dlg;
        auto* layout = new QVBoxLayout(&dlg);
        auto* label = new QLabel(QStringLiteral("文字"));
        layout->addWidget(label);
        auto* button = new QLabel(QStringLiteral("文字二"), &dlg);
        layout->addWidget(button);
        showAndWait(dlg);
        QCoreApplication::processEvents();
        const QRect client = dlg.Frame().ClientRect();
        QCOMPARE(dlg.contentsRect(), client);
        QVERIFY(client.contains(label->geometry()));
        QVERIFY(client.contains(button->geometry()));
        QCOMPARE(label->parentWidget(), &dlg);
    }

    // The frame shows around the client area; the dialog and its static texts, check boxes,
    // group boxes and edit fields paint on white.
    void frameAroundWhiteControls() {
        PlacedDialog dlg;
        showAndWait(dlg);
        const QImage image = RenderedWidget(dlg);
        if (qEnvironmentVariableIsSet("TARNWICK_SAVE_RENDER"))
            image.save(qEnvironmentVariable("TARNWICK_SAVE_RENDER"));
        const int w = dlg.width(), h = dlg.height();
        QCOMPARE(Pixel(image, 0, 0), SkinFrame::kCaptionBlue);
        QCOMPARE(Pixel(image, 2, h / 2), SkinFrame::kLightBlue);
        QCOMPARE(Pixel(image, w - 4, 3), SkinFrame::kCaptionBlue);
        QCOMPARE(Pixel(image, 25, 4), SkinFrame::kLightBlue);
        QCOMPARE(Pixel(image, w - 18, 9), SkinFrame::kGlyphBlue);
        QCOMPARE(Pixel(image, 50, 22), SkinFrame::kWhite);
        QCOMPARE(Pixel(image, 3, 23), SkinFrame::kWhite);
        QCOMPARE(Pixel(image, w - 4, h - 4), SkinFrame::kWhite); // the client covers the corner pixel
        const auto whiteAt = [&](QWidget* control, QPoint at) {
            const QPoint p = control->mapTo(&dlg, at);
            return Pixel(image, p.x(), p.y()) == SkinFrame::kWhite;
        };
        QVERIFY(whiteAt(dlg.label, {58, 1}));
        QVERIFY(whiteAt(dlg.check, {78, 1}));
        QVERIFY(whiteAt(dlg.group, {dlg.group->width() - 3, 3}));
        QVERIFY(whiteAt(dlg.group, {dlg.group->width() / 2, dlg.group->height() / 2}));
        QVERIFY(whiteAt(dlg.group, {dlg.group->width() - 4, dlg.group->height() - 4}));
        QVERIFY(whiteAt(dlg.edit, {dlg.edit->width() - 6, dlg.edit->height() / 2}));
        QVERIFY(whiteAt(dlg.ClientArea(), {200, 115}));
    }

    // A new title repaints the band.
    void titleChangeRepaints() {
        PlacedDialog dlg;
        showAndWait(dlg);
        const QImage before = RenderedWidget(dlg);
        dlg.setWindowTitle(QString());
        const QImage after = RenderedWidget(dlg);
        QVERIFY(before.copy(30, 3, 60, 17) != after.copy(30, 3, 60, 17));
        QCOMPARE(Pixel(after, 40, 7), SkinFrame::kLightBlue);
    }
};
TARNWICK_TEST(TestSkinDialogClientArea)

// Clicks and drags on the band and the caption boxes, as mouse events.
class TestSkinDialogMouse : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The close box closes as Cancel, once the button is released.
    void closeBoxClosesOnRelease() {
        PlacedDialog dlg;
        showAndWait(dlg);
        QSignalSpy rejected(&dlg, &QDialog::rejected);
        const QPoint box = dlg.mapToGlobal(dlg.Frame().CloseBox().center());
        pressAt(dlg, box);
        QVERIFY(dlg.isVisible());
        QCOMPARE(rejected.count(), 0);
        releaseAt(dlg, box);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(rejected.count(), 1);
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
    }

    // A drag that starts on the close box first moves the dialog, then closes it.
    void dragFromCloseBoxMovesThenCloses() {
        PlacedDialog dlg;
        dlg.move(100, 100);
        showAndWait(dlg);
        const QPoint start = dlg.pos();
        const QPoint box = dlg.mapToGlobal(dlg.Frame().CloseBox().center());
        pressAt(dlg, box);
        moveTo(dlg, box + QPoint(20, 10));
        moveTo(dlg, box + QPoint(40, 30));
        QCOMPARE(dlg.pos(), start + QPoint(40, 30));
        QVERIFY(dlg.isVisible());
        releaseAt(dlg, box + QPoint(40, 30));
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.pos(), start + QPoint(40, 30));
    }

    void bandDragMoves_data() {
        QTest::addColumn<QPoint>("grip");
        QTest::newRow("left of the title") << QPoint(10, 12);
        QTest::newRow("top row of the band") << QPoint(120, 3);
        QTest::newRow("on the tab") << QPoint(200, 21);
        QTest::newRow("where a minimize box would be") << QPoint(195 - 48, 12);
        QTest::newRow("where a maximize box would be") << QPoint(195 - 30, 12);
    }
    // Anywhere in the band (a dialog without minimize and maximize boxes included) a drag moves
    // the dialog and leaves it open.
    void bandDragMoves() {
        QFETCH(QPoint, grip);
        PlacedDialog dlg;
        dlg.move(200, 150);
        showAndWait(dlg);
        QVERIFY(!dlg.HasMinimizeBox() && !dlg.HasMaximizeBox());
        const QPoint start = dlg.pos();
        const QPoint global = dlg.mapToGlobal(grip);
        pressAt(dlg, global);
        moveTo(dlg, global + QPoint(-30, 15));
        moveTo(dlg, global + QPoint(-60, 45));
        releaseAt(dlg, global + QPoint(-60, 45));
        QCOMPARE(dlg.pos(), start + QPoint(-60, 45));
        QVERIFY(dlg.isVisible());
        QCOMPARE(dlg.windowState(), Qt::WindowNoState);
    }

    void noDragOutsideTheBand_data() {
        QTest::addColumn<QPoint>("grip");
        QTest::newRow("top border") << QPoint(100, 1);
        QTest::newRow("left border") << QPoint(1, 60);
        QTest::newRow("bottom border") << QPoint(100, 144);
        QTest::newRow("client area") << QPoint(120, 140 - 30);
    }
    void noDragOutsideTheBand() {
        QFETCH(QPoint, grip);
        PlacedDialog dlg;
        dlg.move(200, 150);
        showAndWait(dlg);
        const QPoint start = dlg.pos();
        const QPoint global = dlg.mapToGlobal(grip);
        pressAt(dlg, global);
        moveTo(dlg, global + QPoint(30, 30));
        releaseAt(dlg, global + QPoint(30, 30));
        QCOMPARE(dlg.pos(), start);
        QVERIFY(dlg.isVisible());
    }

    // Dialogs whose flags ask for them get minimize and maximize boxes that work.
    void minimizeAndMaximizeBoxes() {
        PlacedDialog dlg(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
        dlg.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        dlg.setMinimumSize(100, 60);
        dlg.resize(240, 120);
        showAndWait(dlg);
        QCOMPARE(dlg.size(), QSize(246, 146));
        QVERIFY(dlg.HasMinimizeBox() && dlg.HasMaximizeBox());
        const QImage image = RenderedWidget(dlg);
        const int w = dlg.width();
        QCOMPARE(Pixel(image, w - 54, 17), SkinFrame::kGlyphBlue);
        QCOMPARE(Pixel(image, w - 36, 9), SkinFrame::kGlyphBlue);

        QTest::mouseClick(&dlg, Qt::LeftButton, {}, dlg.Frame().MaximizeBox().center());
        QTRY_VERIFY(dlg.windowState().testFlag(Qt::WindowMaximized));
        QVERIFY(dlg.IsMaximizedBySize());
        QTest::mouseClick(&dlg, Qt::LeftButton, {}, dlg.Frame().MaximizeBox().center());
        QTRY_VERIFY(!dlg.windowState().testFlag(Qt::WindowMaximized));
        QVERIFY(!dlg.IsMaximizedBySize());
        QTRY_COMPARE(dlg.size(), QSize(246, 146)); // restored without a second frame
        dlg.resize(300, 200);                      // as the user resizes it
        dlg.hide();
        showAndWait(dlg);
        QCOMPARE(dlg.size(), QSize(300, 200));
        QTest::mouseClick(&dlg, Qt::LeftButton, {}, dlg.Frame().MinimizeBox().center());
        QTRY_VERIFY(dlg.windowState().testFlag(Qt::WindowMinimized));
    }
};
TARNWICK_TEST(TestSkinDialogMouse)

// Where a group box's outline sits against its title, measured in the painted pixels, so that the
// check holds whatever rectangle the Qt version hands the style for the frame.
class TestGroupBoxOutline : public QObject {
    Q_OBJECT

    // The first row, from the top, that the outline's colour crosses from side to side.
    static int OutlineTop(const QImage& image) {
        for (int y = 0; y < image.height(); ++y) {
            bool across = true;
            for (int x = image.width() / 4; x < image.width() * 3 / 4 && across; ++x)
                across = Pixel(image, x, y) == SkinStyle::kGroupOutline;
            if (across)
                return y;
        }
        return -1;
    }

    // The lowest row above `limit` holding a pixel of the title's dark text.
    static int TitleBottom(const QImage& image, int limit) {
        int bottom = -1;
        for (int y = 0; y < limit; ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 100)
                    bottom = y;
        return bottom;
    }

private Q_SLOTS:
    void outlineJustBelowTheTitle_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("pointSize");
        QTest::newRow("Chinese title") << "代理服务器列表" << 0;
        QTest::newRow("Latin title") << "Proxy list" << 0;
        QTest::newRow("large type") << "代理服务器列表" << 16;
    }

    // The outline's top line runs below the title, never through it, and close under it: a line
    // a title row too low hides behind the controls at the top of the box.
    void outlineJustBelowTheTitle() {
        QFETCH(QString, title);
        QFETCH(int, pointSize);
        PlacedDialog dlg;
        dlg.group->setTitle(title);
        if (pointSize > 0) {
            QFont font = dlg.group->font();
            font.setPointSize(pointSize);
            dlg.group->setFont(font);
        }
        dlg.group->setGeometry(10, 10, 220, 100);
        showAndWait(dlg);
        const QImage image = RenderedWidget(*dlg.group);
        const int outline = OutlineTop(image);
        QVERIFY2(outline > 0, "no outline across the box");
        const int titleBottom = TitleBottom(image, outline);
        QVERIFY2(titleBottom >= 0, "no title above the outline");
        const int textHeight = QFontMetrics(dlg.group->font()).height();
        QVERIFY2(
            outline - titleBottom <= textHeight / 2 + 4,
            qPrintable(
                QStringLiteral("the title ends at %1, the outline is at %2").arg(titleBottom).arg(outline)));
        // Nothing of the title's text below the outline's top line.
        for (int y = outline; y < outline + textHeight; ++y)
            for (int x = 0; x < image.width(); ++x)
                QVERIFY2(qGray(image.pixel(x, y)) >= 100,
                         qPrintable(QStringLiteral("text at %1,%2").arg(x).arg(y)));
    }
};
TARNWICK_TEST(TestGroupBoxOutline)

#include "tst_skindialog.moc"
