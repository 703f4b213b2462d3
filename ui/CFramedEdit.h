#pragma once
// The program's one-line edit field: a 1-pixel RGB(0, 0, 255) frame one pixel inside the field's
// rectangle on a white ground; text, selection and cursor are the ordinary line edit's.
#include <QLineEdit>

class CFramedEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CFramedEdit(QWidget* parent = nullptr);
    ~CFramedEdit() override;

    static constexpr QRgb kFrameColour = 0xff0000ff;
    // The frame's rectangle in the field's coordinates.
    static QRect FrameRect(const QRect& field) { return field.adjusted(1, 1, -1, -1); }

protected:
    void paintEvent(QPaintEvent* event) override;
};
