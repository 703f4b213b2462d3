#include "ModalDialogAnswer.h"
#include "common/FreshRegistry.h"
#include "common/MessageBoxRecorder.h"
#include "common/TestRegistry.h"

#include "res/resource.h"
#include "settings/Profile.h"
#include "settings/SettingNames.h"
#include "ui/CVerifySettingsDlg.h"
#include "ui/CVerifySiteDlg.h"
#include "verify/VerifyConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <memory>

namespace {

using testsupport::ModalDialogAnswer;

QLineEdit* edit(const QWidget& dialog, int id) {
    auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("control%1").arg(id));
    Q_ASSERT(field);
    return field;
}

void click(const CVerifySettingsDlg& dialog, int id) {
    auto* button = qobject_cast<QAbstractButton*>(dialog.Control(id));
    Q_ASSERT(button);
    QTest::mouseClick(button, Qt::LeftButton);
}

// An answer that types into the site dialog and presses OK; `seen` gets what the dialog showed
// (URL, user name, password, verify string) before the typing.
ModalDialogAnswer::Answer typeSite(const QStringList& fields, QStringList* seen = nullptr) {
    return [fields, seen](QDialog& dialog) {
        const int ids[] = {IDC_SITE_URL, IDC_SITE_USER, IDC_SITE_PASSWORD, IDC_SITE_VERIFY_STRING};
        for (int i = 0; i < 4; ++i) {
            if (seen)
                *seen << edit(dialog, ids[i])->text();
            if (i < fields.size() && fields.at(i) != QLatin1String("="))
                edit(dialog, ids[i])->setText(fields.at(i));
        }
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("control1")), Qt::LeftButton);
    };
}

} // namespace

// The verify settings dialog driven as a user does: the site list and its commands, the fields and
// their refusals, the store after OK and Cancel.
class TestVerifySettingsDlg : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::FreshRegistry> m_registry;
    std::unique_ptr<VerifyConfig> m_config;
    std::unique_ptr<CVerifySettingsDlg> m_dialog;

    QTreeWidget* list() const { return m_dialog->SiteList(); }
    void select(int row) const {
        list()->clearSelection();
        list()->topLevelItem(row)->setSelected(true);
    }
    QStringList urls() const {
        QStringList result;
        for (const DestinationSite& site : m_config->sites())
            result << site.url;
        return result;
    }
    int tickedRows() const {
        int ticked = 0;
        for (int row = 0; row < list()->topLevelItemCount(); ++row)
            ticked += list()->topLevelItem(row)->checkState(0) == Qt::Checked;
        return ticked;
    }
    // Three sites of our own: a, b, and c not enabled.
    void useThreeSites() {
        m_config->SetSites({{true, QStringLiteral("http://a/"), QStringLiteral("A")},
                            {true, QStringLiteral("http://b/"), QStringLiteral("B")},
                            {false, QStringLiteral("http://c/"), QStringLiteral("C")}});
        m_config->SaveVerifySettings();
        m_dialog->show(); // shows what is stored
        QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
    }

private Q_SLOTS:
    void init() {
        m_registry = std::make_unique<testsupport::FreshRegistry>();
        m_config = std::make_unique<VerifyConfig>();
        m_config->LoadVerifySettings(); // as the program's state does at start
        m_dialog = std::make_unique<CVerifySettingsDlg>(*m_config);
        QVERIFY(m_dialog->Create());
    }
    void cleanup() {
        m_dialog.reset();
        m_config.reset();
        m_registry.reset();
    }

    void createdHiddenWithTheDefaults() {
        QVERIFY(!m_dialog->isVisible());
        QCOMPARE(m_dialog->windowTitle(), QStringLiteral("验证参数设置"));
        QCOMPARE(list()->topLevelItemCount(), 6);
        QCOMPARE(m_config->EnabledSiteCount(), 2);
        QCOMPARE(tickedRows(), 2);
        QCOMPARE(list()->headerItem()->text(0), QStringLiteral("启用"));
        QCOMPARE(list()->headerItem()->text(1), QStringLiteral("验证服务器URL"));
        QCOMPARE(list()->headerItem()->text(2), QStringLiteral("验证字符串"));
        QCOMPARE(list()->columnWidth(0), 40);
        QCOMPARE(list()->columnWidth(1), 173);
        QCOMPARE(list()->columnWidth(2), 80);
        QVERIFY(!list()->header()->sectionsClickable());
        QCOMPARE(list()->selectionMode(), QAbstractItemView::SingleSelection);
        QCOMPARE(edit(*m_dialog, IDC_VS_THREADS)->text(), QStringLiteral("30"));
        QCOMPARE(edit(*m_dialog, IDC_VS_REVERIFY_INTERVAL)->text(), QStringLiteral("60"));
        QCOMPARE(edit(*m_dialog, IDC_VS_BEST_COUNT)->text(), QStringLiteral("8"));
        QCOMPARE(edit(*m_dialog, IDC_VS_TIME_LIMIT)->text(), QStringLiteral("4.5"));
        auto* favourites = qobject_cast<QComboBox*>(m_dialog->Control(IDC_VS_FAVOURITES_ONLY));
        QCOMPARE(favourites->count(), 2);
        QCOMPARE(favourites->itemText(0), QStringLiteral("全部代理"));
        QCOMPARE(favourites->itemText(1), QStringLiteral("常用代理"));
        QCOMPARE(favourites->currentIndex(), 0);
        // The store holds what the first load appended.
        QCOMPARE(GetProfileInt(settings::kDestinationSites, settings::kFavoriteSiteCount, -1), 2);
    }

    void passwordIsMaskedAndTheRowKeepsTheUrl() {
        m_config->SetSites({{true, QStringLiteral("http://user:secret@host/x"), QStringLiteral("v")}});
        m_config->SaveVerifySettings();
        m_dialog->show();
        QTreeWidgetItem* row = list()->topLevelItem(0);
        QCOMPARE(row->text(1), QStringLiteral("http://user:******@host/x"));
        QCOMPARE(row->data(1, Qt::UserRole).toString(), QStringLiteral("http://user:secret@host/x"));
        QCOMPARE(m_config->sites().at(0).url, QStringLiteral("http://user:secret@host/x"));
        QCOMPARE(row->text(0), QString());
    }

    // Add, then edit unchanged but for the verify string: what is stored each time.
    void siteUrlRoundTrip_data() {
        QTest::addColumn<QStringList>("typed");       // URL, user name, password, verify string
        QTest::addColumn<QString>("stored");          // the URL after the add
        QTest::addColumn<QString>("storedString");    // the verify string after the add
        QTest::addColumn<QStringList>("editShows");   // what the edit shows of it
        QTest::addColumn<QString>("editString");      // the verify string typed in the edit
        QTest::addColumn<QString>("storedAfterEdit"); // the verify string after the edit
        QTest::newRow("credentials") << QStringList{"http://www.example.com/x", "user", "pass", "page"}
                                     << "http://user:pass@www.example.com/x"
                                     << "page"
                                     << QStringList{"http://www.example.com/x", "user", "pass", "page"}
                                     << "page"
                                     << "page";
        QTest::newRow("empty user with password")
            << QStringList{"http://www.example.com/x", "", "pass", "page"} << "http://www.example.com/x"
            << "page" << QStringList{"http://www.example.com/x", "", "", "page"} << "page"
            << "page";
        QTest::newRow("user trimmed")
            << QStringList{"ftp://files.example/f", " user ", "p w", ""} << "ftp://user:p w@files.example/f"
            << "" << QStringList{"ftp://files.example/f", "user", "p w", ""} << ""
            << "";
        QTest::newRow("no protocol typed")
            << QStringList{"www.example.com/y", "", "", "Welcome"} << "http://www.example.com/y"
            << "Welcome" << QStringList{"http://www.example.com/y", "", "", "Welcome"} << "Welcome"
            << "Welcome";
        QTest::newRow("trailing spaces trimmed on add, kept on edit")
            << QStringList{"http://www.example.com/z", "", "", "page  "} << "http://www.example.com/z"
            << "page" << QStringList{"http://www.example.com/z", "", "", "page"} << "page  "
            << "page  ";
    }
    void siteUrlRoundTrip() {
        QFETCH(QStringList, typed);
        QFETCH(QString, stored);
        QFETCH(QString, storedString);
        QFETCH(QStringList, editShows);
        QFETCH(QString, editString);
        QFETCH(QString, storedAfterEdit);
        m_dialog->show();
        const int count = list()->topLevelItemCount();
        const int enabled = m_config->EnabledSiteCount();
        ModalDialogAnswer answer;
        QStringList addShows;
        answer.answers << typeSite(typed, &addShows);
        click(*m_dialog, IDC_VS_ADD_SITE);
        QCOMPARE(addShows, QStringList({"", "", "", ""}));
        QCOMPARE(list()->topLevelItemCount(), count + 1);
        const DestinationSite added = m_config->sites().last();
        QCOMPARE(added.url, stored);
        QCOMPARE(added.verifyString, storedString);
        QVERIFY(added.enabled);
        QCOMPARE(m_config->EnabledSiteCount(), enabled + 1);
        QCOMPARE(m_dialog->SelectedRow(), count);

        QStringList shown;
        answer.answers << typeSite({"=", "=", "=", editString}, &shown);
        click(*m_dialog, IDC_VS_EDIT_SITE);
        QCOMPARE(shown, editShows);
        QCOMPARE(m_config->sites().last().url, stored);
        QCOMPARE(m_config->sites().last().verifyString, storedAfterEdit);
        QVERIFY(m_config->sites().last().enabled);
        QCOMPARE(list()->topLevelItem(count)->text(2), storedAfterEdit);
    }

    // A site whose address names no server would fail every proxy: it is not added, and an edit
    // that empties the address leaves the row as it was.
    void siteWithoutServerIsNeitherAddedNorWritten() {
        useThreeSites();
        ModalDialogAnswer answer;
        answer.answers << typeSite({"", "", "", "x"}) << typeSite({"http://", "user", "pw", "x"})
                       << typeSite({"  ", "=", "=", "A2"});
        click(*m_dialog, IDC_VS_ADD_SITE);
        click(*m_dialog, IDC_VS_ADD_SITE);
        QCOMPARE(answer.runs, 2);
        QCOMPARE(urls(), QStringList({"http://a/", "http://b/", "http://c/"}));
        QCOMPARE(m_config->EnabledSiteCount(), 2);
        select(0);
        click(*m_dialog, IDC_VS_EDIT_SITE);
        QCOMPARE(answer.runs, 3);
        QCOMPARE(m_config->sites().at(0),
                 (DestinationSite{true, QStringLiteral("http://a/"), QStringLiteral("A")}));
        QCOMPARE(list()->topLevelItemCount(), 3);
    }

    void editKeepsTheTickAndADoubleClickEdits() {
        useThreeSites();
        select(2);
        ModalDialogAnswer answer;
        answer.answers << typeSite({"http://c2/", "", "", "C2"});
        const QRect rect = list()->visualItemRect(list()->topLevelItem(2));
        // A double click: the first click of it, then the second.
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, rect.center() + QPoint(40, 0));
        QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, rect.center() + QPoint(40, 0));
        QCOMPARE(answer.runs, 1);
        QCOMPARE(m_config->sites().at(2),
                 (DestinationSite{false, QStringLiteral("http://c2/"), QStringLiteral("C2")}));
        // A double click below the rows edits nothing.
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {},
                          QPoint(20, list()->viewport()->height() - 3));
        QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {},
                           QPoint(20, list()->viewport()->height() - 3));
        QCOMPARE(answer.runs, 1);
    }

    void refusalsAndCancelledSiteDialogChangeNothing() {
        useThreeSites();
        testsupport::MessageBoxRecorder boxes;
        ModalDialogAnswer answer;
        list()->clearSelection();
        click(*m_dialog, IDC_VS_EDIT_SITE);
        QCOMPARE(boxes.boxes, QStringList{QStringLiteral("无法完成操作|请先选择一个要编辑的验证站点")});
        QCOMPARE(answer.runs, 0);
        click(*m_dialog, IDC_VS_DELETE_SITE); // no selection: no question
        click(*m_dialog, IDC_VS_MOVE_TOP);
        QCOMPARE(boxes.boxes.size(), 1);
        answer.answers << [](QDialog& dialog) { dialog.reject(); };
        click(*m_dialog, IDC_VS_ADD_SITE);
        QCOMPARE(answer.runs, 1);
        QCOMPARE(urls(), QStringList({"http://a/", "http://b/", "http://c/"}));
    }

    void moves_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("order");
        QTest::addColumn<int>("selected");
        QTest::newRow("top") << 2 << IDC_VS_MOVE_TOP << "cab" << 0;
        QTest::newRow("up") << 2 << IDC_VS_MOVE_UP << "acb" << 1;
        QTest::newRow("down") << 0 << IDC_VS_MOVE_DOWN << "bac" << 1;
        QTest::newRow("bottom") << 0 << IDC_VS_MOVE_BOTTOM << "bca" << 2;
        QTest::newRow("first up: nothing") << 0 << IDC_VS_MOVE_UP << "abc" << 0;
        QTest::newRow("first to the top: nothing") << 0 << IDC_VS_MOVE_TOP << "abc" << 0;
        QTest::newRow("last down: nothing") << 2 << IDC_VS_MOVE_DOWN << "abc" << 2;
        QTest::newRow("last to the bottom: nothing") << 2 << IDC_VS_MOVE_BOTTOM << "abc" << 2;
    }
    void moves() {
        QFETCH(int, row);
        QFETCH(int, button);
        QFETCH(QString, order);
        QFETCH(int, selected);
        useThreeSites();
        select(row);
        click(*m_dialog, button);
        QString now;
        for (const DestinationSite& site : m_config->sites())
            now += site.url.mid(7, 1);
        QCOMPARE(now, order);
        QCOMPARE(m_dialog->SelectedRow(), selected);
        // The ticks travel with their sites and the list shows the same as the sites.
        QCOMPARE(m_config->EnabledSiteCount(), 2);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(list()->topLevelItem(i)->text(1), m_config->sites().at(i).url);
            QCOMPARE(list()->topLevelItem(i)->checkState(0) == Qt::Checked, m_config->sites().at(i).enabled);
        }
    }

    void deleteAsksFirst() {
        useThreeSites();
        testsupport::MessageBoxRecorder boxes(IDNO);
        select(0);
        click(*m_dialog, IDC_VS_DELETE_SITE);
        QCOMPARE(boxes.boxes, QStringList{QStringLiteral("请确认|您确定要删除这个验证站点？")});
        QCOMPARE(boxes.Shown().first().flags, unsigned(MB_YESNO | MB_ICONQUESTION));
        QCOMPARE(urls().size(), 3);
        boxes.answers << IDYES;
        click(*m_dialog, IDC_VS_DELETE_SITE);
        QCOMPARE(urls(), QStringList({"http://b/", "http://c/"}));
        QCOMPARE(m_config->EnabledSiteCount(), 1);
        QCOMPARE(list()->topLevelItemCount(), 2);
    }

    void enabledCountFollowsTicks() {
        useThreeSites();
        QCOMPARE(m_config->EnabledSiteCount(), 2);
        list()->topLevelItem(2)->setCheckState(0, Qt::Checked);
        QCOMPARE(m_config->EnabledSiteCount(), 3);
        // A click on the tick box, as the user unticks the first site.
        QTreeWidgetItem* first = list()->topLevelItem(0);
        const QRect rect = list()->visualItemRect(first);
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {},
                          QPoint(rect.left() + 10, rect.center().y()));
        QCOMPARE(first->checkState(0), Qt::Unchecked);
        QCOMPARE(m_config->EnabledSiteCount(), 2);
        QVERIFY(!m_config->sites().at(0).enabled);
    }

    void everySiteUntickedGetsTheDefaultsBack() {
        useThreeSites();
        for (int row = 0; row < 3; ++row)
            list()->topLevelItem(row)->setCheckState(0, Qt::Unchecked);
        QCOMPARE(m_config->EnabledSiteCount(), 0);
        click(*m_dialog, IDC_BUTTON_OK);
        QVERIFY(!m_dialog->isVisible());
        // The reload on hiding found no enabled site and appended the six defaults.
        QCOMPARE(m_config->sites().size(), 9);
        QCOMPARE(m_config->EnabledSiteCount(), 2);
        QCOMPARE(list()->topLevelItemCount(), 9);
        QCOMPARE(tickedRows(), 2);
    }

    void resetFavouritesRulesFollowAtOnce() {
        m_dialog->show();
        const int rules[] = {IDC_VS_BEST_ONLY,  IDC_VS_BEST_COUNT, IDC_VS_BEST_COUNT_LABEL,
                             IDC_VS_TIME_RULE,  IDC_VS_TIME_LIMIT, IDC_VS_SECONDS_LABEL,
                             IDC_VS_TYPES_RULE, IDC_VS_TYPE_HTTP,  IDC_VS_TYPE_SOCKS,
                             IDC_VS_TYPE_FTP};
        for (int id : rules)
            QVERIFY(m_dialog->Control(id)->isEnabled());
        click(*m_dialog, IDC_VS_RESET_FAVOURITES);
        QCOMPARE(m_config->settings().resetFavourites, 0); // in memory at the click
        for (int id : rules)
            QVERIFY2(!m_dialog->Control(id)->isEnabled(), qPrintable(QString::number(id)));
        QVERIFY(m_dialog->Control(IDC_VS_USE_BEST)->isEnabled());
        click(*m_dialog, IDC_BUTTON_CANCEL);
        QCOMPARE(m_config->settings().resetFavourites, 1);
        for (int id : rules)
            QVERIFY(m_dialog->Control(id)->isEnabled());
        QCOMPARE(GetProfileInt(settings::kVerifySettings, settings::kResetFavorites, -1), 1);
    }

    void storedResetOffGreysTheRulesOnLoad() {
        WriteProfileInt(settings::kVerifySettings, settings::kResetFavorites, 0);
        m_dialog->show();
        QVERIFY(!qobject_cast<QCheckBox*>(m_dialog->Control(IDC_VS_RESET_FAVOURITES))->isChecked());
        QVERIFY(!m_dialog->Control(IDC_VS_TIME_LIMIT)->isEnabled());
        QVERIFY(!m_dialog->Control(IDC_VS_TYPE_FTP)->isEnabled());
    }

    void fieldsAreRefused_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        const auto range = [](int low, int high) {
            return QStringLiteral("“请填入一个在%1和%2之间的整数。”").arg(low).arg(high);
        };
        QTest::newRow("threads 0") << IDC_VS_THREADS << "0" << range(1, 200);
        QTest::newRow("threads 201") << IDC_VS_THREADS << "201" << range(1, 200);
        QTest::newRow("threads letters") << IDC_VS_THREADS << "many" << QStringLiteral("请键入一个整数。");
        QTest::newRow("interval 301") << IDC_VS_REVERIFY_INTERVAL << "301" << range(0, 300);
        QTest::newRow("interval decimal")
            << IDC_VS_REVERIFY_INTERVAL << "1.5" << QStringLiteral("请键入一个整数。");
        QTest::newRow("best count 51") << IDC_VS_BEST_COUNT << "51" << range(0, 50);
        QTest::newRow("time 50.5") << IDC_VS_TIME_LIMIT << "50.5"
                                   << QStringLiteral("“请填入一个在0和50之间的数字。”");
        QTest::newRow("time letters") << IDC_VS_TIME_LIMIT << "abc" << QStringLiteral("请键入一个数。");
        QTest::newRow("time empty") << IDC_VS_TIME_LIMIT << "" << QStringLiteral("请键入一个数。");
    }
    void fieldsAreRefused() {
        QFETCH(int, id);
        QFETCH(QString, text);
        QFETCH(QString, message);
        m_dialog->show();
        const VerifySettings before = m_config->settings();
        edit(*m_dialog, IDC_VS_THREADS)->setText(QStringLiteral("77")); // valid, but not saved either
        qobject_cast<QCheckBox*>(m_dialog->Control(IDC_VS_VERIFY_NEW))->setChecked(true);
        edit(*m_dialog, id)->setText(text);
        testsupport::MessageBoxRecorder boxes;
        click(*m_dialog, IDC_BUTTON_OK);
        QCOMPARE(boxes.texts, QStringList{message});
        QVERIFY(m_dialog->isVisible());
        QCOMPARE(m_dialog->focusWidget(), m_dialog->Control(id));
        QCOMPARE(m_config->settings(), before);
        QCOMPARE(GetProfileInt(settings::kVerifySettings, settings::kVerifyThreads, -1), 30);
        QCOMPARE(GetProfileInt(settings::kVerifySettings, settings::kVerifyNewProxy, -1), 0);
    }

    void okStoresEveryField() {
        m_dialog->show();
        edit(*m_dialog, IDC_VS_THREADS)->setText(QStringLiteral(" 200 "));
        edit(*m_dialog, IDC_VS_REVERIFY_INTERVAL)->setText(QStringLiteral("0"));
        edit(*m_dialog, IDC_VS_BEST_COUNT)->setText(QStringLiteral("50"));
        edit(*m_dialog, IDC_VS_TIME_LIMIT)->setText(QStringLiteral("2.25"));
        qobject_cast<QComboBox*>(m_dialog->Control(IDC_VS_FAVOURITES_ONLY))->setCurrentIndex(1);
        for (int id :
             {IDC_VS_VERIFY_NEW, IDC_VS_REVERIFY, IDC_VS_USE_BEST, IDC_VS_DELETE_FAILED, IDC_VS_BEST_ONLY,
              IDC_VS_TIME_RULE, IDC_VS_TYPES_RULE, IDC_VS_TYPE_HTTP, IDC_VS_TYPE_SOCKS, IDC_VS_TYPE_FTP})
            click(*m_dialog, id); // each box the other way
        click(*m_dialog, IDC_BUTTON_OK);
        QVERIFY(!m_dialog->isVisible());
        VerifySettings expected;
        expected.threads = 200;
        expected.reverifyInterval = 0;
        expected.bestCount = 50;
        expected.timeLimit = 2.25;
        expected.favouritesOnly = 1;
        expected.verifyNew = 1;
        expected.reverify = 0;
        expected.useBest = 0;
        expected.deleteFailed = 1;
        expected.bestOnly = 0;
        expected.timeRule = 1;
        expected.typesRule = 0;
        expected.httpType = 0;
        expected.socksType = 0;
        expected.ftpType = 1;
        QCOMPARE(m_config->settings(), expected);
        VerifyConfig stored;
        stored.LoadVerifySettings();
        QCOMPARE(stored.settings(), expected);
        QCOMPARE(GetProfileString(settings::kVerifySettings, settings::kTimeLessThan),
                 QStringLiteral("2.250000 seconds"));
    }

    void enterConfirmsEscapeCancels() {
        m_dialog->show();
        edit(*m_dialog, IDC_VS_THREADS)->setText(QStringLiteral("12"));
        QTest::keyClick(edit(*m_dialog, IDC_VS_THREADS), Qt::Key_Return);
        QVERIFY(!m_dialog->isVisible());
        QCOMPARE(m_config->settings().threads, 12);
        m_dialog->show();
        edit(*m_dialog, IDC_VS_THREADS)->setText(QStringLiteral("13"));
        QTest::keyClick(edit(*m_dialog, IDC_VS_THREADS), Qt::Key_Escape);
        QVERIFY(!m_dialog->isVisible());
        QCOMPARE(m_config->settings().threads, 12);
        QCOMPARE(edit(*m_dialog, IDC_VS_THREADS)->text(), QStringLiteral("12"));
    }

    void cancelDiscardsSiteEditsAndShowReloads() {
        useThreeSites();
        ModalDialogAnswer answer;
        answer.answers << typeSite({"http://d/", "", "", "D"});
        click(*m_dialog, IDC_VS_ADD_SITE);
        select(0);
        click(*m_dialog, IDC_VS_MOVE_BOTTOM);
        QCOMPARE(urls(), QStringList({"http://b/", "http://c/", "http://d/", "http://a/"}));
        click(*m_dialog, IDC_BUTTON_CANCEL);
        QCOMPARE(urls(), QStringList({"http://a/", "http://b/", "http://c/"}));
        // What the store holds when the dialog is shown is what it shows.
        WriteProfileInt(settings::kVerifySettings, settings::kVerifyThreads, 99);
        m_dialog->show();
        QCOMPARE(edit(*m_dialog, IDC_VS_THREADS)->text(), QStringLiteral("99"));
        QCOMPARE(m_config->settings().threads, 99);
    }
};
TARNWICK_TEST(TestVerifySettingsDlg)

#include "tst_verifysettingsdlg.moc"
