// A bulk change of twelve issues over loopback, as the Windows client sends
// it (201 with the whole change), by a user whose group may not edit closed
// issues: two issues are loaded for editing by other clients, one is closed,
// one already holds the new value. Each of the others is saved on its own
// with one new history entry; the three left unchanged are named.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "messages/bulk/bulk_messages.h"
#include "messages/edit/issue_edit_messages.h"
#include "messages/events/event_entry_messages.h"
#include "model/bulk/bulk_change.h"
#include "model/bulk/bulk_field_change.h"
#include "model/defects/defect.h"
#include "tests/server/session_suite.h"

namespace nb_bulk_change_test {

using namespace nb_record_road_client;

constexpr int kIssues = 12;
// Positions in the twelve.
constexpr int kLockedFirst = 2;
constexpr int kLockedSecond = 7;
constexpr int kClosed = 4;
constexpr int kAlreadySet = 9;

class BulkChangeTest : public NBSessionSuite {};

// The issue's history rows and its priority, as the issue window loads them
// (8, view mode: no lock taken).
struct SIssueState {
    int32_t historyRows = -1;
    int32_t priority = -1;
    int32_t number = 0;
    bool closed = false;
};
bool ReadIssue(CClient& client, int32_t id, SIssueState& state) {
    CNBRequestLoadEditDefect load;
    load.m_nRecordId = id;
    load.m_nMode = kItemWindowView;
    std::unique_ptr<CNBRequest> answer;
    if (!client.Ask(load, answer, "view issue")) {
        return false;
    }
    auto* loaded = dynamic_cast<CNBRequestLoadEditDefectResp*>(answer.get());
    if (loaded == nullptr || loaded->m_defect.Get() == nullptr) {
        return client.Fail("view answer", answer.get());
    }
    state.historyRows = loaded->m_history ? loaded->m_history.Get()->GetRowCount() : 0;
    state.priority = loaded->m_defect.Get()->GetPriorityID();
    state.number = loaded->m_defect.Get()->GetDefectNum();
    state.closed = loaded->m_defect.Get()->IsClosed();
    return true;
}

// The issue changed through the record road (62 with the lock, 63, 67).
bool ChangeIssue(CClient& client, int32_t id, const std::function<void(CDefect&)>& change) {
    std::unique_ptr<CNBRequest> answer;
    const CNBRequestGetItemToZazizResp* record = client.FetchIssue(id, true, answer);
    if (record == nullptr) {
        return false;
    }
    std::unique_ptr<CDefect> copy = static_cast<const CDefect&>(*record->m_item.Get()).CreateCopy();
    change(*copy);
    return client.SaveRecord(kItemKindDefect, std::move(copy)) && client.Unlock(id);
}

// The issue closed by the default workflow's "Force Close" event, added
// with the event window (44, 46) while the issue is not being edited.
constexpr int32_t kForceCloseEvent = 8;
bool CloseIssue(CClient& client, int32_t id) {
    CNBRequestLoadAddDefectAction load;
    load.m_nEventDefinitionId = kForceCloseEvent;
    load.m_issueIds.AppendItem(static_cast<uint32_t>(id));
    std::unique_ptr<CNBRequest> answer;
    if (!client.Ask(load, answer, "load the close event")) {
        return false;
    }
    auto* loaded = dynamic_cast<CNBRequestLoadAddDefectActionResp*>(answer.get());
    if (loaded == nullptr || loaded->m_event.Get() == nullptr ||
        loaded->m_fieldDefinitions.Get() == nullptr) {
        return client.Fail("close event answer", answer.get());
    }
    // Its required pop-up (the resolution) gets the first value.
    std::unique_ptr<CDefectEvent> event = loaded->m_event.Release();
    const CNBFieldDefinitionList& fields = *loaded->m_fieldDefinitions.Get();
    for (ArrayIndexT i = 1; i <= fields.GetCount(); ++i) {
        const CNBFieldDefinition* field = fields.GetDefinitionAt(i);
        if (field != nullptr && field->IsRequired()) {
            event->GetCustomValueList().SetValueFromInt(field->GetRecordID(), 1);
        }
    }
    CNBRequestSaveDefectAction save;
    save.m_nEventDefinitionId = kForceCloseEvent;
    save.m_issueIds.AppendItem(static_cast<uint32_t>(id));
    save.m_event.Own(std::move(event));
    return client.Ask(save, answer, "save the close event");
}

// The first priority the issue window offers after "<not set>".
int32_t SomePriority(CClient& client, int32_t id) {
    CNBRequestLoadEditDefect load;
    load.m_nRecordId = id;
    load.m_nMode = kItemWindowView;
    std::unique_ptr<CNBRequest> answer;
    if (!client.Ask(load, answer, "view issue")) {
        return 0;
    }
    auto* loaded = dynamic_cast<CNBRequestLoadEditDefectResp*>(answer.get());
    const CNBDropdownData* priorities =
        loaded != nullptr ? loaded->m_popups[CNBRequestLoadEditDefectResp::kPopupField5].Get()
                          : nullptr;
    int32_t priority = 0;
    if (priorities == nullptr || !priorities->GetItem(2, &priority, nullptr)) {
        client.Fail("priority pop-up", answer.get());
    }
    return priority;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t from = 0;
    for (size_t at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2) {
        lines.push_back(text.substr(from, at - from));
    }
    lines.push_back(text.substr(from));
    return lines;
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST_F(BulkChangeTest, SavesEachChangeableIssueAloneAndNamesEveryOneLeftUnchanged) {
    std::unique_ptr<CClient> admin = LogOnAdmin();
    ASSERT_FALSE(admin->Failed()) << admin->Failure();
    std::vector<std::string> summaries;
    for (int i = 0; i < kIssues; ++i) {
        summaries.push_back(Unique("bulk issue "));
    }
    std::vector<int32_t> ids;
    ASSERT_TRUE(AddIssues(*admin, summaries, ids)) << admin->Failure();
    const int32_t priority = SomePriority(*admin, ids[0]);
    ASSERT_NE(priority, 0) << admin->Failure();
    ASSERT_TRUE(CloseIssue(*admin, ids[kClosed])) << admin->Failure();
    ASSERT_TRUE(ChangeIssue(*admin, ids[kAlreadySet], [&](CDefect& issue) {
        issue.SetPriorityID(priority);
    })) << admin->Failure();

    // The changer may do everything the Administrator may but edit closed
    // issues; a second user in the Administrator's group holds one lock.
    const int32_t group =
        AddGroup(*admin, [](CUserGroup& g) { g.DenyCommand(kRightEditClosedDefect); });
    ASSERT_NE(group, 0) << admin->Failure();
    std::unique_ptr<CClient> changer = AddUserInGroup(*admin, group);
    ASSERT_NE(changer, nullptr) << admin->Failure();
    ASSERT_FALSE(changer->Failed()) << changer->Failure();
    const std::string holderLogin = Unique("holder");
    ASSERT_TRUE(admin->AddUserLikeMe(holderLogin, "pass-" + holderLogin)) << admin->Failure();
    std::unique_ptr<CClient> holder = LogOn(holderLogin, "pass-" + holderLogin);
    ASSERT_FALSE(holder->Failed()) << holder->Failure();

    std::vector<SIssueState> before(kIssues);
    for (int i = 0; i < kIssues; ++i) {
        ASSERT_TRUE(ReadIssue(*changer, ids[i], before[i])) << changer->Failure();
    }
    ASSERT_EQ(before[kAlreadySet].priority, priority);
    ASSERT_TRUE(before[kClosed].closed);

    for (auto [client, position] :
         {std::pair{admin.get(), kLockedFirst}, std::pair{holder.get(), kLockedSecond}}) {
        CNBRequestLoadEditDefect load;
        load.m_nRecordId = ids[position];
        load.m_nMode = kItemWindowEdit;
        std::unique_ptr<CNBRequest> answer;
        ASSERT_TRUE(client->Ask(load, answer, "load for editing")) << client->Failure();
    }

    auto change = std::make_unique<CBulkFieldChange>();
    for (int32_t id : ids) {
        change->GetSelectedIssues().AppendItem(static_cast<uint32_t>(id));
    }
    auto general = std::make_unique<CGeneralBulkChange>();
    general->SetPriority(priority);
    change->SetGeneralChange(std::move(general));
    CNBRequestSaveEditBulkFieldChanges save;
    save.SetBulkChange(std::move(change));
    std::unique_ptr<CNBRequest> answer;
    const int32_t status = changer->Send(save, answer);
    auto* response = dynamic_cast<CNBRequestResponse*>(answer.get());
    ASSERT_NE(response, nullptr) << "no answer, status " << status;
    ASSERT_EQ(status, 107) << response->GetMessageText().GetText();

    // One line for each issue left unchanged, in the order of the ids; the
    // issue already holding the value is no failure and is not named.
    const std::vector<std::string> lines = Lines(response->GetMessageText().GetText());
    ASSERT_EQ(lines.size(), 3u) << response->GetMessageText().GetText();
    const struct {
        int position;
        const char* end;
    } named[] = {{kLockedFirst, " was not changed because it is locked by another user."},
                 {kClosed, " was not changed because you may not change it."},
                 {kLockedSecond, " was not changed because it is locked by another user."}};
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        const std::string number = " #" + std::to_string(before[named[i].position].number);
        EXPECT_TRUE(EndsWith(lines[i], number + named[i].end));
        EXPECT_EQ(lines[i].find('%'), std::string::npos) << "label macro left in";
    }

    for (int i = 0; i < kIssues; ++i) {
        SCOPED_TRACE("issue " + std::to_string(i));
        SIssueState after;
        ASSERT_TRUE(ReadIssue(*changer, ids[i], after)) << changer->Failure();
        const bool unchanged =
            i == kLockedFirst || i == kLockedSecond || i == kClosed || i == kAlreadySet;
        EXPECT_EQ(after.historyRows, before[i].historyRows + (unchanged ? 0 : 1));
        EXPECT_EQ(after.priority, unchanged && i != kAlreadySet ? before[i].priority : priority);
    }
    EXPECT_TRUE(holder->LogOff()) << holder->Failure();
    EXPECT_TRUE(changer->LogOff()) << changer->Failure();
    EXPECT_TRUE(admin->LogOff()) << admin->Failure();
}

}  // namespace nb_bulk_change_test
