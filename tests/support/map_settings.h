#pragma once
// Settings from a map, for tests of code that reads a CNBRegistryInd:
//
//     NBMapSettings settings(NBMapSettings::Values{{"MailTLSVerify", "0"}});
//     const NBMailTlsSettings tls = NBReadMailTlsSettings(settings);
//
// Reads only; writes and deletes fail.

#include <map>
#include <string>

#include "common/registry/nb_registry.h"

class NBMapSettings : public CNBRegistryInd {
public:
    using Values = std::map<std::string, std::string>;
    explicit NBMapSettings(Values values = {}) : m_values(std::move(values)) {}
    int32_t Load() override { return static_cast<int32_t>(m_values.size()); }
    bool GetValue(const CNBString& name, CNBString& value, int32_t) override {
        const auto found = m_values.find(name.GetText());
        if (found == m_values.end()) {
            return false;
        }
        value = found->second.c_str();
        return true;
    }
    bool SetValue(const CNBString&, const CNBString&, int32_t) override { return false; }
    bool DeleteValueText(const char*, bool) override { return false; }
    bool DeleteValue(const CNBString&, bool) override { return false; }

private:
    std::map<std::string, std::string> m_values;
};
