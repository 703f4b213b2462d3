#include "ui/DialogTemplate.h"

#include "ui/CFramedEdit.h"
#include "ui/CHoverButton.h"
#include "ui/DialogUnits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTreeWidget>

namespace {

// A drop-down's template height is that of its open list; the closed box is as high as its font
// asks, and the list shows as many items as the template's height holds.
void placeDropDown(QComboBox* combo, const QRect& pixels) {
    const int closedHeight = combo->sizeHint().height();
    combo->setGeometry(pixels.x(), pixels.y(), pixels.width(), closedHeight);
    const int itemHeight = QFontMetrics(combo->font()).height() + 2;
    combo->setMaxVisibleItems(qMax(1, (pixels.height() - closedHeight) / itemHeight));
}

QTreeWidget* makeListView(QWidget* parent) {
    auto* list = new QTreeWidget(parent);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setAllColumnsShowFocus(true);
    list->setSortingEnabled(false);
    list->header()->setSectionsClickable(false);
    list->header()->setSectionsMovable(false);
    list->header()->setStretchLastSection(false);
    list->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return list;
}

} // namespace

void DialogTemplate::Build(QDialog& dialog, const char* context, const QString& title,
                           const QSize& sizeInDialogUnits, const QList<Item>& controls) {
    dialog.setFont(DialogFont());
    dialog.setWindowTitle(title);
    dialog.setFixedSize(DialogUnitsToPixels(dialog.font(), sizeInDialogUnits));
    for (const Item& control : controls) {
        QWidget* widget = makeControl(dialog, context, control);
        m_widgets.append(widget);
        m_ids.append(control.id);
    }
    // Group boxes are drawn behind the controls they frame, whatever their place in the template.
    for (QWidget* widget : m_widgets)
        if (qobject_cast<QGroupBox*>(widget))
            widget->lower();
}

QWidget* DialogTemplate::Control(int id) const {
    if (id < 0)
        return nullptr;
    const qsizetype at = m_ids.indexOf(id);
    return at < 0 ? nullptr : m_widgets.at(at);
}

QWidget* DialogTemplate::makeControl(QDialog& dialog, const char* context, const Item& control) {
    const QString text = control.text ? QCoreApplication::translate(context, control.text) : QString();
    const QRect pixels = DialogUnitsToPixels(dialog.font(), control.dialogUnits);
    QWidget* widget = nullptr;
    switch (control.kind) {
    case Kind::GroupBox:
        widget = new QGroupBox(text, &dialog);
        break;
    case Kind::Static: {
        auto* label = new QLabel(text, &dialog);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setTextFormat(Qt::PlainText);
        widget = label;
        break;
    }
    case Kind::Edit:
        widget = new QLineEdit(&dialog);
        break;
    case Kind::FramedEdit:
    case Kind::PasswordEdit: {
        auto* edit = new CFramedEdit(&dialog);
        if (control.kind == Kind::PasswordEdit)
            edit->setEchoMode(QLineEdit::Password);
        widget = edit;
        break;
    }
    case Kind::Button:
    case Kind::DefaultButton: {
        auto* button = new CHoverButton(text, &dialog);
        button->setDefault(control.kind == Kind::DefaultButton);
        widget = button;
        break;
    }
    case Kind::CheckBox:
        widget = new QCheckBox(text, &dialog);
        break;
    case Kind::EditableCombo:
    case Kind::DropDownList: {
        auto* combo = new QComboBox(&dialog);
        if (control.kind == Kind::EditableCombo) {
            combo->setEditable(true);
            combo->setInsertPolicy(QComboBox::NoInsert);
        }
        combo->setObjectName(QStringLiteral("control%1").arg(control.id));
        placeDropDown(combo, pixels);
        return combo;
    }
    case Kind::ListView:
        widget = makeListView(&dialog);
        break;
    }
    if (control.id >= 0)
        widget->setObjectName(QStringLiteral("control%1").arg(control.id));
    widget->setGeometry(pixels);
    return widget;
}

void ShowCentred(QWidget& window) {
    // Shown first: a painted frame takes its size only as the window is shown.
    window.show();
    const QWidget* owner = window.parentWidget();
    QRect area;
    if (owner && owner->isVisible())
        area = owner->frameGeometry();
    else if (const QScreen* screen = window.screen())
        area = screen->availableGeometry();
    if (area.isValid()) {
        QRect frame = window.frameGeometry();
        frame.moveCenter(area.center());
        window.move(frame.topLeft());
    }
    window.raise();
    window.activateWindow();
}
