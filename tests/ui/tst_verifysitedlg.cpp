#include "ModalDialogAnswer.h"
#include "common/MessageBoxRecorder.h"
#include "common/TestRegistry.h"

#include "res/resource.h"
#include "ui/CVerifySiteDlg.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

QLineEdit* edit(const CVerifySiteDlg& dialog, int id) {
    return qobject_cast<QLineEdit*>(dialog.Control(id));
}

const QString kUnknownProtocol =
    QStringLiteral("协议未知，请确定URL是以“http://”、“https://”或者“ftp://”起始的");
const QString kStringInUrl = QStringLiteral("验证字符串中不能使用URL中出现的内容，否则验证将不可靠");

} // namespace

// The site dialog on its own: what OK accepts, what it refuses and where the focus goes then.
class TestVerifySiteDlg : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void okChecksUrlAndVerifyString_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("verifyString");
        QTest::addColumn<QString>("box");    // "caption|text" of the refusal, empty when accepted
        QTest::addColumn<int>("focusedId");  // the field to correct
        QTest::addColumn<QString>("scheme"); // results when accepted
        QTest::addColumn<QString>("rest");
        const QString protocolBox = QStringLiteral("未知的协议头|") + kUnknownProtocol;
        const QString stringBox = QStringLiteral("请重新修改验证字符串|") + kStringInUrl;
        QTest::newRow("no protocol") << "www.example.com/page"
                                     << "Welcome" << QString() << 0 << "http://"
                                     << "www.example.com/page";
        QTest::newRow("upper-case scheme keeps the case of the rest") << "HTTP://Host/Path"
                                                                      << "x" << QString() << 0 << "http://"
                                                                      << "Host/Path";
        QTest::newRow("spaces around are trimmed") << "  http://host/a  "
                                                   << "x" << QString() << 0 << "http://"
                                                   << "host/a";
        QTest::newRow("ftp") << "Ftp://files.example/list.txt"
                             << "x" << QString() << 0 << "ftp://"
                             << "files.example/list.txt";
        QTest::newRow("https") << "HTTPS://Host/Page"
                               << "x" << QString() << 0 << "https://"
                               << "Host/Page";
        QTest::newRow("https, host name refused")
            << "https://www.example.com/"
            << "example" << stringBox << IDC_SITE_VERIFY_STRING << QString() << QString();
        QTest::newRow("unknown scheme refused")
            << "gopher://host/"
            << "x" << protocolBox << IDC_SITE_URL << QString() << QString();
        QTest::newRow("another scheme inside refused")
            << "host/?u=gopher://x"
            << "y" << protocolBox << IDC_SITE_URL << QString() << QString();
        QTest::newRow("empty string refused for http")
            << "http://host/"
            << "" << stringBox << IDC_SITE_VERIFY_STRING << QString() << QString();
        QTest::newRow("empty string accepted for ftp") << "ftp://host/f"
                                                       << "" << QString() << 0 << "ftp://"
                                                       << "host/f";
        QTest::newRow("host name refused")
            << "http://www.example.com/"
            << "www.example.com" << stringBox << IDC_SITE_VERIFY_STRING << QString() << QString();
        QTest::newRow("other letter case accepted") << "http://www.example.com/"
                                                    << "WWW.Example" << QString() << 0 << "http://"
                                                    << "www.example.com/";
    }
    void okChecksUrlAndVerifyString() {
        QFETCH(QString, url);
        QFETCH(QString, verifyString);
        QFETCH(QString, box);
        QFETCH(int, focusedId);
        QFETCH(QString, scheme);
        QFETCH(QString, rest);
        testsupport::MessageBoxRecorder boxes;
        testsupport::ModalDialogAnswer answer;
        bool stillOpen = false;
        QWidget* focused = nullptr;
        answer.answers << [&](QDialog& dialog) {
            auto& site = static_cast<CVerifySiteDlg&>(dialog);
            edit(site, IDC_SITE_URL)->setText(url);
            edit(site, IDC_SITE_VERIFY_STRING)->setText(verifyString);
            edit(site, IDC_SITE_USER)->setFocus();
            QTest::mouseClick(qobject_cast<QPushButton*>(site.Control(IDC_BUTTON_OK)), Qt::LeftButton);
            stillOpen = site.isVisible();
            focused = site.focusWidget();
            if (stillOpen)
                site.reject();
        };
        CVerifySiteDlg site;
        const int result = site.DoModal();
        QCOMPARE(answer.runs, 1);
        if (box.isEmpty()) {
            QCOMPARE(boxes.boxes, QStringList());
            QCOMPARE(result, int(QDialog::Accepted));
            QCOMPARE(site.m_scheme, scheme);
            QCOMPARE(site.m_rest, rest);
            QCOMPARE(site.m_url, url.trimmed());
        } else {
            QCOMPARE(boxes.boxes, QStringList{box});
            QCOMPARE(boxes.Shown().first().flags, unsigned(MB_OK));
            QVERIFY(stillOpen);
            QCOMPARE(focused, site.Control(focusedId));
            QCOMPARE(result, int(QDialog::Rejected));
        }
    }

    void inputsAreShownAndPasswordMasked() {
        testsupport::ModalDialogAnswer answer;
        QStringList shown;
        answer.answers << [&](QDialog& dialog) {
            auto& site = static_cast<CVerifySiteDlg&>(dialog);
            for (int id : {IDC_SITE_URL, IDC_SITE_USER, IDC_SITE_PASSWORD, IDC_SITE_VERIFY_STRING})
                shown << edit(site, id)->text();
            shown << edit(site, IDC_SITE_PASSWORD)->displayText();
            site.reject();
        };
        CVerifySiteDlg site;
        site.m_url = QStringLiteral("http://host/x");
        site.m_userName = QStringLiteral("user");
        site.m_password = QStringLiteral("secret");
        site.m_verifyString = QStringLiteral("page ");
        QCOMPARE(site.DoModal(), int(QDialog::Rejected));
        QCOMPARE(shown.mid(0, 4), QStringList({"http://host/x", "user", "secret", "page "}));
        QVERIFY(!shown.at(4).contains(QLatin1String("secret")));
        QCOMPARE(shown.at(4).size(), 6);
        QVERIFY(site.m_scheme.isEmpty()); // Cancel leaves no result
        QCOMPARE(site.windowTitle(), QStringLiteral("验证站点信息"));
    }
};
TARNWICK_TEST(TestVerifySiteDlg)

#include "tst_verifysitedlg.moc"
