#pragma once
// A dialog's template: its controls with their numbers, texts and places in dialog units, made into
// widgets once, in the template's order (which is also the tab order). The dialogs keep their
// template as a table and find their controls by number afterwards. The table holds the Chinese
// source texts, marked with QT_TRANSLATE_NOOP in the dialog's class name; they are translated as
// the controls are made.
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

class QDialog;
class QWidget;

class DialogTemplate {
public:
    enum class Kind {
        GroupBox,
        Static,
        Edit,         // a plain line edit
        FramedEdit,   // CFramedEdit
        PasswordEdit, // CFramedEdit showing a mask character for every character
        Button,       // CHoverButton
        DefaultButton,
        CheckBox,
        EditableCombo, // a drop-down combo box with an edit field; the height is that of the list
        DropDownList,  // a drop-down list without edit field; the height is that of the list
        ListView,      // report style, one selection, no sort header
    };
    struct Item {
        int id; // IDC_STATIC for the unnumbered statics and group boxes
        Kind kind;
        const char* text; // UTF-8 source text; null for none
        QRect dialogUnits;
    };

    // Sets the dialog font, the title and the fixed size, and makes the controls with their texts
    // translated in `context` (the context the table's texts are marked in).
    void Build(QDialog& dialog, const char* context, const QString& title, const QSize& sizeInDialogUnits,
               const QList<Item>& controls);

    // The control with number `id`; null when the template has none.
    QWidget* Control(int id) const;
    template <typename Widget> Widget* ControlAs(int id) const { return qobject_cast<Widget*>(Control(id)); }
    // Every control made, in the template's order.
    const QList<QWidget*>& Widgets() const { return m_widgets; }

private:
    QWidget* makeControl(QDialog& dialog, const char* context, const Item& control);

    QList<QWidget*> m_widgets;
    QList<int> m_ids;
};

// Centres a window over its parent (over the screen when the parent is hidden) and shows it.
void ShowCentred(QWidget& window);
