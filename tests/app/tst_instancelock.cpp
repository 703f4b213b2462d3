// The single-instance lock against real processes and real files: only a lock that a live process
// of this user holds means "already running"; every other reason to fail is reported as such.
#include "common/TestFiles.h"
#include "common/TestRegistry.h"

#include "app/InstanceRequests.h"
#include "app/SingleInstanceLock.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <future>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using Outcome = SingleInstanceLock::Outcome;

constexpr uid_t kOtherUser = 65534; // nobody

bool runningAsRoot() {
    return ::geteuid() == 0;
}

// Another process of this user holding the lock with flock(1), until it is ended (the command
// runs without the lock's descriptor, so only flock itself holds it).
class LockHolder {
public:
    explicit LockHolder(const QString& path) {
        m_process.start(QStringLiteral("flock"),
                        {QStringLiteral("--exclusive"), QStringLiteral("--close"), path, QStringLiteral("-c"),
                         QStringLiteral("echo held; exec cat")});
    }
    ~LockHolder() { end(); }
    bool waitUntilHeld() {
        return m_process.waitForStarted(5000) && m_process.waitForReadyRead(5000) &&
               m_process.readAll().startsWith("held");
    }
    void end() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.closeWriteChannel(); // ends the command, which reads until then
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

private:
    QProcess m_process;
};

} // namespace

Q_DECLARE_METATYPE(SingleInstanceLock::Holder)

class TestInstanceLock : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aLiveHolderMeansAlreadyRunning() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Tarnwick_is_Running.lock"));
        LockHolder holder(path);
        QVERIFY(holder.waitUntilHeld());
        SingleInstanceLock lock;
        QCOMPARE(lock.acquire(path), Outcome::HeldByRunningOne);
        QVERIFY(!lock.isHeld());
        QVERIFY(lock.errorString().isEmpty());

        // Its end, even by a kill, frees the lock: nothing stale stays behind.
        holder.end();
        QCOMPARE(lock.acquire(path), Outcome::Acquired);
        QVERIFY(lock.isHeld());
    }

    void aHolderInThisProcessCountsToo() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Tarnwick_is_Running.lock"));
        SingleInstanceLock first;
        QCOMPARE(first.acquire(path), Outcome::Acquired);
        SingleInstanceLock second;
        QCOMPARE(second.acquire(path), Outcome::HeldByRunningOne);
        first.release();
        QCOMPARE(second.acquire(path), Outcome::Acquired);
    }

    // The one refused learns from the file who holds the lock: the desktop program or a command of
    // the command line, and its process id; a file that names nobody counts as the desktop program.
    void theRefusedOneLearnsWhoHoldsIt_data() {
        using Holder = SingleInstanceLock::Holder;
        QTest::addColumn<bool>("heldHere");       // by a SingleInstanceLock of this process
        QTest::addColumn<QByteArray>("fileText"); // else by flock(1) over a file with this text
        QTest::addColumn<Holder>("holder");
        QTest::addColumn<qint64>("processId"); // -1: this process
        QTest::newRow("desktop program") << true << QByteArray() << Holder::DesktopProgram << qint64(-1);
        QTest::newRow("command line") << true << QByteArray() << Holder::CommandLine << qint64(-1);
        QTest::newRow("written this moment") << false << QByteArray() << Holder::DesktopProgram << qint64(0);
        QTest::newRow("process id only")
            << false << QByteArray("4242\n") << Holder::DesktopProgram << qint64(0);
        QTest::newRow("other process, command line")
            << false << QByteArray("4242\ncommand-line\n") << Holder::CommandLine << qint64(4242);
        QTest::newRow("garbled id") << false << QByteArray("x1\ncommand-line\n") << Holder::CommandLine
                                    << qint64(0);
        QTest::newRow("unknown word")
            << false << QByteArray("4242\nsomething\n") << Holder::DesktopProgram << qint64(4242);
    }
    void theRefusedOneLearnsWhoHoldsIt() {
        QFETCH(bool, heldHere);
        QFETCH(QByteArray, fileText);
        QFETCH(SingleInstanceLock::Holder, holder);
        QFETCH(qint64, processId);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Tarnwick_is_Running.lock"));
        SingleInstanceLock here;
        std::unique_ptr<LockHolder> elsewhere;
        if (heldHere) {
            QCOMPARE(here.acquire(path, holder), Outcome::Acquired);
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(fileText);
            file.close();
            elsewhere = std::make_unique<LockHolder>(path);
            QVERIFY(elsewhere->waitUntilHeld());
        }
        SingleInstanceLock refused;
        QCOMPARE(refused.acquire(path), Outcome::HeldByRunningOne);
        QCOMPARE(refused.runningHolder(), holder);
        QCOMPARE(refused.runningProcessId(), processId < 0 ? qint64(::getpid()) : processId);
    }

    void aLockLeftByADeadInstanceIsTaken() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Tarnwick_is_Running.lock"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("999999\nTarnwick\nsomehost\n"); // what an instance that died left
        file.close();
        SingleInstanceLock lock;
        QCOMPARE(lock.acquire(path), Outcome::Acquired);
    }

    void aLockThatCannotBeTakenIsNoRunningInstance_data() {
        QTest::addColumn<QString>("setup");
        QTest::newRow("runtime folder is a file") << QStringLiteral("folder-is-file");
        QTest::newRow("runtime folder missing") << QStringLiteral("folder-missing");
        QTest::newRow("runtime folder not writable") << QStringLiteral("folder-read-only");
        QTest::newRow("lock of another user") << QStringLiteral("other-user");
        QTest::newRow("lock is a symbolic link") << QStringLiteral("symlink");
        QTest::newRow("lock is a FIFO") << QStringLiteral("fifo");
        QTest::newRow("lock is a folder") << QStringLiteral("folder");
    }
    void aLockThatCannotBeTakenIsNoRunningInstance() {
        QFETCH(QString, setup);
        QTemporaryDir dir;
        QString path = dir.filePath(QStringLiteral("Tarnwick_is_Running.lock"));
        const QByteArray native = QFile::encodeName(path);
        if (setup == QLatin1String("folder-is-file")) {
            QFile plain(dir.filePath(QStringLiteral("runtime")));
            QVERIFY(plain.open(QIODevice::WriteOnly));
            path = dir.filePath(QStringLiteral("runtime/Tarnwick_is_Running.lock"));
        } else if (setup == QLatin1String("folder-missing")) {
            path = dir.filePath(QStringLiteral("gone/Tarnwick_is_Running.lock"));
        } else if (setup == QLatin1String("folder-read-only")) {
            if (runningAsRoot())
                QSKIP("permissions do not bind root");
            QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0500) == 0);
        } else if (setup == QLatin1String("other-user")) {
            if (!runningAsRoot())
                QSKIP("only root can give a file to another user");
            QFile stale(path);
            QVERIFY(stale.open(QIODevice::WriteOnly));
            stale.write("4242\n");
            stale.close();
            QVERIFY(::chown(native.constData(), kOtherUser, kOtherUser) == 0);
        } else if (setup == QLatin1String("symlink")) {
            QVERIFY(QFile::link(dir.filePath(QStringLiteral("elsewhere")), path));
        } else if (setup == QLatin1String("fifo")) {
            QVERIFY(::mkfifo(native.constData(), 0600) == 0);
        } else {
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Tarnwick_is_Running.lock")));
        }

        QElapsedTimer clock;
        clock.start();
        SingleInstanceLock lock;
        const Outcome outcome = lock.acquire(path);
        ::chmod(QFile::encodeName(dir.path()).constData(), 0700);
        QCOMPARE(outcome, Outcome::Unavailable);
        QVERIFY(clock.elapsed() < 2000); // nothing blocks, a FIFO included
        QVERIFY(!lock.isHeld());
        QVERIFY2(lock.errorString().contains(QDir::toNativeSeparators(path)), qPrintable(lock.errorString()));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("elsewhere")))); // no link followed
    }

    void theLockFileIsPrivate() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Tarnwick_is_Running.lock"));
        SingleInstanceLock lock;
        QCOMPARE(lock.acquire(path), Outcome::Acquired);
        struct stat st{};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, 0600u);
        QCOMPARE(st.st_uid, ::geteuid());
    }
};
TARNWICK_TEST(TestInstanceLock)

// The socket beside the lock through which a second start asks the running program for its
// manager. The asking side blocks, as a second start does, so it runs on a thread of its own.
class TestInstanceRequests : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    QString lockPath() const { return m_dir.filePath(QStringLiteral("Tarnwick_is_Running.lock")); }

    std::future<bool> ask(int timeoutMs) const {
        const QString lock = lockPath();
        return std::async(std::launch::async,
                          [lock, timeoutMs] { return InstanceRequests::AskToShowManager(lock, timeoutMs); });
    }

    // Waits for the answer while the event loop runs the listening side.
    static bool answer(std::future<bool>& asked) {
        while (asked.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
            QCoreApplication::processEvents();
        return asked.get();
    }

private Q_SLOTS:
    void socketSitsBesideTheLock() {
        QCOMPARE(InstanceRequests::SocketPathFor(QStringLiteral("/run/user/1000/Tarnwick_is_Running.lock")),
                 QStringLiteral("/run/user/1000/Tarnwick_is_Running.socket"));
        QCOMPARE(InstanceRequests::SocketPathFor(QStringLiteral("/tmp/odd")),
                 QStringLiteral("/tmp/odd.socket"));
    }

    // A dead holder's socket file is replaced; the request is answered and announced once; the
    // socket goes with Close().
    void theRunningOneIsAskedForItsManager() {
        const QString socketPath = InstanceRequests::SocketPathFor(lockPath());
        testsupport::writeFile(socketPath, "left by a crash");
        InstanceRequests requests;
        QVERIFY(requests.Listen(lockPath()));
        QVERIFY((QFileInfo(socketPath).permissions() & (QFile::ReadOther | QFile::WriteOther)) == 0);
        QSignalSpy shown(&requests, &InstanceRequests::showManagerRequested);
        std::future<bool> asked = ask(5000);
        QVERIFY(answer(asked));
        QCOMPARE(shown.size(), 1);
        requests.Close();
        QVERIFY(!QFileInfo::exists(socketPath));
    }

    // Nobody listening, or a listener that is no running program: the second start gives up in
    // time and ends as before.
    void withoutAnAnswerTheAskingEnds() {
        std::future<bool> asked = ask(300);
        QVERIFY(!answer(asked));
        QLocalServer mute;
        QLocalServer::removeServer(InstanceRequests::SocketPathFor(lockPath()));
        QVERIFY(mute.listen(InstanceRequests::SocketPathFor(lockPath())));
        std::future<bool> unanswered = ask(300);
        QVERIFY(!answer(unanswered));
    }

    // Other words on the socket are no request; the connection is closed and nothing is shown.
    void otherRequestsAreRefused_data() {
        QTest::addColumn<QByteArray>("request");
        QTest::newRow("unknown") << QByteArray("quit\n");
        QTest::newRow("without line end") << QByteArray("show-manager");
        QTest::newRow("endless line") << QByteArray(4096, 'x');
    }
    void otherRequestsAreRefused() {
        QFETCH(QByteArray, request);
        InstanceRequests requests;
        QVERIFY(requests.Listen(lockPath()));
        QSignalSpy shown(&requests, &InstanceRequests::showManagerRequested);
        QLocalSocket socket;
        socket.connectToServer(InstanceRequests::SocketPathFor(lockPath()));
        QVERIFY(socket.waitForConnected(2000));
        socket.write(request);
        socket.flush();
        if (request.endsWith('\n') || request.size() > 64)
            QTRY_COMPARE(socket.state(), QLocalSocket::UnconnectedState);
        else
            QTest::qWait(200);
        QCOMPARE(shown.size(), 0);
        QVERIFY(socket.readAll().isEmpty());
    }
};
TARNWICK_TEST(TestInstanceRequests)

#include "tst_instancelock.moc"
