/*
 * Builds bulk changes in memory, applies them to a sample issue, and checks both the values that
 * arrive and those that must stay. Each test makes its own change and takes its issue from
 * MakeFullDefect, so no test depends on another. Where a test needs neither the lookup nor the
 * answer of ChangesAnything, it goes through the Apply helper, which makes a new applier per call;
 * otherwise it constructs the applier itself. Expected values that a change does not set are those
 * of the sample issue and have to move with it.
 */
#include "model/bulk/bulk_apply.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/req_buffer.h"
#include "model/bulk/bulk_field_change.h"
#include "model/defects/defect.h"
#include "model/defects/defect_test_support.h"
#include "model/events/defect_event.h"
#include "model/events/event_test_support.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_security.h"
#include "model/items/reported_by.h"
#include "model/lookup/lookup_test_support.h"

namespace {

using nb_defect_test::MakeFullDefect;

// The whole written form is compared rather than single getters, so a change in a member no test
// names still shows. A failed write is reported by EXPECT_TRUE but does not stop the test; the
// bytes written so far come back.
std::vector<uint8_t> IssueWire(const CDefect& issue) {
    CNBReqBuffer buffer;
    EXPECT_TRUE(issue.WriteMembersToReqBuffer(buffer));
    return std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetLength());
}

// The applier is a temporary, so the change is worked out again on each call. With no lookup, no
// event custom field can change through this helper.
void Apply(const CBulkFieldChange& change, CDefect& issue,
           const CFieldSecurityList* security = nullptr) {
    CBulkChangeApplier(change, security, nullptr).Apply(issue);
}

// Every group's fields reach the issue; reported-by groups touch the first
// record unless told all records, and a record's own configuration is -3.
TEST(BulkChangeApplier, EachGroupChangesItsFields) {
    CBulkFieldChange change;
    CGeneralBulkChange& general = *change.GetGeneralChange();
    // The addition comes before the search: "Crash on save" becomes "Crash on save (again)", then
    // "Crash on load (again)".
    general.SetSummaryToAdd(" (again)");
    general.SetAppend(true);
    general.SetSummaryToFind("save");
    general.SetSummaryReplacement("load");
    general.SetPriority(5);
    general.SetSeverity(3);
    general.SetDateEntered(CHVDate(2026, 4, 1));
    change.GetReportedByChange()->SetFoundBy(9);
    // The flag belongs to this group alone. The steps and the test configuration below keep the
    // default, false, and so reach the first record only.
    change.GetReportedByChange()->SetAllRecords(true);
    change.GetStepsChange()->SetReproduced(4);
    // Append stays at its default, false, so the text goes in front: "first, " and "open, save"
    // give "first, open, save". The word "save" survives because the general group's find text is
    // not used on the steps.
    change.GetStepsChange()->SetTextToAdd("first, ");
    change.GetTestConfigChange()->SetTestConfig(-3);

    std::unique_ptr<CDefect> issue = MakeFullDefect();
    Apply(change, *issue);

    EXPECT_STREQ(issue->GetSummary().GetText(), "Crash on load (again)");
    EXPECT_EQ(issue->GetPriorityID(), 5);
    EXPECT_EQ(issue->GetSeverityID(), 3);
    EXPECT_EQ(issue->GetTypeID(), 1) << "-1 changes nothing";
    EXPECT_TRUE(issue->GetDateEntered().IsSameDay(CHVDate(2026, 4, 1)));
    const CReportedByRecord* first = issue->GetReportedByRecord(1);
    const CReportedByRecord* second = issue->GetReportedByRecord(2);
    EXPECT_EQ(first->GetFoundByID(), 9);
    EXPECT_EQ(second->GetFoundByID(), 9) << "all records";
    EXPECT_EQ(first->GetReproducedID(), 4);
    EXPECT_STREQ(first->GetStepsToReproduce().GetText(), "first, open, save");
    EXPECT_EQ(second->GetReproducedID(), 1) << "the first record only";
    EXPECT_EQ(first->GetConfigType(), CReportedByRecord::kConfigOwn);
    EXPECT_EQ(first->GetConfigID(), -3);
    EXPECT_EQ(second->GetConfigType(), CReportedByRecord::kConfigStandard);
}

TEST(BulkChangeApplier, CustomFieldsTakeTheirKindsValueOrStayAsTheyAre) {
    struct Case {
        int16_t type;
        int32_t number;
        int32_t popup;
        const char* text;
        const char* expected;
    };
    // The rows that expect "2" keep the value the sample issue starts with: a pop-up of -1, an
    // empty text and a number of -4 change nothing. Number 0 is a real value and gives "N", so
    // zero must not be taken for "no change".
    const Case cases[] = {
        {kBulkCustomPopup, -4, 7, "", "7"},      {kBulkCustomPopup, -4, -1, "", "2"},
        {kBulkCustomText, -4, -1, "new", "new"}, {kBulkCustomText, -4, -1, "", "2"},
        {kBulkCustomNumber, 1, -1, "", "Y"},     {kBulkCustomNumber, 0, -1, "", "N"},
        {kBulkCustomNumber, -4, -1, "", "2"},
    };
    for (const Case& c : cases) {
        CBulkFieldChange change;
        auto custom = std::make_unique<CCustomFieldBulkChange>(301);
        custom->SetFieldType(c.type);
        // Every case fills all three values; the field type decides which of them counts.
        custom->SetNumberValue(c.number);
        custom->SetPopupValue(c.popup);
        custom->SetTextValue(c.text);
        // The list takes over the record here, so its values have to be set before this line.
        change.AddCustomFieldChange(std::move(custom));
        std::unique_ptr<CDefect> issue = MakeFullDefect();
        Apply(change, *issue);
        EXPECT_STREQ(issue->GetCustomValues().GetValueText(301), c.expected)
            << "type " << c.type << " number " << c.number;
    }
}

// The fix events are the two responses and the last fix: without the
// all-records flag only the last one changes.
TEST(BulkChangeApplier, EventChangesTouchTheLastEventOfTheDefinitionUnlessAll) {
    for (const bool all : {false, true}) {
        CBulkFieldChange change;
        CDefectEventBulkChange* fix =
            change.GetEventChanges().FindOrAddEventChange(nb_event_test::kFix);
        fix->SetAllRecords(all);
        fix->SetTextToAdd("checked ");
        fix->SetEventBy(6);
        // A new issue for each pass; otherwise the second pass would start with a fix event
        // already changed by the first.
        std::unique_ptr<CDefect> issue = MakeFullDefect();
        Apply(change, *issue);
        for (int32_t n = 1; n <= issue->GetEventCount(); ++n) {
            const CDefectEvent* event = issue->GetEvent(n);
            // Worked out from the definition and the record id, not from the position. The checks
            // below therefore also prove that events of other definitions and, without the flag,
            // the earlier fix events keep their user, mark and notes.
            const bool touched = event->GetEventDefinitionID() == nb_event_test::kFix &&
                                 (all || event->GetRecordID() == nb_defect_test::kFixEventId);
            EXPECT_EQ(event->GetUserID() == 6, touched) << "all " << all << " event " << n;
            EXPECT_EQ(event->IsModified(), touched) << "all " << all << " event " << n;
            EXPECT_STREQ(event->GetNotes().GetText(), touched ? "checked notes" : "notes");
        }
    }
}

// Values an issue already holds leave its form byte for byte as it was: no
// event is marked modified, so the save can tell it is unchanged.
TEST(BulkChangeApplier, ValuesTheIssueHoldsLeaveItsFormAlone) {
    std::unique_ptr<CDefect> issue = MakeFullDefect();
    // Taken before the apply, which changes the issue in place.
    const std::vector<uint8_t> before = IssueWire(*issue);
    CBulkFieldChange change;
    change.GetGeneralChange()->SetPriority(issue->GetPriorityID());
    change.GetReportedByChange()->SetFoundBy(1);
    CDefectEventBulkChange* fix =
        change.GetEventChanges().FindOrAddEventChange(nb_event_test::kFix);
    fix->SetEventBy(2);
    fix->SetResultingState(nb_event_test::kFixed);
    CBulkChangeApplier applier(change, nullptr, nullptr);
    // The applier lists the fields the change names and does not compare them with an issue, so
    // the answer is true although each value is already held. Without this check the test would
    // also pass for an applier that had nothing to do.
    ASSERT_TRUE(applier.ChangesAnything());
    applier.Apply(*issue);
    EXPECT_EQ(IssueWire(*issue), before);
}

// Read-only and hidden fields keep their values: issue fields by number,
// event fields by the definition's key.
TEST(BulkChangeApplier, FieldsTheUserMayNotEditAreLeftOut) {
    CFieldSecurityList security;
    security.SetAccessLevel(kBulkFieldPriority, kFieldSecurityEdit, kFieldAccessReadOnly);
    security.SetAccessLevel(301, kFieldSecurityEdit, kFieldAccessHidden);
    // Event field numbers overlap the issue's: 5 is the priority of an issue and the resulting
    // state of an event. The key joins the definition to the number, so locking one does not lock
    // the other.
    security.SetAccessLevel(MakeFieldKey(nb_event_test::kFix, kBulkEventFieldBy),
                            kFieldSecurityEdit, kFieldAccessReadOnly);
    CBulkFieldChange change;
    change.GetGeneralChange()->SetPriority(5);
    change.GetGeneralChange()->SetSeverity(3);
    auto custom = std::make_unique<CCustomFieldBulkChange>(301);
    custom->SetFieldType(kBulkCustomText);
    custom->SetTextValue("new");
    change.AddCustomFieldChange(std::move(custom));
    CDefectEventBulkChange* fix =
        change.GetEventChanges().FindOrAddEventChange(nb_event_test::kFix);
    fix->SetEventBy(6);
    // The second field of the same event change stays editable. It shows that security drops
    // single fields, not the whole event group; the text "1.5" arrives as the number 1.5.
    fix->SetTime("1.5");

    std::unique_ptr<CDefect> issue = MakeFullDefect();
    Apply(change, *issue, &security);
    EXPECT_EQ(issue->GetPriorityID(), 2);
    EXPECT_EQ(issue->GetSeverityID(), 3);
    EXPECT_STREQ(issue->GetCustomValues().GetValueText(301), "2");
    const CDefectEvent* last = issue->GetEvent(issue->GetEventCount());
    // Stops here if the last event is not the fix event, since the checks after it would then look
    // at an event the change never aimed at.
    ASSERT_EQ(last->GetRecordID(), nb_defect_test::kFixEventId);
    EXPECT_EQ(last->GetUserID(), 2);
    EXPECT_DOUBLE_EQ(last->GetTimeSpent(), 1.5);

    CBulkFieldChange onlyLocked;
    // The priority is the one field named and it is locked, so no group has a field left and a
    // caller can skip the save.
    onlyLocked.GetGeneralChange()->SetPriority(5);
    EXPECT_FALSE(CBulkChangeApplier(onlyLocked, &security, nullptr).ChangesAnything());
}

// An event change names a custom field by its number in the event
// definition (its field security goes by that key too); the event keeps the
// value under the definition's record id, which here differs from the number.
TEST(BulkChangeApplier, AnEventCustomFieldGoesByItsNumberIntoTheDefinitionsRecordId) {
    constexpr int32_t kCauseRecord = 7301;
    nb_lookup_test::NBTestProject project;
    auto* fields = new CNBFieldDefinitionList;
    // Record id 7301 and number 301 differ on purpose: with equal values, a mix-up of the two
    // would go unnoticed.
    nb_lookup_test::AddTestField(*fields, kCauseRecord, nb_event_test::kFix, 301, "", "Cause",
                                 "Cause", kFieldControlEdit, 0, 1);
    project.lookup.SetFieldDefinitions(fields, true);
    CFieldSecurityList readOnly;
    readOnly.SetAccessLevel(MakeFieldKey(nb_event_test::kFix, 301), kFieldSecurityEdit,
                            kFieldAccessReadOnly);
    struct Case {
        const char* name;
        const CFieldSecurityList* security;
        const char* expected;  // null: no value
    };
    const Case cases[] = {{"editable", nullptr, "by bulk"}, {"read-only", &readOnly, nullptr}};
    for (const Case& c : cases) {
        CBulkFieldChange change;
        CDefectEventBulkChange* fix =
            change.GetEventChanges().FindOrAddEventChange(nb_event_test::kFix);
        fix->GetCustomValueList()->SetValue(301, "by bulk");
        std::unique_ptr<CDefect> issue = MakeFullDefect();
        // Built directly because the helper passes no lookup, and the lookup is what leads from
        // number 301 to record id 7301.
        CBulkChangeApplier(change, c.security, &project.lookup).Apply(*issue);
        CDefectEvent* last = issue->GetEvent(issue->GetEventCount());
        ASSERT_EQ(last->GetRecordID(), nb_defect_test::kFixEventId);
        const char* held = last->GetCustomValueList().GetValueText(kCauseRecord);
        // EXPECT_STREQ accepts two null pointers as equal and a null against a text as different,
        // so the read-only case passes only when no value is held.
        EXPECT_STREQ(held, c.expected) << c.name;
        EXPECT_EQ(last->GetCustomValueList().FindValue(301), nullptr) << c.name;
        EXPECT_EQ(last->IsModified(), c.expected != nullptr) << c.name;
    }
}

// A change edited after one save (the web gateway's correction) applies as
// it is now, not as the first save worked it out.
TEST(BulkChangeApplier, AChangeEditedBetweenSavesAppliesAsItIsNow) {
    CBulkFieldChange change;
    change.GetGeneralChange()->SetPriority(5);
    std::unique_ptr<CDefect> issue = MakeFullDefect();
    Apply(change, *issue);
    ASSERT_EQ(issue->GetPriorityID(), 5);
    // The computed fields of a general change are kept after the first computation. A second save
    // that reused them would know the priority (5) and miss the severity (33).
    change.GetGeneralChange()->SetSeverity(3);
    Apply(change, *issue);
    EXPECT_EQ(issue->GetSeverityID(), 3);
}

}  // namespace
