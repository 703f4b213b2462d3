// A framed dialog on a real X server, for tests that drive it with the pointer through the window
// manager: prints "shown" once it is on screen and "closed <result>" when it closes, then ends.
#include "ui/CSkinDialog.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    CSkinDialog dialog;
    dialog.setWindowTitle(QStringLiteral("框架测试"));
    auto* label = new QLabel(QStringLiteral("客户区"), &dialog);
    label->setGeometry(10, 10, 80, 20);
    dialog.setFixedSize(300, 160);
    dialog.move(200, 150);
    QObject::connect(&dialog, &QDialog::finished, &app, [](int result) {
        std::printf("closed %d\n", result);
        std::fflush(stdout);
        QCoreApplication::quit();
    });
    dialog.show();
    QTimer::singleShot(0, &dialog, [] {
        std::printf("shown\n");
        std::fflush(stdout);
    });
    return QApplication::exec();
}
