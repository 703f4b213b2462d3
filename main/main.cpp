#include "main/CProxyApp.h"
#include "main/SessionPlatform.h"
#include "platform/Registry.h"
#include "ui/QtFileDialogHandler.h"
#include "ui/QtMessageBoxHandler.h"
#include "ui/QtTranslation.h"

#include <QApplication>

int main(int argc, char** argv) {
    sessionplatform::ApplyChoice(argc, argv);
    QApplication app(argc, argv);
    sessionplatform::ForgetChoice();
    CProxyApp::SetApplicationIdentity();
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
