#pragma once
// How the program lives on the desktop, edited: a hidden modeless dialog of the proxy manager,
// shown by its button "运行参数设置...". Its four boxes show the program's RunSettings; OK applies
// them all (every step, every time: the store, the tray icon, the desktop shortcut, the autostart
// entry), Cancel and the close box read the stored and desktop state back. Nothing here shows a
// message: what fails shows as the real state at the next load.
#include "ui/CTemplateDialog.h"

class RunSettings;

class CRunSettingsDlg : public CTemplateDialog {
    Q_OBJECT
public:
    explicit CRunSettingsDlg(RunSettings& settings, QWidget* parent = nullptr);

    // Makes the controls of template IDD_RUN_SETTINGS and shows the settings as the program's state loaded
    // them (once; stays hidden).
    bool Create();

    static const QList<DialogTemplate::Item>& Template();
    static QSize TemplateSize(); // in dialog units

    void LoadRunSettings();
    void OnOK() override;
    void OnCancel() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showSettings();

    RunSettings& m_settings;
};
