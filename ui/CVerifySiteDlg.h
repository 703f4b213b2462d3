#pragma once
// One destination site, entered or edited: its URL, an optional user name and password, and the
// verify string. Modal and short-lived: the verify settings dialog fills the four inputs, runs it
// and, when it ends with OK, builds the stored URL from scheme, rest, user name and password.
#include "ui/CTemplateDialog.h"

class CVerifySiteDlg : public CTemplateDialog {
    Q_OBJECT
public:
    explicit CVerifySiteDlg(QWidget* parent = nullptr);

    // Inputs, shown when the dialog runs; on OK they hold what was typed (the URL trimmed).
    QString m_url;
    QString m_userName;
    QString m_password;
    QString m_verifyString;
    // Results of OK: "http://", "https://" or "ftp://", and the URL after it in the case as typed.
    QString m_scheme;
    QString m_rest;

    // Shows the inputs and runs the dialog modally; QDialog::Accepted when it ended with OK.
    int DoModal();

    static const QList<DialogTemplate::Item>& Template();
    static QSize TemplateSize(); // in dialog units

    // IDC_BUTTON_OK: the checks of the URL and the verify string; the dialog ends only when both pass.
    void OnOK() override;
};
