#pragma once
// The proxy manager: a hidden modeless dialog holding the proxy list and its commands. It is
// created once with the main window and only shown and hidden afterwards.
#include "app/ScheduleCounters.h"
#include "download/ListDownloader.h"
#include "proxy/ProxyListModel.h"
#include "verify/VerifyConfig.h"
#include "verify/VerifyScheduler.h"

#include <QDialog>
#include <QHash>

class ProxyMenu;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableView;

class CProxyManagerDlg : public QDialog {
    Q_OBJECT
public:
    explicit CProxyManagerDlg(QWidget* parent = nullptr);
    ~CProxyManagerDlg() override;

    // Creates the controls from template 102 (once; the dialog stays hidden).
    bool Create();

    // The control with dialog number `id` (IDC_* of res/resource.h); null when it has none.
    QWidget* Control(int id) const;

    // Button 1002: adds the edit box text as a normal entry, empties the box when it was new.
    void OnAddProxy();

    // Every checked entry selected, every other entry deselected.
    void SelectFavourites();
    // The text of the n-th favourite entry among the first 50, empty when there is none.
    QString GetFavouriteProxyText(int n, bool withDescription) const;
    // Appends the favourite proxies of the list (or the hint item) to menu 129's submenu.
    bool BuildProxyMenu(ProxyMenu& submenu, const QString& currentText) const;

    // A verification run over all or the selected entries, and telling every worker still held in
    // the worker slots to end (the program is ending; nothing waits for them).
    void VerifyAll() { m_scheduler.VerifyAll(); }
    void VerifySelected() { m_scheduler.VerifySelected(); }
    void QuitVerifyWorkers() { m_scheduler.ReleaseWorkers(); }
    // Seam that the download and verify settings fill from their dialogs' live values.
    ScheduleSettings CurrentScheduleSettings() const;
    // Seam that the run settings fill: "Place icon on systray".
    bool TrayIconSetting() const { return false; }

    ProxyListModel m_model;
    // The live verify settings and sites (edited by the verify settings dialog) and the scheduler
    // that runs verifications over m_model; declared after the model, which they use.
    VerifyConfig m_verifyConfig;
    VerifyScheduler m_scheduler{m_model, m_verifyConfig};
    // The download settings and the download job, until their dialogs hold them.
    ListDownloader m_listDownloader;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QRect dialogUnits(int x, int y, int width, int height) const;
    void addControl(int id, QWidget* widget, const QRect& geometry);
    // Disables the list and the commands that change it while a verification runs.
    void SetVerifyBusy(bool busy);

    QHash<int, QWidget*> m_controls;
    QGroupBox* m_listGroup = nullptr;
    QTableView* m_listView = nullptr;
    QLineEdit* m_proxyEdit = nullptr;
    QPushButton* m_addButton = nullptr;
    bool m_created = false;
};
