#pragma once
// CMSFirewallAdapter: what the servers ask of the host's firewall before
// they listen for discovery answers. A Linux host's firewall belongs to its
// administrator, so opening a port changes nothing: the call is logged and
// answers true, and the search goes ahead either way.
//
//     CMSFirewallAdapter().OpenUdpPort(5999);
#include <cstdint>

class CMSFirewallAdapter {
public:
    static constexpr const char kLeftToAdministratorFormat[] =
        "UDP port %d was not opened for account-server discovery: this computer's firewall "
        "is left to its administrator.";

    virtual ~CMSFirewallAdapter() = default;

    bool OpenUdpPort(int32_t port);
};
