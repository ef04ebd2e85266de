#pragma once
// What the benchmarks that save a configuration through a real user session
// over loopback share: text custom fields of issues stored in a loaded
// project, a forked copy of this process that opens the project again and
// answers each connection with a user session of its administrator (alone
// in the project, so it may take the administrator lock), and one exchange
// on the client's socket.
//
//     CNBBenchSessionServer server(dir, adminId, guid, sessionId, false);
//     socket.Open("127.0.0.1", server.GetPort());
//     std::unique_ptr<CNBRequest> answer = NBBenchExchange(socket, request, sequence);

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "bench/server_bench_support.h"
#include "common/wire/connect_messages.h"
#include "common/wire/socket.h"
#include "model/fields/field_definition.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/serverdb/nimbra_server_db.h"
#include "server/sessions/user_session.h"
#include "serverbase/app/user_session_mgr.h"
#include "serverbase/locks/db_cache_lock.h"
#include "serverbase/tables/connection_types.h"
#include "serverbase/tables/field_tables.h"
#include "tests/support/wire_test_server.h"

[[noreturn]] inline void NBBenchSessionFail(const char* what) {
    std::fprintf(stderr, "session bench: %s\n", what);
    std::abort();
}

// The project's issue fields as an edit list with count text custom fields
// added ("Field n", code "Z_Fn").
inline std::unique_ptr<CNBFieldDefinitionListEditObj> NBWithBenchCustomFields(CNimbraDbCache& cache,
                                                                              int32_t count) {
    auto list = std::make_unique<CNBFieldDefinitionListEditObj>();
    {
        CHVDbCacheLock lock(&cache);
        if (!lock.ReadLock()) {
            NBBenchSessionFail("read lock");
        }
        cache.BuildCustomFieldDefsEditObjList(*list, false);
    }
    for (int32_t n = 0; n < count; ++n) {
        const std::string name = "Field " + std::to_string(n);
        const std::string code = "Z_F" + std::to_string(n);
        list->CreateDefinition(kRecordKindDefect, 0, static_cast<int16_t>(kFirstCustomFieldId + n),
                               code.c_str(), 15, name.c_str(), (name + " label").c_str(), "",
                               kFieldControlEdit, kFieldValueText, true, false, true, -1, 40, n + 1,
                               true);
    }
    return list;
}

// The fields stored under the custom fields' lock, which the save gives back.
inline void NBStoreBenchCustomFields(CNimbraDbCache& cache, int32_t count, int32_t adminId,
                                     int32_t sessionId) {
    constexpr int32_t kCustomFieldsLock = NBKindCode("cudf");
    std::unique_ptr<CNBFieldDefinitionListEditObj> list = NBWithBenchCustomFields(cache, count);
    if (!cache.GetRecordLockForUserSession(1, kCustomFieldsLock, adminId, sessionId, nullptr) ||
        cache.SaveFieldDefinitionList(kRecordKindDefect, list.get(), kFieldDefinitionPart,
                                      sessionId, kCustomFieldsLock, -1) != 0) {
        NBBenchSessionFail("the custom fields were not stored");
    }
}

// The forked server's project, opened in the child: the database's file
// locks are the opening process's own.
class CNBBenchChildServerDB : public CNimbraServerDB {
public:
    CNimbraDbCache* GetDbCache(int32_t projectId) override {
        return projectId == 1 ? m_pCache.get() : nullptr;
    }
    std::unique_ptr<CNimbraDbCache> m_pCache;
};

// The project (given up by its parent's cache first) served by a forked
// child; each connection is a session of the administrator, a web one when
// asked.
class CNBBenchSessionServer {
public:
    // answered runs in the child once each answer is made, before it is sent.
    CNBBenchSessionServer(const std::string& dir, int32_t adminId, const std::string& guid,
                          int32_t sessionId, bool web, std::function<void()> answered = {}) {
        if (!m_server.Start([=](CNBSocket& connection) {
                Serve(connection, dir, adminId, guid, sessionId, web, answered);
            })) {
            NBBenchSessionFail("the server did not start");
        }
    }
    ~CNBBenchSessionServer() { m_server.Stop(); }
    int32_t GetPort() const { return m_server.GetPort(); }

private:
    static constexpr int32_t kWait = 120;

    static void Serve(CNBSocket& connection, const std::string& dir, int32_t adminId,
                      const std::string& guid, int32_t sessionId, bool web,
                      const std::function<void()>& answered) {
        static CNBBenchChildServerDB child;
        static CNBUserSessionMgr manager;
        if (child.m_pCache == nullptr) {
            child.m_pCache = std::make_unique<CNimbraDbCache>();
            int32_t lockStatus = 0;
            if (!child.m_pCache->Initialize(1, dir.c_str(), false, &lockStatus,
                                            kConnectionTypeNative, -1, guid.c_str())) {
                NBBenchSessionFail("the child did not open the project");
            }
        }
        CNBBenchChildServerDB* db = &child;
        SetProcessServerDB(db);
        connection.SetMessageFactory(&NBServerBenchFactory());
        CNBUserSession session;
        session.SetFlag(CNBSession::kFlagWeb, web);
        session.SetSessionID(sessionId);
        session.SetServerDB(db);
        session.SetLoggedOnUser(1, adminId, "padmin", "Admin");
        session.SetUpSecurity();
        session.SetUserSessionMgr(&manager);
        if (!manager.Add(&session)) {
            NBBenchSessionFail("the session was not counted");
        }
        session.UnlockDbCache();
        for (;;) {
            std::unique_ptr<CNBRequest> message;
            if (!connection.ReceiveRequest(message, kWait, true) || message == nullptr ||
                message->GetType() == kMsgTypeDisconnect) {
                break;
            }
            std::unique_ptr<CNBRequestResponse> answer;
            if (message->GetType() == kMsgTypeConnect) {
                auto& connect = static_cast<CNBRequestConnect&>(*message);
                auto response = std::make_unique<CNBRequestConnectResp>(connect);
                response->CopyHeaderFrom(connect);
                answer = std::move(response);
            } else {
                answer = session.HandleRequest(*message);
            }
            answer->Validate();
            if (answered) {
                answered();
            }
            if (!connection.SendRequest(answer.get())) {
                break;
            }
        }
        manager.Remove(&session);
    }

    CNBForkedServer m_server;
};

// The answer to the request, null when the exchange failed.
inline std::unique_ptr<CNBRequest> NBBenchExchange(CNBSocket& socket, CNBRequest& request,
                                                   int32_t& sequence) {
    constexpr int32_t kWait = 120;
    request.SetSequence(++sequence);
    request.Validate();
    std::unique_ptr<CNBRequest> answer;
    if (!socket.SendRequest(&request) || !socket.ReceiveRequest(answer, kWait, true)) {
        return nullptr;
    }
    return answer;
}
