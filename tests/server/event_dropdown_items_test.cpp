// An event pop-up field's values edited as the client edits them: fetched
// for editing (280), a value added and saved (281), and read back from a
// new fetch, a fresh lookup and the project loaded again after a restart.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "messages/lookup/lookup_messages.h"
#include "messages/projects/project_messages.h"
#include "messages/session/session_messages.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_item_name.h"
#include "model/lookup/nb_lookup.h"
#include "tests/server/session_suite.h"

namespace nb_event_dropdown_items_test {
namespace {

using namespace nb_record_road_client;

// Adds one value to an event pop-up field and compares the field's value names over every way of
// reading them. The helpers turn server answers into owned lookups, editable fields or plain name
// lists, and a null or empty result stands for a failed request. The test edits the first field
// that has values and keeps the second as a control that must not change. The edit lock is held
// from the first fetch, through the save and a second fetch, until it is given back. The name
// lists are plain copies, so they can still be compared after the restart.
class EventDropdownItemsTest : public NBSessionSuite {};

// Positions count from 1. A null field or a field without a list gives no names; otherwise list
// order is kept, and the comparisons below depend on that order.
std::vector<std::string> ItemNames(const CNBFieldDefinition* field) {
    std::vector<std::string> names;
    const CFieldItemNameList* items = field != nullptr ? field->GetItemList() : nullptr;
    for (ArrayIndexT i = 1; items != nullptr && i <= items->GetCount(); ++i) {
        names.push_back(items->GetItemNameAt(i)->GetName().GetText());
    }
    return names;
}

bool Has(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Asks the server on every call, so a result never comes from an earlier lookup. The lookup is
// released from the answer, which dies on return, and belongs to the caller. An answer of another
// type, or one without a lookup, marks the client failed and gives null.
std::unique_ptr<CNBLookup> FreshLookup(CClient& client) {
    CNBRequestGetLookupObject ask;
    std::unique_ptr<CNBRequest> answer;
    if (!client.Ask(ask, answer, "lookup")) {
        return nullptr;
    }
    auto* lookup = dynamic_cast<CNBRequestGetLookupObjectResp*>(answer.get());
    if (lookup == nullptr || lookup->GetLookup().Get() == nullptr) {
        client.Fail("lookup answer", answer.get());
        return nullptr;
    }
    return lookup->GetLookup().Release();
}

// The keys of the event pop-up fields that have values, in list order.
std::vector<int32_t> EventPopupKeys(CClient& client) {
    std::vector<int32_t> keys;
    // Owns the definitions walked below, so it has to live until the loop ends; only the integer
    // keys leave.
    std::unique_ptr<CNBLookup> lookup = FreshLookup(client);
    const CNBFieldDefinitionList* fields =
        lookup != nullptr ? lookup->GetFieldDefinitions() : nullptr;
    for (ArrayIndexT i = 1; fields != nullptr && i <= fields->GetCount(); ++i) {
        const CNBFieldDefinition* field = fields->GetDefinitionAt(i);
        if (IsEventFieldKey(field->GetFieldKey()) && field->IsCustomField() &&
            field->GetFieldType() == kFieldControlPopup && !ItemNames(field).empty()) {
            keys.push_back(field->GetFieldKey());
        }
    }
    return keys;
}

// The value names of the event field as the lookup has them.
std::vector<std::string> LookupItemNames(CClient& client, int32_t key) {
    // A key that is not found gives an empty list, just like a field without values.
    std::unique_ptr<CNBLookup> lookup = FreshLookup(client);
    return ItemNames(lookup != nullptr ? lookup->FindFieldDefinitionByKey(kRecordKindDefect, key)
                                       : nullptr);
}

// The field fetched for editing (280): its edit lock taken for the session.
std::unique_ptr<CNBFieldDefinitionEditObj> FetchForEdit(CClient& client, int32_t key) {
    CNBReqGetEventDropdownFieldDefForItemListEdit load;
    // The request takes the key in two parts, the owning event and the field id within it.
    load.m_nEventDefinitionId = FieldKeyOwner(key);
    load.m_nFieldId = static_cast<int16_t>(FieldKeyFieldId(key));
    std::unique_ptr<CNBRequest> answer;
    if (!client.Ask(load, answer, "fetch the event field")) {
        return nullptr;
    }
    auto* loaded = dynamic_cast<CNBReqGetEventDropdownFieldDefForItemListEditResp*>(answer.get());
    // An answer without a field counts as a failure, so a non-null result always holds a field the
    // caller owns and may change.
    if (loaded == nullptr || !loaded->m_field.IsOwned()) {
        client.Fail("event field answer", answer.get());
        return nullptr;
    }
    return loaded->m_field.Release();
}

// The lock is named by one constant record id, not by a field key, so the caller passes no field.
bool GiveBackEditLock(CClient& client) {
    CNBRequestUnlockItemToZaziz unlock;
    unlock.SetRecordType(kLockTypeEventDropdowns);
    unlock.SetRecordId(kEventDropdownLockRecordId);
    std::unique_ptr<CNBRequest> answer;
    return client.Ask(unlock, answer, "unlock the event fields");
}

TEST_F(EventDropdownItemsTest, AValueAddedToAnEventFieldReadsBackFromEveryRoad) {
    std::unique_ptr<CClient> admin = LogOnAdmin();
    ASSERT_FALSE(admin->Failed()) << admin->Failure();
    // The default workflow has two events with a field of values.
    const std::vector<int32_t> keys = EventPopupKeys(*admin);
    ASSERT_GE(keys.size(), 2u) << admin->Failure();
    const int32_t fixKey = keys[0];
    const int32_t closeKey = keys[1];
    // Taken before the save, as the state the control field must still have afterwards.
    const std::vector<std::string> closeBefore = LookupItemNames(*admin, closeKey);

    std::unique_ptr<CNBFieldDefinitionEditObj> field = FetchForEdit(*admin, fixKey);
    ASSERT_NE(field, nullptr) << admin->Failure();
    // Copied now because the field itself is moved into the save request below.
    const std::vector<std::string> before = ItemNames(field.get());
    ASSERT_FALSE(before.empty());
    auto* values = dynamic_cast<CFieldItemNameEditObjList*>(field->GetItemList());
    ASSERT_NE(values, nullptr);
    const std::string added = Unique("Loose wire ");
    auto value = std::make_unique<CFieldItemNameEditObj>();
    value->SetName(added.c_str());
    // One past the current count: with three values the new one gets order 4, matching its place
    // at the end of the expected list.
    value->SetOrder(static_cast<int32_t>(values->GetCount()) + 1);
    ASSERT_TRUE(value->IsNew());
    // The list gets the raw pointer and the local one is empty from here on.
    values->AddSorted(value.release());

    CNBReqSaveEventDropdownFieldDefItemList save;
    save.m_field.Own(std::move(field));
    std::unique_ptr<CNBRequest> answer;
    ASSERT_TRUE(admin->Ask(save, answer, "save the event field")) << admin->Failure();
    auto* saved = dynamic_cast<CNBRequestResponse*>(answer.get());
    ASSERT_NE(saved, nullptr);
    // An answer arriving is not enough; the save counts only with status 0.
    ASSERT_EQ(saved->GetStatus(), 0);

    std::vector<std::string> expected = before;
    expected.push_back(added);
    std::unique_ptr<CNBFieldDefinitionEditObj> again = FetchForEdit(*admin, fixKey);
    ASSERT_NE(again, nullptr) << admin->Failure();
    EXPECT_EQ(ItemNames(again.get()), expected) << "a new fetch";
    ASSERT_TRUE(GiveBackEditLock(*admin)) << admin->Failure();
    EXPECT_EQ(LookupItemNames(*admin, fixKey), expected) << "a fresh lookup";
    // The value went to its own event's field alone.
    EXPECT_EQ(LookupItemNames(*admin, closeKey), closeBefore);
    // The control field was just compared with this earlier list, so the check covers its present
    // values too.
    EXPECT_FALSE(Has(closeBefore, added));
    EXPECT_TRUE(admin->LogOff());

    // The administrator has logged off by now, and the checks after the restart use a new client
    // and new lookups, so the names come from the project as loaded again.
    Servers().Restart();
    ASSERT_TRUE(Servers().IsRunning()) << Servers().Output();
    std::unique_ptr<CClient> later = LogOnAdmin();
    ASSERT_FALSE(later->Failed()) << later->Failure();
    EXPECT_EQ(LookupItemNames(*later, fixKey), expected) << "after a restart";
    EXPECT_EQ(LookupItemNames(*later, closeKey), closeBefore) << "after a restart";
    EXPECT_TRUE(later->LogOff());
}

}  // namespace
}  // namespace nb_event_dropdown_items_test
