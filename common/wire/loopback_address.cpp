/*
 * Parses the text as numeric IPv4 first and then as IPv6, so a host name or a null pointer gives
 * false.
 */
#include "common/wire/loopback_address.h"

#include <arpa/inet.h>
#include <netinet/in.h>

bool IsLoopbackAddressText(const char* address) {
    if (address == nullptr) {
        return false;
    }
    in_addr v4{};
    if (inet_pton(AF_INET, address, &v4) == 1) {
        return (ntohl(v4.s_addr) >> 24) == 127;
    }
    in6_addr v6{};
    return inet_pton(AF_INET6, address, &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}
