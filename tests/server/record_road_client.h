#pragma once
// Windows clients of the issue server over CNBBackendServer, many in one
// process, as the 64-client test and the record benchmark drive them:
// connect, log on through the account server, list issues (7), add one (8 in
// add mode, 9, 17), read it back (62), edit one (62, 63, 67), add a global
// user (63), log off. They
// read through the desktop client's factory. Every step notes what went
// wrong and the frame sizes of its exchanges; Send is the one exchange whose
// refusal is an answer to look at, not a failure.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/req_buffer.h"
#include "common/wire/backend.h"
#include "common/wire/connect_messages.h"
#include "common/wire/socket_ind.h"
#include "messages/edit/issue_edit_messages.h"
#include "messages/items/item_messages.h"
#include "messages/links/link_messages.h"
#include "messages/lists/record_list_messages.h"
#include "messages/lookup/lookup_messages.h"
#include "messages/message_registry.h"
#include "messages/session/logon_messages.h"
#include "messages/session/session_messages.h"
#include "model/defects/defect.h"
#include "model/links/link_definition.h"
#include "model/lookup/nb_lookup.h"
#include "model/users/user.h"
#include "tests/support/frame_bytes.h"

namespace nb_record_road_client {

constexpr int32_t kDefaultProjectId = 1;
constexpr int16_t kWindowsClient = 1;
constexpr int32_t kSummaryField = 2;
constexpr int32_t kTypeField = 4;

struct NBExchangeBytes {
    int64_t request = 0;
    int64_t response = 0;
};

struct SIssue {
    std::string summary;
    int32_t number = 0;
    int32_t type = 0;
};

// One client's conversation; every step records what went wrong.
class CClient {
public:
    CClient() : m_backend(&GetClientMessageFactory()) { m_backend.Init(true); }

    bool Failed() const { return !m_strFailure.empty(); }
    const std::string& Failure() const { return m_strFailure; }

    bool ConnectAndLogOn(int32_t port, const std::string& user, const std::string& password) {
        if (!m_backend.Connect("127.0.0.1", port)) {
            return Fail("connect", nullptr);
        }
        CNBRequestConnect connect;
        connect.SetClientKind(kWindowsClient);
        std::unique_ptr<CNBRequest> answer;
        if (!Ask(connect, answer, "connect request")) {
            return false;
        }
        CNBRequestLogon logon;
        logon.m_nProjectId = kDefaultProjectId;
        logon.m_strUserName = user.c_str();
        logon.m_strPassword = password.c_str();
        if (!Ask(logon, answer, "logon")) {
            return false;
        }
        m_backend.SetSessionId(answer->GetSessionId());
        if (auto* logged = dynamic_cast<CNBRequestLogonResp*>(answer.get())) {
            m_nUserId = logged->m_nUserId;
        }
        return true;
    }

    // A new global user in the logged-on user's group, saved in the project
    // and at the account server; adjust may change it before the save.
    bool AddUserLikeMe(const std::string& login, const std::string& password,
                       const std::function<void(CUser&)>& adjust = {}) {
        CNBRequestGetItemToZaziz get;
        get.SetRecordId(m_nUserId);
        get.SetRecordKind(kItemKindUser);
        std::unique_ptr<CNBRequest> answer;
        if (!Ask(get, answer, "get own user")) {
            return false;
        }
        auto* record = dynamic_cast<CNBRequestGetItemToZazizResp*>(answer.get());
        auto* me = record != nullptr ? dynamic_cast<const CUser*>(record->m_item.Get()) : nullptr;
        if (me == nullptr) {
            return Fail("own user answer", answer.get());
        }
        std::unique_ptr<CUser> user = me->CreateCopy();
        user->SetRecordID(-1);
        user->SetLoginName(login.c_str());
        user->SetFirstName("Client");
        user->SetLastName(login.c_str());
        user->SetPassword(password.c_str());
        user->SetGlobal(true);
        user->SetActive(true);
        user->SetEnabled(true);
        if (adjust) {
            adjust(*user);
        }
        CNBRequestSaveItemToZaziz save;
        save.m_nRecordKind = kItemKindUser;
        save.m_item.Own(std::move(user));
        return Ask(save, answer, "save user");
    }

    // The ids of the issues listed, in list order.
    bool ListIssues(std::vector<int32_t>& ids) { return ListRecords(kItemKindDefect, ids); }
    // The ids a list window of the kind shows, in list order.
    bool ListRecords(int32_t kind, std::vector<int32_t>& ids) {
        CNBRequestGetRecordList list;
        list.m_nListKind = kind;
        std::unique_ptr<CNBRequest> answer;
        if (!Ask(list, answer, "list")) {
            return false;
        }
        auto* rows = dynamic_cast<CNBRequestGetRecordListResp*>(answer.get());
        if (rows == nullptr || rows->GetRecordList() == nullptr) {
            return Fail("list answer", answer.get());
        }
        const CNBRecordList& received = *rows->GetRecordList();
        if (received.GetRowCount() != rows->m_nRowsSent ||
            received.GetRowCount() != rows->m_nItemCount) {
            return Fail("list row counts", answer.get());
        }
        ids.clear();
        for (int32_t row = 1; row <= received.GetRowCount(); ++row) {
            int32_t id = 0;
            received.GetRowInfo(row, &id, nullptr, nullptr, nullptr, nullptr);
            ids.push_back(id);
        }
        return true;
    }

    // Add mode, the summary, the save.
    bool AddIssue(const std::string& summary) {
        CNBRequestLoadEditDefect load;
        load.m_nRecordId = -1;
        load.m_nMode = kItemWindowAdd;
        std::unique_ptr<CNBRequest> answer;
        if (!Ask(load, answer, "load in add mode")) {
            return false;
        }
        // The type is required: the first one after "<not set>", by its id.
        auto* loaded = dynamic_cast<CNBRequestLoadEditDefectResp*>(answer.get());
        const CNBDropdownData* types =
            loaded != nullptr ? loaded->m_popups[CNBRequestLoadEditDefectResp::kPopupField4].Get()
                              : nullptr;
        int32_t type = 0;
        if (types == nullptr || !types->GetItem(2, &type, nullptr)) {
            return Fail("type pop-up", answer.get());
        }
        CNBRequestUpdateDefect update;
        update.m_nRecordId = -1;
        update.m_nOwner = 1;
        update.m_values.InsertItem(-1, kSummaryField, summary.c_str());
        update.m_values.InsertItem(-1, kTypeField, std::to_string(type).c_str());
        if (!Ask(update, answer, "update")) {
            return false;
        }
        CNBRequestSaveEditRecord save;
        save.m_nRecordId = -1;
        save.m_nRecordType = kItemKindDefect;
        return Ask(save, answer, "save");
    }

    // A new link of the issues under the project's definition of that name,
    // stored (343, 56 for the definitions, 344, 345); parentId, when given,
    // becomes the parent of a definition that has one.
    bool AddLink(const std::vector<int32_t>& issueIds, const std::string& definitionName,
                 int32_t parentId = -1) {
        CNBRequestLoadEditLink load;
        load.m_nMode = kLinkEditNew;
        for (const int32_t id : issueIds) {
            load.m_issueIds.AppendItem(id);
        }
        std::unique_ptr<CNBRequest> answer;
        if (!Ask(load, answer, "open a new link")) {
            return false;
        }
        CNBRequestGetLookupObject get;
        if (!Ask(get, answer, "the lookup")) {
            return false;
        }
        auto* lookup = dynamic_cast<CNBRequestGetLookupObjectResp*>(answer.get());
        const CLinkDefinitionList* definitions = lookup != nullptr && lookup->GetLookup()
                                                     ? lookup->GetLookup()->GetLinkDefinitions()
                                                     : nullptr;
        int32_t definition = -1;
        for (ArrayIndexT i = 1; definitions != nullptr && i <= definitions->GetCount(); ++i) {
            if (definitions->GetDefinitionAt(i)->GetName().GetText() == definitionName) {
                definition = definitions->GetDefinitionAt(i)->GetRecordID();
            }
        }
        if (definition == -1) {
            return Fail("no such link definition", answer.get());
        }
        CNBRequestUpdateEditLink update;
        update.m_nDefinitionId = definition;
        if (parentId != -1) {
            update.m_nCommand = kLinkItemMakeParent;
            update.m_nIssueId = parentId;
        }
        if (!Ask(update, answer, "set the link's definition")) {
            return false;
        }
        CNBRequestSaveEditLink save;
        if (!Ask(save, answer, "save the link")) {
            return false;
        }
        // A refused link names its fault in the answer's text.
        const auto* saved = dynamic_cast<const CNBRequestResponse*>(answer.get());
        return saved != nullptr && saved->GetMessageText().IsEmpty()
                   ? true
                   : Fail(saved != nullptr ? saved->GetMessageText().GetText() : "save the link",
                          answer.get());
    }

    // The stored issue through the generic record road.
    bool GetIssue(int32_t id, SIssue& seen) {
        std::unique_ptr<CNBRequest> answer;
        const CNBRequestGetItemToZazizResp* record = FetchIssue(id, false, answer);
        if (record == nullptr) {
            return false;
        }
        const auto& issue = static_cast<const CDefect&>(*record->m_item.Get());
        seen.summary = issue.GetSummary().GetText();
        seen.number = issue.GetDefectNum();
        seen.type = issue.GetTypeID();
        return true;
    }

    // The session that holds the issue's edit lock: another one's as the
    // server names it, else this one's own, taken and given back.
    bool LockHolderOf(int32_t id, int32_t& session) {
        std::unique_ptr<CNBRequest> answer;
        const CNBRequestGetItemToZazizResp* record = FetchIssue(id, true, answer);
        if (record == nullptr) {
            return false;
        }
        if (record->m_recordLock) {
            session = record->m_recordLock->GetSessionId();
            return true;
        }
        session = m_backend.GetSessionId();
        return Unlock(id);
    }

    // Opened for edit, the summary changed, saved (63) and given back.
    bool SaveIssueSummary(int32_t id, const std::string& summary) {
        std::unique_ptr<CNBRequest> answer;
        const CNBRequestGetItemToZazizResp* record = FetchIssue(id, true, answer);
        if (record == nullptr) {
            return false;
        }
        if (record->m_recordLock) {
            return Fail("edit lock", answer.get());
        }
        std::unique_ptr<CDefect> changed =
            static_cast<const CDefect&>(*record->m_item.Get()).CreateCopy();
        changed->SetSummary(summary.c_str());
        CNBRequestSaveItemToZaziz save;
        save.m_nRecordKind = kItemKindDefect;
        save.m_item.Own(std::move(changed));
        return Ask(save, answer, "save record") && Unlock(id);
    }

    bool Unlock(int32_t id) {
        CNBRequestUnlockItemToZaziz unlock;
        unlock.SetRecordType(kItemKindDefect);
        unlock.SetRecordId(id);
        std::unique_ptr<CNBRequest> answer;
        return Ask(unlock, answer, "unlock");
    }

    // Any record fetched for editing (62 with the lock flag): false, and
    // the holder's session given, when another session holds its lock.
    bool LockRecord(int32_t kind, int32_t id, int32_t* holder = nullptr) {
        CNBRequestGetItemToZaziz get;
        get.SetRecordId(id);
        get.SetRecordKind(kind);
        get.SetLock(true);
        std::unique_ptr<CNBRequest> answer;
        if (!Ask(get, answer, "get record for edit")) {
            return false;
        }
        auto* record = dynamic_cast<CNBRequestGetItemToZazizResp*>(answer.get());
        if (record == nullptr || record->m_item.Get() == nullptr) {
            return Fail("get record answer", answer.get());
        }
        if (record->m_recordLock) {
            if (holder != nullptr) {
                *holder = record->m_recordLock->GetSessionId();
            }
            return false;
        }
        return true;
    }
    bool UnlockRecord(int32_t kind, int32_t id) {
        CNBRequestUnlockItemToZaziz unlock;
        unlock.SetRecordType(kind);
        unlock.SetRecordId(id);
        std::unique_ptr<CNBRequest> answer;
        return Ask(unlock, answer, "unlock");
    }

    bool LogOff() {
        CNBRequestLogoff logoff;
        std::unique_ptr<CNBRequest> answer;
        if (!Ask(logoff, answer, "logoff")) {
            return false;
        }
        m_backend.Disconnect();
        return true;
    }

    // Any record through the generic road (62); null, the failure noted,
    // when none came.
    const CItemToZaziz* GetRecord(int32_t kind, int32_t id, std::unique_ptr<CNBRequest>& answer) {
        CNBRequestGetItemToZaziz get;
        get.SetRecordId(id);
        get.SetRecordKind(kind);
        if (!Ask(get, answer, "get record")) {
            return nullptr;
        }
        auto* record = dynamic_cast<CNBRequestGetItemToZazizResp*>(answer.get());
        if (record == nullptr || record->m_item.Get() == nullptr) {
            Fail("get record answer", answer.get());
            return nullptr;
        }
        return record->m_item.Get();
    }
    // A new record (id -1) or a changed copy of a locked one, saved (63).
    bool SaveRecord(int32_t kind, std::unique_ptr<CItemToZaziz> item) {
        CNBRequestSaveItemToZaziz save;
        save.m_nRecordKind = kind;
        save.m_item.Own(std::move(item));
        std::unique_ptr<CNBRequest> answer;
        return Ask(save, answer, "save record");
    }

    // One exchange whose answer is wanted whatever its status: the server's
    // status byte, or the back end's code when no response came. Nothing is
    // noted as a failure.
    int32_t Send(CNBRequest& request, std::unique_ptr<CNBRequest>& answer,
                 const NBProgressCallback& callback = {}) {
        answer.reset();
        m_backend.ClearStatus();
        m_backend.TransactDefault(&request, answer, callback);
        if (auto* response = dynamic_cast<CNBRequestResponse*>(answer.get())) {
            return response->GetStatus();
        }
        return m_backend.GetStatus() != 0 ? m_backend.GetStatus() : -1;
    }

    int32_t GetUserId() const { return m_nUserId; }
    CNBBackendServer& Backend() { return m_backend; }

    // Sees every answer Ask accepted.
    void SetAnswerObserver(std::function<void(const CNBRequest&)> observer) {
        m_answerObserver = std::move(observer);
    }
    // From now on the frame sizes of every exchange are kept, in order.
    void RecordExchanges() { m_bRecord = true; }
    std::vector<NBExchangeBytes> TakeExchanges() { return std::move(m_exchanges); }

    // One request and its answer; false (and the failure noted) on any error.
    bool Ask(CNBRequest& request, std::unique_ptr<CNBRequest>& answer, const char* step) {
        if (!m_backend.TransactDefault(&request, answer)) {
            return Fail(step, answer.get());
        }
        if (m_bRecord) {
            m_exchanges.push_back({NBFrameBytes(request), NBFrameBytes(*answer)});
        }
        if (m_answerObserver) {
            m_answerObserver(*answer);
        }
        return true;
    }
    // Notes the failure of the step; false.
    // The issue's answer (62), with the edit lock asked for when lock is
    // set; null, the failure noted, when no issue came.
    const CNBRequestGetItemToZazizResp* FetchIssue(int32_t id, bool lock,
                                                   std::unique_ptr<CNBRequest>& answer) {
        CNBRequestGetItemToZaziz get;
        get.SetRecordId(id);
        get.SetRecordKind(kItemKindDefect);
        get.SetLock(lock);
        if (!Ask(get, answer, "get record")) {
            return nullptr;
        }
        auto* record = dynamic_cast<CNBRequestGetItemToZazizResp*>(answer.get());
        if (record == nullptr || dynamic_cast<const CDefect*>(record->m_item.Get()) == nullptr) {
            Fail("get record answer", answer.get());
            return nullptr;
        }
        return record;
    }
    bool Fail(const char* step, const CNBRequest* answer) {
        CNBString text;
        m_backend.GetStatusText(text);
        m_strFailure = std::string(step) + ": status " + std::to_string(m_backend.GetStatus()) +
                       " " + text.GetText();
        if (answer != nullptr) {
            m_strFailure += " (answer type " + std::to_string(answer->GetType()) + ")";
        }
        return false;
    }

private:
    CNBBackendServer m_backend;
    std::string m_strFailure;
    int32_t m_nUserId = 0;
    bool m_bRecord = false;
    std::function<void(const CNBRequest&)> m_answerObserver;
    std::vector<NBExchangeBytes> m_exchanges;
};

// Logs on, trying again (bounded) while restarted servers come up: the
// project loading, the issue server announcing itself to the account
// server again. The client of the last try.
inline std::unique_ptr<CClient> LogOnWithin(int32_t port, const std::string& user,
                                            const std::string& password,
                                            std::chrono::seconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        auto client = std::make_unique<CClient>();
        if (client->ConnectAndLogOn(port, user, password) ||
            std::chrono::steady_clock::now() >= deadline) {
            return client;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}

}  // namespace nb_record_road_client
