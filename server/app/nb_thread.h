#pragma once
// CNBThread: the issue server's connection thread. Until the request
// handling's dispatch lands it answers what a connection needs before any
// session: connect (the client kind is taken into the flags), handshake, the
// about text and the connection test; every other request finds no session
// and is answered 17.
#include "server/app/base/hv_thread.h"

class CNBThread : public CHVThread {
public:
    using CHVThread::CHVThread;

    CHVThreadSession* CreateUserSession() override { return nullptr; }
    CHVThreadSession* CreateAdminSession() override { return nullptr; }
    CHVThreadSession* CreateServerSession() override { return nullptr; }
    void HandleRequest(CNBRequest& request) override;
};

// The flag a connect request's client kind sets; 0 for a kind the server
// does not know.
uint32_t NBThreadFlagOfClientKind(int16_t kind);
