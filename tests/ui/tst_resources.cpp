#include "common/TestRegistry.h"

#include "res/ResIcons.h"
#include "res/StringTable.h"
#include "res/resource.h"

#include <QImage>
#include <QTest>

using namespace Qt::StringLiterals;

class TestResources : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void stringTable_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("text");
        QTest::newRow("1") << 1 << u"塔恩维克"_s;
        QTest::newRow("2") << 2 << u"未验证"_s;
        QTest::newRow("3") << 3 << u"下载中发生错误"_s;
        QTest::newRow("4") << 4 << u"代理服务器列表"_s;
        QTest::newRow("5") << 5 << u"正在连接服务器..."_s;
        QTest::newRow("6") << 6 << u"(只有代理列表中打勾的“常用代理”才会在菜单中)"_s;
        QTest::newRow("7") << 7 << u"不可用"_s;
        QTest::newRow("8") << 8 << u"验证中..."_s;
        QTest::newRow("9") << 9 << u"23版"_s;
        QTest::newRow("10") << 10 << u"<保留代理>"_s;
        QTest::newRow("none below") << 0 << QString();
        QTest::newRow("none above") << 11 << QString();
    }
    void stringTable() {
        QFETCH(int, id);
        QFETCH(QString, text);
        QCOMPARE(LoadResString(id), text);
    }

    // The four icons are ours, 32 by 32 at their base size, and tell their states apart.
    void iconsAreDistinct() {
        const QList<int> ids{IDR_MAINFRAME, IDI_PROXY_ON, IDI_PROXY_OFF, IDI_TRAY_ALTERNATE};
        QCOMPARE(ids, QList<int>({128, 131, 132, 141}));
        QList<QImage> images;
        for (const int id : ids) {
            const QPixmap pixmap = LoadResPixmap(id);
            QVERIFY2(!pixmap.isNull(), QByteArray::number(id).constData());
            QCOMPARE(pixmap.size(), QSize(32, 32));
            QVERIFY(!LoadResIcon(id).isNull());
            images << pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
        }
        for (int a = 0; a < images.size(); ++a)
            for (int b = a + 1; b < images.size(); ++b)
                QVERIFY2(images[a] != images[b],
                         qPrintable(QStringLiteral("%1 = %2").arg(ids[a]).arg(ids[b])));
        QVERIFY(LoadResPixmap(IDD_PROXY_MANAGER).isNull()); // not an icon
    }
};
TARNWICK_TEST(TestResources)

#include "tst_resources.moc"
