#include "common/TestRegistry.h"

#include "sysproxy/ProxyServerText.h"
#include "sysproxy/SystemProxy.h"

#include <QTest>

// The proxy list syntax shared by the desktop backends and the downloads.
class TestProxyServerText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void curlUrl_data() {
        QTest::addColumn<QString>("proxyServer");
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<QString>("url");
        QTest::newRow("bare serves http") << "10.0.0.1:3128"
                                          << "http"
                                          << "http://10.0.0.1:3128";
        QTest::newRow("bare serves https") << "10.0.0.1:3128"
                                           << "https"
                                           << "http://10.0.0.1:3128";
        QTest::newRow("bare serves ftp") << "10.0.0.1:3128"
                                         << "FTP"
                                         << "http://10.0.0.1:3128";
        // A socks entry also stands in for schemes it does not name. In curl's notation socks5h
        // leaves the lookup of host names to the proxy, while socks5 would look them up locally.
        QTest::newRow("socks tunnels all") << "socks=10.0.0.1:1080"
                                           << "http"
                                           << "socks5h://10.0.0.1:1080";
        QTest::newRow("own scheme wins") << "http=10.0.0.1:80;https=10.0.0.2:443"
                                         << "https"
                                         << "http://10.0.0.2:443";
        // An empty URL means no proxy. An entry for another scheme is not borrowed, unlike a bare
        // or a socks entry.
        QTest::newRow("other scheme only goes direct") << "https=10.0.0.1:443"
                                                       << "http"
                                                       << "";
        // The list has nothing for https, so the lookup passes over the http entry and falls back
        // to socks.
        QTest::newRow("socks after own") << "http=10.0.0.1:80;socks=10.0.0.3:1080"
                                         << "https"
                                         << "socks5h://10.0.0.3:1080";
        QTest::newRow("upper-case scheme and blanks") << " HTTP = 10.0.0.1:80 "
                                                      << "http"
                                                      << "http://10.0.0.1:80";
        QTest::newRow("scheme prefix in value") << "http=http://10.0.0.1:80/"
                                                << "http"
                                                << "http://10.0.0.1:80";
        QTest::newRow("blank separated") << "ftp=10.0.0.1:21 http=10.0.0.2:80"
                                         << "ftp"
                                         << "http://10.0.0.1:21";
        // The colons inside the brackets belong to the address; the port starts after the closing
        // bracket.
        QTest::newRow("ipv6 in brackets") << "[::1]:3128"
                                          << "http"
                                          << "http://[::1]:3128";
        QTest::newRow("empty goes direct") << ""
                                           << "http"
                                           << "";
        // A port without a host is no usable proxy and counts as no entry.
        QTest::newRow("no host goes direct") << "http=:80"
                                             << "http"
                                             << "";
    }
    void curlUrl() {
        QFETCH(QString, proxyServer);
        QFETCH(QString, scheme);
        QFETCH(QString, url);
        QCOMPARE(CurlProxyUrl(proxyServer, scheme), url);
    }

    // The rows are already in the form that joining produces, with lower-case schemes, semicolons
    // and no blanks, so the text can be compared as it stands. The order of the entries has to
    // survive as well.
    void parseAndJoinRoundTrip_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("bare") << "10.0.0.1:3128";
        QTest::newRow("socks") << "socks=10.0.0.1:1080";
        QTest::newRow("three schemes") << "http=10.0.0.1:80;https=10.0.0.2:443;ftp=10.0.0.3:21";
        QTest::newRow("ipv6") << "https=[::1]:443";
    }
    void parseAndJoinRoundTrip() {
        QFETCH(QString, text);
        QCOMPARE(JoinProxyServerText(ParseProxyServerText(text)), text);
    }

    void detectDesktop_data() {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("kdeVersion");
        QTest::addColumn<QString>("kdeFull");
        // The enum travels as int, which Qt's meta-type system knows without a declaration.
        QTest::addColumn<int>("kind");
        QTest::newRow("nothing") << ""
                                 << ""
                                 << "" << int(DesktopKind::None);
        QTest::newRow("GNOME") << "GNOME"
                               << ""
                               << "" << int(DesktopKind::Gnome);
        // The variable holds a list parted by colons, so "ubuntu" is passed over and GNOME
        // decides.
        QTest::newRow("ubuntu:GNOME") << "ubuntu:GNOME"
                                      << ""
                                      << "" << int(DesktopKind::Gnome);
        QTest::newRow("X-Cinnamon") << "X-Cinnamon"
                                    << ""
                                    << "" << int(DesktopKind::Gnome);
        QTest::newRow("XFCE") << "XFCE"
                              << ""
                              << "" << int(DesktopKind::Gnome);
        QTest::newRow("KDE") << "KDE"
                             << ""
                             << "" << int(DesktopKind::Kde);
        // "Foo" is unknown and skipped; KDE comes before GNOME in the list and wins.
        QTest::newRow("first known entry wins") << "Foo:KDE:GNOME"
                                                << ""
                                                << "" << int(DesktopKind::Kde);
        // The KDE version is a fallback for a list without a known name, here "Sway".
        QTest::newRow("unknown desktop, KDE version") << "Sway"
                                                      << "6"
                                                      << "" << int(DesktopKind::Kde);
        QTest::newRow("KDE_FULL_SESSION") << ""
                                          << ""
                                          << "true" << int(DesktopKind::Kde);
        QTest::newRow("unknown desktop") << "sway"
                                         << ""
                                         << "" << int(DesktopKind::None);
    }
    void detectDesktop() {
        QFETCH(QString, current);
        QFETCH(QString, kdeVersion);
        QFETCH(QString, kdeFull);
        QFETCH(int, kind);
        QCOMPARE(int(SystemProxy::DetectDesktop(current, kdeVersion, kdeFull)), kind);
    }

    // An unknown desktop gets the GNOME settings when GSettings keeps values (here the keyfile
    // backend does): Firefox reads them on every desktop.
    void backendForTheDesktop_data() {
        QTest::addColumn<QByteArray>("currentDesktop");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("chosenKind");
        QTest::newRow("GNOME") << QByteArray("GNOME") << int(DesktopKind::Gnome) << int(DesktopKind::Gnome);
        QTest::newRow("KDE") << QByteArray("KDE") << int(DesktopKind::Kde) << int(DesktopKind::Kde);
        QTest::newRow("none") << QByteArray() << int(DesktopKind::None) << int(DesktopKind::Gnome);
    }
    void backendForTheDesktop() {
        QFETCH(QByteArray, currentDesktop);
        QFETCH(int, kind);
        QFETCH(int, chosenKind);
        QCOMPARE(int(SystemProxy::Create(DesktopKind(kind))->Desktop()), kind);

        const QByteArray previous = qgetenv("XDG_CURRENT_DESKTOP");
        qputenv("XDG_CURRENT_DESKTOP", currentDesktop);
        SystemProxy::setInstance(nullptr);
        const DesktopKind chosen = SystemProxy::instance().Desktop();
        qputenv("XDG_CURRENT_DESKTOP", previous);
        SystemProxy::setInstance(nullptr);
        QCOMPARE(int(chosen), chosenKind);
    }
};
TARNWICK_TEST(TestProxyServerText)

#include "tst_ProxyServerText.moc"
