#include "common/TestRegistry.h"

#include "ui/DialogUnits.h"

#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QSet>
#include <QTest>

// Template positions become pixels through the dialog font, the way a dialog template does.
class TestDialogUnits : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // "宋体" 9 pt is a Song face of 12 pixels with SimSun's base units (6 by 12) on a 96 dpi screen.
    void dialogFontIsSongAtTwelvePixels() {
        const QFont font = DialogFont();
        const QFontInfo info(font);
        QVERIFY2(info.family() == QLatin1String("SimSun") || info.family() == QLatin1String("AR PL UMing CN"),
                 qPrintable(info.family()));
        QCOMPARE(info.pointSize(), 9);
        QCOMPARE(info.pixelSize(), 12);
        QCOMPARE(DialogBaseUnits(font), QSize(6, 12));
        const QRawFont raw = QRawFont::fromFont(font, QFontDatabase::SimplifiedChinese);
        for (QChar c : QStringLiteral("塔恩维克代理服务器验证"))
            QVERIFY2(raw.supportsCharacter(c), qPrintable(QString(c)));
    }

    // Chinese at 12 pixels is drawn from the font's bitmaps: black on white and nothing between.
    void chineseIsDrawnWithoutSmoothing() {
        QImage image(120, 20, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(DialogFont());
        painter.setPen(Qt::black);
        painter.drawText(2, 15, QStringLiteral("代理服务器列表"));
        painter.end();
        QSet<QRgb> colours;
        int inked = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                colours.insert(image.pixel(x, y));
                inked += image.pixel(x, y) != qRgb(255, 255, 255);
            }
        QCOMPARE(colours.size(), 2);
        QVERIFY2(inked > 150, "the text left too little ink to be real glyphs");
    }

    void templateRectanglesInPixels_data() {
        QTest::addColumn<QRect>("dialogUnits");
        QTest::addColumn<QRect>("pixels");
        QTest::newRow("origin") << QRect(0, 0, 4, 8) << QRect(0, 0, 6, 12);
        QTest::newRow("half pixels round up") << QRect(5, 5, 255, 230) << QRect(8, 8, 383, 345);
        QTest::newRow("below a half rounds down") << QRect(1, 1, 1, 1) << QRect(2, 2, 2, 2);
        QTest::newRow("list view") << QRect(10, 15, 245, 170) << QRect(15, 23, 368, 255);
        QTest::newRow("edit box") << QRect(60, 190, 125, 14) << QRect(90, 285, 188, 21);
        QTest::newRow("button") << QRect(265, 220, 110, 18) << QRect(398, 330, 165, 27);
        QTest::newRow("negative offset") << QRect(-5, -3, 2, 3) << QRect(-8, -5, 3, 5);
    }
    void templateRectanglesInPixels() {
        QFETCH(QRect, dialogUnits);
        QFETCH(QRect, pixels);
        QCOMPARE(DialogUnitsToPixels(DialogFont(), dialogUnits), pixels);
    }

    void dialogSizeInPixels() {
        QCOMPARE(DialogUnitsToPixels(DialogFont(), QSize(379, 245)), QSize(569, 368));
    }

    // A larger font gives a larger dialog: the conversion follows the font it is given.
    void conversionFollowsTheFont() {
        QFont large(QStringLiteral("DejaVu Sans"));
        large.setPixelSize(24);
        const QSize base = DialogBaseUnits(large);
        QVERIFY(base.width() > 6 && base.height() > 12);
        QCOMPARE(DialogUnitsToPixels(large, QRect(4, 8, 40, 80)),
                 QRect(base.width(), base.height(), 10 * base.width(), 10 * base.height()));
    }
};
TARNWICK_TEST(TestDialogUnits)

#include "tst_dialogunits.moc"
