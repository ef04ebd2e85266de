#pragma once
// The socket error codes and sentences the programs show. Failures of the
// system's socket calls are turned into these codes (WsaErrorFromErrno) so a
// user sees the same text whatever platform the peer runs on.
//
//     SetLastWinsockError(WsaErrorFromErrno(errno));
//     CNBString text;
//     GetWinsockErrorText(text);   // "The attempt to connect was rejected."

#include <cstdint>

class CNBString;

enum NBWsaError : int32_t {
    WSAEINTR = 10004,
    WSAEBADF = 10009,
    WSAEACCES = 10013,
    WSAEFAULT = 10014,
    WSAEINVAL = 10022,
    WSAEMFILE = 10024,
    WSAEWOULDBLOCK = 10035,
    WSAEINPROGRESS = 10036,
    WSAEALREADY = 10037,
    WSAENOTSOCK = 10038,
    WSAEDESTADDRREQ = 10039,
    WSAEMSGSIZE = 10040,
    WSAEPROTOTYPE = 10041,
    WSAENOPROTOOPT = 10042,
    WSAEPROTONOSUPPORT = 10043,
    WSAESOCKTNOSUPPORT = 10044,
    WSAEOPNOTSUPP = 10045,
    WSAEPFNOSUPPORT = 10046,
    WSAEAFNOSUPPORT = 10047,
    WSAEADDRINUSE = 10048,
    WSAEADDRNOTAVAIL = 10049,
    WSAENETDOWN = 10050,
    WSAENETUNREACH = 10051,
    WSAENETRESET = 10052,
    WSAECONNABORTED = 10053,
    WSAECONNRESET = 10054,
    WSAENOBUFS = 10055,
    WSAEISCONN = 10056,
    WSAENOTCONN = 10057,
    WSAESHUTDOWN = 10058,
    WSAETOOMANYREFS = 10059,
    WSAETIMEDOUT = 10060,
    WSAECONNREFUSED = 10061,
    WSAELOOP = 10062,
    WSAENAMETOOLONG = 10063,
    WSAEHOSTDOWN = 10064,
    WSAEHOSTUNREACH = 10065,
    WSAENOTEMPTY = 10066,
    WSAEPROCLIM = 10067,
    WSAEUSERS = 10068,
    WSAEDQUOT = 10069,
    WSAESTALE = 10070,
    WSAEREMOTE = 10071,
    WSASYSNOTREADY = 10091,
    WSAVERNOTSUPPORTED = 10092,
    WSANOTINITIALISED = 10093,
    WSAEDISCON = 10101,
};

// The code for a system error number; an errno without a socket meaning
// keeps its own value.
int32_t WsaErrorFromErrno(int err);

// The last socket error of the calling thread, as the socket layer left it.
void SetLastWinsockError(int32_t code);
int32_t GetLastWinsockError();

// The sentence for a code: a sentence of its own, "WSAError: " and the
// constant's name, or "WSAError=" and the number.
void GetWinsockErrorTextFor(int32_t code, CNBString& text);
// The sentence for the calling thread's last socket error.
void GetWinsockErrorText(CNBString& text);

// Socket start-up as the programs call it: nothing to start here, so the
// answer is always version 1.1 (0x0101).
int32_t InitWinsock();
void CleanupWinsock();
