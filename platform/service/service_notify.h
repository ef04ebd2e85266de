#pragma once
// The service manager's readiness protocol over the datagram socket named by
// NOTIFY_SOCKET ("/path" or "@abstract"): "READY=1", "STOPPING=1",
// "EXTEND_TIMEOUT_USEC=n". Without the variable every call does nothing.
//
//     NBNotifyServiceManager("READY=1");
#include <string>

// True when the variable is set (the process runs under the manager).
bool NBIsUnderServiceManager();
// True when the datagram was sent; false without a socket or on failure.
bool NBNotifyServiceManager(const std::string& state);
