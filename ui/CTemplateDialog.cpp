#include "ui/CTemplateDialog.h"

#include "res/resource.h"

#include <QAbstractButton>

bool CTemplateDialog::BuildOnce(const char* context, const QString& title, const QSize& sizeInDialogUnits,
                                const QList<DialogTemplate::Item>& controls) {
    if (m_built)
        return false;
    m_built = true;
    m_template.Build(*this, context, title, sizeInDialogUnits, controls);
    if (auto* ok = ControlAs<QAbstractButton>(IDC_BUTTON_OK))
        connect(ok, &QAbstractButton::clicked, this, [this] { OnOK(); });
    if (auto* cancel = ControlAs<QAbstractButton>(IDC_BUTTON_CANCEL))
        connect(cancel, &QAbstractButton::clicked, this, [this] { OnCancel(); });
    return true;
}
