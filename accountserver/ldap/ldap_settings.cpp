#include "accountserver/ldap/ldap_settings.h"

#include <mutex>

namespace nb_ldap_settings {

std::mutex& SettingsMutex() {
    static std::mutex mutex;
    return mutex;
}

CKHLDAPSettings& Settings() {
    static CKHLDAPSettings settings;
    return settings;
}

}  // namespace nb_ldap_settings

void SetLDAPSettings(const CKHLDAPSettings& settings) {
    std::lock_guard<std::mutex> hold(nb_ldap_settings::SettingsMutex());
    nb_ldap_settings::Settings() = settings;
}

CKHLDAPSettings GetLDAPSettings() {
    std::lock_guard<std::mutex> hold(nb_ldap_settings::SettingsMutex());
    return nb_ldap_settings::Settings();
}
