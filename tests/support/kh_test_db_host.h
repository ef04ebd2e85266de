#pragma once
// The account database's host for tests and benches: a fixed identity, a
// reference id that updates keep, and an initial administrator password and
// conversion flag a test may set. Header-only.

#include <cstdint>
#include <string>

#include "accountserver/database/keyholm_db.h"
#include "common/nb_string.h"

class NBKHTestDbHost : public CKHDbHost {
public:
    explicit NBKHTestDbHost(const char* uuid = "{11111111-2222-4333-8444-555555555555}")
        : m_strUUID(uuid) {}
    void GetAppDirectory(CNBString& target) override { target.Assign(m_strAppDirectory.c_str()); }
    void GetServerUUIDText(CNBString& target) override { target.Assign(m_strUUID.c_str()); }
    int32_t GetServerRefID() override { return m_nRefId; }
    bool UpdateServerRefID(int32_t serverId) override {
        m_nRefId = serverId;
        return true;
    }
    void GetInitialAdminPassword(CNBString& target) override { target.Assign(m_strPassword); }
    bool IsServerDbConversionRunning() override { return m_bConverting; }

    std::string m_strAppDirectory = "/nonexistent/";
    std::string m_strUUID;
    int32_t m_nRefId = 1;
    CNBString m_strPassword;
    bool m_bConverting = false;
};
