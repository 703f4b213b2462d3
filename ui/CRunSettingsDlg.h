#pragma once
// How the program lives on the desktop, edited: a hidden modeless dialog of the proxy manager,
// shown by its button "运行参数设置...". Its four boxes show the program's RunSettings; OK applies
// them all (every step, every time: the store, the tray icon, the desktop shortcut, the autostart
// entry), Cancel and the close box read the stored and desktop state back. Nothing here shows a
// message: what fails shows as the real state at the next load.
#include "ui/CSkinDialog.h"
#include "ui/DialogTemplate.h"

class RunSettings;

class CRunSettingsDlg : public CSkinDialog {
    Q_OBJECT
public:
    explicit CRunSettingsDlg(RunSettings& settings, QWidget* parent = nullptr);

    // Makes the controls of template 140 and shows the settings as the program's state loaded them
    // (once; stays hidden).
    bool Create();

    static const QList<DialogTemplate::Item>& Template();
    static QSize TemplateSize(); // in dialog units
    QWidget* Control(int id) const { return m_template.Control(id); }
    // Every control of the template, in its order.
    const QList<QWidget*>& TemplateWidgets() const { return m_template.Widgets(); }

    void LoadRunSettings();
    void OnOK();
    void OnCancel();

protected:
    void accept() override { OnOK(); }
    void reject() override { OnCancel(); }
    void showEvent(QShowEvent* event) override;

private:
    void showSettings();

    RunSettings& m_settings;
    DialogTemplate m_template;
    bool m_created = false;
};
