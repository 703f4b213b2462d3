#include "main/CProxyApp.h"
#include "main/ProgramStart.h"
#include "main/SessionPlatform.h"
#include "platform/Registry.h"
#include "ui/QtFileDialogHandler.h"
#include "ui/QtMessageBoxHandler.h"
#include "util/Translation.h"

#include <QApplication>

int main(int argc, char** argv) {
    if (const std::optional<int> answered = ProgramStart::AnswerInformationRequest(argc, argv))
        return *answered;
    sessionplatform::ApplyChoice(argc, argv);
    ProgramStart::BeginPlatformStart();
    QApplication app(argc, argv);
    ProgramStart::EndPlatformStart();
    sessionplatform::ForgetChoice();
    CProxyApp::SetApplicationIdentity();
    InstallTranslations();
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
