#pragma once
// How a server program runs: in the foreground (the default), detached with
// "-daemon", or under the service manager (NOTIFY_SOCKET set). "-install"
// writes the program's unit file and "-remove" deletes it; both are found in
// any case anywhere in the command line, and the program then ends.
//
//     int32_t exitCode = 0;
//     if (!ProcessAsHVService(names, argc, argv, exitCode)) {
//         return exitCode;                 // installed, removed, or the daemon's parent
//     }
//     NBInstallStopSignals();              // SIGTERM / SIGINT / SIGUSR1 -> the pipe
//     ...
//     SignalInitComplete();                // READY=1
//
// Stop codes are the program's exit codes: 0 normal, 1 a second instance,
// 2 the listening socket, 3 settings, 4 the XML library, 5 start-up.
#include <cstdint>
#include <string>

enum : int32_t {
    kStopCodeNormal = 0,
    kStopCodeSecondInstance = 1,
    kStopCodeSocket = 2,
    kStopCodeSettings = 3,
    kStopCodeXmlLibrary = 4,
    kStopCodeStartup = 5,
};

struct SNBServiceNames {
    // The unit's and the pid file's name ("NimbraSrv").
    const char* m_pszServiceName;
    // The log's name of the program ("Nimbra Pro Server").
    const char* m_pszDisplayName;
    // Seconds the manager waits for a stop.
    int32_t m_nStopTimeoutSeconds;
};

// False: the process must end now with exitCode.
bool ProcessAsHVService(const SNBServiceNames& names, int argc, char** argv, int32_t& exitCode);
bool IsRunningDetached();

// The first stop code wins; STOPPING=1 goes to the service manager.
void SignalServiceStop(int32_t code);
int32_t GetServiceStopCode();
bool IsServiceStopSignalled();
// READY=1; the start-pending time extensions end.
void SignalInitComplete();

// The detached child tells its parent it runs (the parent then exits 0) or
// that it ends with the code. Does nothing in the foreground.
void NBReportDetachedStart(bool running, int32_t exitCode);
// Writes "$NIMBRA_HOME/run/<service>.pid"; removed by NBRemovePidFile.
bool NBWritePidFile(const char* serviceName);
void NBRemovePidFile();

// SIGTERM, SIGINT and SIGUSR1 write their number to a pipe the poll loop
// reads; SIGPIPE is ignored.
bool NBInstallStopSignals();
int NBSignalPipeHandle();
// The next signal number waiting in the pipe, 0 when none.
int NBReadSignal();
