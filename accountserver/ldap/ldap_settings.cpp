#include "accountserver/ldap/ldap_settings.h"

#include <atomic>
#include <memory>

namespace nb_ldap_settings {

// Replaced whole, so a reader sees one setting or the next, never a mix.
std::atomic<std::shared_ptr<const CKHLDAPSettings>>& Current() {
    static std::atomic<std::shared_ptr<const CKHLDAPSettings>> current(
        std::make_shared<const CKHLDAPSettings>());
    return current;
}

}  // namespace nb_ldap_settings

void SetLDAPSettings(const CKHLDAPSettings& settings) {
    nb_ldap_settings::Current().store(std::make_shared<const CKHLDAPSettings>(settings));
}

CKHLDAPSettings GetLDAPSettings() {
    return *nb_ldap_settings::Current().load();
}
