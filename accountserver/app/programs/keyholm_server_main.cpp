// The account server.
#include <QCoreApplication>

#include "accountserver/app/kh_server_app.h"
#include "common/codepage.h"

int main(int argc, char** argv) {
    // Qt's SQL module needs an application object; it gets the program name only.
    int qtArgc = 1;
    char programName[] = "keyholm-server";
    char* qtArgv[] = {programName, nullptr};
    QCoreApplication qt(qtArgc, qtArgv);
    KeepNumericLocaleC();
    int32_t exitCode = 0;
    {
        CKHServerApp app;
        exitCode = app.RunServer(argc, argv);
    }
    return exitCode;
}
