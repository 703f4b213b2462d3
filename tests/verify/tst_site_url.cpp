#include "common/TestRegistry.h"

#include "verify/SiteUrl.h"

#include <QTest>

// The text rules of a destination site's URL: split for editing, shown masked.
class TestSiteUrl : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void split_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::newRow("plain") << "http://host/x"
                               << "http://host/x"
                               << ""
                               << "";
        QTest::newRow("credentials") << "http://user:pass@host/x"
                                     << "http://host/x"
                                     << "user"
                                     << "pass";
        QTest::newRow("scheme in any case, kept as stored") << "HTTP://user:pass@host/x"
                                                            << "HTTP://host/x"
                                                            << "user"
                                                            << "pass";
        QTest::newRow("ftp") << "ftp://u:p@files/f"
                             << "ftp://files/f"
                             << "u"
                             << "p";
        QTest::newRow("no colon: all of it is the user") << "http://user@host/"
                                                         << "http://host/"
                                                         << "user"
                                                         << "";
        QTest::newRow("password with colon and at") << "http://u:a:b@host/@x"
                                                    << "http://host/@x"
                                                    << "u"
                                                    << "a:b";
        QTest::newRow("empty user: the URL unchanged") << "http://:pw@host/"
                                                       << "http://:pw@host/"
                                                       << ""
                                                       << "pw";
        QTest::newRow("https") << "https://u:p@host/"
                               << "https://host/"
                               << "u"
                               << "p";
        QTest::newRow("an @ in the path is no login") << "http://host/a:b@c"
                                                      << "http://host/a:b@c"
                                                      << ""
                                                      << "";
        QTest::newRow("another beginning: no user information") << "gopher://u:p@host/"
                                                                << "gopher://u:p@host/"
                                                                << ""
                                                                << "";
    }
    void split() {
        QFETCH(QString, stored);
        QFETCH(QString, url);
        QFETCH(QString, user);
        QFETCH(QString, password);
        const SiteUrlFields fields = SplitSiteUrl(stored);
        QCOMPARE(fields.url, url);
        QCOMPARE(fields.userName, user);
        QCOMPARE(fields.password, password);
    }

    void build_data() {
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("rest");
        QTest::addColumn<QString>("stored");
        QTest::newRow("credentials") << "http://"
                                     << "user"
                                     << "pass"
                                     << "host/x"
                                     << "http://user:pass@host/x";
        QTest::newRow("user trimmed, password as typed") << "ftp://"
                                                         << " user "
                                                         << " p "
                                                         << "h/"
                                                         << "ftp://user: p @h/";
        QTest::newRow("empty user drops the password") << "http://"
                                                       << "  "
                                                       << "pass"
                                                       << "host/x"
                                                       << "http://host/x";
        QTest::newRow("nothing after the scheme: no URL") << "http://"
                                                          << "user"
                                                          << "pass"
                                                          << " "
                                                          << "";
        QTest::newRow("nothing at all: no URL") << "http://"
                                                << ""
                                                << ""
                                                << ""
                                                << "";
        // Only the six white-space characters are trimmed: a no-break space or an ideographic space
        // is text of the name or the URL.
        QTest::newRow("no-break space user") << "http://" << QStringLiteral("\u00A0") << "pass"
                                             << "host/" << QStringLiteral("http://\u00A0:pass@host/");
        QTest::newRow("ideographic space after the user")
            << "http://" << QStringLiteral("\t u\u3000") << "p" << "host/"
            << QStringLiteral("http://u\u3000:p@host/");
        QTest::newRow("no-break space after the scheme is a URL")
            << "http://" << "" << "" << QStringLiteral("\u00A0") << QStringLiteral("http://\u00A0");
        QTest::newRow("six white spaces are nothing") << "http://" << "user" << "pass" << " \t\n\v\f\r" << "";
    }
    void build() {
        QFETCH(QString, scheme);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, rest);
        QFETCH(QString, stored);
        QCOMPARE(BuildSiteUrl(scheme, user, password, rest), stored);
    }

    void masked_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("password") << "http://user:secret@host/x"
                                  << "http://user:******@host/x";
        QTest::newRow("https") << "HTTPS://user:secret@host/"
                               << "HTTPS://user:******@host/";
        QTest::newRow("every length looks the same") << "ftp://u:p@h/"
                                                     << "ftp://u:******@h/";
        QTest::newRow("no password") << "http://user@host/"
                                     << "http://user@host/";
        QTest::newRow("empty password") << "http://user:@host/"
                                        << "http://user:@host/";
        QTest::newRow("an @ in the query is no login") << "http://host/?a=b:c@d"
                                                       << "http://host/?a=b:c@d";
        QTest::newRow("another beginning") << "gopher://u:p@h/"
                                           << "gopher://u:p@h/";
        QTest::newRow("port is not a password") << "http://host:8080/x"
                                                << "http://host:8080/x";
    }
    void masked() {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QCOMPARE(MaskedSiteUrl(stored), shown);
    }

    // The site dialog's checks on OK, without the dialog.
    void checkInput_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("verifyString");
        QTest::addColumn<int>("verdict");
        QTest::addColumn<QString>("trimmed");
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<QString>("rest");
        const int ok = SiteInput::Accepted;
        const int protocol = SiteInput::UnknownProtocol;
        const int inUrl = SiteInput::VerifyStringInUrl;
        QTest::newRow("http") << "http://host/x"
                              << "page" << ok << "http://host/x"
                              << "http://"
                              << "host/x";
        QTest::newRow("scheme in any case, rest as typed") << "hTTp://Host/X"
                                                           << "page" << ok << "hTTp://Host/X"
                                                           << "http://"
                                                           << "Host/X";
        QTest::newRow("FTP") << "FTP://Files/F"
                             << "x" << ok << "FTP://Files/F"
                             << "ftp://"
                             << "Files/F";
        QTest::newRow("no protocol: http and all of it") << "host/path"
                                                         << "page" << ok << "host/path"
                                                         << "http://"
                                                         << "host/path";
        QTest::newRow("spaces and tabs around") << "\t http://h/ \t"
                                                << "x" << ok << "http://h/"
                                                << "http://"
                                                << "h/";
        QTest::newRow("https") << "Https://Host/X"
                               << "x" << ok << "Https://Host/X"
                               << "https://"
                               << "Host/X";
        QTest::newRow("string in the https URL") << "https://h/page"
                                                 << "page" << inUrl << "https://h/page"
                                                 << "https://"
                                                 << "h/page";
        QTest::newRow("unknown scheme") << "gopher://host/"
                                        << "x" << protocol << "gopher://host/"
                                        << ""
                                        << "";
        QTest::newRow("a bare ://") << "://host"
                                    << "x" << protocol << "://host"
                                    << ""
                                    << "";
        QTest::newRow("ftp:/ is no protocol") << "ftp:/host"
                                              << "x" << ok << "ftp:/host"
                                              << "http://"
                                              << "ftp:/host";
        QTest::newRow("empty string, http") << "http://h/"
                                            << "" << inUrl << "http://h/"
                                            << "http://"
                                            << "h/";
        QTest::newRow("empty string, ftp") << "ftp://h/"
                                           << "" << ok << "ftp://h/"
                                           << "ftp://"
                                           << "h/";
        QTest::newRow("string in the ftp URL") << "ftp://h/list"
                                               << "list" << ok << "ftp://h/list"
                                               << "ftp://"
                                               << "h/list";
        QTest::newRow("string in the scheme") << "http://h/"
                                              << "http" << inUrl << "http://h/"
                                              << "http://"
                                              << "h/";
        QTest::newRow("string in a typed-less scheme: not in the text") << "h/index"
                                                                        << "http" << ok << "h/index"
                                                                        << "http://"
                                                                        << "h/index";
        QTest::newRow("letter case counts") << "http://Host/"
                                            << "host" << ok << "http://Host/"
                                            << "http://"
                                            << "Host/";
        QTest::newRow("empty URL: http, nothing after it") << "  "
                                                           << "x" << ok << ""
                                                           << "http://"
                                                           << "";
        QTest::newRow("six white spaces trimmed") << " \t\v\f\r\nhttp://h/ \t\v\f\r\n"
                                                  << "x" << ok << "http://h/"
                                                  << "http://"
                                                  << "h/";
        QTest::newRow("no-break space kept, in the scheme")
            << QStringLiteral("\u00A0http://h/\u00A0") << "x" << protocol
            << QStringLiteral("\u00A0http://h/\u00A0") << "" << "";
        QTest::newRow("ideographic space kept")
            << QStringLiteral("ftp://h/\u3000") << "x" << ok << QStringLiteral("ftp://h/\u3000") << "ftp://"
            << QStringLiteral("h/\u3000");
    }
    void checkInput() {
        QFETCH(QString, url);
        QFETCH(QString, verifyString);
        QFETCH(int, verdict);
        QFETCH(QString, trimmed);
        QFETCH(QString, scheme);
        QFETCH(QString, rest);
        const SiteInput input = CheckSiteInput(url, verifyString);
        QCOMPARE(int(input.verdict), verdict);
        QCOMPARE(input.url, trimmed);
        if (verdict == SiteInput::UnknownProtocol)
            return;
        QCOMPARE(input.scheme, scheme);
        QCOMPARE(input.rest, rest);
    }
};
TARNWICK_TEST(TestSiteUrl)

#include "tst_site_url.moc"
