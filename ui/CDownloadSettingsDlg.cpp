#include "ui/CDownloadSettingsDlg.h"

#include "download/DownloadSettings.h"
#include "res/resource.h"
#include "ui/DataExchange.h"
#include "util/TextRules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QShowEvent>

namespace {

using Kind = DialogTemplate::Kind;

constexpr int kIntervalMinimum = 0;
constexpr int kIntervalMaximum = 2400;

} // namespace

const QList<DialogTemplate::Item>& CDownloadSettingsDlg::Template() {
    static const QList<DialogTemplate::Item> controls = {
        {IDC_STATIC,
         Kind::GroupBox,
         QT_TRANSLATE_NOOP("CDownloadSettingsDlg", "代理列表下载网址"),
         {5, 5, 250, 30}},
        {IDC_DL_URL, Kind::EditableCombo, nullptr, {10, 16, 240, 261}},
        {IDC_STATIC,
         Kind::GroupBox,
         QT_TRANSLATE_NOOP("CDownloadSettingsDlg", "下载时间设置"),
         {5, 40, 110, 70}},
        {IDC_DL_AUTO_DOWNLOAD,
         Kind::CheckBox,
         QT_TRANSLATE_NOOP("CDownloadSettingsDlg", "每次启动时自动下载"),
         {10, 55, 88, 10}},
        {IDC_STATIC, Kind::Static, QT_TRANSLATE_NOOP("CDownloadSettingsDlg", "每隔"), {12, 73, 17, 8}},
        {IDC_DL_INTERVAL, Kind::FramedEdit, nullptr, {35, 70, 15, 14}},
        {IDC_STATIC,
         Kind::Static,
         QT_TRANSLATE_NOOP("CDownloadSettingsDlg", "小时自动下载"),
         {55, 73, 49, 8}},
        {IDC_STATIC,
         Kind::GroupBox,
         QT_TRANSLATE_NOOP("CDownloadSettingsDlg", "处理下载的列表"),
         {120, 40, 135, 50}},
        {IDC_DL_FAVOURITE,
         Kind::CheckBox,
         QT_TRANSLATE_NOOP("CDownloadSettingsDlg", "将新下载的代理设定为常用代理"),
         {125, 54, 128, 10}},
        {IDC_DL_KEEP_OLD_LIST,
         Kind::CheckBox,
         QT_TRANSLATE_NOOP("CDownloadSettingsDlg", "仍然保留以前的代理列表数据"),
         {125, 70, 120, 10}},
        {IDC_BUTTON_OK,
         Kind::DefaultButton,
         QT_TRANSLATE_NOOP("CDownloadSettingsDlg", "确定"),
         {120, 95, 65, 18}},
        {IDC_BUTTON_CANCEL,
         Kind::Button,
         QT_TRANSLATE_NOOP("CDownloadSettingsDlg", "取消"),
         {190, 95, 65, 18}},
    };
    return controls;
}

QSize CDownloadSettingsDlg::TemplateSize() {
    return {262, 119};
}

CDownloadSettingsDlg::CDownloadSettingsDlg(DownloadSettings& settings, QWidget* parent)
    : CTemplateDialog(parent), m_settings(settings) {}

bool CDownloadSettingsDlg::Create() {
    if (!BuildOnce(staticMetaObject.className(), tr("下载代理列表设置"), TemplateSize(), Template()))
        return true;
    setModal(false);
    showSettings(); // the program's state has loaded them
    return true;
}

void CDownloadSettingsDlg::LoadDownloadSettings() {
    m_settings.LoadDownloadSettings();
    showSettings();
}

void CDownloadSettingsDlg::showSettings() {
    auto* urls = ControlAs<QComboBox>(IDC_DL_URL);
    urls->clear();
    urls->addItems(m_settings.m_urlList);
    urls->setEditText(m_settings.m_listUrl);
    // A long address shows from its beginning. The text is selected, as a dialog's first edit box
    // is when the dialog opens: a bare caret at the start would invert the first letter's stem.
    const qsizetype length = urls->lineEdit()->text().size();
    urls->lineEdit()->setSelection(int(length), -int(length));
    ControlAs<QCheckBox>(IDC_DL_AUTO_DOWNLOAD)->setChecked(m_settings.m_autoDownload);
    ControlAs<QLineEdit>(IDC_DL_INTERVAL)->setText(QString::number(m_settings.m_interval));
    ControlAs<QCheckBox>(IDC_DL_FAVOURITE)->setChecked(m_settings.m_favourite);
    ControlAs<QCheckBox>(IDC_DL_KEEP_OLD_LIST)->setChecked(m_settings.m_keepOldList);
}

void CDownloadSettingsDlg::OnOK() {
    const std::optional<int> interval =
        ExchangeIntegerField(ControlAs<QLineEdit>(IDC_DL_INTERVAL), kIntervalMinimum, kIntervalMaximum);
    if (!interval)
        return;
    m_settings.m_listUrl = Trim(ControlAs<QComboBox>(IDC_DL_URL)->currentText());
    m_settings.m_autoDownload = ControlAs<QCheckBox>(IDC_DL_AUTO_DOWNLOAD)->isChecked();
    m_settings.m_interval = *interval;
    m_settings.m_favourite = ControlAs<QCheckBox>(IDC_DL_FAVOURITE)->isChecked();
    m_settings.m_keepOldList = ControlAs<QCheckBox>(IDC_DL_KEEP_OLD_LIST)->isChecked();
    m_settings.AddListUrl(m_settings.m_listUrl);
    m_settings.SaveDownloadSettings();
    showSettings();
    hide();
}

void CDownloadSettingsDlg::OnCancel() {
    LoadDownloadSettings();
    hide();
}

void CDownloadSettingsDlg::showEvent(QShowEvent* event) {
    CTemplateDialog::showEvent(event);
    // Imported list files may have offered new URLs while the dialog was hidden.
    if (!event->spontaneous())
        showSettings();
}
