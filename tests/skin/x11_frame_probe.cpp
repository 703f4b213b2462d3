// A framed dialog on a real X server, for tests that drive it with the pointer through the window
// manager: prints "shown" once it is on screen, "pressed" once a press on the dialog itself (its
// frame, not a control) has been handled, "clicked" for each click of its button and
// "closed <result>" when it closes, then ends. With the argument "boxes" the dialog has minimize
// and maximize boxes and may be resized; without, it has neither and a fixed size.
#include "ui/CHoverButton.h"
#include "ui/CSkinDialog.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>

#include <cstdio>

namespace {

void say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// Says "pressed" after a press on the dialog has been handled, in the next turn of the event loop.
class PressReporter : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress)
            QTimer::singleShot(0, this, [] { say("pressed"); });
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const bool boxes = QCoreApplication::arguments().contains(QStringLiteral("boxes"));
    CSkinDialog dialog;
    if (boxes)
        dialog.setWindowFlags(dialog.windowFlags() | Qt::WindowMinimizeButtonHint |
                              Qt::WindowMaximizeButtonHint);
    dialog.setWindowTitle(QStringLiteral("框架测试"));
    PressReporter pressReporter;
    dialog.installEventFilter(&pressReporter);
    auto* label = new QLabel(QStringLiteral("客户区"), &dialog);
    label->setGeometry(10, 10, 80, 20);
    auto* button = new CHoverButton(QStringLiteral("确定"), &dialog);
    button->setGeometry(200, 120, 80, 30);
    QObject::connect(button, &QPushButton::clicked, [] { say("clicked"); });
    if (boxes)
        dialog.resize(300, 160);
    else
        dialog.setFixedSize(300, 160);
    dialog.move(200, 150);
    QObject::connect(&dialog, &QDialog::finished, &app, [](int result) {
        std::printf("closed %d\n", result);
        std::fflush(stdout);
        QCoreApplication::quit();
    });
    dialog.show();
    QTimer::singleShot(0, &dialog, [] { say("shown"); });
    return QApplication::exec();
}
