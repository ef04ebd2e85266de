/*
 * Tests drive CDefect's field access by numeric key: the cell bytes it writes to a request buffer,
 * the typed values and texts it answers, and the texts it parses back into fields. AddFoundReport,
 * MakeIssue and MakeAssigningEvent build the issues, and Cell turns one field into bytes to
 * compare with what an NBWireBuilder produces. Tests that need names or a workflow make an
 * NBTestProject and pass its lookup; the others pass null or leave it out. In the tests that set
 * fields from text, the table rows share one issue, so a row starts from what earlier rows left.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/req_buffer.h"
#include "common/test_support.h"
#include "common/wire_test_builder.h"
#include "model/defects/defect.h"
#include "model/events/defect_event.h"
#include "model/items/reported_by.h"
#include "model/links/link.h"
#include "model/lookup/lookup_test_support.h"

namespace nb_model_defect_fields_test {

using nb_lookup_test::NBTestProject;

constexpr int32_t kDfct = NBKindCode("dfct");

// The issue takes over the record, so tests that change it later fetch it again with
// GetReportedByRecord, which counts from 1 in the order of these calls.
void AddFoundReport(CDefect& issue, int32_t foundBy, const CHVDate& found, int32_t config = 0) {
    auto record = std::make_unique<CReportedByRecord>();
    record->SetFoundByID(foundBy);
    record->SetDateFound(found);
    record->SetConfigType(CReportedByRecord::kConfigStandard);
    record->SetConfigID(config);
    issue.AddReportedByRecord(std::move(record), true);
}

// An issue with a value in every kind of cell.
std::unique_ptr<CDefect> MakeIssue() {
    // The record id 40 and the number 17 differ on purpose: the cell of field 1 must show 17, so a
    // mix-up of the two would fail.
    auto issue = std::make_unique<CDefect>();
    issue->SetRecordID(40);
    issue->SetDefectNum(17);
    // A hundred characters let one issue serve both summary cases: too long for a width of 20, an
    // exact fit for a width of 100.
    issue->SetSummary(std::string(100, 's').c_str());
    issue->SetPriorityID(2);
    issue->SetCurrentState(2);
    issue->SetReference("REF-1");
    issue->SetDateEntered(CHVDate(2024, 3, 5));
    CAdvDynamicArray users(4);
    users.AppendItem(1);
    users.AppendItem(3);
    issue->SetAssignedUsers(users);
    // Custom values are held as text. For field 301 the text is an item id, and the test project's
    // lookup turns "2" into "Windows".
    issue->GetCustomValueList()->SetValue(301, "2");
    return issue;
}

// The writer's answer comes back apart from the bytes because the bytes alone are ambiguous: a
// refused field still leaves a 0 byte, the same as an unset date that was written properly. The
// kind it reports is dropped here; GetFieldValue's tests check kinds.
std::vector<uint8_t> Cell(const CDefect& issue, int32_t key, int32_t width, bool& written,
                          CHVLookup* lookup = nullptr) {
    CNBReqBuffer buffer;
    int32_t kind = 0;
    written = issue.WriteFieldValueToReqBuffer(key, buffer, kind, lookup, width);
    return NBBodyBytes(buffer);
}

struct CellCase {
    const char* name;
    int32_t key;
    int32_t width;
    // Tells an empty value from a refused field: a date found without a report expects true and
    // unknown field 7 expects false, though both expect a single 0 byte.
    bool written;
    NBWireBuilder expected;
};

// No lookup is passed, so these forms come from the issue alone. Numbers such as field 1 stand
// bare, while texts, dates and the status open with a byte of 1, or consist of a 0 byte when there
// is no value.
TEST(DefectFieldsTest, ListCellsMatchTheirWireForms) {
    std::unique_ptr<CDefect> issue = MakeIssue();
    const double entered = CHVDate(2024, 3, 5).GetValue();
    NBWireBuilder cut17;
    // A width of 20 keeps 17 characters and spends the other 3 on the dots, and the length in
    // front counts both: 17 + 3 = 20. At a width of 3 nothing but dots would remain, which is why
    // that case expects the full text.
    cut17.Byte(1).Long(20).Raw(std::string(17, 's').data(), 17).Raw("...", 3);
    const std::vector<CellCase> cases = {
        {"number", 1, 0, true, NBWireBuilder().Long(17)},
        {"summary cut to the width", 2, 20, true, cut17},
        {"summary under a width of 3 is not cut", 2, 3, true,
         NBWireBuilder().Byte(1).Text(std::string(100, 's'))},
        {"summary that fits", 2, 100, true, NBWireBuilder().Byte(1).Text(std::string(100, 's'))},
        {"reference", 25, 20, true, NBWireBuilder().Byte(1).Text("REF-1")},
        {"priority id", 5, 0, true, NBWireBuilder().Long(2)},
        {"status", 6, 0, true, NBWireBuilder().Byte(1).Long(2).Long(4).Long(2).Long(1).Long(3)},
        {"assigned users", 101, 0, true, NBWireBuilder().Byte(1).Long(4).Long(2).Long(1).Long(3)},
        {"date entered", 27, 0, true, NBWireBuilder().Byte(1).Date(true, entered)},
        {"date found without a report", 8, 0, true, NBWireBuilder().Byte(0)},
        {"closed date without an event", 105, 0, true, NBWireBuilder().Byte(0)},
        {"test config without a report", 13, 0, true, NBWireBuilder().Long(0)},
        {"state attribute", 100, 0, true, NBWireBuilder().Long(1)},
        {"custom value", 301, 0, true, NBWireBuilder().Byte(1).Long(kDfct).Long(301).Text("2")},
        {"custom field without a value", 302, 0, false, NBWireBuilder().Byte(0)},
        {"unknown field", 7, 0, false, NBWireBuilder().Byte(0)},
        {"link presence", MakeFieldKey(2001, 1), 0, true, NBWireBuilder().Long(1)},
        {"link sub-field out of range", MakeFieldKey(2001, 5), 0, false, NBWireBuilder().Byte(0)},
    };
    for (const CellCase& c : cases) {
        bool written = false;
        // Cell fills `written` while it runs, so this comparison has to come before the check of
        // the flag.
        EXPECT_EQ(Cell(*issue, c.key, c.width, written), c.expected.Bytes()) << c.name;
        EXPECT_EQ(written, c.written) << c.name;
    }
}

// The second report has the earlier date, 2022 against 2023, so the cell passes only if position
// decides and not age. Config and reproduced ids differ between the two records for the same
// reason.
TEST(DefectFieldsTest, DateFoundCellComesFromTheFirstReport) {
    CDefect issue;
    AddFoundReport(issue, 2, CHVDate(2023, 1, 2), 1);
    AddFoundReport(issue, 1, CHVDate(2022, 6, 7));
    issue.GetReportedByRecord(1)->SetReproducedID(3);
    issue.GetReportedByRecord(2)->SetReproducedID(4);
    bool written = false;
    EXPECT_EQ(Cell(issue, 8, 0, written),
              NBWireBuilder().Byte(1).Date(true, CHVDate(2023, 1, 2).GetValue()).Bytes());
    EXPECT_EQ(Cell(issue, 13, 0, written), NBWireBuilder().Long(1).Bytes());
    EXPECT_EQ(Cell(issue, 11, 0, written), NBWireBuilder().Long(3).Bytes());
    EXPECT_EQ(Cell(issue, 26, 0, written), NBWireBuilder().Long(2).Bytes());
}

std::unique_ptr<CDefectEvent> MakeAssigningEvent(int32_t id, int32_t definition, int32_t user,
                                                 const CHVDate& date, int32_t resultingState,
                                                 int32_t assignee) {
    auto event = std::make_unique<CDefectEvent>();
    event->SetRecordID(id);
    event->SetEventDefinitionID(definition);
    event->SetUserID(user);
    event->SetDate(date);
    event->SetResultingState(resultingState);
    // An assignee of 0 builds an event without an assignment effect. The closing event below needs
    // that, so that the earlier event's assignment stays in force.
    if (assignee != 0) {
        event->AddAssignedUser(assignee);
        event->SetAssignmentEffect(kAssignEffectAssigns);
    } else {
        event->SetAssignmentEffect(kAssignEffectNone);
    }
    return event;
}

TEST(DefectFieldsTest, AssignmentAndClosingFieldsComeFromTheEvents) {
    NBTestProject project;
    const CWorkflow* workflow = project.lookup.GetWorkflow();
    CDefect issue;
    bool written = false;
    // Without events the user field answers a plain 0 and the date field a 0 byte, the two forms
    // of "no value".
    EXPECT_EQ(Cell(issue, 104, 0, written, &project.lookup), NBWireBuilder().Long(0).Bytes());
    EXPECT_EQ(Cell(issue, 103, 0, written, &project.lookup), NBWireBuilder().Byte(0).Bytes());

    issue.AddEvent(MakeAssigningEvent(1, 1, 2, CHVDate(2024, 2, 1), 2, 1), true, workflow);
    issue.AddEvent(MakeAssigningEvent(2, 2, 4, CHVDate(2024, 3, 1), 3, 0), true, workflow);
    issue.SetInitialStateID(1);
    // The state is worked out from the initial state and the events, so both have to be in place
    // before this call. The asserts stop the test here because the closing fields mean nothing on
    // an issue that is still open.
    ASSERT_TRUE(issue.UpdateStateFromEvents(workflow));
    ASSERT_TRUE(issue.IsClosed());
    EXPECT_EQ(Cell(issue, 104, 0, written, &project.lookup), NBWireBuilder().Long(4).Bytes());
    EXPECT_EQ(Cell(issue, 105, 0, written, &project.lookup),
              NBWireBuilder().Byte(1).Date(true, CHVDate(2024, 3, 1).GetValue()).Bytes());
    EXPECT_EQ(Cell(issue, 100, 0, written, &project.lookup), NBWireBuilder().Long(2).Bytes());
    // Closing leaves the assignment: its event still answers 102 and 103.
    ASSERT_EQ(issue.GetAssignedUsers().GetCount(), 1u);
    // Field 102 does not answer the assignee, who is user 1.
    EXPECT_EQ(Cell(issue, 102, 0, written, &project.lookup), NBWireBuilder().Long(2).Bytes());
    EXPECT_EQ(Cell(issue, 103, 0, written, &project.lookup),
              NBWireBuilder().Byte(1).Date(true, CHVDate(2024, 2, 1).GetValue()).Bytes());
}

TEST(DefectFieldsTest, ValuesAreOwnedCopies) {
    std::unique_ptr<CDefect> issue = MakeIssue();
    CNBFieldValue status;
    CNBFieldValue summary;
    int32_t kind = 0;
    ASSERT_TRUE(issue->GetFieldValue(6, status, kind, nullptr));
    EXPECT_EQ(kind, 16);
    ASSERT_TRUE(issue->GetFieldValue(2, summary, kind, nullptr));
    // Destroying the issue before the values are read is the point of the test: an id list or text
    // that still referred to the issue would dangle from here on.
    issue.reset();
    // A status value has two parts: the state number in m_nValue and the assigned users in the
    // attached object. The pointer is borrowed, so `status` must outlive it.
    const auto* ids = dynamic_cast<const CNBIdListValue*>(status.m_pObject.get());
    ASSERT_NE(ids, nullptr);
    EXPECT_EQ(status.m_nValue, 2);
    ASSERT_EQ(ids->m_ids.GetCount(), 2u);
    EXPECT_EQ(ids->m_ids.GetValue(2), 3);
    EXPECT_EQ(Text(summary.m_strText), std::string(100, 's'));
}

TEST(DefectFieldsTest, ValueKindsAndAnswers) {
    NBTestProject project;
    std::unique_ptr<CDefect> issue = MakeIssue();
    struct Case {
        int32_t key;
        bool ok;
        int32_t kind;
        int32_t value;
    };
    // Custom field 302 has no value, yet it answers true with kind 43 and 0, while its cell is
    // refused. A custom field that has a value answers its own key, 301. Link sub-fields count
    // from 1, so sub-field 0 fails.
    const Case cases[] = {
        {1, true, 19, 17},
        {5, true, NBKindCode("prio"), 2},
        {9, true, kItemKindUser, 0},
        {26, true, 0, 0},
        {34, true, 5, 0},
        {39, true, 17, 0},
        {100, true, 44, 1},
        {301, true, 43, 301},
        {302, true, 43, 0},
        {7, false, kFieldValueKindNone, 0},
        {0, false, kFieldValueKindNone, 0},
        {MakeFieldKey(2001, 1), true, 5, 1},
        {MakeFieldKey(2001, 3), true, 5, 0},
        {MakeFieldKey(2001, 0), false, kFieldValueKindNone, 0},
        {MakeFieldKey(1500, 1), false, kFieldValueKindNone, 0},
    };
    for (const Case& c : cases) {
        CNBFieldValue value;
        // Starting from -99 proves that a failing call sets the kind too, instead of leaving the
        // caller's value alone.
        int32_t kind = -99;
        EXPECT_EQ(issue->GetFieldValue(c.key, value, kind, &project.lookup), c.ok) << c.key;
        EXPECT_EQ(kind, c.kind) << c.key;
        EXPECT_EQ(value.m_nValue, c.value) << c.key;
    }
}

TEST(DefectFieldsTest, LinkAttributesAnswerTheirBytes) {
    CDefect issue;
    CLinkAttributesList list;
    auto attributes = std::make_unique<CLinkAttributes>(2001);
    // The flag has to be set before the move below, which leaves `attributes` null.
    attributes->m_bIsParent = true;
    list.Add(std::move(attributes));
    issue.SetLinkAttributes(&list);
    // Sub-field 3 follows m_bIsParent. Sub-field 1 answers 1 with or without attributes, as link
    // type 2002, which the list lacks, shows below.
    const int32_t expected[] = {1, 0, 1, 0};
    for (int32_t sub = 1; sub <= 4; ++sub) {
        CNBFieldValue value;
        int32_t kind = 0;
        ASSERT_TRUE(issue.GetFieldValue(MakeFieldKey(2001, sub), value, kind, nullptr));
        EXPECT_EQ(value.m_nValue, expected[sub - 1]) << sub;
        CNBFieldValue other;
        ASSERT_TRUE(issue.GetFieldValue(MakeFieldKey(2002, sub), other, kind, nullptr));
        EXPECT_EQ(other.m_nValue, sub == 1 ? 1 : 0) << sub;
    }
}

// Kind and width depend on the key alone, so static calls do. The flag widens just the fields with
// assigned users here: status from 9 to 128 and field 101 from 4 to 32. Unknown field 7 has the
// same kind as the summary, 2, and is told apart by its width of 0.
TEST(DefectFieldsTest, KindsAndWidthsByKey) {
    struct Case {
        int32_t key;
        int32_t kind;
        int32_t narrow;
        int32_t wide;
    };
    const Case cases[] = {
        {1, 19, 4, 4},
        {2, 2, 75, 75},
        {6, 16, 9, 128},
        {8, 25, 10, 10},
        {11, NBKindCode("rpro"), 4, 4},
        {54, 13, 256, 256},
        {64, 13, 32, 32},
        {101, 42, 4, 32},
        {37, 26, 10, 10},
        {301, 43, 40, 40},
        {7, 2, 0, 0},
        {MakeFieldKey(2001, 2), 5, 4, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CDefect::GetFieldValueKind(c.key), c.kind) << c.key;
        EXPECT_EQ(CDefect::GetFieldMaxLength(c.key, false), c.narrow) << c.key;
        EXPECT_EQ(CDefect::GetFieldMaxLength(c.key, true), c.wide) << c.key;
    }
}

TEST(DefectFieldsTest, TextsThroughTheProjectLookup) {
    NBTestProject project;
    std::unique_ptr<CDefect> issue = MakeIssue();
    // State 1 reads "Open" in the test project. The issue still has two assigned users, and the
    // expected status text leaves them out.
    issue->SetCurrentState(1);
    struct Case {
        int32_t key;
        const char* text;
    };
    const Case cases[] = {
        {5, "Low"}, {6, "Open"}, {301, "Windows"}, {101, "Ada Lovelace; Carla Diaz"}, {1, "17"}};
    for (const Case& c : cases) {
        // The old content shows that a call replaces the text instead of appending to it; after a
        // failed call, as for field 7 below, the text must be empty.
        CNBString text("stale");
        ASSERT_TRUE(issue->GetFieldValueAsStringForProject(c.key, text, &project.lookup)) << c.key;
        EXPECT_EQ(Text(text), c.text) << c.key;
    }
    CNBString text("stale");
    EXPECT_FALSE(issue->GetFieldValueAsStringForProject(7, text, &project.lookup));
    EXPECT_EQ(Text(text), "");

    // The code is given in upper case although the kind code is written "prio". A null lookup
    // fails even for a code that is known.
    ASSERT_TRUE(issue->GetFieldValueAsStringByCode(&project.lookup, "PRIO", text, nullptr));
    EXPECT_EQ(Text(text), "Low");
    EXPECT_FALSE(issue->GetFieldValueAsStringByCode(&project.lookup, "ZZZZ", text, nullptr));
    EXPECT_FALSE(issue->GetFieldValueAsStringByCode(nullptr, "PRIO", text, nullptr));
}

TEST(DefectFieldsTest, PopupItemTextFallsBackToNotSet) {
    NBTestProject project;
    CNBString text;
    EXPECT_STREQ(CDefect::GetPopupItemText(&project.lookup, NBKindCode("type"), 2, text),
                 "Feature");
    EXPECT_STREQ(CDefect::GetPopupItemText(&project.lookup, NBKindCode("type"), 9, text),
                 "<not set>");
}

TEST(DefectFieldsTest, SetFieldFromText) {
    NBTestProject project;
    CDefect issue;
    issue.SetTypeID(1);
    AddFoundReport(issue, 1, CHVDate(2024, 1, 1));
    struct Case {
        const char* name;
        int32_t field;
        const char* text;
        int32_t reportedBy;
        bool withLookup;
        int32_t answer;
    };
    // An answer of 0 does not mean that something was stored: an unknown type name, the read-only
    // number, a missing report and a bad date give 0 as well. Here an empty type gives 3 and a
    // field that cannot be set gives 1.
    const Case cases[] = {
        {"empty type", 4, "", 0, true, 3},
        {"type by name", 4, "Feature", 0, true, 0},
        {"unknown type name", 4, "Nope", 0, true, 0},
        {"read-only number", 1, "99", 0, true, 0},
        {"not settable", 7, "x", 0, true, 1},
        {"found by", 9, "2", 1, true, 0},
        {"missing report", 9, "3", 2, true, 0},
        {"bad date entered", 27, "not a date", 0, true, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(issue.SetFieldFromText(c.field, c.text, c.reportedBy, 0,
                                         c.withLookup ? &project.lookup : nullptr, true),
                  c.answer)
            << c.name;
    }
    // The 2 was stored by the "Feature" row, and the "Nope" row after it left it alone. Likewise
    // the found-by user 2 below survives the row that names a second report, which the issue does
    // not have.
    EXPECT_EQ(issue.GetTypeID(), 2);
    EXPECT_EQ(issue.GetDefectNum(), 0);
    EXPECT_EQ(issue.GetReportedByRecord(1)->GetFoundByID(), 2);
    EXPECT_FALSE(issue.GetDateEntered().IsSet());

    // With no lookup and false as the last argument, the text is read as the id itself, so "1"
    // puts the type back to 1.
    EXPECT_EQ(issue.SetFieldFromText(4, "1", 0, 0, nullptr, false), 0);
    EXPECT_EQ(issue.GetTypeID(), 1);
    // A summary that is too long is cut to 255 characters, not refused.
    issue.SetFieldFromText(2, std::string(300, 'x').c_str(), 0, 0, nullptr, false);
    EXPECT_EQ(issue.GetSummary().GetLength(), 255);
}

TEST(DefectFieldsTest, TestConfigFromText) {
    NBTestProject project;
    CDefect issue;
    AddFoundReport(issue, 1, CHVDate(2024, 1, 1), 1);
    CReportedByRecord* record = issue.GetReportedByRecord(1);
    struct Case {
        const char* text;
        bool withLookup;
        int16_t kind;
        int32_t id;
    };
    // Own configurations go with negative ids, so without a lookup the sign alone picks the kind:
    // "-3" is own and "1" is standard. An unknown name resets the record to standard with id 0.
    const Case cases[] = {
        {"Laptop", true, CReportedByRecord::kConfigStandard, 2},
        {"User's Test Config", true, CReportedByRecord::kConfigOwn, -3},
        {"No Such Box", true, CReportedByRecord::kConfigStandard, 0},
        {"-3", false, CReportedByRecord::kConfigOwn, -3},
        {"1", false, CReportedByRecord::kConfigStandard, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(issue.SetFieldFromText(13, c.text, 1, 0, c.withLookup ? &project.lookup : nullptr,
                                         true),
                  0)
            << c.text;
        EXPECT_EQ(record->GetConfigType(), c.kind) << c.text;
        EXPECT_EQ(record->GetConfigID(), c.id) << c.text;
    }
    // Empty text is refused with 3 and changes nothing: the id is still 1 from the last row.
    EXPECT_EQ(issue.SetFieldFromText(13, "", 1, 0, &project.lookup, true), 3);
    EXPECT_EQ(record->GetConfigID(), 1);
}

TEST(DefectFieldsTest, SetCustomFieldFromText) {
    NBTestProject project;
    CDefect issue;
    struct Case {
        int32_t field;
        const char* text;
        bool byName;
        const char* stored;
    };
    // In check box field 302 "N" stays "N", but "no" is stored as "Y". By name, "Windows" becomes
    // its item id "2"; otherwise the text is kept as given. Text that field 303 cannot use is
    // stored as empty, and the call still answers 0.
    const Case cases[] = {
        {302, "N", false, "N"},      {302, "no", false, "Y"},
        {301, "Windows", true, "2"}, {301, "Windows", false, "Windows"},
        {303, "garbage", false, ""}, {305, "free text", false, "free text"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(issue.SetCustomFieldFromText(c.field, c.text, &project.lookup, c.byName), 0);
        EXPECT_STREQ(issue.GetCustomValues().GetValueText(c.field), c.stored) << c.field;
    }
    // Without a lookup or a definition nothing is stored.
    issue.SetCustomFieldFromText(306, "x", &project.lookup, false);
    // Field 305 holds "free text" from the table's last row, so finding it unchanged proves that
    // this call stored nothing.
    issue.SetCustomFieldFromText(305, "changed", nullptr, false);
    EXPECT_EQ(issue.GetCustomValues().FindValue(306), nullptr);
    EXPECT_STREQ(issue.GetCustomValues().GetValueText(305), "free text");
}

TEST(DefectFieldsTest, OpenAgeBuckets) {
    const CHVDate today(2024, 6, 30);
    CHVDate start;
    start.SetMinDate();
    struct Case {
        int32_t daysAgo;
        int32_t bucket;
    };
    // Buckets are 15 days wide up to the sixth: 74 / 15 is 4, plus 1 gives bucket 5, and 89 gives
    // 6. Day 90 falls in 7, and a found date of tomorrow (-1) in 0.
    const Case cases[] = {{0, 1},  {14, 1}, {15, 2}, {29, 2}, {30, 3},
                          {74, 5}, {89, 6}, {90, 7}, {-1, 0}};
    for (const Case& c : cases) {
        CDefect issue;
        CHVDate found = today;
        found.AddDays(-c.daysAgo);
        AddFoundReport(issue, 1, found);
        EXPECT_EQ(issue.GetOpenAgeBucket(start, today), c.bucket) << c.daysAgo;
    }
    // Found after a later start: counted from the found date.
    CDefect issue;
    AddFoundReport(issue, 1, CHVDate(2024, 6, 1));
    // Counted from June 1 the age is 29 days, bucket 2; counted from the start on May 1 it would
    // be 60 days and bucket 5.
    EXPECT_EQ(issue.GetOpenAgeBucket(CHVDate(2024, 5, 1), today), 2);
    // Here the start is the later date and wins: June 20 to June 30 is 10 days, bucket 1.
    EXPECT_EQ(issue.GetOpenAgeBucket(CHVDate(2024, 6, 20), today), 1);
}

}  // namespace nb_model_defect_fields_test
