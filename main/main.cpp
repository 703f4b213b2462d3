#include "main/CProxyApp.h"
#include "platform/Registry.h"
#include "ui/QtFileDialogHandler.h"
#include "ui/QtMessageBoxHandler.h"
#include "ui/QtTranslation.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarnwick"));
    QApplication::setOrganizationName(QStringLiteral("Quillmoor"));
    QApplication::setApplicationDisplayName(QStringLiteral("塔恩维克"));
    QApplication::setDesktopFileName(QStringLiteral("塔恩维克"));
    InstallQtChineseTranslation();
    InstallQtMessageBoxHandler();
    InstallQtFileDialogHandler();

    int exitCode = 0;
    {
        CProxyApp theApp;
        if (!theApp.InitInstance())
            return 0;
        exitCode = theApp.ExitInstance(QApplication::exec());
    }
    Registry::reset();
    return exitCode;
}
