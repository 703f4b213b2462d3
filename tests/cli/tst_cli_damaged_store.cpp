// A store the real tarnwick-cli cannot read is set aside as the desktop program sets it aside, and
// the command says so on standard error, naming where the damaged copy went, and exits with 1.
#include "CliRunner.h"
#include "common/TestRegistry.h"

#include "platform/RegFileRegistry.h"

#include <QDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

using namespace testsupport;

namespace {

enum class Damage { Cut, Empty, Fifo, DevZeroLink, Sparse2G, OverLimit };

// The program's own store, cut after the list's first value: its closing line is missing.
const QByteArray kCutStore = "Windows Registry Editor Version 5.00\n"
                             "; Tarnwick settings file, complete only with its closing line\n"
                             "\n"
                             "[HKEY_CURRENT_USER\\Software\\Quillmoor\\Tarnwick\\Proxy List]\n"
                             "\"FavoriteProxy\"=dword:00000001\n"
                             "\"FavoriteProxy_000\"=\"10.0.0.1:3128@HTTP ;北京\"\n";

constexpr qint64 k2GiB = 2LL * 1024 * 1024 * 1024;

bool Plant(Damage damage, const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray native = QFile::encodeName(path);
    switch (damage) {
    case Damage::Cut:
        writeFile(path, kCutStore);
        return true;
    case Damage::Empty:
        writeFile(path, {});
        return true;
    case Damage::Fifo:
        return ::mkfifo(native.constData(), 0600) == 0;
    case Damage::DevZeroLink:
        return QFile::link(u"/dev/zero"_s, path);
    case Damage::Sparse2G:
    case Damage::OverLimit: {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) &&
               file.resize(damage == Damage::Sparse2G ? k2GiB : RegFileRegistry::kMaxFileBytes + 1);
    }
    }
    return false;
}

// The set-aside copy is what was at the path, untouched.
void VerifyKeptAsItWas(Damage damage, const QString& copy) {
    struct stat st{};
    QVERIFY(::lstat(QFile::encodeName(copy).constData(), &st) == 0);
    switch (damage) {
    case Damage::Cut:
        QCOMPARE(readFile(copy), kCutStore);
        break;
    case Damage::Empty:
        QVERIFY(S_ISREG(st.st_mode));
        QCOMPARE(st.st_size, 0);
        break;
    case Damage::Fifo:
        QVERIFY(S_ISFIFO(st.st_mode));
        break;
    case Damage::DevZeroLink:
        QVERIFY(S_ISLNK(st.st_mode));
        QCOMPARE(QFileInfo(copy).symLinkTarget(), u"/dev/zero"_s);
        break;
    case Damage::Sparse2G:
        QCOMPARE(qint64(st.st_size), k2GiB);
        break;
    case Damage::OverLimit:
        QCOMPARE(qint64(st.st_size), RegFileRegistry::kMaxFileBytes + 1);
        break;
    }
}

QStringList SetAsideCopies(const CliRunner& cli) {
    const QDir folder = QFileInfo(cli.StoreFile()).absoluteDir();
    QStringList copies;
    for (const QString& name :
         folder.entryList({u"registry.reg.broken-*"_s}, QDir::AllEntries | QDir::System | QDir::Hidden))
        copies << folder.filePath(name);
    return copies;
}

} // namespace

Q_DECLARE_METATYPE(Damage)

class TestCliDamagedStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void damagedStoreIsSetAsideAndSaidSo_data() {
        QTest::addColumn<Damage>("damage");
        QTest::addColumn<QString>("command");
        const QList<std::pair<const char*, Damage>> damages{{"cut short", Damage::Cut},
                                                            {"empty", Damage::Empty},
                                                            {"FIFO", Damage::Fifo},
                                                            {"link to /dev/zero", Damage::DevZeroLink},
                                                            {"2 GB sparse file", Damage::Sparse2G},
                                                            {"just over 256 MiB", Damage::OverLimit}};
        for (const auto& [name, damage] : damages)
            QTest::newRow(qPrintable(u"list, "_s + QLatin1String(name))) << damage << u"list"_s;
        // A command that writes the store writes a fresh one and keeps the copy.
        QTest::newRow("import, cut short") << Damage::Cut << u"import"_s;
        QTest::newRow("import, FIFO") << Damage::Fifo << u"import"_s;
    }
    void damagedStoreIsSetAsideAndSaidSo() {
        QFETCH(Damage, damage);
        QFETCH(QString, command);
        CliRunner cli;
        QVERIFY(Plant(damage, cli.StoreFile()));
        QStringList args{command};
        if (command == u"import"_s)
            args << cli.WriteList(u"new.txt"_s, "10.0.0.9:8080@HTTP\r\n");
        else
            args << u"--format"_s << u"csv"_s;

        const CliResult first = cli.Run(args, 30000);
        QVERIFY(first.finished);
        QCOMPARE(first.exitCode, 1);
        const QStringList copies = SetAsideCopies(cli);
        QCOMPARE(copies.size(), 1);
        VerifyKeptAsItWas(damage, copies.first());
        // One line, before anything else the command says (the import's summary, say).
        const QStringList lines = first.err.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), command == u"list"_s ? 1 : 2);
        QVERIFY2(lines.first().startsWith(u"tarnwick-cli: 塔恩维克的设置文件"_s), qPrintable(first.err));
        QVERIFY2(lines.first().contains(u"改名为： "_s + QDir::toNativeSeparators(copies.first()) + u' '),
                 qPrintable(first.err));
        QVERIFY2(!first.out.contains(u"10.0.0.1"_s), qPrintable(first.out));

        // The next command finds no damage: the copy is where the message said, the store is new.
        const CliResult next = cli.Run({u"list"_s, u"--format"_s, u"csv"_s});
        QCOMPARE(next.exitCode, 0);
        QCOMPARE(next.err, QString());
        QCOMPARE(next.out.contains(u"10.0.0.9,8080,HTTP"_s), command == u"import"_s);
        QCOMPARE(SetAsideCopies(cli), copies);
    }

    void storeThatCannotBeSetAsideIsSaidSoToo() {
        // A folder at the store's path can be neither read nor moved aside: it is left alone, the
        // command reads defaults and says that nothing it changes is stored.
        CliRunner cli;
        QVERIFY(QDir().mkpath(cli.StoreFile()));
        const CliResult listed = cli.Run({u"list"_s});
        QCOMPARE(listed.exitCode, 1);
        QVERIFY2(listed.err.contains(QDir::toNativeSeparators(cli.StoreFile())), qPrintable(listed.err));
        QVERIFY2(listed.err.contains(u"不会被保存"_s), qPrintable(listed.err));
        QVERIFY(QFileInfo(cli.StoreFile()).isDir());
        QCOMPARE(SetAsideCopies(cli), QStringList());
    }
};

TARNWICK_TEST(TestCliDamagedStore)

#include "tst_cli_damaged_store.moc"
