// The project's field configuration changed by one session while 64
// clients edit issues, all over loopback to both servers as make run starts
// them: no issue edit is lost, a deleted value reads as its replacement, and
// every client's lookup, kept up to date from the changes its answers
// announce as the desktop client does, ends equal to a fresh logon's.

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "client/shell/lookup_merge.h"
#include "common/req_buffer.h"
#include "messages/fields/custom_field_messages.h"
#include "messages/fields/field_default_messages.h"
#include "messages/lists/item_list_messages.h"
#include "messages/lookup/lookup_messages.h"
#include "messages/relations/relation_messages.h"
#include "messages/session/session_messages.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_item_name.h"
#include "model/fields/relational_field_record.h"
#include "model/lookup/nb_lookup.h"
#include "tests/server/session_suite.h"
#include "tests/server/value_list_editing_client.h"

namespace nb_configuration_save_test {

using namespace nb_record_road_client;

constexpr int32_t kTypeList = NBKindCode("type");
constexpr int32_t kPriorityList = NBKindCode("prio");
constexpr int32_t kComponentField = 24;

// A client that keeps the project's lookup as the desktop client does: the
// whole one at logon, then the changes whenever an answer announces them.
class CLookupKeepingClient {
public:
    CLookupKeepingClient(const std::string& login, const std::string& password)
        : m_client(NBSessionSuite::LogOn(login, password)) {
        m_client->SetAnswerObserver([this](const CNBRequest& answer) {
            if (answer.HasFlag(kMsgFlagLookupsChanged)) {
                m_bLookupsChanged = true;
            }
        });
        if (!m_client->Failed()) {
            m_pLookup = FetchLookup(false);
        }
    }

    CClient& Client() { return *m_client; }
    const CNBLookup* GetLookup() const { return m_pLookup.get(); }

    // The announced changes brought in; false when they could not be had.
    bool CatchUp() {
        while (m_bLookupsChanged && !m_client->Failed()) {
            m_bLookupsChanged = false;
            std::unique_ptr<CNBLookup> changes = FetchLookup(true);
            if (changes == nullptr) {
                return false;
            }
            MergeLookupIntoCache(m_pLookup.get(), changes.get());
        }
        return !m_client->Failed() && m_pLookup != nullptr;
    }

    // Pending notifications fetched, so every change made so far is announced.
    bool Settle() {
        CNBRequestGetChangeNotifications ask;
        std::unique_ptr<CNBRequest> answer;
        return m_client->Ask(ask, answer, "change notifications") && CatchUp();
    }

    std::unique_ptr<CNBLookup> FetchLookup(bool changesOnly) {
        CNBRequestGetLookupObject ask;
        ask.SetChangesOnly(changesOnly);
        std::unique_ptr<CNBRequest> answer;
        if (!m_client->Ask(ask, answer, "lookup")) {
            return nullptr;
        }
        auto* lookup = dynamic_cast<CNBRequestGetLookupObjectResp*>(answer.get());
        if (lookup == nullptr || lookup->GetLookup().Get() == nullptr) {
            m_client->Fail("lookup answer", answer.get());
            return nullptr;
        }
        return lookup->GetLookup().Release();
    }

private:
    std::unique_ptr<CClient> m_client;
    std::unique_ptr<CNBLookup> m_pLookup;
    std::atomic<bool> m_bLookupsChanged{false};
};

// The lookup as the wire carries it, but for its name order: the desktop
// client sets that from the user's display settings itself.
std::string LookupBytes(const CNBLookup& lookup) {
    CNBReqBuffer buffer;
    if (!lookup.WriteToReqBuffer(buffer)) {
        return "";
    }
    std::string bytes(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetLength());
    // The header, the lookup's id, then its int16 name order.
    constexpr size_t kNameOrderAt = CNBReqBuffer::kHeaderSize + 4;
    return bytes.size() < kNameOrderAt + 2 ? bytes : bytes.replace(kNameOrderAt, 2, 2, '\0');
}

class ConfigurationSaveTest : public NBSessionSuite {
protected:
    // A text custom field of issues added to the stored ones and the list
    // saved whole (99, 100).
    static bool AddCustomFieldWhole(CClient& client, const std::string& name) {
        CNBRequestGetCustomFieldDefinitionEditObjList load;
        std::unique_ptr<CNBRequest> answer;
        if (!client.Ask(load, answer, "load the custom fields")) {
            return false;
        }
        auto* loaded =
            dynamic_cast<CNBRequestGetCustomFieldDefinitionEditObjListResp*>(answer.get());
        if (loaded == nullptr || !loaded->m_definitions || loaded->m_lock) {
            return client.Fail("custom fields answer", answer.get());
        }
        auto list = std::make_unique<CNBFieldDefinitionListEditObj>();
        list->CopyAllDefinitions(*loaded->m_definitions.Get());
        int32_t nextId = kFirstCustomFieldId;
        int32_t position = 1;
        for (ArrayIndexT i = 1; i <= list->GetCount(); ++i) {
            const CNBFieldDefinition* field = list->GetDefinitionAt(i);
            if (field->IsCustomField() && field->GetEntityRID() == 0) {
                nextId = std::max(nextId, field->GetFieldID() + 1);
                position = std::max(position, field->GetPosition() + 1);
            }
        }
        const std::string code = "Z_" + std::to_string(nextId);
        list->CreateDefinition(kRecordKindDefect, 0, static_cast<int16_t>(nextId), code.c_str(), 15,
                               name.c_str(), (name + " label").c_str(), "", kFieldControlEdit,
                               kFieldValueText, true, false, true, -1, 40, position, true);
        CNBRequestSaveCustomFieldDefinitionEditObjList save;
        save.m_definitions.Own(std::move(list));
        save.m_nMainWindowCount = kMainWindowCountUnchanged;
        return client.Ask(save, answer, "save the custom fields");
    }

    // The relationships fetched with their lock (127) and saved whole with
    // one more, the type choosing among the components (128).
    static bool AddRelationshipWhole(CClient& client) {
        CNBRequestGetFieldRelationships load;
        std::unique_ptr<CNBRequest> answer;
        if (!client.Ask(load, answer, "load the relationships")) {
            return false;
        }
        auto* loaded = dynamic_cast<CNBRequestGetFieldRelationshipsResp*>(answer.get());
        if (loaded == nullptr || loaded->m_recordLock) {
            return client.Fail("relationships answer", answer.get());
        }
        auto list = std::make_unique<CRelationalFieldRecordList>();
        if (loaded->m_relationships) {
            loaded->m_relationships.Get()->CopyTo(*list);
        }
        auto added = std::make_unique<CRelationalFieldRecord>(kTypeField, kComponentField);
        added->SetRecordID(-1);
        list->Append(std::move(added));
        CNBRequestSaveFieldRelationships save;
        save.m_relationships.Own(std::move(list));
        return client.Ask(save, answer, "save the relationships");
    }
};

}  // namespace nb_configuration_save_test

using namespace nb_configuration_save_test;

TEST_F(ConfigurationSaveTest, ConfigurationSaveWhileSixtyFourClientsEdit) {
    constexpr int kClients = 64;
    constexpr int kEditsEach = 4;
    const std::string run = Unique("cfg");
    const auto login = [&](int c) { return run + "-" + std::to_string(c); };

    std::unique_ptr<CClient> admin = LogOnAdmin();
    ASSERT_FALSE(admin->Failed()) << admin->Failure();
    std::vector<std::string> summaries;
    for (int c = 0; c < kClients; ++c) {
        ASSERT_TRUE(admin->AddUserLikeMe(login(c), "pass" + std::to_string(c))) << admin->Failure();
        summaries.push_back(login(c) + " issue");
    }
    std::vector<int32_t> ids;
    ASSERT_TRUE(AddIssues(*admin, summaries, ids)) << admin->Failure();
    // Every issue has the list's first type; that value is deleted with
    // another one as its replacement while the clients edit.
    SIssue first;
    ASSERT_TRUE(admin->GetIssue(ids[0], first)) << admin->Failure();
    nb_value_list_client::SWholeEdit typeEdit;
    int32_t heirId = 0;
    {
        std::unique_ptr<CFieldItemNameEditObjList> types =
            nb_value_list_client::FetchValueListLocked(*admin, kTypeList);
        ASSERT_NE(types, nullptr) << admin->Failure();
        for (ArrayIndexT i = 1; i <= types->GetCount(); ++i) {
            const CFieldItemNameEditObj* value = types->GetEditObjAt(i);
            if (value->GetRecordID() == first.type) {
                typeEdit.deleteIndex = static_cast<int32_t>(i);
            } else if (typeEdit.replacementIndex == 0 && !value->IsDeleted()) {
                typeEdit.replacementIndex = static_cast<int32_t>(i);
                heirId = value->GetRecordID();
            }
        }
        ASSERT_NE(typeEdit.deleteIndex, 0);
        ASSERT_NE(typeEdit.replacementIndex, 0);
        typeEdit.renames = {{typeEdit.replacementIndex, Unique("kind")}};
        // Given back unchanged: the edit below fetches it again.
        ASSERT_TRUE(nb_value_list_client::SaveValueList(*admin, kTypeList, std::move(types)))
            << admin->Failure();
    }

    std::vector<std::unique_ptr<CLookupKeepingClient>> clients(kClients);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int c = 0; c < kClients; ++c) {
        threads.emplace_back([&, c] {
            clients[c] =
                std::make_unique<CLookupKeepingClient>(login(c), "pass" + std::to_string(c));
            CLookupKeepingClient& keeper = *clients[c];
            ++ready;
            for (int k = 1; k <= kEditsEach && !keeper.Client().Failed(); ++k) {
                keeper.Client().SaveIssueSummary(ids[c], summaries[c] + " v" + std::to_string(k)) &&
                    keeper.CatchUp();
            }
        });
    }
    while (ready.load() < kClients) {
        std::this_thread::yield();
    }
    EXPECT_TRUE(nb_value_list_client::EditValueListWhole(*admin, kTypeList, typeEdit))
        << admin->Failure();
    nb_value_list_client::SStepEdit priorityEdit;
    priorityEdit.newName = Unique("prio");
    priorityEdit.moveTo = 2;
    priorityEdit.added = Unique("added");
    EXPECT_TRUE(nb_value_list_client::EditValueListSteps(*admin, kPriorityList, priorityEdit))
        << admin->Failure();
    EXPECT_TRUE(AddCustomFieldWhole(*admin, Unique("Field"))) << admin->Failure();
    EXPECT_TRUE(AddRelationshipWhole(*admin)) << admin->Failure();
    for (std::thread& thread : threads) {
        thread.join();
    }

    for (int c = 0; c < kClients; ++c) {
        ASSERT_FALSE(clients[c]->Client().Failed())
            << "client " << c << ": " << clients[c]->Client().Failure();
    }
    for (int c = 0; c < kClients; ++c) {
        SIssue seen;
        ASSERT_TRUE(admin->GetIssue(ids[c], seen)) << admin->Failure();
        EXPECT_EQ(seen.summary, summaries[c] + " v" + std::to_string(kEditsEach));
        EXPECT_EQ(seen.type, heirId) << "issue " << ids[c] << " kept a deleted value";
    }
    // Each client's kept lookup against the one its user gets at a new logon.
    for (int c = 0; c < kClients; ++c) {
        CLookupKeepingClient& keeper = *clients[c];
        ASSERT_TRUE(keeper.Settle()) << keeper.Client().Failure();
        const std::string kept = LookupBytes(*keeper.GetLookup());
        ASSERT_TRUE(keeper.Client().LogOff()) << keeper.Client().Failure();
        CLookupKeepingClient again(login(c), "pass" + std::to_string(c));
        ASSERT_NE(again.GetLookup(), nullptr) << again.Client().Failure();
        EXPECT_EQ(kept, LookupBytes(*again.GetLookup())) << "client " << c;
        EXPECT_TRUE(again.Client().LogOff()) << again.Client().Failure();
    }
    EXPECT_TRUE(admin->LogOff()) << admin->Failure();
}
