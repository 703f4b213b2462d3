#pragma once
// The base of every dialog of the program: a frameless top-level window that paints its own frame
// (SkinFrame: border, striped caption band, icon, title, caption boxes) around a client area. The
// client area is a widget of its own, offset by the border and the band; the controls a dialog
// creates on itself are moved onto it, so their positions are client coordinates like those of a
// dialog template, and the size a dialog gives itself before it is shown is its client size.
// Dialogs that use a layout instead keep their controls; the frame is their contents margin.
// The band drags the dialog, the close box closes it as Cancel after the button is released, the
// minimize and maximize boxes exist only when the window flags ask for them.
#include "ui/SkinFrame.h"

#include <QDialog>
#include <QPixmap>

class CSkinDialog : public QDialog {
    Q_OBJECT
public:
    explicit CSkinDialog(QWidget* parent = nullptr);
    ~CSkinDialog() override;

    // The widget that holds the dialog's controls; its (0, 0) is the client area's top-left pixel.
    QWidget* ClientArea() const { return m_client; }
    // The frame of the window at its current size.
    SkinFrame Frame() const { return SkinFrame(width(), height()); }
    // The outer size of a window whose client area has the given size.
    static QSize FramedSize(const QSize& clientSize);

    bool HasMinimizeBox() const { return m_hasMinimizeBox; }
    bool HasMaximizeBox() const { return m_hasMaximizeBox; }
    // The last size event was a maximize.
    bool IsMaximizedBySize() const { return m_isMaximized; }

    void setVisible(bool visible) override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Moves the controls created on the dialog itself onto the client area (positions kept).
    void AdoptControls();
    void ScheduleAdoption();
    // Before showing: frameless flags, the boxes the flags ask for, and, on the first show only,
    // the frame added to the size that the dialog gave as its client size.
    void PrepareFrame();
    void StartBandDrag(QMouseEvent* event, bool systemMoveAllowed);

    QWidget* m_client = nullptr;
    QPixmap m_captionIcon;
    bool m_hasMinimizeBox = false;
    bool m_hasMaximizeBox = false;
    bool m_isMaximized = false;
    bool m_adoptionScheduled = false;
    bool m_frameAdded = false; // the client size the dialog gave itself has become the outer size
    enum class Drag { None, System, Own };
    Drag m_drag = Drag::None;
    QPoint m_dragOffset; // from the window's position to the pointer, for a drag of our own
    bool m_closeOnRelease = false;
};
