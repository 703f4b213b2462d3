#include "common/FreshRegistry.h"
#include "common/TestRegistry.h"

#include "app/ProgramState.h"
#include "ui/CAboutDlg.h"
#include "ui/CDownloadProgressDlg.h"
#include "ui/CDownloadSettingsDlg.h"
#include "ui/CHoverButton.h"
#include "ui/CProxyManagerDlg.h"
#include "ui/CRunSettingsDlg.h"
#include "ui/CVerifySettingsDlg.h"
#include "ui/CVerifySiteDlg.h"
#include "ui/SkinFrame.h"
#include "util/Translation.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QRegularExpression>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QStyleOptionHeader>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// What a text needs against what its control gives it, in pixels.
struct Fit {
    QString what; // the control's kind and text, for the message
    QSize needed;
    QSize given;
    bool fits() const { return needed.width() <= given.width() && needed.height() <= given.height(); }
    QString message(const QString& dialog) const {
        return QStringLiteral("%1: %2 needs %3 x %4 pixels, has %5 x %6")
            .arg(dialog, what)
            .arg(needed.width())
            .arg(needed.height())
            .arg(given.width())
            .arg(given.height());
    }
};

QSize lineSize(const QFont& font, const QString& text) {
    const QFontMetrics metrics(font);
    return {metrics.horizontalAdvance(text), metrics.height()};
}

// A button paints its caption centred on its face, cut at the face's edges.
Fit buttonFit(const CHoverButton& button) {
    return {QStringLiteral("button \"%1\"").arg(button.text()), lineSize(button.font(), button.text()),
            CHoverButton::FaceRect(button.rect()).size()};
}

// A check box paints its text in the style's contents rectangle beside the indicator.
Fit checkBoxFit(const QCheckBox& box) {
    QStyleOptionButton option;
    option.initFrom(&box);
    option.text = box.text();
    const QRect contents = box.style()->subElementRect(QStyle::SE_CheckBoxContents, &option, &box);
    return {QStringLiteral("check box \"%1\"").arg(box.text()), lineSize(box.font(), box.text()),
            contents.size()};
}

// A label shows its lines inside its frame; a wrapping one needs the height its width asks for.
Fit labelFit(const QLabel& label) {
    const QRect contents = label.contentsRect();
    const QString what = QStringLiteral("label \"%1\"").arg(label.text());
    if (label.wordWrap())
        return {what, {contents.width(), label.heightForWidth(label.width())}, label.size()};
    return {what, QFontMetrics(label.font()).size(0, label.text()), contents.size()};
}

// A group box's title stays inside the outline, with the style's inset on the right as on the left.
Fit groupBoxFit(const QGroupBox& box) {
    QStyleOptionGroupBox option;
    option.initFrom(&box);
    option.text = box.title();
    option.textAlignment = box.alignment();
    option.lineWidth = 1;
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    const QRect label =
        box.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &box);
    return {QStringLiteral("group box \"%1\"").arg(box.title()),
            {lineSize(box.font(), box.title()).width(), lineSize(box.font(), box.title()).height()},
            {box.width() - 2 * label.left(), label.height()}};
}

// A closed drop-down shows its current item in the edit field; any item may become current.
QList<Fit> comboFits(const QComboBox& combo) {
    QStyleOptionComboBox option;
    option.initFrom(&combo);
    option.editable = combo.isEditable();
    option.frame = combo.hasFrame();
    option.subControls = QStyle::SC_All;
    const QRect field =
        combo.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &combo);
    QList<Fit> fits;
    for (int i = 0; i < combo.count(); ++i)
        fits.append({QStringLiteral("drop-down item \"%1\"").arg(combo.itemText(i)),
                     lineSize(combo.font(), combo.itemText(i)), field.size()});
    return fits;
}

// A header section shows its label inside the style's margins, beside the sort indicator where
// the header shows one: any column may be the sorted one.
QList<Fit> headerFits(const QHeaderView& header) {
    QList<Fit> fits;
    for (int section = 0; section < header.count(); ++section) {
        if (header.isSectionHidden(section))
            continue;
        QStyleOptionHeader option;
        option.initFrom(&header);
        option.rect = QRect(0, 0, header.sectionSize(section), header.height());
        option.section = section;
        option.orientation = header.orientation();
        option.text = header.model()->headerData(section, header.orientation()).toString();
        option.textAlignment = header.defaultAlignment();
        if (header.isSortIndicatorShown())
            option.sortIndicator = QStyleOptionHeader::SortDown;
        const QRect label = header.style()->subElementRect(QStyle::SE_HeaderLabel, &option, &header);
        fits.append({QStringLiteral("column header \"%1\"").arg(option.text),
                     lineSize(header.font(), option.text),
                     {label.width(), header.height()}});
    }
    return fits;
}

// The title painted in the frame's caption band, cut at the band's title clip.
Fit titleFit(const CSkinDialog& dialog) {
    return {QStringLiteral("title \"%1\"").arg(dialog.windowTitle()),
            lineSize(SkinFrame::TitleFont(), dialog.windowTitle()), dialog.Frame().TitleClip().size()};
}

// Every text a dialog shows, and what it needs.
QList<Fit> textFits(const CSkinDialog& dialog) {
    QList<Fit> fits{titleFit(dialog)};
    for (const QWidget* widget : dialog.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&dialog))
            continue;
        if (const auto* button = qobject_cast<const CHoverButton*>(widget))
            fits.append(buttonFit(*button));
        else if (const auto* box = qobject_cast<const QCheckBox*>(widget))
            fits.append(checkBoxFit(*box));
        else if (const auto* label = qobject_cast<const QLabel*>(widget))
            fits.append(labelFit(*label));
        else if (const auto* group = qobject_cast<const QGroupBox*>(widget))
            fits.append(groupBoxFit(*group));
        else if (const auto* combo = qobject_cast<const QComboBox*>(widget))
            fits.append(comboFits(*combo));
        else if (const auto* header = qobject_cast<const QHeaderView*>(widget))
            fits.append(headerFits(*header));
    }
    return fits;
}

// The dialogs as the program makes them: the manager makes the settings and progress dialogs.
struct Dialogs {
    ProgramState state;
    CProxyManagerDlg manager{state};
    std::unique_ptr<CVerifySiteDlg> verifySite;
    std::unique_ptr<CAboutDlg> about;

    Dialogs() {
        // Long counts in the list's caption: five-digit totals, as after a downloaded list.
        ProxyListModel& model = state.Model();
        for (int i = 0; i < 12345; ++i)
            model.AddProxy(QStringLiteral("10.1.%1.%2:%3").arg(i >> 8).arg(i & 0xFF).arg(8000 + i % 7),
                           false);
        for (int row = 0; row < 10000; ++row)
            model.SetChecked(row, true);
        manager.Create();
        verifySite = std::make_unique<CVerifySiteDlg>(&manager);
        about = std::make_unique<CAboutDlg>(&manager);
    }
    CSkinDialog* dialog(const QString& name) {
        const std::pair<const char*, CSkinDialog*> dialogs[] = {
            {"manager", &manager},
            {"about", about.get()},
            {"verify settings", &manager.VerifySettingsDlg()},
            {"verify site", verifySite.get()},
            {"download settings", &manager.DownloadSettingsDlg()},
            {"download progress", &manager.DownloadProgressDlg()},
            {"run settings", &manager.RunSettingsDlg()},
        };
        for (const auto& [dialogName, dialog] : dialogs)
            if (name == QLatin1String(dialogName))
                return dialog;
        return nullptr;
    }
};

const char* const kDialogNames[] = {
    "manager",           "about",       "verify settings", "verify site", "download settings",
    "download progress", "run settings"};

bool hasChinese(const QString& text) {
    static const QRegularExpression chinese(QStringLiteral("[\\x{3000}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));
    return text.contains(chinese);
}

} // namespace

// Every dialog in both languages: each text of every control (titles, buttons, check boxes,
// labels, group boxes, drop-down items, column headers) fits the place its template gives it at
// the dialog font, so none is cut. The English walk also finds no Chinese left on any control.
class TestDialogTextsFit : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::FreshRegistry> m_registry;

private Q_SLOTS:
    void init() { m_registry = std::make_unique<testsupport::FreshRegistry>(); }
    void cleanup() {
        QVERIFY(InstallTranslations(UiLanguage::Chinese));
        m_registry.reset();
    }

    void textsFit_data() {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("dialog");
        for (const bool english : {false, true})
            for (const char* name : kDialogNames)
                QTest::addRow("%s %s", english ? "en" : "zh", name) << english << QString::fromLatin1(name);
    }
    void textsFit() {
        QFETCH(bool, english);
        QFETCH(QString, dialog);
        QVERIFY(InstallTranslations(english ? UiLanguage::English : UiLanguage::Chinese));
        Dialogs dialogs;
        CSkinDialog* shown = dialogs.dialog(dialog);
        QVERIFY(shown);
        shown->show();
        QVERIFY(QTest::qWaitForWindowExposed(shown));
        const QList<Fit> fits = textFits(*shown);
        QVERIFY(fits.size() > 1);
        QStringList failures;
        for (const Fit& fit : fits) {
            if (!fit.fits())
                failures << fit.message(dialog);
            if (english && hasChinese(fit.what))
                failures << QStringLiteral("%1: %2 is not translated").arg(dialog, fit.what);
        }
        shown->hide();
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
    }

    // The check does see a cut text: a caption one character wider than its button fails it.
    void aCutTextIsSeen() {
        CHoverButton button(QStringLiteral("Verify"));
        const int face = QFontMetrics(button.font()).horizontalAdvance(button.text());
        button.resize(face + 2 * CHoverButton::kEdge, 30);
        QVERIFY(buttonFit(button).fits());
        button.setText(QStringLiteral("Verify!"));
        QVERIFY(!buttonFit(button).fits());
        QCheckBox box(QStringLiteral("Verify new proxies"));
        box.resize(box.sizeHint());
        QVERIFY(checkBoxFit(box).fits());
        box.resize(box.width() - QFontMetrics(box.font()).horizontalAdvance(u'x'), box.height());
        QVERIFY(!checkBoxFit(box).fits());
    }
};
TARNWICK_TEST(TestDialogTextsFit)

#include "tst_dialogtexts.moc"
