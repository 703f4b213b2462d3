#include "FrameImage.h"
#include "common/TestRegistry.h"

#include "ui/CFramedEdit.h"
#include "ui/CHoverButton.h"
#include "ui/CSkinDialog.h"

#include <QSignalSpy>
#include <QTest>
#include <QWindow>

using testsupport::Pixel;
using testsupport::RenderedWidget;

namespace {

constexpr QRgb kBlack = 0xff000000;
constexpr QRgb kWhite = 0xffffffff;

// A framed dialog holding buttons the way the program's dialogs do.
class ButtonDialog : public CSkinDialog {
public:
    ButtonDialog() {
        QFont crisp = font();
        crisp.setStyleStrategy(QFont::NoAntialias); // text pixels are black or ground
        setFont(crisp);
        plain = new CHoverButton(QStringLiteral("确定"), this);
        plain->setGeometry(10, 10, 80, 30);
        other = new CHoverButton(QStringLiteral("取消"), this);
        other->setGeometry(100, 10, 80, 30);
        empty = new CHoverButton(QString(), this);
        empty->setGeometry(10, 50, 80, 30);
        flat = new CHoverButton(QStringLiteral("扁"), this);
        flat->setGeometry(100, 50, 40, 4);
        setFixedSize(200, 100);
    }
    CHoverButton* plain;
    CHoverButton* other;
    CHoverButton* empty;
    CHoverButton* flat;
};

QImage render(CHoverButton* button) {
    return RenderedWidget(*button);
}

// The pixels of the button's text: clearly darker than any face colour.
QSet<QPoint> textPixels(const QImage& image) {
    QSet<QPoint> pixels;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 3; x < image.width() - 3; ++x)
            if (qGray(image.pixel(x, y)) < 100 && y > 2 && y < image.height() - 3)
                pixels.insert(QPoint(x, y));
    return pixels;
}

QSet<QPoint> shifted(const QSet<QPoint>& pixels, QPoint by) {
    QSet<QPoint> result;
    for (const QPoint& p : pixels)
        result.insert(p + by);
    return result;
}

void moveMouse(QWidget& window, QWidget* over, QPoint at) {
    QTest::mouseMove(window.windowHandle(), over->mapTo(&window, at));
}

} // namespace

// The drawn push button's face, borders and text.
class TestHoverButton : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void gradientEnds_data() {
        QTest::addColumn<bool>("hover");
        QTest::addColumn<bool>("highlighted");
        QTest::addColumn<QRgb>("last");
        QTest::newRow("normal") << false << false << qRgb(234, 234, 243);
        QTest::newRow("highlighted") << false << true << qRgb(234, 234, 240);
        QTest::newRow("hover") << true << false << qRgb(240, 240, 243);
        QTest::newRow("hover, highlighted") << true << true << qRgb(240, 240, 234);
    }
    // Every state's gradient runs from white (step 0) to its step-63 colour.
    void gradientEnds() {
        QFETCH(bool, hover);
        QFETCH(bool, highlighted);
        QFETCH(QRgb, last);
        QCOMPARE(CHoverButton::GradientColour(hover, highlighted, 0), kWhite);
        QCOMPARE(CHoverButton::GradientColour(hover, highlighted, 63), last);
    }

    // A normal button: the face's top row white, the row just below the face step 63, a step in
    // between by the row's share of the height; the rounded black outline around a white inside.
    void normalFaceRows() {
        ButtonDialog dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        const QImage image = render(dlg.empty);
        const QRect face = CHoverButton::FaceRect(dlg.empty->rect());
        QCOMPARE(face, QRect(2, 2, 76, 26));
        const int h = face.height();
        for (int k : {0, 1, h / 2, h - 1, h})
            QCOMPARE(Pixel(image, 40, face.top() + k),
                     CHoverButton::GradientColour(false, false, 63 * k / h));
        QCOMPARE(Pixel(image, 40, 28), qRgb(234, 234, 243));
        QCOMPARE(Pixel(image, 2, 2), kWhite);
        QCOMPARE(Pixel(image, 77, 28), qRgb(234, 234, 243));
        // outline: corners step in, the inside between outline and face is white
        QCOMPARE(Pixel(image, 2, 0), kBlack);
        QCOMPARE(Pixel(image, 77, 29), kBlack);
        QCOMPARE(Pixel(image, 0, 15), kBlack);
        QCOMPARE(Pixel(image, 79, 15), kBlack);
        QCOMPARE(Pixel(image, 1, 1), kBlack);
        QCOMPARE(Pixel(image, 78, 28), kBlack);
        QCOMPARE(Pixel(image, 0, 0), kWhite); // outside the corner: the dialog's white
        QCOMPARE(Pixel(image, 1, 15), kWhite);
        QCOMPARE(Pixel(image, 40, 1), kWhite);
        QVERIFY(!dlg.empty->WasHighlighted() && !dlg.empty->WasFocused());
    }

    // The default button uses the highlighted gradient without a border.
    void defaultButtonIsHighlighted() {
        ButtonDialog dlg;
        dlg.empty->setDefault(true);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        dlg.other->setFocus();
        QVERIFY(!dlg.empty->hasFocus());
        const QImage image = render(dlg.empty);
        QCOMPARE(Pixel(image, 40, 28), qRgb(234, 234, 240));
        QCOMPARE(Pixel(image, 2, 15), CHoverButton::GradientColour(false, true, 63 * 13 / 26));
        QVERIFY(dlg.empty->WasHighlighted());
    }

    void faceRowsOfEachState_data() {
        QTest::addColumn<bool>("hover");
        QTest::addColumn<bool>("focus");
        QTest::addColumn<bool>("isDefault");
        QTest::newRow("normal") << false << false << false;
        QTest::newRow("default") << false << false << true;
        QTest::newRow("focused") << false << true << false;
        QTest::newRow("hover") << true << false << false;
        QTest::newRow("hover, default") << true << false << true;
        QTest::newRow("hover, focused") << true << true << false;
    }
    // The face's rows of each state, down the middle column: without a border the top row is
    // white (step 0) and the row just below the face step 63; a hover or focus border covers those
    // two rows with its top and bottom pens, and the rows next to it keep their gradient steps.
    void faceRowsOfEachState() {
        QFETCH(bool, hover);
        QFETCH(bool, focus);
        QFETCH(bool, isDefault);
        ButtonDialog dlg;
        dlg.empty->setDefault(isDefault);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        dlg.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        (focus ? dlg.empty : dlg.other)->setFocus();
        moveMouse(dlg, dlg.ClientArea(), {150, 90});
        if (hover) {
            moveMouse(dlg, dlg.empty, {40, 15});
            QTRY_VERIFY(dlg.empty->IsHover());
        }
        const QImage image = render(dlg.empty);
        const bool highlighted = focus || isDefault;
        QCOMPARE(dlg.empty->WasHighlighted(), highlighted);
        QCOMPARE(dlg.empty->WasFocused(), focus);
        const QRect face = CHoverButton::FaceRect(dlg.empty->rect());
        const int t = face.top(), b = face.top() + face.height(), h = b - t, x = 40;
        const auto step = [&](int k) { return CHoverButton::GradientColour(hover, highlighted, 63 * k / h); };
        if (!hover && !focus) {
            QCOMPARE(Pixel(image, x, t), kWhite);
            QCOMPARE(Pixel(image, x, t + 1), step(1));
            QCOMPARE(Pixel(image, x, b - 1), step(h - 1));
            QCOMPARE(Pixel(image, x, b), step(h));
            QCOMPARE(step(h), CHoverButton::GradientColour(hover, highlighted, 63));
            return;
        }
        const CHoverButton::BorderPens& pens = hover ? CHoverButton::kHoverPens : CHoverButton::kFocusPens;
        QCOMPARE(Pixel(image, x, t - 1), pens.top.colour);
        QCOMPARE(Pixel(image, x, t), pens.top.colour);
        QCOMPARE(Pixel(image, x, t + 1), step(1));
        QCOMPARE(Pixel(image, x, b - 2), step(h - 2));
        QCOMPARE(Pixel(image, x, b - 1), pens.bottom.colour);
        QCOMPARE(Pixel(image, x, b), pens.bottom.colour);
    }

    // The pointer over the button lights the orange border at once and the hover gradient;
    // leaving removes them; a focused button then shows its blue border again.
    void hoverEntersAndLeaves() {
        ButtonDialog dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        dlg.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        dlg.empty->setFocus();
        QVERIFY(dlg.empty->hasFocus());
        moveMouse(dlg, dlg.ClientArea(), {150, 90});
        moveMouse(dlg, dlg.empty, {40, 15});
        QTRY_VERIFY(dlg.empty->IsHover());
        QVERIFY(dlg.empty->IsTracking());
        QImage image = render(dlg.empty);
        const CHoverButton::BorderPens& hover = CHoverButton::kHoverPens;
        // face l = 2, t = 2, r = 78, b = 28
        QCOMPARE(Pixel(image, 1, 15), hover.left.colour);
        QCOMPARE(Pixel(image, 3, 15), hover.left.colour);
        QCOMPARE(Pixel(image, 4, 15), CHoverButton::GradientColour(true, true, 63 * 13 / 26));
        QCOMPARE(Pixel(image, 78, 15), hover.right.colour);
        QCOMPARE(Pixel(image, 76, 15), hover.right.colour);
        QCOMPARE(Pixel(image, 40, 1), hover.top.colour);
        QCOMPARE(Pixel(image, 40, 2), hover.top.colour);
        QCOMPARE(Pixel(image, 40, 27), hover.bottom.colour);
        QCOMPARE(Pixel(image, 40, 28), hover.bottom.colour);
        QCOMPARE(Pixel(image, 40, 26), CHoverButton::GradientColour(true, true, 63 * 24 / 26));

        moveMouse(dlg, dlg.ClientArea(), {150, 90});
        QTRY_VERIFY(!dlg.empty->IsHover());
        QVERIFY(!dlg.empty->IsTracking());
        image = render(dlg.empty);
        const CHoverButton::BorderPens& focus = CHoverButton::kFocusPens;
        QCOMPARE(Pixel(image, 2, 15), focus.left.colour);
        QCOMPARE(Pixel(image, 77, 15), focus.right.colour);
        QCOMPARE(Pixel(image, 40, 2), focus.top.colour);
        QCOMPARE(Pixel(image, 40, 28), focus.bottom.colour);
        QCOMPARE(Pixel(image, 40, 15), CHoverButton::GradientColour(false, true, 63 * 13 / 26));

        // Unfocused and the pointer elsewhere: no border at all.
        dlg.other->setFocus();
        image = render(dlg.empty);
        QCOMPARE(Pixel(image, 2, 15), CHoverButton::GradientColour(false, false, 63 * 13 / 26));
        QCOMPARE(Pixel(image, 40, 28), qRgb(234, 234, 243));
    }

    // Pressed (here with the space bar, the pointer elsewhere): the blue border and the text one
    // pixel right and down; released, the button clicks.
    void spacePressShiftsTheText() {
        ButtonDialog dlg;
        dlg.plain->setDefault(true);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        const QSet<QPoint> resting = textPixels(render(dlg.plain));
        QVERIFY(resting.size() > 20);
        dlg.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        dlg.plain->setFocus();
        QSignalSpy clicked(dlg.plain, &QPushButton::clicked);
        QTest::keyPress(dlg.plain, Qt::Key_Space);
        QVERIFY(dlg.plain->isDown());
        const QImage pressed = render(dlg.plain);
        QCOMPARE(textPixels(pressed), shifted(resting, {1, 1}));
        QCOMPARE(Pixel(pressed, 2, 5), CHoverButton::kFocusPens.left.colour);
        QTest::keyRelease(dlg.plain, Qt::Key_Space);
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(textPixels(render(dlg.plain)), resting);
    }

    // Tab moves the focus between buttons; Enter clicks the default button.
    void keyboardUse() {
        ButtonDialog dlg;
        dlg.other->setDefault(true);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        dlg.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        dlg.plain->setFocus();
        QTest::keyClick(&dlg, Qt::Key_Tab);
        QVERIFY(dlg.other->hasFocus());
        QSignalSpy clicked(dlg.other, &QPushButton::clicked);
        QTest::keyClick(dlg.other, Qt::Key_Return);
        QCOMPARE(clicked.count(), 1);
        QSignalSpy mouseClicked(dlg.plain, &QPushButton::clicked);
        QTest::mouseClick(dlg.plain, Qt::LeftButton);
        QCOMPARE(mouseClicked.count(), 1);
    }

    // A face without height gets no gradient rows; the outline, white inside and text remain.
    void zeroHeightFace() {
        ButtonDialog dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QCOMPARE(CHoverButton::FaceRect(dlg.flat->rect()).height(), 0);
        const QImage image = render(dlg.flat);
        QCOMPARE(Pixel(image, 20, 0), kBlack);
        QCOMPARE(Pixel(image, 20, 3), kBlack);
        QCOMPARE(Pixel(image, 1, 1), kBlack);
        for (int x = 2; x < 38; ++x)
            for (int y = 1; y < 3; ++y)
                QVERIFY2(Pixel(image, x, y) == kWhite || qGray(Pixel(image, x, y)) < 100,
                         qPrintable(QStringLiteral("(%1, %2) has a face colour").arg(x).arg(y)));
    }

    // Disabled: the text is embossed grey, never black.
    void disabledTextIsEmbossed() {
        ButtonDialog dlg;
        dlg.plain->setEnabled(false);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        const QImage image = render(dlg.plain);
        int grey = 0, black = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 3; x < image.width() - 3; ++x) {
                grey += Pixel(image, x, y) == qRgb(128, 128, 128);
                black += Pixel(image, x, y) == kBlack && y > 1 && y < image.height() - 2;
            }
        QVERIFY(grey > 20);
        QCOMPARE(black, 0);
    }
};
TARNWICK_TEST(TestHoverButton)

// The framed edit field.
class TestFramedEdit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A blue 1-pixel frame one pixel inside the field's rectangle, on white.
    void framePixels() {
        CSkinDialog dlg;
        auto* edit = new CFramedEdit(&dlg);
        edit->setGeometry(10, 10, 120, 22);
        edit->setText(QStringLiteral("127.0.0.1:8080"));
        dlg.setFixedSize(140, 40);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        const QImage image = RenderedWidget(*edit);
        const QRgb blue = CFramedEdit::kFrameColour;
        for (const QPoint& p : {QPoint(1, 1), QPoint(118, 1), QPoint(1, 20), QPoint(118, 20), QPoint(60, 1),
                                QPoint(60, 20), QPoint(1, 11), QPoint(118, 11)})
            QCOMPARE(Pixel(image, p.x(), p.y()), blue);
        for (const QPoint& p : {QPoint(0, 0), QPoint(119, 21), QPoint(0, 11), QPoint(60, 0), QPoint(2, 2),
                                QPoint(117, 19), QPoint(116, 11)})
            QCOMPARE(Pixel(image, p.x(), p.y()), kWhite);
        int dark = 0;
        for (int x = 2; x < 118; ++x)
            for (int y = 2; y < 20; ++y)
                dark += qGray(Pixel(image, x, y)) < 100;
        QVERIFY2(dark > 20, "the text is not painted");
    }

    // Typing, selecting and the cursor behave as in any line edit.
    void typingAndSelecting() {
        CSkinDialog dlg;
        auto* edit = new CFramedEdit(&dlg);
        edit->setGeometry(10, 10, 120, 22);
        dlg.setFixedSize(140, 40);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        dlg.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        edit->setFocus();
        QTest::keyClicks(edit, QStringLiteral("10.0.0.1:3128"));
        QCOMPARE(edit->text(), QStringLiteral("10.0.0.1:3128"));
        QTest::keyClick(edit, Qt::Key_Home);
        QTest::keyClick(edit, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(edit, Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(edit->selectedText(), QStringLiteral("10"));
        QTest::keyClicks(edit, QStringLiteral("99"));
        QCOMPARE(edit->text(), QStringLiteral("99.0.0.1:3128"));
        QCOMPARE(edit->cursorPosition(), 2);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QVERIFY(edit->text().isEmpty());

        // The mouse: a drag selects from where it started, a click puts the cursor there; the
        // frame leaves the text where a line edit has it.
        QTest::keyClicks(edit, QStringLiteral("proxy.example:8080"));
        const int y = edit->height() / 2;
        const auto xAt = [&](int position) { // the first column that puts the cursor there
            for (int x = 0; x < edit->width(); ++x)
                if (edit->cursorPositionAt(QPoint(x, y)) == position)
                    return x;
            return -1;
        };
        const int startX = xAt(0), endX = xAt(5);
        QTest::mousePress(edit, Qt::LeftButton, {}, QPoint(startX, y));
        QTest::mouseMove(edit, QPoint(endX, y));
        QTest::mouseRelease(edit, Qt::LeftButton, {}, QPoint(endX, y));
        QCOMPARE(edit->selectedText(), QStringLiteral("proxy"));
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(xAt(6), y));
        QVERIFY(!edit->hasSelectedText());
        QCOMPARE(edit->cursorPosition(), 6);
    }
};
TARNWICK_TEST(TestFramedEdit)

#include "tst_controls.moc"
