/*
 * Translates system errno values into Winsock codes, and those codes into text for the user, by
 * front-to-back searches of three constant tables. The usual path is to convert errno, store the
 * code, then ask for its text. The stored code belongs to the calling thread, so storing and
 * asking must happen on the same thread. A text lookup tries the sentences, then the constant
 * names, then prints the bare number, so no code is left without text.
 */
#include "common/wire/winsock_text.h"

#include <cerrno>
#include <iterator>

#include "common/nb_string.h"

namespace {

// Starts at 0 on a new thread. 0 is in neither text table, so asking for text before anything is
// stored gives "WSAError=0".
thread_local int32_t t_lastWinsockError = 0;

struct ErrnoCode {
    int err;
    int32_t code;
};

// The first matching row wins. On platforms where EAGAIN equals EWOULDBLOCK the later row is
// simply never reached, whereas a switch with both labels would not compile. The mapping is not
// reversible: EMFILE and ENFILE share a code, as do ENOBUFS and ENOMEM.
constexpr ErrnoCode kErrnoCodes[] = {
    {EINTR, WSAEINTR},
    {EBADF, WSAEBADF},
    {EACCES, WSAEACCES},
    {EFAULT, WSAEFAULT},
    {EINVAL, WSAEINVAL},
    {EMFILE, WSAEMFILE},
    {ENFILE, WSAEMFILE},
    {EWOULDBLOCK, WSAEWOULDBLOCK},
    {EAGAIN, WSAEWOULDBLOCK},
    {EINPROGRESS, WSAEINPROGRESS},
    {EALREADY, WSAEALREADY},
    {ENOTSOCK, WSAENOTSOCK},
    {EDESTADDRREQ, WSAEDESTADDRREQ},
    {EMSGSIZE, WSAEMSGSIZE},
    {EPROTOTYPE, WSAEPROTOTYPE},
    {ENOPROTOOPT, WSAENOPROTOOPT},
    {EPROTONOSUPPORT, WSAEPROTONOSUPPORT},
    {ESOCKTNOSUPPORT, WSAESOCKTNOSUPPORT},
    {EOPNOTSUPP, WSAEOPNOTSUPP},
    {EPFNOSUPPORT, WSAEPFNOSUPPORT},
    {EAFNOSUPPORT, WSAEAFNOSUPPORT},
    {EADDRINUSE, WSAEADDRINUSE},
    {EADDRNOTAVAIL, WSAEADDRNOTAVAIL},
    {ENETDOWN, WSAENETDOWN},
    {ENETUNREACH, WSAENETUNREACH},
    {ENETRESET, WSAENETRESET},
    {ECONNABORTED, WSAECONNABORTED},
    {ECONNRESET, WSAECONNRESET},
    // Writing to a connection the peer has reset.
    {EPIPE, WSAECONNRESET},
    {ENOBUFS, WSAENOBUFS},
    {ENOMEM, WSAENOBUFS},
    {EISCONN, WSAEISCONN},
    {ENOTCONN, WSAENOTCONN},
    {ESHUTDOWN, WSAESHUTDOWN},
    {ETOOMANYREFS, WSAETOOMANYREFS},
    {ETIMEDOUT, WSAETIMEDOUT},
    {ECONNREFUSED, WSAECONNREFUSED},
    {ELOOP, WSAELOOP},
    {ENAMETOOLONG, WSAENAMETOOLONG},
    {EHOSTDOWN, WSAEHOSTDOWN},
    {EHOSTUNREACH, WSAEHOSTUNREACH},
    {ENOTEMPTY, WSAENOTEMPTY},
    {EUSERS, WSAEUSERS},
    {EDQUOT, WSAEDQUOT},
    {ESTALE, WSAESTALE},
    {EREMOTE, WSAEREMOTE},
};

struct CodeText {
    int32_t code;
    const char* text;
};

// Sentences are copied as they stand, so WSAENETDOWN has to carry its "WSAError: " prefix in the
// table. A code added here hides any row for it in kNames.
constexpr CodeText kSentences[] = {
    {WSAEINVAL, "Invalid host address."},
    {WSAEMFILE, "Too many open sockets."},
    {WSAEDESTADDRREQ, "A destination address is required."},
    {WSAEADDRINUSE, "The specified address is already in use."},
    {WSAEADDRNOTAVAIL, "The specified address is not available from the local machine."},
    {WSAENETDOWN, "WSAError: Network is down."},
    {WSAENETUNREACH, "The network cannot be reached from this host at this time."},
    {WSAENETRESET, "The connection has been dropped by a network reset."},
    {WSAECONNABORTED, "The socket connection has been aborted."},
    {WSAECONNRESET, "The socket connection has been reset."},
    {WSAENOBUFS, "No buffer space is available. The socket cannot be connected."},
    {WSAEISCONN, "The socket is already connected."},
    {WSAENOTCONN, "The socket is not connected."},
    {WSAESHUTDOWN, "The socket has been shut down."},
    {WSAETIMEDOUT, "The request timed out."},
    {WSAECONNREFUSED, "The attempt to connect was rejected."},
    {WSAEHOSTDOWN, "The host is down."},
    {WSAEHOSTUNREACH, "The host is unreachable."},
};

// WSAEINTR, WSAEBADF, WSAEACCES and WSAEFAULT are in neither table and so show as numbers, for
// example "WSAError=10004".
constexpr CodeText kNames[] = {
    {WSAEWOULDBLOCK, "WSAEWOULDBLOCK"},
    {WSAEINPROGRESS, "WSAEINPROGRESS"},
    {WSAEALREADY, "WSAEALREADY"},
    {WSAENOTSOCK, "WSAENOTSOCK"},
    {WSAEMSGSIZE, "WSAEMSGSIZE"},
    {WSAEPROTOTYPE, "WSAEPROTOTYPE"},
    {WSAENOPROTOOPT, "WSAENOPROTOOPT"},
    {WSAEPROTONOSUPPORT, "WSAEPROTONOSUPPORT"},
    {WSAESOCKTNOSUPPORT, "WSAESOCKTNOSUPPORT"},
    {WSAEOPNOTSUPP, "WSAEOPNOTSUPP"},
    {WSAEPFNOSUPPORT, "WSAEPFNOSUPPORT"},
    {WSAEAFNOSUPPORT, "WSAEAFNOSUPPORT"},
    {WSAETOOMANYREFS, "WSAETOOMANYREFS"},
    {WSAELOOP, "WSAELOOP"},
    {WSAENAMETOOLONG, "WSAENAMETOOLONG"},
    {WSAENOTEMPTY, "WSAENOTEMPTY"},
    {WSAEPROCLIM, "WSAEPROCLIM"},
    {WSAEUSERS, "WSAEUSERS"},
    {WSAEDQUOT, "WSAEDQUOT"},
    {WSAESTALE, "WSAESTALE"},
    {WSAEREMOTE, "WSAEREMOTE"},
    {WSASYSNOTREADY, "WSASYSNOTREADY"},
    {WSAVERNOTSUPPORTED, "WSAVERNOTSUPPORTED"},
    {WSANOTINITIALISED, "WSANOTINITIALISED"},
    {WSAEDISCON, "WSAEDISCON"},
};

// Returns a string literal, which the caller must not free, or null when the code is not listed;
// the fallback chain in GetWinsockErrorTextFor tests for that null.
const char* FindText(const CodeText* table, size_t n, int32_t code) {
    for (size_t i = 0; i < n; ++i) {
        if (table[i].code == code) {
            return table[i].text;
        }
    }
    return nullptr;
}

}  // namespace

int32_t WsaErrorFromErrno(int err) {
    for (const ErrnoCode& entry : kErrnoCodes) {
        if (entry.err == err) {
            return entry.code;
        }
    }
    // 0 also takes this path, so "no error" stays 0.
    return err;
}

void SetLastWinsockError(int32_t code) {
    t_lastWinsockError = code;
}

int32_t GetLastWinsockError() {
    return t_lastWinsockError;
}

void GetWinsockErrorTextFor(int32_t code, CNBString& text) {
    if (const char* sentence = FindText(kSentences, std::size(kSentences), code)) {
        text = sentence;
    } else if (const char* name = FindText(kNames, std::size(kNames), code)) {
        // The longest names have 18 characters, which makes 28 with the prefix, under the 64
        // passed.
        text.Format(64, "WSAError: %s", name);
    } else {
        // At most 20 characters: 9 for the prefix and 11 for the lowest int32_t.
        text.Format(32, "WSAError=%d", code);
    }
}

void GetWinsockErrorText(CNBString& text) {
    GetWinsockErrorTextFor(t_lastWinsockError, text);
}

int32_t InitWinsock() {
    return 0x0101;
}

// Leaves the thread's stored error code as it is.
void CleanupWinsock() {}
