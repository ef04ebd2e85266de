// A bulk change of an event's custom field over loopback, as the Windows
// client sends it (201): the change names the field by its number in the
// event definition, and the stored event keeps the value under the field
// definition's record id, where the event window and the event entry put it.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "messages/bulk/bulk_messages.h"
#include "messages/events/event_entry_messages.h"
#include "model/bulk/bulk_change.h"
#include "model/bulk/bulk_field_change.h"
#include "model/defects/defect.h"
#include "model/events/defect_event.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_item_name.h"
#include "tests/server/session_suite.h"

namespace nb_bulk_event_value_test {

using namespace nb_record_road_client;

// The default workflow's "Force Close": its required Resolution pop-up.
constexpr int32_t kBulkValueForceClose = 8;

class BulkEventValueTest : public NBSessionSuite {};

TEST_F(BulkEventValueTest, AnEventsCustomFieldChangesUnderTheDefinitionsRecordId) {
    std::unique_ptr<CClient> admin = LogOnAdmin();
    ASSERT_FALSE(admin->Failed()) << admin->Failure();
    std::vector<int32_t> ids;
    ASSERT_TRUE(AddIssues(*admin, {Unique("bulk event value ")}, ids)) << admin->Failure();
    const int32_t id = ids.at(0);

    // The event window's load (44) names the event's fields.
    CNBRequestLoadAddDefectAction load;
    load.m_nEventDefinitionId = kBulkValueForceClose;
    load.m_issueIds.AppendItem(static_cast<uint32_t>(id));
    std::unique_ptr<CNBRequest> answer;
    ASSERT_TRUE(admin->Ask(load, answer, "load the close event")) << admin->Failure();
    auto* loaded = dynamic_cast<CNBRequestLoadAddDefectActionResp*>(answer.get());
    ASSERT_TRUE(loaded != nullptr && loaded->m_event.Get() != nullptr &&
                loaded->m_fieldDefinitions.Get() != nullptr);
    const CNBFieldDefinitionList& fields = *loaded->m_fieldDefinitions.Get();
    const CNBFieldDefinition* resolution = nullptr;
    for (ArrayIndexT i = 1; i <= fields.GetCount() && resolution == nullptr; ++i) {
        const CNBFieldDefinition* field = fields.GetDefinitionAt(i);
        if (field->IsRequired() && field->GetFieldType() == kFieldControlPopup &&
            field->GetItemList() != nullptr && field->GetItemList()->GetCount() >= 2) {
            resolution = field;
        }
    }
    ASSERT_NE(resolution, nullptr);
    const int32_t recordId = resolution->GetRecordID();
    const int32_t number = resolution->GetFieldID();
    ASSERT_NE(recordId, number);
    const int32_t first = resolution->GetItemList()->GetItemNameAt(1)->GetRecordID();
    const int32_t second = resolution->GetItemList()->GetItemNameAt(2)->GetRecordID();

    // Entered (29) with the first resolution, as the event dialog keys it.
    std::unique_ptr<CDefectEvent> event = loaded->m_event.Release();
    event->GetCustomValueList().SetValueFromInt(recordId, first);
    CNBRequestSaveDefectAction enter;
    enter.m_nEventDefinitionId = kBulkValueForceClose;
    enter.m_issueIds.AppendItem(static_cast<uint32_t>(id));
    enter.m_event.Own(std::move(event));
    ASSERT_TRUE(admin->Ask(enter, answer, "save the close event")) << admin->Failure();

    // The bulk sheet's events page names the field by its number.
    auto change = std::make_unique<CBulkFieldChange>();
    change->GetSelectedIssues().AppendItem(static_cast<uint32_t>(id));
    change->GetEventChanges()
        .FindOrAddEventChange(kBulkValueForceClose)
        ->GetCustomValueList()
        ->SetValueFromInt(number, second);
    CNBRequestSaveEditBulkFieldChanges save;
    save.SetBulkChange(std::move(change));
    const int32_t status = admin->Send(save, answer);
    auto* response = dynamic_cast<CNBRequestResponse*>(answer.get());
    ASSERT_NE(response, nullptr) << "no answer, status " << status;
    ASSERT_EQ(status, 0) << response->GetMessageText().GetText();

    const CNBRequestGetItemToZazizResp* record = admin->FetchIssue(id, false, answer);
    ASSERT_NE(record, nullptr) << admin->Failure();
    const auto& issue = static_cast<const CDefect&>(*record->m_item.Get());
    CDefectEvent* closed = nullptr;
    for (int32_t e = 1; e <= issue.GetEventCount(); ++e) {
        if (issue.GetEvent(e)->GetEventDefinitionID() == kBulkValueForceClose) {
            closed = issue.GetEvent(e);
        }
    }
    ASSERT_NE(closed, nullptr);
    CCustomValueList& values = closed->GetCustomValueList();
    EXPECT_EQ(values.GetValueAsInt(recordId), second);
    EXPECT_EQ(values.FindValue(number), nullptr);
    EXPECT_TRUE(admin->LogOff()) << admin->Failure();
}

}  // namespace nb_bulk_event_value_test
