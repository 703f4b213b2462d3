#include "common/MessageBoxRecorder.h"
#include "common/TestRegistry.h"

#include "ui/DataExchange.h"
#include "util/DialogValues.h"

#include <QDialog>
#include <QLineEdit>
#include <QTest>

// Integer and number fields as the dialogs read them on OK.
class TestDataExchange : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void integerField_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<QString>("message"); // empty when read
        QTest::addColumn<int>("value");
        const QString notInteger = QStringLiteral("请键入一个整数。");
        const QString range = QStringLiteral("“请填入一个在0和2400之间的整数。”");
        QTest::newRow("plain") << "24" << 0 << 2400 << QString() << 24;
        QTest::newRow("spaces around") << " \t7  " << 0 << 2400 << QString() << 7;
        QTest::newRow("plus sign") << "+3" << 0 << 2400 << QString() << 3;
        QTest::newRow("lowest") << "0" << 0 << 2400 << QString() << 0;
        QTest::newRow("highest") << "2400" << 0 << 2400 << QString() << 2400;
        QTest::newRow("above") << "2401" << 0 << 2400 << range << 0;
        QTest::newRow("negative") << "-1" << 0 << 2400 << range << 0;
        QTest::newRow("beyond 64 bits") << "99999999999999999999999" << 0 << 2400 << range << 0;
        QTest::newRow("letters") << "abc" << 0 << 2400 << notInteger << 0;
        QTest::newRow("trailing letters") << "12h" << 0 << 2400 << notInteger << 0;
        QTest::newRow("decimal") << "1.5" << 0 << 2400 << notInteger << 0;
        QTest::newRow("empty") << "" << 0 << 2400 << notInteger << 0;
        QTest::newRow("full-width digits") << "１２" << 0 << 2400 << notInteger << 0;
        QTest::newRow("other range") << "0" << 1 << 200 << QStringLiteral("“请填入一个在1和200之间的整数。”")
                                     << 0;
    }
    void integerField() {
        QFETCH(QString, text);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(QString, message);
        QFETCH(int, value);
        testsupport::MessageBoxRecorder boxes;
        QDialog dialog;
        auto* other = new QLineEdit(&dialog);
        auto* field = new QLineEdit(text, &dialog);
        dialog.show();
        other->setFocus();
        const std::optional<int> read = ExchangeIntegerField(field, minimum, maximum);
        if (message.isEmpty()) {
            QCOMPARE(read, std::optional<int>(value));
            QVERIFY(boxes.boxes.isEmpty());
            return;
        }
        QVERIFY(!read);
        QCOMPARE(boxes.texts, QStringList{message});
        QCOMPARE(boxes.Shown().first().caption, QStringLiteral("Tarnwick"));
        QCOMPARE(dialog.focusWidget(), field);
        QCOMPARE(field->selectedText(), text);
    }

    void numberField_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::addColumn<double>("value");
        const QString notNumber = QStringLiteral("请键入一个数。");
        const QString range = QStringLiteral("“请填入一个在0和50之间的数字。”");
        QTest::newRow("decimal") << "4.5" << QString() << 4.5;
        QTest::newRow("integer") << "50" << QString() << 50.0;
        QTest::newRow("leading point") << " .25 " << QString() << 0.25;
        QTest::newRow("exponent") << "1e1" << QString() << 10.0;
        QTest::newRow("above") << "50.01" << range << 0.0;
        QTest::newRow("below") << "-0.5" << range << 0.0;
        QTest::newRow("letters") << "abc" << notNumber << 0.0;
        QTest::newRow("comma") << "4,5" << notNumber << 0.0;
        QTest::newRow("infinity") << "inf" << notNumber << 0.0;
        QTest::newRow("empty") << "" << notNumber << 0.0;
    }
    void numberField() {
        QFETCH(QString, text);
        QFETCH(QString, message);
        QFETCH(double, value);
        testsupport::MessageBoxRecorder boxes;
        QLineEdit field(text);
        const std::optional<double> read = ExchangeNumberField(&field, 0.0, 50.0);
        if (message.isEmpty()) {
            QCOMPARE(read, std::optional<double>(value));
            return;
        }
        QVERIFY(!read);
        QCOMPARE(boxes.texts, QStringList{message});
    }

    void numbersShowAsTyped() {
        QCOMPARE(FormatDialogNumber(4.5), QStringLiteral("4.5"));
        QCOMPARE(FormatDialogNumber(50), QStringLiteral("50"));
        QCOMPARE(FormatDialogNumber(2.25), QStringLiteral("2.25"));
        QCOMPARE(FormatDialogNumber(0.1), QStringLiteral("0.1"));
    }
};
TARNWICK_TEST(TestDataExchange)

#include "tst_dataexchange.moc"
