// The project's field configuration changed by one session while 64
// clients edit issues, all over loopback to both servers as make run starts
// them: no issue edit is lost, a deleted value reads as its replacement, and
// every client's lookup, kept up to date from the changes its answers
// announce as the desktop client does, ends equal to a fresh logon's.

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "client/shell/lookup_merge.h"
#include "common/req_buffer.h"
#include "messages/fields/custom_field_messages.h"
#include "messages/fields/field_default_messages.h"
#include "messages/links/link_definition_messages.h"
#include "messages/lists/item_list_messages.h"
#include "messages/lookup/lookup_messages.h"
#include "messages/mail/mail_messages.h"
#include "messages/options/option_messages.h"
#include "messages/relations/relation_messages.h"
#include "messages/rules/rule_messages.h"
#include "messages/session/session_messages.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_item_name.h"
#include "model/fields/relational_field_record.h"
#include "model/links/link_definition.h"
#include "model/lookup/nb_lookup.h"
#include "model/mail/email_template.h"
#include "model/options/db_options.h"
#include "model/rules/auto_assign_rule.h"
#include "model/rules/notify_rule.h"
#include "tests/server/session_suite.h"
#include "tests/server/value_list_editing_client.h"

namespace nb_configuration_save_test {

using namespace nb_record_road_client;

// The two lists are edited in different ways: the type list is fetched, changed and saved as a
// whole, the priority list one step at a time. The component field serves as the second field of
// the relationship added below.
constexpr int32_t kTypeList = NBKindCode("type");
constexpr int32_t kPriorityList = NBKindCode("prio");
constexpr int32_t kComponentField = 24;

// A client that keeps the project's lookup as the desktop client does: the
// whole one at logon, then the changes whenever an answer announces them.
class CLookupKeepingClient {
public:
    // A failed logon leaves m_pLookup null, as does a first fetch that brings none. Callers learn
    // of it from CatchUp, which then returns false, or from GetLookup.
    CLookupKeepingClient(const std::string& login, const std::string& password)
        : m_client(NBSessionSuite::LogOn(login, password)) {
        // Set before the first fetch, so that a change announced with the whole lookup's own
        // answer is noted too. The observer holds this, so the object must stay where it was
        // built; the atomic member rules out copying and moving it.
        m_client->SetAnswerObserver([this](const CNBRequest& answer) {
            // The change is only noted here and fetched later by CatchUp, so no request is sent
            // from within the handling of another one's answer.
            if (answer.HasFlag(kMsgFlagLookupsChanged)) {
                m_bLookupsChanged = true;
            }
        });
        if (!m_client->Failed()) {
            m_pLookup = FetchLookup(false);
        }
    }

    CClient& Client() { return *m_client; }
    // The lookup stays owned by this object. CatchUp merges into it in place, so the pointer holds
    // for as long as the client does.
    const CNBLookup* GetLookup() const { return m_pLookup.get(); }

    // The announced changes brought in; false when they could not be had.
    bool CatchUp() {
        // A loop and not a single fetch, because the observer may raise the flag again while the
        // changes are being fetched; one more round then brings in what was announced meanwhile.
        while (m_bLookupsChanged && !m_client->Failed()) {
            // Lowered before the fetch. Lowered afterwards, it would wipe out an announcement that
            // came with the fetch's own answer, and that change would be missing from the kept
            // lookup.
            m_bLookupsChanged = false;
            std::unique_ptr<CNBLookup> changes = FetchLookup(true);
            if (changes == nullptr) {
                return false;
            }
            MergeLookupIntoCache(m_pLookup.get(), changes.get());
        }
        // The loop also ends when the client fails with the flag still up, so leaving it does not
        // by itself mean that the lookup is up to date.
        return !m_client->Failed() && m_pLookup != nullptr;
    }

    // Pending notifications fetched, so every change made so far is announced.
    bool Settle() {
        // A client whose last save came before the last configuration change has had no later
        // answer to tell it so. This request gives it one; CatchUp runs only after it has
        // succeeded, since the observer must have seen the answer first.
        CNBRequestGetChangeNotifications ask;
        std::unique_ptr<CNBRequest> answer;
        return m_client->Ask(ask, answer, "change notifications") && CatchUp();
    }

    // Asks for the whole lookup, or with changesOnly for just the changes to merge into the kept
    // one. The caller owns the result. Null means that the request failed or that the answer held
    // no lookup.
    std::unique_ptr<CNBLookup> FetchLookup(bool changesOnly) {
        CNBRequestGetLookupObject ask;
        ask.SetChangesOnly(changesOnly);
        std::unique_ptr<CNBRequest> answer;
        if (!m_client->Ask(ask, answer, "lookup")) {
            return nullptr;
        }
        auto* lookup = dynamic_cast<CNBRequestGetLookupObjectResp*>(answer.get());
        // The cast gives null for an answer of another kind, so it is tested before the lookup
        // inside is. Fail records the unexpected answer for the message the test prints.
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
    // Two lookups are compared by what they write to a request buffer, so a difference in any
    // written part shows without a comparison for each kind of record. A lookup that cannot be
    // written gives the empty string.
    CNBReqBuffer buffer;
    if (!lookup.WriteToReqBuffer(buffer)) {
        return "";
    }
    // Built from pointer and length, because the bytes may contain zeros, at which a C string
    // would end.
    std::string bytes(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetLength());
    // The header, the lookup's id, then its int16 name order.
    constexpr size_t kNameOrderAt = CNBReqBuffer::kHeaderSize + 4;
    // The two bytes of the name order are overwritten with zeros, not cut out, so everything
    // behind them keeps its offset. Text too short to hold them is returned as it is, since
    // replace throws for a position beyond the end.
    return bytes.size() < kNameOrderAt + 2 ? bytes : bytes.replace(kNameOrderAt, 2, 2, '\0');
}

// The users and issues of one run of editing clients: client c logs on as
// Login(c) and edits Ids()[c].
struct SEditingRun {
    // Only run is given when the struct is made; AddEditors fills the two lists. Both are indexed
    // by client number: client 3 logs on as run + "-3" and edits ids[3], whose summary starts as
    // summaries[3].
    std::string run;
    std::vector<std::string> summaries;
    std::vector<int32_t> ids;
    std::string Login(int c) const { return run + "-" + std::to_string(c); }
    static std::string Password(int c) { return "pass" + std::to_string(c); }
};

// Together 256 summary saves, 64 times 4. Each client numbers its own from 1, so every issue must
// end with " v4".
constexpr int kEditingClients = 64;
constexpr int kEditsEach = 4;

// The configuration helpers share one pattern: load the object for editing, check the answer,
// change it, send the whole of it back. Each returns false at the first step that fails, with the
// reason kept in the client. A lock found in the answer counts as a failure, and nothing is saved
// then.
class ConfigurationSaveTest : public NBSessionSuite {
protected:
    // A user like the Administrator and an issue for each client.
    static bool AddEditors(CClient& admin, SEditingRun& editing) {
        // The summaries must be empty on entry: they are appended in client order, and the clients
        // later use their own number as the index.
        for (int c = 0; c < kEditingClients; ++c) {
            if (!admin.AddUserLikeMe(editing.Login(c), SEditingRun::Password(c))) {
                return false;
            }
            editing.summaries.push_back(editing.Login(c) + " issue");
        }
        return AddIssues(admin, editing.summaries, editing.ids);
    }

    // The clients edit their issues while configure runs; then no edit is
    // lost, each issue passes the check, and every client's kept lookup
    // equals the one its user gets at a new logon.
    static void EditWhile(CClient& admin, const SEditingRun& editing,
                          const std::function<void()>& configure,
                          const std::function<void(const SIssue&)>& checkIssue) {
        // Sized before the threads start, so the vector never grows under them. Each thread writes
        // only its own slot, and the main thread reads the slots after the joins, so no mutex is
        // needed.
        std::vector<std::unique_ptr<CLookupKeepingClient>> clients(kEditingClients);
        std::atomic<int> ready{0};
        std::vector<std::thread> threads;
        for (int c = 0; c < kEditingClients; ++c) {
            // The client number is captured by value because the loop goes on changing it. The
            // rest is captured by reference, which holds because every thread is joined before
            // this function returns.
            threads.emplace_back([&, c] {
                clients[c] = std::make_unique<CLookupKeepingClient>(editing.Login(c),
                                                                    SEditingRun::Password(c));
                CLookupKeepingClient& keeper = *clients[c];
                // Counted even when the logon failed; otherwise the main thread would wait below
                // for ever. The failure is reported after the joins.
                ++ready;
                // A client starts editing at once, without waiting for the others, and stops at
                // its first failure.
                for (int k = 1; k <= kEditsEach && !keeper.Client().Failed(); ++k) {
                    // The lookup is brought up to date only after a successful save, so the merges
                    // happen between edits while the configuration is still changing. The result
                    // is dropped here, as the loop condition looks at the client's own failure
                    // state.
                    keeper.Client().SaveIssueSummary(
                        editing.ids[c], editing.summaries[c] + " v" + std::to_string(k)) &&
                        keeper.CatchUp();
                }
            });
        }
        // By now each client that could log on has asked for its whole lookup, so the
        // configuration changes must reach it as merged changes and not with its first fetch.
        while (ready.load() < kEditingClients) {
            std::this_thread::yield();
        }
        // Runs on this thread with the admin's client, which no editing thread touches.
        configure();
        // Joined before the first ASSERT: a fatal check returns at once, and destroying a thread
        // that is still joinable would end the whole test program.
        for (std::thread& thread : threads) {
            thread.join();
        }

        for (int c = 0; c < kEditingClients; ++c) {
            // Checked for all clients before any issue is read, so a broken session is reported as
            // such and not as a lost edit. A fatal check leaves only this function; the calling
            // test goes on to its log-off.
            ASSERT_FALSE(clients[c]->Client().Failed())
                << "client " << c << ": " << clients[c]->Client().Failure();
        }
        for (int c = 0; c < kEditingClients; ++c) {
            SIssue seen;
            ASSERT_TRUE(admin.GetIssue(editing.ids[c], seen)) << admin.Failure();
            // The admin reads the issue in a session of its own, so this is the stored summary and
            // not the editing client's view of it.
            EXPECT_EQ(seen.summary, editing.summaries[c] + " v" + std::to_string(kEditsEach));
            checkIssue(seen);
        }
        for (int c = 0; c < kEditingClients; ++c) {
            CLookupKeepingClient& keeper = *clients[c];
            ASSERT_TRUE(keeper.Settle()) << keeper.Client().Failure();
            // Taken after Settle, which has also made sure that the lookup is not null.
            const std::string kept = LookupBytes(*keeper.GetLookup());
            ASSERT_TRUE(keeper.Client().LogOff()) << keeper.Client().Failure();
            // The same user logs on again, so both lookups are meant for the same reader. Its
            // constructor fetches the whole lookup, with no merge involved.
            CLookupKeepingClient again(editing.Login(c), SEditingRun::Password(c));
            ASSERT_NE(again.GetLookup(), nullptr) << again.Client().Failure();
            EXPECT_EQ(kept, LookupBytes(*again.GetLookup())) << "client " << c;
            EXPECT_TRUE(again.Client().LogOff()) << again.Client().Failure();
        }
    }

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
        // Starting values for a project without custom fields of issues. With fields numbered 2
        // and 5 above this first id, the new one gets 6 above it: the highest plus one, so gaps
        // are not filled. The position is found in the same way.
        int32_t nextId = kFirstCustomFieldId;
        int32_t position = 1;
        for (ArrayIndexT i = 1; i <= list->GetCount(); ++i) {
            const CNBFieldDefinition* field = list->GetDefinitionAt(i);
            // Built-in fields and those with another entity id are passed over, so they do not
            // push up the new field's number or position.
            if (field->IsCustomField() && field->GetEntityRID() == 0) {
                nextId = std::max(nextId, field->GetFieldID() + 1);
                position = std::max(position, field->GetPosition() + 1);
            }
        }
        // Derived from the field's number, which is higher than that of every field counted above.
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
        // The answer may hold no relationships at all; the list then stays empty and is saved with
        // the new one alone.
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
    // The project options fetched with their lock (69) and saved with a new
    // description (70).
    static bool SaveOptions(CClient& client, const std::string& description) {
        CNBRequestGetNBDbOptions load;
        load.m_bLock = true;
        std::unique_ptr<CNBRequest> answer;
        if (!client.Ask(load, answer, "load the options")) {
            return false;
        }
        auto* loaded = dynamic_cast<CNBRequestGetNBDbOptionsResp*>(answer.get());
        if (loaded == nullptr || !loaded->m_options || loaded->m_recordLock) {
            return client.Fail("options answer", answer.get());
        }
        std::unique_ptr<CNBDbOptions> options = loaded->m_options.Release();
        // Only this text changes. All other options go back as they were loaded, in the same
        // object.
        options->SetText(kOptProjectDescription, description.c_str());
        CNBRequestSaveNBDbOptions save;
        save.m_options.Own(std::move(options));
        return client.Ask(save, answer, "save the options");
    }

    // The templates fetched with their lock (96) and saved with one more (97).
    static bool AddTemplate(CClient& client, const std::string& name) {
        CNBRequestGetEmailTemplateList load;
        std::unique_ptr<CNBRequest> answer;
        if (!client.Ask(load, answer, "load the templates")) {
            return false;
        }
        auto* loaded = dynamic_cast<CNBRequestGetEmailTemplateListResp*>(answer.get());
        if (loaded == nullptr || loaded->GetLock() != nullptr) {
            return client.Fail("templates answer", answer.get());
        }
        std::unique_ptr<CEmailTemplateList> templates = loaded->ReleaseTemplates();
        // An answer without templates is no failure here: the first template goes into a new list.
        if (templates == nullptr) {
            templates = std::make_unique<CEmailTemplateList>();
        }
        auto added = std::make_unique<CEmailTemplate>();
        added->SetName(name.c_str());
        added->SetForAllGroups(true);
        added->SetSubject((name + " subject").c_str());
        added->SetBody("A change.");
        // The unique_ptr gives the template up to the list, so added is null from here on.
        templates->AddItem(added.release());
        CNBRequestSaveEmailTemplateList save;
        save.SetTemplates(std::move(templates));
        return client.Ask(save, answer, "save the templates");
    }

    // The project's notification rules fetched with their lock (243) and
    // saved with one more rule for added issues (244).
    static bool AddNotifyRule(CClient& client) {
        CNBReqGetNotifyRulesManagerForEdit load;
        // The same owner id, 0, goes into the load and the save, so the rules are put back where
        // they were taken from.
        load.SetOwnerId(0);
        std::unique_ptr<CNBRequest> answer;
        if (!client.Ask(load, answer, "load the notification rules")) {
            return false;
        }
        auto* loaded = dynamic_cast<CNBReqGetNotifyRulesManagerForEditResp*>(answer.get());
        if (loaded == nullptr || loaded->GetManager() == nullptr || loaded->GetLock() != nullptr) {
            return client.Fail("notification rules answer", answer.get());
        }
        std::unique_ptr<CNotifyRulesManager> manager = loaded->ReleaseManager();
        auto rule = std::make_unique<CNotifyRule>();
        rule->SetRuleType(kRuleTypeCreated);
        manager->AddRule(std::move(rule));
        CNBReqEndEditOfNotifyRulesManager save;
        save.SetOwnerId(0);
        save.SetSave(true);
        save.SetManager(std::move(manager));
        return client.Ask(save, answer, "save the notification rules");
    }

    // The auto-assignment rules fetched for editing (257) and saved (258).
    static bool SaveAutoAssignRules(CClient& client) {
        CNBReqEditAutoAssignRulesManager load;
        load.SetForEditing(true);
        std::unique_ptr<CNBRequest> answer;
        if (!client.Ask(load, answer, "load the auto-assignment rules")) {
            return false;
        }
        auto* loaded = dynamic_cast<CNBReqEditAutoAssignRulesManagerResp*>(answer.get());
        if (loaded == nullptr || loaded->GetManager() == nullptr || loaded->GetLock() != nullptr) {
            return client.Fail("auto-assignment rules answer", answer.get());
        }
        CNBReqSaveCancelAutoAssignRulesManager save;
        save.SetSave(true);
        // The rules go back exactly as loaded, so this step covers a save that changes nothing,
        // and the kept lookups must still match afterwards.
        save.SetManager(loaded->ReleaseManager());
        return client.Ask(save, answer, "save the auto-assignment rules");
    }

    // The link definitions fetched for editing (293) and saved with one more
    // at the end (295).
    static bool AddLinkDefinition(CClient& client, const std::string& name) {
        CNBRequestRetrieveLinkDefinitionList load;
        load.SetForEditing(true);
        std::unique_ptr<CNBRequest> answer;
        if (!client.Ask(load, answer, "load the link definitions")) {
            return false;
        }
        auto* loaded = dynamic_cast<CNBRequestRetrieveLinkDefinitionListResp*>(answer.get());
        if (loaded == nullptr || loaded->GetDefinitions() == nullptr ||
            loaded->GetLock() != nullptr) {
            return client.Fail("link definitions answer", answer.get());
        }
        std::unique_ptr<CLinkDefinitionList> definitions = loaded->ReleaseDefinitions();
        auto added = std::make_unique<CLinkDefinition>();
        added->SetName(CNBString(name.c_str()));
        // Counted before the new definition goes in: with three live items it gets order 4, while
        // counting afterwards would include the new one itself.
        added->SetOrder(definitions->CountLiveItems() + 1);
        definitions->AddSortedItem(added.release());
        CNBRequestSaveLinkDefinitionList save;
        save.SetDefinitions(std::move(definitions));
        return client.Ask(save, answer, "save the link definitions");
    }
};

}  // namespace nb_configuration_save_test

using namespace nb_configuration_save_test;

TEST_F(ConfigurationSaveTest, ConfigurationSaveWhileSixtyFourClientsEdit) {
    std::unique_ptr<CClient> admin = LogOnAdmin();
    ASSERT_FALSE(admin->Failed()) << admin->Failure();
    SEditingRun editing{Unique("cfg"), {}, {}};
    ASSERT_TRUE(AddEditors(*admin, editing)) << admin->Failure();
    // Every issue has the list's first type; that value is deleted with
    // another one as its replacement while the clients edit.
    SIssue first;
    ASSERT_TRUE(admin->GetIssue(editing.ids[0], first)) << admin->Failure();
    // The list positions noted here count from 1, so 0 stands for not found.
    nb_value_list_client::SWholeEdit typeEdit;
    int32_t heirId = 0;
    {
        std::unique_ptr<CFieldItemNameEditObjList> types =
            nb_value_list_client::FetchValueListLocked(*admin, kTypeList);
        ASSERT_NE(types, nullptr) << admin->Failure();
        for (ArrayIndexT i = 1; i <= types->GetCount(); ++i) {
            const CFieldItemNameEditObj* value = types->GetEditObjAt(i);
            // With record ids 10, 11 (deleted) and 12 and issues of type 10, position 1 is
            // deleted, position 3 replaces it and heirId is 12. The value to delete takes the
            // first branch and so can never be chosen as its own replacement.
            if (value->GetRecordID() == first.type) {
                typeEdit.deleteIndex = static_cast<int32_t>(i);
            } else if (typeEdit.replacementIndex == 0 && !value->IsDeleted()) {
                typeEdit.replacementIndex = static_cast<int32_t>(i);
                heirId = value->GetRecordID();
            }
        }
        ASSERT_NE(typeEdit.deleteIndex, 0);
        ASSERT_NE(typeEdit.replacementIndex, 0);
        // The replacement is renamed in the same edit, so the kept lookups have to take up a new
        // name as well as a missing value.
        typeEdit.renames = {{typeEdit.replacementIndex, Unique("kind")}};
        // Given back unchanged: the edit below fetches it again.
        ASSERT_TRUE(nb_value_list_client::SaveValueList(*admin, kTypeList, std::move(types)))
            << admin->Failure();
    }
    EditWhile(
        *admin, editing,
        [&] {
            // EXPECT and not ASSERT, so one failed save does not keep the later ones from being
            // tried.
            EXPECT_TRUE(nb_value_list_client::EditValueListWhole(*admin, kTypeList, typeEdit))
                << admin->Failure();
            nb_value_list_client::SStepEdit priorityEdit;
            priorityEdit.newName = Unique("prio");
            priorityEdit.moveTo = 2;
            priorityEdit.added = Unique("added");
            EXPECT_TRUE(
                nb_value_list_client::EditValueListSteps(*admin, kPriorityList, priorityEdit))
                << admin->Failure();
            EXPECT_TRUE(AddCustomFieldWhole(*admin, Unique("Field"))) << admin->Failure();
            EXPECT_TRUE(AddRelationshipWhole(*admin)) << admin->Failure();
        },
        [&](const SIssue& seen) {
            // Compared by record id, since the heir's name changes. The issues are read after the
            // last edit, so this covers those saved before the deletion as well as those saved
            // after it.
            EXPECT_EQ(seen.type, heirId) << seen.summary << " kept a deleted value";
        });
    EXPECT_TRUE(admin->LogOff()) << admin->Failure();
}

TEST_F(ConfigurationSaveTest, OptionsAndRulesSaveWhileSixtyFourClientsEdit) {
    std::unique_ptr<CClient> admin = LogOnAdmin();
    ASSERT_FALSE(admin->Failed()) << admin->Failure();
    SEditingRun editing{Unique("opt"), {}, {}};
    ASSERT_TRUE(AddEditors(*admin, editing)) << admin->Failure();
    // These saves replace no value that an issue holds, so the issue check is empty; the summaries
    // and the kept lookups are still compared.
    EditWhile(
        *admin, editing,
        [&] {
            EXPECT_TRUE(SaveOptions(*admin, Unique("described"))) << admin->Failure();
            EXPECT_TRUE(AddTemplate(*admin, Unique("Template"))) << admin->Failure();
            EXPECT_TRUE(AddNotifyRule(*admin)) << admin->Failure();
            EXPECT_TRUE(SaveAutoAssignRules(*admin)) << admin->Failure();
            EXPECT_TRUE(AddLinkDefinition(*admin, Unique("Link"))) << admin->Failure();
        },
        [](const SIssue&) {});
    EXPECT_TRUE(admin->LogOff()) << admin->Failure();
}
