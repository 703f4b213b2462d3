#pragma once
// The verify settings and the destination sites, edited: a hidden modeless dialog of the proxy
// manager, shown by its button "验证参数...". The settings and the sites live in the program's
// VerifyConfig, which the scheduler and the evaluation read; the dialog shows them, edits the site
// list in place and writes the fields on OK. Every show and hide reloads both from the store, so
// what was not confirmed never survives; Cancel discards the edits the same way.
#include "ui/CTemplateDialog.h"

class QTreeWidget;
class QTreeWidgetItem;
class VerifyConfig;

class CVerifySettingsDlg : public CTemplateDialog {
    Q_OBJECT
public:
    explicit CVerifySettingsDlg(VerifyConfig& config, QWidget* parent = nullptr);

    // Makes the controls of template IDD_VERIFY_SETTINGS and the list columns and shows the settings as the
    // program's state loaded them (once; stays hidden).
    bool Create();

    static const QList<DialogTemplate::Item>& Template();
    static QSize TemplateSize(); // in dialog units
    QTreeWidget* SiteList() const;
    // The first selected row of the site list; -1 for none.
    int SelectedRow() const;

    // Reads the settings and the sites from the store and shows them.
    void LoadVerifySettings();

    void OnAddSite();    // IDC_VS_ADD_SITE
    void OnEditSite();   // IDC_VS_EDIT_SITE, or a double click on a row
    void OnMoveTop();    // IDC_VS_MOVE_TOP
    void OnMoveUp();     // IDC_VS_MOVE_UP
    void OnMoveDown();   // IDC_VS_MOVE_DOWN
    void OnMoveBottom(); // IDC_VS_MOVE_BOTTOM
    void OnDeleteSite(); // IDC_VS_DELETE_SITE
    // IDC_VS_RESET_FAVOURITES: the new state is the setting at once; the ten controls of its rules follow it.
    void OnResetFavouritesClicked();
    // Every field checked; the first refused keeps the dialog open with its message. Then saved and hidden.
    void OnOK() override;
    void OnCancel() override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void createSiteColumns();
    void showSettings();
    void fillSiteList(int selectRow);
    void showFields();
    void enableResetRules(bool enabled);
    void moveSelectedSite(int to);
    void onSiteItemChanged(QTreeWidgetItem* item, int column);

    VerifyConfig& m_config;
    bool m_filling = false; // the list is being refilled: tick changes are not the user's
};
