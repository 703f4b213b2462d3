#include "RecordingProgressView.h"
#include "common/ScriptedHttpServer.h"
#include "common/TestFiles.h"
#include "common/TestRegistry.h"
#include "download/DownloadFile.h"

#include <QFile>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using testsupport::readFile;
using testsupport::writeFile;

namespace {

constexpr int kTextId = 1014;
constexpr int kBarId = 77;

// Repeats the 43 characters from '0' to 'Z'. Since 16384 is 381 times 43 plus 1, a lost, doubled
// or swapped block of that size shifts the pattern and shows up in a comparison.
QByteArray patternBody(int size) {
    QByteArray body(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        body[i] = char('0' + i % 43);
    return body;
}

// A port on 127.0.0.1 that nothing listens on.
quint16 closedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// The -1 defaults mark a text that did not parse; a real size is never negative, so comparisons
// with one fail.
struct ParsedText {
    int receivedKb = -1;
    int totalKb = -1;
    QString speed;
};

ParsedText parseProgress(const QString& text) {
    // Anchored at both ends with exactly one decimal, so extra text, a negative size or "inf" as
    // the speed gives no match.
    static const QRegularExpression pattern(QStringLiteral("^(\\d+) KB / (\\d+) KB @ (\\d+\\.\\d) KB/s$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return {};
    return {match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3)};
}

} // namespace

// DownloadFile against a scripted server on 127.0.0.1.
class TestDownloadFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("Download.txt"));
        QFile::remove(m_path);
        // Starts the server for the first test only; later calls find it running and return true.
        QVERIFY(m_server.start());
        m_server.clearRequests();
        m_server.clearResponses();
    }
    // A clock lambda may capture a test's locals, as the speed test does with its counter, so it
    // must not outlive that test.
    void cleanup() { SetDownloadClock({}); }

    void wholeBody_data() {
        QTest::addColumn<int>("framing");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("lengthKnown");
        using F = ScriptedResponse::Framing;
        QTest::newRow("content length, several blocks") << int(F::ContentLength) << 50000 << 200 << true;
        QTest::newRow("no content length") << int(F::CloseDelimited) << 50000 << 200 << false;
        QTest::newRow("chunked") << int(F::Chunked) << 50000 << 200 << false;
        QTest::newRow("empty body with length 0") << int(F::ContentLength) << 0 << 200 << true;
        QTest::newRow("empty body, no length") << int(F::CloseDelimited) << 0 << 200 << false;
        QTest::newRow("any success status") << int(F::ContentLength) << 300 << 203 << true;
    }
    void wholeBody() {
        QFETCH(int, framing);
        QFETCH(int, size);
        QFETCH(int, status);
        QFETCH(bool, lengthKnown);
        writeFile(m_path, "an older, longer download that must be replaced entirely");
        ScriptedResponse response;
        response.status = status;
        response.framing = ScriptedResponse::Framing(framing);
        response.body = patternBody(size);
        response.pieceSize = 7000;
        response.pieceDelayMs = 2;
        m_server.setResponse("/list.txt", response);

        RecordingProgressView view;
        QCOMPARE(DownloadFile(&view, kTextId, kBarId, m_server.url(QStringLiteral("/list.txt")), m_path),
                 kDownloadOk);
        QCOMPARE(readFile(m_path), response.body);
        if (size == 0) {
            QVERIFY(view.log.isEmpty());
            return;
        }
        const ParsedText last = parseProgress(view.texts.last());
        QCOMPARE(last.receivedKb, size / 1024);
        QCOMPARE(last.totalKb, lengthKnown ? size / 1024 : 0);
        if (size > kDownloadBlockSize)
            QVERIFY(view.texts.size() >= 2); // one line per block
        if (lengthKnown) {
            QCOMPARE(view.positions.size(), view.texts.size());
            QCOMPARE(view.positions.last(), 100);
            QVERIFY(std::is_sorted(view.positions.begin(), view.positions.end()));
        } else {
            QVERIFY(view.positions.isEmpty());
        }
    }

    // A body that arrives at once is still written and shown in blocks of at most 16,384 bytes.
    void blocksOfAtMost16KiB() {
        ScriptedResponse response;
        response.body = patternBody(200000);
        m_server.setResponse("/big", response);
        RecordingProgressView view;
        QCOMPARE(DownloadFile(&view, kTextId, kBarId, m_server.url(QStringLiteral("/big")), m_path),
                 kDownloadOk);
        QCOMPARE(readFile(m_path), response.body);
        // Rounds up: 200000 bytes in blocks of 16384 need at least 13 texts. Fewer would mean that
        // a block was larger.
        QVERIFY2(view.texts.size() >= (200000 + kDownloadBlockSize - 1) / kDownloadBlockSize,
                 qPrintable(QString::number(view.texts.size())));
        int previousKb = 0;
        for (const QString& text : std::as_const(view.texts)) {
            const ParsedText parsed = parseProgress(text);
            // A block of 16384 bytes raises the rounded-down figure by exactly 16, so a bigger
            // step betrays a bigger block. A text that does not parse gives -1 and fails the first
            // half.
            QVERIFY2(parsed.receivedKb >= previousKb && parsed.receivedKb - previousKb <= 16,
                     qPrintable(text));
            previousKb = parsed.receivedKb;
        }
        QCOMPARE(previousKb, 200000 / 1024);
    }

    void noProgressBarWithControlZero() {
        m_server.setPage("/a", patternBody(3000));
        RecordingProgressView view;
        QCOMPARE(DownloadFile(&view, kTextId, 0, m_server.url(QStringLiteral("/a")), m_path), kDownloadOk);
        QVERIFY(view.positions.isEmpty());
        // 3000 bytes round down to 2 KB. The speed is left out of the comparison because it
        // depends on the real clock.
        QVERIFY(view.log.first().startsWith(QStringLiteral("text 1014: 2 KB / 2 KB @ ")));
    }

    void withoutWindowNothingIsShown() {
        ScriptedResponse response;
        response.body = patternBody(20000);
        m_server.setResponse("/a", response);
        QCOMPARE(DownloadFile(nullptr, kTextId, kBarId, m_server.url(QStringLiteral("/a")), m_path),
                 kDownloadOk);
        QCOMPARE(readFile(m_path), response.body);
    }

    void requestHeaders() {
        // A fixed clock makes the User-Agent predictable, as its number is the clock's value.
        SetDownloadClock([] { return 4242u; });
        m_server.setPage("/p.txt", "1.2.3.4:80\r\n");
        QCOMPARE(DownloadFile(nullptr, kTextId, 0, m_server.url(QStringLiteral("/p.txt")), m_path),
                 kDownloadOk);
        const QList<RecordedRequest> requests = m_server.requests();
        QCOMPARE(requests.size(), 1);
        const RecordedRequest& request = requests.first();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.header("User-Agent"), QByteArray("Agent4242"));
        QCOMPARE(request.header("Accept"), QByteArray("*/*"));
        QCOMPARE(request.header("Pragma"), QByteArray("no-cache"));
        QCOMPARE(request.header("Cache-Control"), QByteArray("no-cache"));
        QVERIFY(!request.hasHeader("Accept-Encoding")); // stored byte for byte, never decoded
    }

    void agentFollowsTheSystemClock() {
        m_server.setPage("/p", "x");
        QCOMPARE(DownloadFile(nullptr, kTextId, 0, m_server.url(QStringLiteral("/p")), m_path), kDownloadOk);
        // The clock has moved on since the first request.
        const QByteArray firstAgent = m_server.requests().value(0).header("User-Agent");
        QTRY_VERIFY_WITH_TIMEOUT("Agent" + QByteArray::number(DownloadClockNow()) != firstAgent, 10000);
        QCOMPARE(DownloadFile(nullptr, kTextId, 0, m_server.url(QStringLiteral("/p")), m_path), kDownloadOk);
        const QList<RecordedRequest> requests = m_server.requests();
        QCOMPARE(requests.size(), 2);
        static const QRegularExpression agent(QStringLiteral("^Agent\\d+$"));
        QVERIFY(agent.match(QString::fromLatin1(requests[0].header("User-Agent"))).hasMatch());
        QVERIFY(requests[0].header("User-Agent") != requests[1].header("User-Agent"));
    }

    void redirectIsFollowed() {
        ScriptedResponse moved;
        moved.status = 302;
        moved.reason = "Found";
        // A relative address, so the download has to resolve it against the server's URL.
        moved.headers = {{"Location", "/real.txt"}};
        moved.body = "moved";
        m_server.setResponse("/old.txt", moved);
        ScriptedResponse real;
        real.body = "10.0.0.1:3128\r\n";
        m_server.setResponse("/real.txt", real);
        QCOMPARE(DownloadFile(nullptr, kTextId, 0, m_server.url(QStringLiteral("/old.txt")), m_path),
                 kDownloadOk);
        // The redirect's own body, "moved", must not end up in the file.
        QCOMPARE(readFile(m_path), real.body);
    }

    // A redirect never leads to a local file or another protocol, and a loop ends.
    void redirectsThatLeadNowhere_data() {
        QTest::addColumn<QByteArray>("location");
        QTest::newRow("to a local file") << QByteArray("file:///etc/hostname");
        QTest::newRow("to another protocol") << QByteArray("gopher://127.0.0.1/");
        QTest::newRow("to itself") << QByteArray("/loop.txt");
    }
    void redirectsThatLeadNowhere() {
        QFETCH(QByteArray, location);
        writeFile(m_path, "previous list");
        ScriptedResponse moved;
        moved.status = 302;
        moved.reason = "Found";
        moved.headers = {{"Location", location}};
        m_server.setResponse("/loop.txt", moved);
        // A redirect that cannot be followed counts as a failed opening, which happens before the
        // target is touched, so the previous list survives.
        QCOMPARE(DownloadFile(nullptr, kTextId, 0, m_server.url(QStringLiteral("/loop.txt")), m_path),
                 kDownloadOpenFailed);
        QCOMPARE(readFile(m_path), QByteArray("previous list"));
        // Eleven requests are the first one plus ten followed redirects.
        QVERIFY(m_server.requestCount("/loop.txt") <= 11);
    }

    // Every text uses the time measured before its block was requested; the first block, and any
    // block within the millisecond of the start, use 10 ms.
    void speedUsesTheTimeBeforeTheBlock() {
        std::uint32_t now = 5000;
        // Each reading advances the clock by one second, which makes the elapsed time depend on
        // the number of readings and not on the machine's speed.
        SetDownloadClock([&now] {
            const std::uint32_t value = now;
            now += 1000;
            return value;
        });
        ScriptedResponse response;
        response.body = patternBody(8 * 1024);
        // Pieces of 1024 bytes keep the received size on whole KB while they arrive whole, so the
        // speed can be recomputed from the rounded figure in the text.
        response.pieceSize = 1024;
        // Spaces the pieces out so that they are not all read as one block.
        response.pieceDelayMs = 15;
        m_server.setResponse("/slow", response);
        RecordingProgressView view;
        QCOMPARE(DownloadFile(&view, kTextId, 0, m_server.url(QStringLiteral("/slow")), m_path), kDownloadOk);
        QVERIFY(view.texts.size() >= 2);
        for (int k = 0; k < view.texts.size(); ++k) {
            const ParsedText text = parseProgress(view.texts[k]);
            QVERIFY2(text.receivedKb > 0, qPrintable(view.texts[k]));
            QCOMPARE(text.totalKb, 8);
            // The first text uses 10 ms, so 1 KB reads as 100.0 KB/s. The third (k = 2) uses two
            // seconds, so 3 KB reads as 1.5.
            const double seconds = k == 0 ? 0.01 : k * 1.0;
            QCOMPARE(text.speed, QString::asprintf("%1.1f", text.receivedKb / seconds));
        }
    }

    void frozenClockNeverDividesByZero() {
        SetDownloadClock([] { return 777u; });
        ScriptedResponse response;
        response.body = patternBody(20480);
        response.pieceSize = 4096;
        response.pieceDelayMs = 2;
        m_server.setResponse("/fast", response);
        RecordingProgressView view;
        QCOMPARE(DownloadFile(&view, kTextId, 0, m_server.url(QStringLiteral("/fast")), m_path), kDownloadOk);
        // No time passes, so the 10 ms minimum applies to the last block too: 20 KB in 0.01 s is
        // 2000.0 KB/s.
        QCOMPARE(view.texts.last(), QStringLiteral("20 KB / 20 KB @ 2000.0 KB/s"));
        for (const QString& text : view.texts) {
            const ParsedText parsed = parseProgress(text);
            // A speed that is not a plain number would fail to parse and leave -1 here.
            QVERIFY2(parsed.receivedKb >= 0, qPrintable(text));
        }
    }

    void progressTextFormat_data() {
        QTest::addColumn<uint>("received");
        QTest::addColumn<uint>("total");
        QTest::addColumn<uint>("elapsed");
        QTest::addColumn<QString>("text");
        // 16384 bytes are 16 KB, and 16 / 0.01 s is 1600.0. The total, 40000 / 1024 = 39.06, is
        // cut to 39.
        QTest::newRow("first block") << 16384u << 40000u << 10u
                                     << QStringLiteral("16 KB / 39 KB @ 1600.0 KB/s");
        // The size is rounded down but the speed is not: 1023 bytes show as 0 KB, yet 0.999 KB/s
        // rounds to 1.0.
        QTest::newRow("unknown total") << 1023u << 0u << 1000u << QStringLiteral("0 KB / 0 KB @ 1.0 KB/s");
        // The speed comes from the exact bytes: 2.93 KB in 7 ms is 418.5, while the shown 2 KB
        // would give 285.7.
        QTest::newRow("one decimal") << 3000u << 3000u << 7u << QStringLiteral("2 KB / 2 KB @ 418.5 KB/s");
    }
    void progressTextFormat() {
        QFETCH(uint, received);
        QFETCH(uint, total);
        QFETCH(uint, elapsed);
        QFETCH(QString, text);
        QCOMPARE(DownloadProgressText(received, total, elapsed), text);
    }

    void brokenTransferKeepsThePart_data() {
        QTest::addColumn<int>("framing");
        QTest::addColumn<qint64>("cutAfter");
        using F = ScriptedResponse::Framing;
        // Four of the ten pieces of 5000 bytes are sent although 50000 bytes were announced.
        QTest::newRow("length announced, cut after 20000") << int(F::ContentLength) << qint64(20000);
        QTest::newRow("chunked, cut after 20000") << int(F::Chunked) << qint64(20000);
        // Only the head arrives. The opening has then succeeded, so this is a read failure and the
        // old file is already emptied.
        QTest::newRow("length announced, cut before the body") << int(F::ContentLength) << qint64(0);
    }
    void brokenTransferKeepsThePart() {
        QFETCH(int, framing);
        QFETCH(qint64, cutAfter);
        writeFile(m_path, "previous list");
        ScriptedResponse response;
        response.framing = ScriptedResponse::Framing(framing);
        response.body = patternBody(50000);
        response.cutAfter = cutAfter;
        response.pieceSize = 5000;
        response.pieceDelayMs = 2;
        m_server.setResponse("/cut", response);
        QCOMPARE(DownloadFile(nullptr, kTextId, 0, m_server.url(QStringLiteral("/cut")), m_path),
                 kDownloadReadFailed);
        // Unlike a failed opening, a broken transfer replaces the old list with whatever arrived.
        QCOMPARE(readFile(m_path), response.body.left(cutAfter));
    }

    void urlThatCannotBeOpened_data() {
        QTest::addColumn<QString>("url");
        QTest::newRow("refused port") << QStringLiteral("http://127.0.0.1:%1/list.txt").arg(closedPort());
        QTest::newRow("local file scheme") << QStringLiteral("file:///etc/hostname");
        QTest::newRow("not a URL") << QStringLiteral("http://");
        QTest::newRow("unknown scheme") << QStringLiteral("gopher://127.0.0.1/");
    }
    void urlThatCannotBeOpened() {
        QFETCH(QString, url);
        writeFile(m_path, "previous list");
        RecordingProgressView view;
        QCOMPARE(DownloadFile(&view, kTextId, 0, url, m_path), kDownloadOpenFailed);
        QCOMPARE(readFile(m_path), QByteArray("previous list"));
        // No progress call is made when the opening fails, so an error message is left to the
        // caller.
        QVERIFY(view.log.isEmpty());
    }

    void unwritableTarget_data() {
        QTest::addColumn<QString>("target");
        QTest::newRow("parent is a file") << QStringLiteral("plain/Download.txt");
        QTest::newRow("target is a folder") << QStringLiteral("folder");
        QTest::newRow("parent missing") << QStringLiteral("missing/Download.txt");
    }
    void unwritableTarget() {
        QFETCH(QString, target);
        // A regular file where a folder is needed, which makes creating "plain/Download.txt" fail
        // whatever the user's rights are.
        writeFile(m_dir.filePath(QStringLiteral("plain")), "a file, not a folder");
        QDir(m_dir.path()).mkpath(QStringLiteral("folder"));
        // The empty body matters because it has no bytes to write: the failure must come from
        // creating the file and not from the first write.
        for (const bool empty : {false, true}) {
            m_server.setPage("/list.txt", empty ? QByteArray() : patternBody(30000));
            QCOMPARE(DownloadFile(nullptr, kTextId, 0, m_server.url(QStringLiteral("/list.txt")),
                                  m_dir.filePath(target)),
                     kDownloadCreateFailed);
        }
    }

    // An error status is a failure of its own: the error page is not stored over the last list.
    void errorStatusStoresNothing_data() {
        QTest::addColumn<int>("status");
        QTest::newRow("not found") << 404;
        QTest::newRow("server error") << 503;
    }
    void errorStatusStoresNothing() {
        QFETCH(int, status);
        writeFile(m_path, "previous list");
        ScriptedResponse response;
        response.status = status;
        response.reason = "Failed";
        response.body = "<html>error page</html>";
        m_server.setResponse("/list.txt", response);
        RecordingProgressView view;
        const DownloadOutcome outcome = DownloadToFile(
            &view, kTextId, 0, m_server.url(QStringLiteral("/list.txt")), m_path, DownloadOptions{});
        QCOMPARE(outcome.result, kDownloadHttpError);
        QCOMPARE(outcome.cause, QStringLiteral("服务器回答 HTTP %1").arg(status));
        QCOMPARE(readFile(m_path), QByteArray("previous list"));
        QVERIFY(view.log.isEmpty());
    }

    void oversizedBodyIsCut() {
        ScriptedResponse response;
        // No length is announced, so the limit can only be noticed by counting the bytes that
        // arrive.
        response.framing = ScriptedResponse::Framing::CloseDelimited;
        response.body = QByteArray(int(kDownloadMaxBodySize) + 5000, 'x');
        response.pieceSize = 4 * 1024 * 1024;
        m_server.setResponse("/huge", response);
        QCOMPARE(DownloadFile(nullptr, kTextId, 0, m_server.url(QStringLiteral("/huge")), m_path),
                 kDownloadReadFailed);
        // The file stops exactly at the limit; the 5000 bytes beyond it are dropped and the result
        // is a read failure.
        QCOMPARE(QFileInfo(m_path).size(), kDownloadMaxBodySize);
    }

private:
    QTemporaryDir m_dir;
    QString m_path;
    // Lives as long as the test object, so its port stays the same across tests and its destructor
    // ends the thread.
    ScriptedHttpServer m_server;
};
// Registers the class during static initialisation, before main() goes through the list.
TARNWICK_TEST(TestDownloadFile)

#include "tst_download_file.moc"
