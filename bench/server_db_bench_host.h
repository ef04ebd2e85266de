/*
 * Answers the server database code's questions about its surroundings from fixed or in-memory
 * values, through the host pointer that the constructor sets and the destructor resets.
 */
#pragma once
// The server around a benchmark's server database: its program folder and
// identity, an account server with no global users, nothing read from the
// registry. Installed while it lives.

#include <cstdint>
#include <string>
#include <utility>

#include "common/time/date_time.h"
#include "model/serverdb/server_db_location.h"
#include "model/users/hv_user.h"
#include "serverbase/database/server_db_host.h"
#include "serverbase/tables/connection_types.h"

class CBenchServerDbHost : public CServerDbHost {
public:
    // Both strings are copied, so serverUUID must not be null. No separator is added to appDir;
    // the benchmarks pass it ending in a slash.
    CBenchServerDbHost(std::string appDir, const char* serverUUID)
        : m_strAppDir(std::move(appDir)), m_strServerUUID(serverUUID) {
        SetServerDbHost(this);
    }
    // Sets null instead of restoring an earlier host, so two hosts must not overlap in lifetime.
    ~CBenchServerDbHost() override { SetServerDbHost(nullptr); }
    bool GetFlushFilesAfterWrite() override { return m_bFlush; }
    void GetAppDirectory(CNBString& target) override { target.Assign(m_strAppDir.c_str()); }
    void GetServerUUIDText(CNBString& target) override { target.Assign(m_strServerUUID.c_str()); }
    int32_t GetServerRefID() override { return m_nRefId; }
    // Held in memory only: a new host starts again at 0.
    bool UpdateServerRefID(int32_t serverId) override {
        m_nRefId = serverId;
        return true;
    }
    uint16_t ReadMaxCodeBaseProjects() override { return kDefaultMaxCodeBaseProjects; }
    bool GetAutoProjectUpgrade() override { return false; }
    bool LoadServerDbLocation(CServerDbLocation& location) override {
        location.Clear();
        location.m_nType = kConnectionTypeNative;
        return true;
    }
    bool ReadDBOptionsFromRegistry(int16_t, CServerDbLocation&) override { return false; }
    // The caller owns the new, empty list; a null timeStamp is skipped.
    CHVUserList* CloneUserList(CHVDateTime* timeStamp) override {
        if (timeStamp != nullptr) {
            *timeStamp = CHVDateTime(CHVBaseDateTime::kKindNow);
        }
        return new CHVUserList;
    }

    // Public so that bulk writers can turn it off after construction.
    bool m_bFlush = true;

private:
    std::string m_strAppDir;
    std::string m_strServerUUID;
    int32_t m_nRefId = 0;
};
