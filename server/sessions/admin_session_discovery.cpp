// The administration session's search for account servers on the network.

#include "server/sessions/admin_session.h"

#include "accountserver/protocol/keyholm_server_probe.h"
#include "common/wire/port_text.h"
#include "messages/admin/server_options_messages.h"
#include "platform/service/firewall_adapter.h"
#include "server/sessions/server_session_answers.h"

namespace nb_admin_session_discovery {

// Where the probe goes: "DiscoveryAddress" and "DiscoveryPort" of the
// server's settings, the broadcast address and 5999 when unset or unusable.
void ReadDiscoveryTarget(CHVThread* thread, CNBString& address, int32_t& port) {
    address = CKeyholmServerProbe::kDefaultDiscoveryAddress;
    port = CKeyholmServerProbe::kDefaultDiscoveryPort;
    CHVThreadServer* server = thread != nullptr ? thread->GetServer() : nullptr;
    if (server == nullptr) {
        return;
    }
    CNBString text;
    if (server->ReadSetting("DiscoveryAddress", text) && !text.IsEmpty()) {
        address = text;
    }
    text.Empty();
    if (server->ReadSetting("DiscoveryPort", text)) {
        const int32_t configured = NBReadPortText(text.GetText());
        if (configured > 0) {
            port = configured;
        }
    }
}

}  // namespace nb_admin_session_discovery

std::unique_ptr<CNBRequestResponse> CNBAdminSession::HandleAdminFindKeyholms(CNBRequest& request) {
    auto response = nb_server_session::StartAnswer<CNBRequestAdminFindKeyholmsResp>(request);
    CNBString address;
    int32_t port = 0;
    nb_admin_session_discovery::ReadDiscoveryTarget(GetThread(), address, port);
    // Searched all the same when the firewall cannot be changed.
    CMSFirewallAdapter().OpenUdpPort(port);
    CKeyholmServerProbe probe;
    probe.SetTarget(address.GetText(), port);
    probe.FindServers(response->m_servers, 1);
    return nb_server_session::Finish(std::move(response), 0);
}
