#include "ui/CRunSettingsDlg.h"

#include "res/resource.h"
#include "settings/RunSettings.h"

#include <QCheckBox>
#include <QShowEvent>

namespace {

using Kind = DialogTemplate::Kind;

// The boxes and the flags they show.
struct FlagBox {
    int id;
    bool (RunSettings::*get)() const;
    void (RunSettings::*set)(bool);
};
constexpr FlagBox kFlagBoxes[] = {
    {IDC_RS_BROWSER_ONLY, &RunSettings::BrowserOnly, &RunSettings::SetBrowserOnly},
    {IDC_RS_TRAY_ICON, &RunSettings::TrayIcon, &RunSettings::SetTrayIcon},
    {IDC_RS_AUTO_RUN, &RunSettings::AutoRun, &RunSettings::SetAutoRun},
    {IDC_RS_DESKTOP_ICON, &RunSettings::DesktopIcon, &RunSettings::SetDesktopIcon},
};

} // namespace

const QList<DialogTemplate::Item>& CRunSettingsDlg::Template() {
    static const QList<DialogTemplate::Item> controls = {
        {IDC_BUTTON_OK, Kind::DefaultButton, QT_TRANSLATE_NOOP("CRunSettingsDlg", "确定"), {5, 75, 50, 18}},
        {IDC_RS_BROWSER_ONLY,
         Kind::CheckBox,
         QT_TRANSLATE_NOOP("CRunSettingsDlg", "只有在用户使用浏览器的时候,塔恩维克窗口才可见"),
         {5, 10, 196, 10}},
        {IDC_RS_TRAY_ICON,
         Kind::CheckBox,
         QT_TRANSLATE_NOOP("CRunSettingsDlg", "在系统任务栏放置快捷图标"),
         {5, 25, 112, 10}},
        {IDC_RS_DESKTOP_ICON,
         Kind::CheckBox,
         QT_TRANSLATE_NOOP("CRunSettingsDlg", "在桌面放置塔恩维克的图标"),
         {5, 40, 112, 10}},
        {IDC_RS_AUTO_RUN,
         Kind::CheckBox,
         QT_TRANSLATE_NOOP("CRunSettingsDlg", "每次启动计算机的时候自动运行"),
         {5, 55, 128, 10}},
        {IDC_BUTTON_CANCEL, Kind::Button, QT_TRANSLATE_NOOP("CRunSettingsDlg", "取消"), {145, 75, 50, 18}},
    };
    return controls;
}

QSize CRunSettingsDlg::TemplateSize() {
    return {202, 99};
}

CRunSettingsDlg::CRunSettingsDlg(RunSettings& settings, QWidget* parent)
    : CTemplateDialog(parent), m_settings(settings) {}

bool CRunSettingsDlg::Create() {
    if (!BuildOnce(staticMetaObject.className(), tr("运行参数设置"), TemplateSize(), Template()))
        return true;
    setModal(false);
    showSettings(); // the program's state has loaded them
    return true;
}

void CRunSettingsDlg::LoadRunSettings() {
    m_settings.LoadRunSettings();
    showSettings();
}

void CRunSettingsDlg::showSettings() {
    for (const FlagBox& box : kFlagBoxes)
        ControlAs<QCheckBox>(box.id)->setChecked((m_settings.*box.get)());
}

void CRunSettingsDlg::OnOK() {
    for (const FlagBox& box : kFlagBoxes)
        (m_settings.*box.set)(ControlAs<QCheckBox>(box.id)->isChecked());
    m_settings.ApplyRunSettings();
    hide();
}

void CRunSettingsDlg::OnCancel() {
    LoadRunSettings();
    hide();
}

void CRunSettingsDlg::showEvent(QShowEvent* event) {
    CTemplateDialog::showEvent(event);
    // The boxes show the last load or the last OK, also when the program's start loaded after Create.
    if (!event->spontaneous())
        showSettings();
}
