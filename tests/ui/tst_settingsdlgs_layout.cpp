#include "common/FreshRegistry.h"
#include "common/TestRegistry.h"

#include "download/DownloadSettings.h"
#include "download/ListDownloader.h"
#include "settings/RunSettings.h"
#include "ui/CDownloadProgressDlg.h"
#include "ui/CDownloadSettingsDlg.h"
#include "ui/CFramedEdit.h"
#include "ui/CHoverButton.h"
#include "ui/CRunSettingsDlg.h"
#include "ui/CVerifySettingsDlg.h"
#include "ui/CVerifySiteDlg.h"
#include "ui/DialogUnits.h"
#include "verify/VerifyConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QTreeWidget>

#include <functional>
#include <memory>

namespace {

// Dialog units to pixels for the dialog font ("宋体" 9 pt: 6 by 12 base units).
int px(int units, int base) {
    return (units * base + (base == 6 ? 2 : 4)) / (base == 6 ? 4 : 8);
}
QRect pixels(const QRect& du) {
    return {px(du.x(), 6), px(du.y(), 12), px(du.width(), 6), px(du.height(), 12)};
}

struct Row {
    int id;
    const char* kind;
    const char* text;
    QRect du;
};

// The five dialogs, each made as the manager makes it, with the private state it edits.
struct Dialogs {
    VerifyConfig verify;
    DownloadSettings download;
    ListDownloader downloader;
    RunSettings run;
    CVerifySettingsDlg verifySettings{verify};
    CVerifySiteDlg verifySite;
    CDownloadSettingsDlg downloadSettings{download};
    CDownloadProgressDlg downloadProgress{downloader};
    CRunSettingsDlg runSettings{run};

    Dialogs() {
        verify.LoadVerifySettings();
        download.LoadDownloadSettings();
        run.LoadRunSettings();
        verifySettings.Create();
        downloadSettings.Create();
        downloadProgress.Create();
        runSettings.Create();
    }
    CSkinDialog* dialog(const QString& name) {
        if (name == QLatin1String("137"))
            return &verifySettings;
        if (name == QLatin1String("139"))
            return &verifySite;
        if (name == QLatin1String("133"))
            return &downloadSettings;
        if (name == QLatin1String("134"))
            return &downloadProgress;
        return &runSettings;
    }
    QList<QWidget*> widgets(const QString& name) {
        if (name == QLatin1String("137"))
            return verifySettings.TemplateWidgets();
        if (name == QLatin1String("139"))
            return verifySite.TemplateWidgets();
        if (name == QLatin1String("133"))
            return downloadSettings.TemplateWidgets();
        if (name == QLatin1String("134"))
            return downloadProgress.TemplateWidgets();
        return runSettings.TemplateWidgets();
    }
};

// clang-format off
const Row kVerifySettings[] = {
    {1020, "list", "", {10, 15, 210, 180}},
    {1022, "button", "新增代理验证测试站点", {10, 200, 100, 18}},
    {1021, "button", "编辑所选测试站点站点", {120, 200, 100, 18}},
    {1023, "button", "▲", {225, 15, 13, 20}},
    {1024, "button", "∧", {225, 40, 13, 20}},
    {1026, "button", "∨", {225, 75, 13, 20}},
    {1025, "button", "▼", {225, 100, 13, 20}},
    {3, "button", "×", {225, 175, 13, 20}},
    {-1, "group", "用于代理验证的测试站点列表", {5, 5, 240, 220}},
    {-1, "group", "验证方式", {250, 5, 185, 60}},
    {-1, "static", "同时使用", {255, 20, 33, 8}},
    {1044, "edit", "", {290, 17, 20, 12}},
    {-1, "static", "个连接进行验证", {315, 20, 57, 8}},
    {1027, "check", "自动验证新加入和下载的代理服务器", {255, 35, 144, 10}},
    {1034, "check", "每隔", {255, 50, 32, 10}},
    {1029, "edit", "", {290, 48, 20, 12}},
    {-1, "static", "分钟自动验证", {315, 50, 49, 8}},
    {1030, "dropdown", "全部代理|常用代理", {365, 48, 60, 183}},
    {-1, "group", "验证结果处理", {250, 70, 185, 130}},
    {1045, "check", "自动启用验证速度最快的可用代理", {255, 85, 136, 10}},
    {1047, "check", "自动删除代理列表中不可用的代理", {255, 100, 136, 10}},
    {1031, "check", "重新设定同时满足以下条件的代理为常用代理", {255, 115, 176, 10}},
    {1036, "check", "连接速度最快的", {265, 131, 72, 10}},
    {1037, "edit", "", {340, 129, 25, 12}},
    {1048, "static", "个可用代理", {370, 131, 41, 8}},
    {1035, "check", "连接每个测试站点的时间都少于", {265, 147, 128, 10}},
    {1033, "edit", "", {393, 145, 25, 12}},
    {1049, "static", "秒", {420, 147, 9, 8}},
    {1039, "check", "只设定属于以下类型的服务器为常用代理", {265, 165, 160, 10}},
    {1040, "check", "HTTP代理", {275, 181, 48, 10}},
    {1041, "check", "SOCKS代理", {325, 181, 52, 10}},
    {1042, "check", "FTP代理", {380, 181, 44, 10}},
    {1, "default", "确定", {250, 205, 90, 18}},
    {2, "button", "取消", {350, 205, 85, 18}},
};
const Row kVerifySite[] = {
    {-1, "group", "验证站点的URL(例如:http://www.baidu.com/)", {5, 5, 240, 35}},
    {1050, "framed", "", {15, 19, 220, 14}},
    {-1, "group", "验证站点的用户信息(如果是匿名访问则不需要填写)", {5, 45, 240, 30}},
    {-1, "static", "用户名称:", {15, 61, 37, 8}},
    {1051, "framed", "", {55, 57, 65, 12}},
    {-1, "static", "用户密码:", {130, 61, 37, 8}},
    {1052, "password", "", {170, 57, 65, 12}},
    {-1, "group", "验证字符串(返回结果中包含此字符串则证明验证成功)", {5, 80, 240, 35}},
    {1053, "framed", "", {15, 94, 220, 14}},
    {1, "default", "添加到验证服务器列表", {75, 120, 105, 18}},
    {2, "button", "取消", {210, 120, 35, 18}},
};
const Row kDownloadSettings[] = {
    {-1, "group", "代理列表下载网址", {5, 5, 250, 30}},
    {1061, "combo", "", {10, 16, 240, 261}},
    {-1, "group", "下载时间设置", {5, 40, 110, 70}},
    {1009, "check", "每次启动时自动下载", {10, 55, 88, 10}},
    {-1, "static", "每隔", {12, 73, 17, 8}},
    {1011, "framed", "", {35, 70, 15, 14}},
    {-1, "static", "小时自动下载", {55, 73, 49, 8}},
    {-1, "group", "处理下载的列表", {120, 40, 135, 50}},
    {1012, "check", "将新下载的代理设定为常用代理", {125, 54, 128, 10}},
    {1013, "check", "仍然保留以前的代理列表数据", {125, 70, 120, 10}},
    {1, "default", "确定", {120, 95, 65, 18}},
    {2, "button", "取消", {190, 95, 65, 18}},
};
const Row kDownloadProgress[] = {
    {1014, "static", "正在连接服务器...", {8, 10, 225, 10}},
};
const Row kRunSettings[] = {
    {1, "default", "确定", {5, 75, 50, 18}},
    {1054, "check", "只有在用户使用浏览器的时候,塔恩维克窗口才可见", {5, 10, 196, 10}},
    {1059, "check", "在系统任务栏放置快捷图标", {5, 25, 112, 10}},
    {1060, "check", "在桌面放置塔恩维克的图标", {5, 40, 112, 10}},
    {1058, "check", "每次启动计算机的时候自动运行", {5, 55, 128, 10}},
    {2, "button", "取消", {145, 75, 50, 18}},
};
// clang-format on

struct Template {
    const char* name;
    const char* title;
    QSize size;
    const Row* rows;
    int count;
};
const Template kTemplates[] = {
    {"137", "验证参数设置", {442, 233}, kVerifySettings, int(std::size(kVerifySettings))},
    {"139", "验证站点信息", {252, 145}, kVerifySite, int(std::size(kVerifySite))},
    {"133", "下载代理列表设置", {262, 119}, kDownloadSettings, int(std::size(kDownloadSettings))},
    {"134",
     "正在从指定站点下载代理列表(请耐心等待)",
     {242, 29},
     kDownloadProgress,
     int(std::size(kDownloadProgress))},
    {"140", "运行参数设置", {202, 99}, kRunSettings, int(std::size(kRunSettings))},
};

} // namespace

// Templates IDD_DOWNLOAD_SETTINGS, IDD_DOWNLOAD_PROGRESS, IDD_VERIFY_SETTINGS, IDD_VERIFY_SITE and
// IDD_RUN_SETTINGS: every control where its template puts it, under the dialog font, with its kind
// and text; the dialogs' titles and sizes.
class TestSettingsDlgsLayout : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::FreshRegistry> m_registry;
    std::unique_ptr<Dialogs> m_dialogs;

private Q_SLOTS:
    void initTestCase() {
        m_registry = std::make_unique<testsupport::FreshRegistry>();
        m_dialogs = std::make_unique<Dialogs>();
    }
    void cleanupTestCase() {
        m_dialogs.reset();
        m_registry.reset();
    }

    void dialogs_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QSize>("dialogUnits");
        QTest::addColumn<int>("controls");
        for (const Template& t : kTemplates)
            QTest::newRow(t.name) << QString::fromLatin1(t.name) << QString::fromUtf8(t.title) << t.size
                                  << t.count;
    }
    void dialogs() {
        QFETCH(QString, name);
        QFETCH(QString, title);
        QFETCH(QSize, dialogUnits);
        QFETCH(int, controls);
        CSkinDialog* dialog = m_dialogs->dialog(name);
        QCOMPARE(dialog->windowTitle(), title);
        QCOMPARE(QFontInfo(dialog->font()).pixelSize(), 12);
        QCOMPARE(DialogBaseUnits(dialog->font()), QSize(6, 12));
        QCOMPARE(m_dialogs->widgets(name).size(), controls);
        QVERIFY(!dialog->isVisible());
        // Shown, the template's size is the client area's, inside the painted frame.
        const QSize client(px(dialogUnits.width(), 6), px(dialogUnits.height(), 12));
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QCOMPARE(dialog->ClientArea()->size(), client);
        QCOMPARE(dialog->size(), CSkinDialog::FramedSize(client));
        for (QWidget* widget : m_dialogs->widgets(name))
            QCOMPARE(widget->parentWidget(), dialog->ClientArea());
        dialog->hide();
    }

    void controlsOfTheTemplates_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRect>("dialogUnits");
        for (const Template& t : kTemplates)
            for (int index = 0; index < t.count; ++index) {
                const Row& row = t.rows[index];
                QTest::addRow("%s %d %s", t.name, row.id, row.text)
                    << QString::fromLatin1(t.name) << index << row.id << QString::fromLatin1(row.kind)
                    << QString::fromUtf8(row.text) << row.du;
            }
    }
    void controlsOfTheTemplates() {
        QFETCH(QString, name);
        QFETCH(int, index);
        QFETCH(int, id);
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(QRect, dialogUnits);
        QWidget* widget = m_dialogs->widgets(name).at(index);
        if (id != -1)
            QCOMPARE(widget->objectName(), QStringLiteral("control%1").arg(id));
        const QRect expected = pixels(dialogUnits);
        QCOMPARE(DialogUnitsToPixels(DialogFont(), dialogUnits), expected);
        if (kind == QLatin1String("group")) {
            QCOMPARE(qobject_cast<QGroupBox*>(widget)->title(), text);
        } else if (kind == QLatin1String("static")) {
            QCOMPARE(qobject_cast<QLabel*>(widget)->text(), text);
        } else if (kind == QLatin1String("edit")) {
            auto* edit = qobject_cast<QLineEdit*>(widget);
            QVERIFY(edit);
            QVERIFY(!qobject_cast<CFramedEdit*>(widget)); // a plain edit, without the blue frame
            QCOMPARE(edit->echoMode(), QLineEdit::Normal);
        } else if (kind == QLatin1String("framed") || kind == QLatin1String("password")) {
            auto* edit = qobject_cast<CFramedEdit*>(widget);
            QVERIFY(edit);
            QCOMPARE(edit->echoMode(),
                     kind == QLatin1String("password") ? QLineEdit::Password : QLineEdit::Normal);
        } else if (kind == QLatin1String("check")) {
            QCOMPARE(qobject_cast<QCheckBox*>(widget)->text(), text);
        } else if (kind == QLatin1String("list")) {
            QVERIFY(qobject_cast<QTreeWidget*>(widget));
        } else if (kind == QLatin1String("combo") || kind == QLatin1String("dropdown")) {
            auto* combo = qobject_cast<QComboBox*>(widget);
            QVERIFY(combo);
            QCOMPARE(combo->isEditable(), kind == QLatin1String("combo"));
            if (!text.isEmpty()) {
                QStringList items;
                for (int i = 0; i < combo->count(); ++i)
                    items << combo->itemText(i);
                QCOMPARE(items.join(QLatin1Char('|')), text);
            }
            // The template's height is that of the open list; the closed box is as high as it asks.
            QCOMPARE(widget->geometry().topLeft(), expected.topLeft());
            QCOMPARE(widget->width(), expected.width());
            QVERIFY(widget->height() < expected.height());
            QVERIFY(combo->maxVisibleItems() >= 5);
            return;
        } else {
            auto* button = qobject_cast<CHoverButton*>(widget);
            QVERIFY(button);
            QCOMPARE(button->text(), text);
            QCOMPARE(button->isDefault(), kind == QLatin1String("default"));
        }
        QCOMPARE(widget->geometry(), expected);
    }

    // The run settings' template lists its controls in tab order: OK first, then the four boxes.
    void runSettingsTabOrder() {
        CRunSettingsDlg& dialog = m_dialogs->runSettings;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QList<QWidget*> chain;
        QWidget* widget = dialog.Control(1);
        for (int i = 0; i < 6; ++i) {
            chain << widget;
            do
                widget = widget->nextInFocusChain();
            while (!(widget->focusPolicy() & Qt::TabFocus) || !widget->isVisible());
        }
        QList<QWidget*> expected;
        for (int id : {1, 1054, 1059, 1060, 1058, 2})
            expected << dialog.Control(id);
        QCOMPARE(chain, expected);
        dialog.hide();
    }

    // The bar under the progress text: thin, as wide as the text, in the space below it.
    void progressBarUnderTheText() {
        CDownloadProgressDlg& dialog = m_dialogs->downloadProgress;
        QProgressBar* bar = dialog.ProgressBar();
        const QRect text = dialog.ProgressText()->geometry();
        QCOMPARE(bar->x(), text.x());
        QCOMPARE(bar->width(), text.width());
        QVERIFY(bar->y() > text.bottom());
        QVERIFY(bar->geometry().bottom() < px(29, 12));
        QVERIFY(bar->height() <= 6);
        QVERIFY(!bar->isTextVisible());
    }
};
TARNWICK_TEST(TestSettingsDlgsLayout)

#include "tst_settingsdlgs_layout.moc"
