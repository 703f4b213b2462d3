#pragma once
// The program's push button: a white-to-pale-blue gradient face inside a thin rounded black
// outline; an orange border while the pointer is over it, a blue one while it has the keyboard
// focus; the text moves one pixel right and down while pressed and is embossed grey when disabled.
// Each paint draws into one off-screen image that is then copied to the screen at once. Keyboard
// use (Tab, Space, Enter on the default button) is the ordinary push button's.
#include <QPushButton>
#include <QTimer>

class CHoverButton : public QPushButton {
    Q_OBJECT
public:
    explicit CHoverButton(const QString& text, QWidget* parent = nullptr);
    explicit CHoverButton(QWidget* parent = nullptr);
    ~CHoverButton() override;

    // The system's edge between the outline and the face, across and down.
    static constexpr int kEdge = 2;
    static constexpr int kGradientSteps = 64;
    // Step s (0 to 63) of the face's gradient for a state.
    static QRgb GradientColour(bool hover, bool highlighted, int step);
    // The face: the button's rectangle less the edge on every side.
    static QRect FaceRect(const QRect& item);

    struct BorderPen {
        int width;
        QRgb colour;
    };
    struct BorderPens {
        BorderPen left, right, top, bottom;
    };
    static const BorderPens kHoverPens;
    static const BorderPens kFocusPens;

    // The pointer is over the button (set a millisecond after it enters, cleared when it leaves).
    bool IsHover() const { return m_hover; }
    // A request for the leave and hover notices is active.
    bool IsTracking() const { return m_tracking; }
    // The last paint had the focus state / the focus, pressed or default state.
    bool WasFocused() const { return m_focused; }
    bool WasHighlighted() const { return m_highlighted; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct ItemState {
        bool focus = false;
        bool pressed = false;
        bool isDefault = false;
        bool disabled = false;
    };
    ItemState CurrentItemState() const;
    void DrawItem(QPainter& painter, const QRect& item, const ItemState& state);
    void DrawText(QPainter& painter, const QRect& face, const ItemState& state) const;
    void StartTracking();

    bool m_hover = false;
    bool m_tracking = false;
    bool m_focused = false;
    bool m_highlighted = false;
    QTimer m_hoverDelay; // the hover notice comes a millisecond after the pointer enters
};
