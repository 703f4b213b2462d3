#pragma once
// A framed dialog made from its template once: its controls found by number, its OK and Cancel
// buttons, Enter, Escape and the close box all leading to OnOK and OnCancel.
#include "ui/CSkinDialog.h"
#include "ui/DialogTemplate.h"

class CTemplateDialog : public CSkinDialog {
    Q_OBJECT
public:
    QWidget* Control(int id) const { return m_template.Control(id); }
    // Every control of the template, in its order.
    const QList<QWidget*>& TemplateWidgets() const { return m_template.Widgets(); }

    // OK ends the dialog with Accepted and Cancel with Rejected unless a dialog does more.
    virtual void OnOK() { QDialog::accept(); }
    virtual void OnCancel() { QDialog::reject(); }
    void accept() override { OnOK(); }
    void reject() override { OnCancel(); }

protected:
    using CSkinDialog::CSkinDialog;

    // Makes the controls unless they exist already (then false) and connects the template's OK and
    // Cancel buttons, where it has them, to OnOK and OnCancel. The texts of `controls` are marked
    // in `context`, the dialog's class name.
    bool BuildOnce(const char* context, const QString& title, const QSize& sizeInDialogUnits,
                   const QList<DialogTemplate::Item>& controls);
    bool IsBuilt() const { return m_built; }
    template <typename Widget> Widget* ControlAs(int id) const { return m_template.ControlAs<Widget>(id); }

private:
    DialogTemplate m_template;
    bool m_built = false;
};
