/*
 * Checks the errno mapping and the three forms of error text against literal strings.
 */
#include "common/wire/winsock_text.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "common/nb_string.h"

namespace {

TEST(WinsockText, SentencesNamesAndNumbers) {
    // Covers each step of the fallback: sentences, names and numbers. WSAENETDOWN is a sentence
    // with its own prefix, WSAEINTR a known code without text, and 12345 no listed code at all.
    struct Case {
        int32_t code;
        const char* text;
    } cases[] = {
        {WSAEINVAL, "Invalid host address."},
        {WSAENETDOWN, "WSAError: Network is down."},
        {WSAECONNREFUSED, "The attempt to connect was rejected."},
        {WSAEHOSTUNREACH, "The host is unreachable."},
        {WSAEWOULDBLOCK, "WSAError: WSAEWOULDBLOCK"},
        {WSAEDISCON, "WSAError: WSAEDISCON"},
        {WSAEINTR, "WSAError=10004"},
        {12345, "WSAError=12345"},
    };
    for (const Case& c : cases) {
        CNBString text;
        GetWinsockErrorTextFor(c.code, text);
        EXPECT_STREQ(text.GetText(), c.text);
    }
}

TEST(WinsockText, SystemErrorsMapToSocketCodes) {
    EXPECT_EQ(WsaErrorFromErrno(ECONNREFUSED), WSAECONNREFUSED);
    EXPECT_EQ(WsaErrorFromErrno(EAGAIN), WSAEWOULDBLOCK);
    EXPECT_EQ(WsaErrorFromErrno(EPIPE), WSAECONNRESET);
    // ENOENT has no row in the table, so it must come back unchanged.
    EXPECT_EQ(WsaErrorFromErrno(ENOENT), ENOENT);
    SetLastWinsockError(WSAETIMEDOUT);
    CNBString text;
    GetWinsockErrorText(text);
    EXPECT_STREQ(text.GetText(), "The request timed out.");
}

}  // namespace
