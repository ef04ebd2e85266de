/*
 * Puts the port into the header's sentence, logs it as information and answers true.
 */
#include "platform/service/firewall_adapter.h"

#include "common/log_hook.h"
#include "common/nb_string.h"

bool CMSFirewallAdapter::OpenUdpPort(int32_t port) {
    CNBString text;
    text.Format(200, kLeftToAdministratorFormat, port);
    LogServerMessage(kLogInformation, text.GetText());
    return true;
}
