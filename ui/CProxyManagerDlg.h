#pragma once
// The proxy manager: a hidden modeless dialog holding the proxy list and its commands. It is
// created once with the main window and only shown and hidden afterwards.
#include "ui/CSkinDialog.h"

#include <QHash>

class ProgramState;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableView;

class CProxyManagerDlg : public CSkinDialog {
    Q_OBJECT
public:
    explicit CProxyManagerDlg(ProgramState& state, QWidget* parent = nullptr);
    ~CProxyManagerDlg() override;

    // Creates the controls from template 102 (once; the dialog stays hidden).
    bool Create();

    // The control with dialog number `id` (IDC_* of res/resource.h); null when it has none.
    QWidget* Control(int id) const;

    // Button 1002: adds the edit box text as a normal entry, empties the box when it was new.
    void OnAddProxy();

    // "Place icon on systray", as last loaded or applied.
    bool TrayIconSetting() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QRect dialogUnits(int x, int y, int width, int height) const;
    void addControl(int id, QWidget* widget, const QRect& geometry);
    // Disables the list and the commands that change it while a verification runs.
    void SetVerifyBusy(bool busy);

    ProgramState& m_state;
    QHash<int, QWidget*> m_controls;
    QGroupBox* m_listGroup = nullptr;
    QTableView* m_listView = nullptr;
    QLineEdit* m_proxyEdit = nullptr;
    QPushButton* m_addButton = nullptr;
    bool m_created = false;
};
