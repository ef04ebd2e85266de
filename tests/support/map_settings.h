#pragma once
// Settings from a map, for tests of code that reads a CNBRegistryInd:
//
//     NBMapSettings settings(NBMapSettings::Values{{"MailTLSVerify", "0"}});
//     const NBMailTlsSettings tls = NBReadMailTlsSettings(settings);
//
// Reads only; writes and deletes fail. NBWritableMapSettings keeps writes.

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

    std::map<std::string, std::string> m_values;
};

// Settings from a map that writes keep; while m_bRefuse is set they fail with
// the error text a registry gives.
class NBWritableMapSettings : public NBMapSettings {
public:
    using NBMapSettings::NBMapSettings;
    bool SetValue(const CNBString& name, const CNBString& value, int32_t) override {
        if (m_bRefuse) {
            m_strError = "The settings are read-only.";
            return false;
        }
        m_values[name.GetText()] = value.GetText();
        return true;
    }

    bool m_bRefuse = false;
};
