// The account server.
#include "accountserver/app/kh_server_app.h"
#include "common/codepage.h"

int main(int argc, char** argv) {
    KeepNumericLocaleC();
    int32_t exitCode = 0;
    {
        CKHServerApp app;
        exitCode = app.RunServer(argc, argv);
    }
    return exitCode;
}
