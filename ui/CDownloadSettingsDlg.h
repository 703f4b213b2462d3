#pragma once
// The download settings, edited: a hidden modeless dialog of the proxy manager, shown by its button
// "下载设置...". The settings live in the program's DownloadSettings, which the downloads and the
// schedule read; OK checks the interval, adds a new list URL to the offered ones and stores them;
// Cancel (also Escape and the close box) reads the stored values back.
#include "ui/CTemplateDialog.h"

class DownloadSettings;

class CDownloadSettingsDlg : public CTemplateDialog {
    Q_OBJECT
public:
    explicit CDownloadSettingsDlg(DownloadSettings& settings, QWidget* parent = nullptr);

    // Makes the controls of template IDD_DOWNLOAD_SETTINGS and shows the settings as the program's state
    // loaded them (once; stays hidden).
    bool Create();

    static const QList<DialogTemplate::Item>& Template();
    static QSize TemplateSize(); // in dialog units

    // Reads the section into the settings and shows them; URLs already offered stay.
    void LoadDownloadSettings();
    // The interval must be an integer from 0 to 2400; then the list URL joins the offered URLs unless
    // one equal to it (letter case ignored) is there, everything is stored and the dialog hides.
    void OnOK() override;
    void OnCancel() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showSettings();

    DownloadSettings& m_settings;
};
