#include "common/FailingFolder.h"
#include "common/MessageBoxRecorder.h"
#include "common/TestFiles.h"
#include "common/TestRegistry.h"

#include "platform/RegFileRegistry.h"
#include "util/MessageBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <memory>
#include <sys/stat.h>

// Lets a RegistryValue travel through a test data column and QFETCH.
Q_DECLARE_METATYPE(RegistryValue)

using testsupport::readFile;
using testsupport::writeFile;

namespace {

const QString kKey = QStringLiteral("Software\\Quillmoor\\Tarnwick\\Test");

int unixMode(const QString& path) {
    struct stat st{};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

// Hidden files are included so that a leftover temporary file with a leading dot would show up
// too. Folders are not listed.
QStringList filesIn(const QString& dir) {
    return QDir(dir).entryList(QDir::Files | QDir::Hidden);
}

} // namespace

class TestRegFileRegistry : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // The two folders above the file do not exist in a fresh temporary folder, so a store that
    // saves here has to create them itself.
    QString path() const { return m_dir->filePath(QStringLiteral("Quillmoor/Tarnwick/registry.reg")); }
    QString folder() const { return QFileInfo(path()).absolutePath(); }

private Q_SLOTS:
    // Runs before each test function and each data row, so every case starts with an empty folder
    // of its own.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        RegFileRegistry::failSavesAt(std::nullopt);
    }
    void cleanup() {
        // The failure setting is static and would outlive a test that returned early at a failed
        // check, making saves fail in the tests after it.
        RegFileRegistry::failSavesAt(std::nullopt);
        m_dir.reset();
    }

    void roundTripsEveryType_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<RegistryValue>("value");
        QTest::newRow("text") << "Text"
                              << RegistryValue::fromString(QStringLiteral("1.2.3.4:80@HTTP ;北京 电信"));
        QTest::newRow("text with quotes and backslashes")
            << "Q \"x\" \\y" << RegistryValue::fromString(QStringLiteral("a\\\"b\" \\\\ end\\"));
        QTest::newRow("text with line breaks and tab")
            << "Lines" << RegistryValue::fromString(QStringLiteral("one\ntwo\r\nthree\tfour"));
        QTest::newRow("text with halves of surrogate pairs")
            << "Half"
            << RegistryValue::fromString(QString(QChar(0xD83D)) + QStringLiteral("a") + QChar(0xDC00));
        QTest::newRow("empty text") << "Empty" << RegistryValue::fromString(QString());
        QTest::newRow("default value") << "" << RegistryValue::fromString(QStringLiteral("default"));
        QTest::newRow("dword zero") << "Zero" << RegistryValue::fromDword(0);
        QTest::newRow("dword max") << "Max" << RegistryValue::fromDword(0xFFFFFFFFu);
        QTest::newRow("dword") << "WindowPosLeft" << RegistryValue::fromDword(730);
        QTest::newRow("binary empty") << "B0" << RegistryValue::fromBinary({});
        QByteArray bytes;
        for (int i = 0; i < 300; ++i)
            bytes += static_cast<char>(i * 7);
        QTest::newRow("binary long, wrapped") << "B1" << RegistryValue::fromBinary(bytes);
        QTest::newRow("multi") << "M" << RegistryValue::fromMultiString({"first", "第二", "", "last"});
        QTest::newRow("multi empty") << "M0" << RegistryValue::fromMultiString({});
        QTest::newRow("multi of one empty text") << "M1" << RegistryValue::fromMultiString({""});
        QTest::newRow("multi ending in empty texts") << "M2" << RegistryValue::fromMultiString({"a", "", ""});
    }
    void roundTripsEveryType() {
        QFETCH(QString, name);
        QFETCH(RegistryValue, value);
        {
            RegFileRegistry reg(path());
            QVERIFY(reg.setValue(RegistryRoot::CurrentUser, kKey, name, value));
            QVERIFY(reg.setValue(RegistryRoot::LocalMachine, kKey, name, RegistryValue::fromDword(7)));
            QVERIFY(reg.flush());
        }
        RegFileRegistry again(path());
        QVERIFY(again.setAsideFilePath().isEmpty());
        const auto read = again.queryValue(RegistryRoot::CurrentUser, kKey, name);
        QVERIFY(read.has_value());
        QCOMPARE(read->type, value.type);
        QCOMPARE(*read, value);
        QCOMPARE(again.queryValue(RegistryRoot::LocalMachine, kKey, name)->number, 7u);
    }

    void fileIsReadableRegSyntaxWithOwnerOnlyMode() {
        RegFileRegistry reg(path());
        reg.setValue(RegistryRoot::CurrentUser, kKey, QStringLiteral("WindowPosLeft"),
                     RegistryValue::fromDword(730));
        reg.setValue(RegistryRoot::CurrentUser, kKey, QStringLiteral("Name"),
                     RegistryValue::fromString("a\"b"));
        QVERIFY(reg.flush());
        const QByteArray text = readFile(path());
        QVERIFY(text.startsWith("Windows Registry Editor Version 5.00\n"));
        QVERIFY(text.contains("[HKEY_CURRENT_USER\\Software\\Quillmoor\\Tarnwick\\Test]\n"));
        // A dword is written as eight lower-case hex digits: 730 is 0x2da, padded to 000002da.
        QVERIFY(text.contains("\"WindowPosLeft\"=dword:000002da\n"));
        QVERIFY(text.contains("\"Name\"=\"a\\\"b\"\n"));
        // The file is readable and writable by its owner alone.
        QCOMPARE(unixMode(path()), 0600);
    }

    void keysAndNamesIgnoreCase() {
        RegFileRegistry reg(path());
        reg.setValue(RegistryRoot::CurrentUser, kKey, QStringLiteral("Value"), RegistryValue::fromDword(1));
        QVERIFY(
            reg.queryValue(RegistryRoot::CurrentUser, kKey.toUpper(), QStringLiteral("VALUE")).has_value());
        // A write with other letter case must hit the existing value: the count stays at 1 and the
        // number changes from 1 to 2.
        reg.setValue(RegistryRoot::CurrentUser, kKey.toLower(), QStringLiteral("value"),
                     RegistryValue::fromDword(2));
        QCOMPARE(reg.valueNames(RegistryRoot::CurrentUser, kKey).size(), 1);
        QCOMPARE(reg.queryValue(RegistryRoot::CurrentUser, kKey, QStringLiteral("Value"))->number, 2u);
        QVERIFY(!reg.queryValue(RegistryRoot::LocalMachine, kKey, QStringLiteral("Value")).has_value());
    }

    void createEnumerateAndDelete() {
        RegFileRegistry reg(path());
        // Creating a key creates its parents as well, so Software\A\B exists without a call of its
        // own.
        QVERIFY(reg.createKey(RegistryRoot::CurrentUser, QStringLiteral("Software\\A\\B\\C")));
        QVERIFY(reg.keyExists(RegistryRoot::CurrentUser, QStringLiteral("Software\\A\\B")));
        reg.setValue(RegistryRoot::CurrentUser, QStringLiteral("Software\\A\\D"), QStringLiteral("x"),
                     RegistryValue::fromString("1"));
        // Software\AB begins with the same characters as Software\A but is its sibling. Listing or
        // deleting A by plain text prefix would wrongly catch it, so paths must be matched by
        // whole components.
        reg.setValue(RegistryRoot::CurrentUser, QStringLiteral("Software\\AB"), QStringLiteral("x"),
                     RegistryValue::fromString("1"));
        // Only direct children are listed: C below B is absent, and D is there because setValue
        // created its key.
        QCOMPARE(reg.subKeyNames(RegistryRoot::CurrentUser, QStringLiteral("Software\\A")),
                 QStringList({"B", "D"}));
        QCOMPARE(reg.subKeyNames(RegistryRoot::CurrentUser, QStringLiteral("Software")),
                 QStringList({"A", "AB"}));
        // Deleting reports whether something was there: a name that does not exist gives false,
        // while "X" finds the value "x".
        QVERIFY(!reg.deleteValue(RegistryRoot::CurrentUser, QStringLiteral("Software\\A\\D"),
                                 QStringLiteral("y")));
        QVERIFY(reg.deleteValue(RegistryRoot::CurrentUser, QStringLiteral("Software\\A\\D"),
                                QStringLiteral("X")));
        QVERIFY(reg.valueNames(RegistryRoot::CurrentUser, QStringLiteral("Software\\A\\D")).isEmpty());
        QVERIFY(reg.deleteKey(RegistryRoot::CurrentUser, QStringLiteral("Software\\A")));
        QVERIFY(!reg.keyExists(RegistryRoot::CurrentUser, QStringLiteral("Software\\A\\B\\C")));
        QVERIFY(reg.keyExists(RegistryRoot::CurrentUser, QStringLiteral("Software\\AB")));
        // The second deletion of the same key finds nothing and returns false.
        QVERIFY(!reg.deleteKey(RegistryRoot::CurrentUser, QStringLiteral("Software\\A")));
        // A line break is refused in a name, although the text of a value may contain one.
        QVERIFY(!reg.setValue(RegistryRoot::CurrentUser, kKey, QStringLiteral("bad\nname"),
                              RegistryValue::fromDword(1)));
        QVERIFY(reg.flush());
        RegFileRegistry again(path());
        QCOMPARE(again.subKeyNames(RegistryRoot::CurrentUser, QStringLiteral("Software")),
                 QStringList({"AB"}));
    }

    void burstOfWritesIsSavedOnce() {
        RegFileRegistry reg(path(), 50);
        for (int i = 0; i < 10000; ++i)
            reg.setValue(
                RegistryRoot::CurrentUser, kKey,
                QStringLiteral("UnfavoriteProxy_%1").arg(i, 3, 10, QChar('0')),
                RegistryValue::fromString(QStringLiteral("10.0.%1.%2:80").arg(i / 256).arg(i % 256)));
        QCOMPARE(reg.saveCount(), 0);
        QVERIFY(!QFile::exists(path()));
        QTRY_COMPARE(reg.saveCount(), 1);
        QTest::qWait(120); // two more batch periods: the burst is not saved again
        QCOMPARE(reg.saveCount(), 1);
        RegFileRegistry again(path());
        QCOMPARE(again.valueNames(RegistryRoot::CurrentUser, kKey).size(), 10000);
    }

    void unchangedWritesSaveNothing() {
        RegFileRegistry reg(path(), 10);
        reg.setValue(RegistryRoot::CurrentUser, kKey, QStringLiteral("v"), RegistryValue::fromDword(1));
        QVERIFY(reg.flush());
        // Writing an equal value must not mark the store as changed. The flush below then succeeds
        // without saving, and the count stays at 1.
        reg.setValue(RegistryRoot::CurrentUser, kKey, QStringLiteral("v"), RegistryValue::fromDword(1));
        QVERIFY(!reg.hasPendingChanges());
        QVERIFY(reg.flush());
        QCOMPARE(reg.saveCount(), 1);
    }

    void destructionSavesPendingChanges() {
        {
            // With a delay this long the timer cannot fire during the test, so only the destructor
            // can have written the value.
            RegFileRegistry reg(path(), 60000);
            reg.setValue(RegistryRoot::CurrentUser, kKey, QStringLiteral("v"), RegistryValue::fromDword(5));
        }
        RegFileRegistry again(path());
        QCOMPARE(again.queryValue(RegistryRoot::CurrentUser, kKey, QStringLiteral("v"))->number, 5u);
    }

    void unreadableFileIsSetAside_data() {
        QTest::addColumn<QByteArray>("content");
        QByteArray good;
        {
            QTemporaryDir modelDir;
            RegFileRegistry reg(modelDir.filePath(QStringLiteral("model.reg")));
            for (int i = 0; i < 50; ++i)
                reg.setValue(RegistryRoot::CurrentUser, kKey, QStringLiteral("Line_%1").arg(i),
                             RegistryValue::fromString(QStringLiteral("10.0.0.%1:80").arg(i)));
            reg.setValue(RegistryRoot::CurrentUser, kKey, QStringLiteral("Bin"),
                         RegistryValue::fromBinary(QByteArray(200, 'x')));
            reg.flush();
            good = readFile(reg.filePath());
        }
        QTest::newRow("garbage") << QByteArray("\x01\x02 this is not a registry file \xff\xfe");
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("truncated in a value") << good.left(good.size() / 2);
        QTest::newRow("truncated at a line end") << good.left(good.lastIndexOf("\"Line_3", -1));
        QTest::newRow("truncated in a wrapped hex value") << good.left(good.indexOf(",\\\n") + 3);
        QTest::newRow("no header") << good.mid(good.indexOf('\n') + 1);
        QTest::newRow("invalid UTF-8") << QByteArray(good).replace("10.0.0.7", "10.0.0.\xC3\x28");
        QTest::newRow("bad escape") << QByteArray(good).replace("\"10.0.0.7:80\"", "\"10.0.0.7\\q:80\"");
        QTest::newRow("truncated before the closing line") << good.left(good.indexOf("; end of registry"));
        QTest::newRow("closing line taken away") << QByteArray(good).replace("; end of registry", "");
        QTest::newRow("type number not hex") << QByteArray(good).replace("\"10.0.0.7:80\"", "hex(zz):00");
        QTest::newRow("bad dword") << QByteArray(good).replace("\"10.0.0.7:80\"", "dword:xyz");
        QTest::newRow("value before any key")
            << QByteArray("Windows Registry Editor Version 5.00\n\"a\"=\"b\"\n; end of registry\n");
    }
    void unreadableFileIsSetAside() {
        QFETCH(QByteArray, content);
        writeFile(path(), content);
        testsupport::MessageBoxRecorder boxes;
        {
            RegFileRegistry reg(path(), 10);
            QVERIFY(!reg.setAsideFilePath().isEmpty());
            QVERIFY(!reg.isReadOnly());
            QCOMPARE(readFile(reg.setAsideFilePath()), content);
            QVERIFY(reg.valueNames(RegistryRoot::CurrentUser, kKey).isEmpty()); // defaults from here on
            QTRY_COMPARE(boxes.texts.size(), 1);
            QVERIFY(boxes.texts.first().contains(QStringLiteral("默认设置")));
            QVERIFY(boxes.texts.first().contains(QFileInfo(reg.setAsideFilePath()).fileName()));
            reg.setValue(RegistryRoot::CurrentUser, kKey, QStringLiteral("new"), RegistryValue::fromDword(1));
            QVERIFY(reg.flush());
            QCOMPARE(readFile(reg.setAsideFilePath()), content);
        }
        QTest::qWait(20); // a second warning would come from a zero timer: none does
        QCOMPARE(boxes.texts.size(), 1);
        RegFileRegistry again(path());
        QVERIFY(again.setAsideFilePath().isEmpty());
        QCOMPARE(again.queryValue(RegistryRoot::CurrentUser, kKey, QStringLiteral("new"))->number, 1u);
    }

    // A file of the program's own cut short at any byte after its signature line is set aside.
    void ownFileCutAnywhereIsSetAside() {
        QByteArray good;
        {
            RegFileRegistry reg(m_dir->filePath(QStringLiteral("model.reg")));
            reg.setValue(RegistryRoot::CurrentUser, kKey, QStringLiteral("Pos"),
                         RegistryValue::fromDword(730));
            reg.setValue(RegistryRoot::CurrentUser, kKey, QStringLiteral("Line"),
                         RegistryValue::fromString(QStringLiteral("10.0.0.1:80 ;北京")));
            reg.setValue(RegistryRoot::CurrentUser, kKey + QStringLiteral("\\Sub"), QStringLiteral("Bin"),
                         RegistryValue::fromBinary(QByteArray(40, '\x5a')));
            QVERIFY(reg.flush());
            good = readFile(reg.filePath());
        }
        // Finds the end of the second line, the signature that marks a file as the program's own.
        // Shorter cuts are left out because without the full signature the rule about the closing
        // line need not apply.
        const qsizetype signatureEnd = good.indexOf('\n', good.indexOf('\n') + 1);
        // Points just behind the closing text and before its line break, so the last cut in the
        // loop loses a single character.
        const qsizetype closingEnd =
            good.lastIndexOf("; end of registry") + qsizetype(qstrlen("; end of registry"));
        QVERIFY(signatureEnd > 0 && closingEnd > signatureEnd);
        testsupport::MessageBoxRecorder boxes;
        for (qsizetype cut = signatureEnd; cut < closingEnd; ++cut) {
            writeFile(path(), good.left(cut));
            RegFileRegistry reg(path(), 60000);
            QVERIFY2(!reg.setAsideFilePath().isEmpty(), QByteArray::number(cut).constData());
            // Both files are removed so that nothing from this cut is still in the folder for the
            // next one.
            QFile::remove(reg.setAsideFilePath());
            QFile::remove(path());
        }
        // There is one box for each cut from signatureEnd to closingEnd - 1. They are counted
        // after the loop, when the stores that caused them are already gone.
        QTRY_COMPARE(boxes.texts.size(), int(closingEnd - signatureEnd)); // each said so once
        writeFile(path(), good.left(closingEnd)); // only the last line break missing: complete
        RegFileRegistry whole(path(), 60000);
        QVERIFY(whole.setAsideFilePath().isEmpty());
        QCOMPARE(whole.queryValue(RegistryRoot::CurrentUser, kKey, QStringLiteral("Pos"))->number, 730u);
    }

    // Files in the same syntax that the program did not write: read when they parse completely.
    void otherRegFilesAreRead() {
        const QByteArray text =
            "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n"
            "\r\n"
            "; written by hand\r\n"
            "[HKEY_CURRENT_USER\\Software\\Quillmoor\\Tarnwick\\Test]\r\n"
            "\"Left\"=dword:1f\r\n"
            "\"Gone\"=\"x\"\r\n"
            "\"Gone\"=-\r\n"
            "\"Path\"=hex(2):25,00,48,00,00,00\r\n"
            "\"Big\"=hex(b):01,00,00,00,00,00,00,00\r\n"
            "\"Half\"=hex(1):3d,d8,61,00,00,00\r\n" // half of a surrogate pair, then "a"
            "[HKEY_CURRENT_USER\\Software\\Old\\Child]\r\n"
            "\"v\"=\"1\"\r\n"
            "[-HKEY_CURRENT_USER\\Software\\Old]\r\n"
            "\"ignored\"=\"inside a removal\"\r\n"
            "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Run]\r\n"
            "\"Tarnwick\"=\"\\\"/usr/bin/tarnwick\\\"\""; // no closing line, no last line break
        writeFile(path(), text);
        testsupport::MessageBoxRecorder boxes;
        {
            RegFileRegistry reg(path(), 60000);
            QVERIFY(reg.setAsideFilePath().isEmpty());
            QCOMPARE(reg.queryValue(RegistryRoot::CurrentUser, kKey, QStringLiteral("left"))->number, 31u);
            QVERIFY(!reg.queryValue(RegistryRoot::CurrentUser, kKey, QStringLiteral("Gone")));
            QVERIFY(!reg.keyExists(RegistryRoot::CurrentUser, QStringLiteral("Software\\Old")));
            QVERIFY(!reg.keyExists(RegistryRoot::CurrentUser, QStringLiteral("Software\\Old\\Child")));
            QCOMPARE(reg.queryValue(RegistryRoot::LocalMachine,
                                    QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Run"),
                                    QStringLiteral("Tarnwick"))
                         ->text,
                     QStringLiteral("\"/usr/bin/tarnwick\""));
            const auto path = reg.queryValue(RegistryRoot::CurrentUser, kKey, QStringLiteral("Path"));
            QCOMPARE(quint32(path->type), 2u);
            QCOMPARE(path->bytes, QByteArray("%\0H\0\0\0", 6));
            reg.setValue(RegistryRoot::CurrentUser, kKey, QStringLiteral("New"), RegistryValue::fromDword(1));
            QVERIFY(reg.flush());
        }
        QTest::qWait(20); // a warning would come from a zero timer: none does
        QVERIFY(boxes.texts.isEmpty());
        // Written back in the program's own form, the values of other types unchanged.
        const QByteArray saved = readFile(path());
        QVERIFY(saved.contains("\"Path\"=hex(2):25,00,48,00,00,00\n"));
        QVERIFY(saved.contains("\"Big\"=hex(b):01,00,00,00,00,00,00,00\n"));
        RegFileRegistry again(path(), 60000);
        QVERIFY(again.setAsideFilePath().isEmpty());
        QCOMPARE(quint32(again.queryValue(RegistryRoot::CurrentUser, kKey, QStringLiteral("Big"))->type),
                 11u);
        QCOMPARE(again.queryValue(RegistryRoot::CurrentUser, kKey, QStringLiteral("New"))->number, 1u);
        QCOMPARE(again.queryValue(RegistryRoot::CurrentUser, kKey, QStringLiteral("Half"))->text,
                 QString(QChar(0xD83D)) + QStringLiteral("a"));
    }

    void storeThatCannotBeReadIsNeverWritten() {
        // A folder at the place of the file makes reading fail even for a user with all
        // permissions, which a change of mode would not.
        QVERIFY(QDir().mkpath(path())); // something that exists but cannot be read as a file
        writeFile(path() + QStringLiteral("/keep"), "data");
        testsupport::MessageBoxRecorder boxes;
        RegFileRegistry reg(path(), 10);
        QVERIFY(reg.isReadOnly());
        // The value is still accepted in memory, so the program can go on working. Only the flush
        // reports failure.
        QVERIFY(
            reg.setValue(RegistryRoot::CurrentUser, kKey, QStringLiteral("v"), RegistryValue::fromDword(1)));
        QVERIFY(!reg.flush());
        QTRY_COMPARE(boxes.texts.size(), 1);
        QVERIFY(boxes.texts.first().contains(QStringLiteral("不会被保存")));
        QCOMPARE(readFile(path() + QStringLiteral("/keep")), QByteArray("data"));
        // Neither a temporary file nor a set-aside copy may have been created next to the folder.
        QCOMPARE(filesIn(folder()), QStringList());
    }

    void secondSetAsideGetsItsOwnName() {
        writeFile(path(), "broken");
        QString first;
        {
            testsupport::MessageBoxRecorder boxes;
            RegFileRegistry reg(path());
            first = reg.setAsideFilePath();
        }
        writeFile(path(), "broken again");
        testsupport::MessageBoxRecorder boxes;
        RegFileRegistry reg(path());
        // The first copy is still in the folder, so the second needs another name even when both
        // are made within a moment of each other. Otherwise the first content would be lost.
        QVERIFY(reg.setAsideFilePath() != first);
        QCOMPARE(readFile(first), QByteArray("broken"));
        QCOMPARE(readFile(reg.setAsideFilePath()), QByteArray("broken again"));
    }

    // A save that the file system refuses keeps every change in memory, tells the user once per
    // run (the file and the system's reason) and is tried again at the next save.
    void failedSaveIsToldOnceAndRetried_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("read-only folder") << int(testsupport::FailingFolder::Kind::ReadOnly);
        QTest::newRow("full disk") << int(testsupport::FailingFolder::Kind::Full);
        QTest::newRow("file-size limit") << int(testsupport::FailingFolder::Kind::SizeLimit);
    }
    void failedSaveIsToldOnceAndRetried() {
        QFETCH(int, kind);
        ShowPostedMessageBoxes(); // what earlier tests' stores posted is not this store's
        testsupport::MessageBoxRecorder boxes;
        RegFileRegistry reg(path(), 10);
        testsupport::FailingFolder failing(static_cast<testsupport::FailingFolder::Kind>(kind), folder());
        if (!failing.SkipReason().isEmpty())
            QSKIP(qPrintable(failing.SkipReason()));
        QVERIFY2(failing.Error().isEmpty(), qPrintable(failing.Error()));
        const QString reason = QString::fromLocal8Bit(std::strerror(failing.ExpectedErrno()));

        reg.setValue(RegistryRoot::CurrentUser, kKey, QStringLiteral("first"), RegistryValue::fromDword(1));
        QTRY_COMPARE(boxes.Shown().size(), 1); // from the deferred save
        QCOMPARE(
            boxes.Shown().first().text,
            QStringLiteral("无法保存设置到 %1：%2\n本次运行中的更改仍保留在内存中，程序会在下次保存时重试。")
                .arg(QDir::toNativeSeparators(path()), reason));
        QCOMPARE(boxes.Shown().first().flags & 0xF0, unsigned(MB_ICONWARNING));
        QCOMPARE(reg.lastSaveError(), reason);

        // Later failures, deferred or asked for, say nothing more; the changes stay.
        reg.setValue(RegistryRoot::CurrentUser, kKey, QStringLiteral("second"), RegistryValue::fromDword(2));
        QTest::qWait(100); // the deferred save (10 ms) has failed again by now
        QVERIFY(!reg.flush());
        QCOMPARE(boxes.Shown().size(), 1);
        QVERIFY(reg.hasPendingChanges());
        QCOMPARE(reg.queryValue(RegistryRoot::CurrentUser, kKey, QStringLiteral("first"))->number, 1u);
        QVERIFY(!QFileInfo::exists(path()));
        QCOMPARE(filesIn(folder()).filter(QStringLiteral("registry.reg")), QStringList());

        failing.Release();
        reg.setValue(RegistryRoot::CurrentUser, kKey, QStringLiteral("third"), RegistryValue::fromDword(3));
        QTRY_VERIFY(!reg.hasPendingChanges());
        QVERIFY(reg.lastSaveError().isEmpty());
        const QByteArray saved = readFile(path());
        for (const char* name :
             {"\"first\"=dword:00000001", "\"second\"=dword:00000002", "\"third\"=dword:00000003"})
            QVERIFY2(saved.contains(name), saved.constData());
        QCOMPARE(boxes.Shown().size(), 1);
    }

    // Each row stops the save at another step. The new content goes to a temporary file that
    // replaces the old one only by the rename, so a stop at any of these steps must leave the old
    // file complete.
    void interruptedSaveKeepsOldFile_data() {
        QTest::addColumn<int>("step");
        QTest::newRow("writing the temporary file") << int(RegFileRegistry::SaveStep::WriteTemp);
        QTest::newRow("syncing it") << int(RegFileRegistry::SaveStep::SyncTemp);
        QTest::newRow("renaming it") << int(RegFileRegistry::SaveStep::Rename);
    }
    void interruptedSaveKeepsOldFile() {
        QFETCH(int, step);
        RegFileRegistry reg(path(), 60000);
        reg.setValue(RegistryRoot::CurrentUser, kKey, QStringLiteral("v"), RegistryValue::fromString("old"));
        QVERIFY(reg.flush());
        const QByteArray old = readFile(path());

        reg.setValue(RegistryRoot::CurrentUser, kKey, QStringLiteral("v"), RegistryValue::fromString("new"));
        // Set only after the first flush, so that there is a good old file to protect.
        RegFileRegistry::failSavesAt(static_cast<RegFileRegistry::SaveStep>(step));
        QVERIFY(!reg.flush());
        QCOMPARE(readFile(path()), old);
        QCOMPARE(filesIn(folder()), QStringList({"registry.reg"})); // no temporary file left behind
        // The failed change stays pending, so the flush below can save it without another
        // setValue.
        QVERIFY(reg.hasPendingChanges());

        RegFileRegistry::failSavesAt(std::nullopt);
        QVERIFY(reg.flush());
        QVERIFY(readFile(path()).contains("\"new\""));
    }
};
TARNWICK_TEST(TestRegFileRegistry)

// The program's one registry, found through the environment.
class TestRegistryInstance : public QObject {
    Q_OBJECT
    QByteArray m_savedConfig;

private Q_SLOTS:
    void init() { m_savedConfig = qgetenv("XDG_CONFIG_HOME"); }
    void cleanup() {
        // The instance is dropped before the variable is restored, so the next call to instance()
        // makes a new one with the restored folder.
        Registry::reset();
        qputenv("XDG_CONFIG_HOME", m_savedConfig);
    }

    void livesInTheConfigFolderAndResetFlushes() {
        QTemporaryDir dir;
        qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
        // An instance left from earlier would keep its old folder, because the variable takes
        // effect only when a new instance is made.
        Registry::reset();
        Registry::instance().setValue(RegistryRoot::CurrentUser, kKey, QStringLiteral("v"),
                                      RegistryValue::fromDword(42));
        const QString file = dir.filePath(QStringLiteral("Quillmoor/Tarnwick/registry.reg"));
        // Resetting has to save the pending value first, as nothing here calls flush or waits for
        // the delay.
        Registry::reset();
        QVERIFY(QFile::exists(file));
        QCOMPARE(unixMode(file), 0600);
        // The folder that the store created is closed to other users too.
        QCOMPARE(unixMode(QFileInfo(file).absolutePath()), 0700);
        QCOMPARE(
            Registry::instance().queryValue(RegistryRoot::CurrentUser, kKey, QStringLiteral("v"))->number,
            42u);

        // With the variable pointing to an empty folder, the value must be gone. This shows that
        // reset drops the values held in memory as well, and that the earlier read came from the
        // first file.
        QTemporaryDir other;
        qputenv("XDG_CONFIG_HOME", other.path().toUtf8());
        Registry::reset();
        QVERIFY(!Registry::instance()
                     .queryValue(RegistryRoot::CurrentUser, kKey, QStringLiteral("v"))
                     .has_value());
    }
};
TARNWICK_TEST(TestRegistryInstance)

#include "tst_regfileregistry.moc"
