// The issue server.
#include <QCoreApplication>

#include "common/codepage.h"
#include "server/app/nb_server_app.h"
#include "serverbase/database/connection_pool.h"

int main(int argc, char** argv) {
    // Qt's SQL module needs an application object; it gets the program name only.
    int qtArgc = 1;
    char programName[] = "myProgramName";
    char* qtArgv[] = {programName, nullptr};
    QCoreApplication qt(qtArgc, qtArgv);
    KeepNumericLocaleC();
    int32_t exitCode = 0;
    {
        CNBServerApp app;
        exitCode = app.RunServer(argc, argv);
    }
    GetDBConnectionPool().RemoveAllConnections();
    return exitCode;
}
