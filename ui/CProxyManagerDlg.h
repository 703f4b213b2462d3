#pragma once
// The proxy manager: a hidden modeless dialog holding the proxy list and its commands. It is
// created once with the main window and only shown and hidden afterwards. What the commands do to
// the list lives in the program's state and app/ManagerCommands; the dialog shows the list, takes
// the user's clicks and keys and passes them on. It holds the settings dialogs and the download
// progress dialog, created hidden with it.
#include "sysproxy/ProxyMenu.h"
#include "ui/CDownloadProgressDlg.h"
#include "ui/CDownloadSettingsDlg.h"
#include "ui/CRunSettingsDlg.h"
#include "ui/CSkinDialog.h"
#include "ui/CVerifySettingsDlg.h"

#include <QHash>
#include <QList>
#include <QPoint>
#include <QRect>

#include <functional>

class CFramedEdit;
class ProgramState;
class QGroupBox;
class QModelIndex;
class QTableView;

class CProxyManagerDlg : public CSkinDialog {
    Q_OBJECT
public:
    explicit CProxyManagerDlg(ProgramState& state, QWidget* parent = nullptr);
    ~CProxyManagerDlg() override;

    // Creates the controls from template IDD_PROXY_MANAGER (once; the dialog stays hidden).
    bool Create();

    // One control of the template: its number (IDC_STATIC for the unnumbered statics and group boxes),
    // text and place in dialog units. The texts are the Chinese source texts (UTF-8), marked in the
    // context "CProxyManagerDlg" and translated as the controls are made.
    enum class ControlKind { GroupBox, ListView, Static, Edit, Button };
    struct TemplateControl {
        int id;
        ControlKind kind;
        const char* text; // null for none
        QRect dialogUnits;
    };
    static const QList<TemplateControl>& Template();
    static QSize TemplateSize(); // in dialog units

    // The control with dialog number `id` (IDC_* of res/resource.h); null when it has none.
    QWidget* Control(int id) const;
    // Every control made from the template, in its order.
    const QList<QWidget*>& TemplateWidgets() const { return m_templateWidgets; }

    // A command of a button or of IDR_LIST_MENU and IDR_EXPORT_MENU, by its number.
    void OnCommand(int id);

    // IDC_ADD_PROXY: adds the edit box text as a normal entry, empties the box when it was new.
    void OnAddProxy();
    // The settings buttons: each shows its dialog centred over the manager.
    void OnDownloadSettings();
    void OnVerifySettings();
    void OnRunSettings();
    // IDC_ABOUT: the about dialog, modal.
    void OnAbout();

    // The settings dialogs and the download progress dialog, created hidden with the manager.
    CDownloadSettingsDlg& DownloadSettingsDlg() { return m_downloadSettingsDlg; }
    CDownloadProgressDlg& DownloadProgressDlg() { return m_downloadProgressDlg; }
    CVerifySettingsDlg& VerifySettingsDlg() { return m_verifySettingsDlg; }
    CRunSettingsDlg& RunSettingsDlg() { return m_runSettingsDlg; }

    // "Place icon on systray", as last loaded or applied.
    bool TrayIconSetting() const;

    // How a popup menu is shown: the items and the screen position in, the chosen command (0 for
    // none) out. Tests answer here instead of opening a real popup.
    using PopupMenuHandler = std::function<int(const ProxyMenu& menu, const QPoint& globalPosition)>;
    void SetPopupMenuHandler(PopupMenuHandler handler) { m_popupMenuHandler = std::move(handler); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool OnListKey(const QKeyEvent& key);
    void ShowStatusText(const QString& text);

private:
    QWidget* createControl(const TemplateControl& control);
    QTableView* createListView();
    // Disables the list and the commands that change it while a verification runs.
    void SetVerifyBusy(bool busy);
    void OnListClicked(const QModelIndex& index);
    void ShowListMenu(const QPoint& globalPosition);
    void ShowExportMenu();
    int TrackMenu(const ProxyMenu& menu, const QPoint& globalPosition);

    ProgramState& m_state;
    QHash<int, QWidget*> m_controls;
    QList<QWidget*> m_templateWidgets;
    QGroupBox* m_listGroup = nullptr;
    QTableView* m_listView = nullptr;
    CFramedEdit* m_proxyEdit = nullptr;
    PopupMenuHandler m_popupMenuHandler;
    bool m_created = false;
    CDownloadSettingsDlg m_downloadSettingsDlg;
    CDownloadProgressDlg m_downloadProgressDlg;
    CVerifySettingsDlg m_verifySettingsDlg;
    CRunSettingsDlg m_runSettingsDlg;
};
