#include "model/scm/scm_session_data.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/req_buffer.h"
#include "common/test_support.h"
#include "common/wire_test_builder.h"
#include "model/defects/defect.h"
#include "model/events/defect_event.h"
#include "model/fields/column_attribute.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_display_name.h"
#include "model/fields/field_security.h"
#include "model/filters/filter.h"
#include "model/items/reported_by.h"
#include "model/lookup/lookup_test_support.h"
#include "model/options/db_options.h"
#include "model/users/display_settings.h"

namespace {

using nb_lookup_test::NBTestProject;

template <class T>
std::vector<uint8_t> ScmWritten(const T& item) {
    CNBReqBuffer buffer;
    item.WriteMembersToReqBuffer(buffer);
    return NBBodyBytes(buffer);
}

std::vector<std::string> ScmTexts(const CNBStringList& list) {
    std::vector<std::string> out;
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        out.push_back(Text(*list.GetAt(i)));
    }
    return out;
}

// ---- issue rows

TEST(SCMSessionRow, WritesTheWireLayoutAndReadsItBackAppendingTexts) {
    CSCMExpandedNBDefectRecord row;
    row.SetRecordID(71);
    row.SetDefectNumber(12);
    CNBString a("Open");
    CNBString b("High");
    row.AddValueText(&a);
    row.AddValueText(nullptr);
    row.AddValueText(&b);
    row.SetSummaryColumn(0);
    row.SetSummary("Crash on save");
    row.SetDescription("Steps");
    row.SetLocked(true);
    row.SetClosed(false);

    NBWireBuilder expected;
    expected.Long(71).Long(12).Long(2).Text("Open").Text("High").Long(0).Text("Crash on save");
    expected.Text("Steps").Byte(1).Byte(0);
    ASSERT_EQ(ScmWritten(row), expected.Bytes());

    CSCMExpandedNBDefectRecord read;
    CNBString held("held");
    read.AddValueText(&held);
    CNBReqBuffer buffer;
    expected.LoadInto(buffer);
    ASSERT_TRUE(read.ReadMembersFromReqBuffer(buffer));
    EXPECT_EQ(read.GetRecordID(), 71);
    EXPECT_EQ(read.GetDefectNumber(), 12);
    EXPECT_EQ(ScmTexts(read.GetValueTexts()), (std::vector<std::string>{"held", "Open", "High"}));
    EXPECT_EQ(Text(read.GetSummary()), "Crash on save");
    EXPECT_EQ(Text(read.GetDescription()), "Steps");
    EXPECT_TRUE(read.IsLocked());
    EXPECT_FALSE(read.IsClosed());
}

TEST(SCMSessionRow, RefusedInputLeavesTheRowAsConstructed) {
    struct Case {
        const char* name;
        NBWireBuilder bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"text count beyond the message",
                     std::move(NBWireBuilder().Long(1).Long(2).Long(1000000).Text("x"))});
    cases.push_back({"negative text count", std::move(NBWireBuilder().Long(1).Long(2).Long(-5))});
    cases.push_back({"summary longer than the message",
                     std::move(NBWireBuilder().Long(1).Long(2).Long(0).Long(0).Long(999))});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSCMExpandedNBDefectRecord row;
        CNBReqBuffer buffer;
        c.bytes.LoadInto(buffer);
        EXPECT_FALSE(row.ReadMembersFromReqBuffer(buffer));
        EXPECT_EQ(row.GetRecordID(), 0);
        EXPECT_EQ(row.GetValueTexts().GetCount(), 0u);
        EXPECT_TRUE(row.GetSummary().IsEmpty());
    }
}

// An issue and the columns of its user's list, read by the project lookup.
struct RowFixture {
    NBTestProject project;
    CDefect defect;
    CColumnAttributeList columns;

    RowFixture() {
        defect.SetRecordID(71);
        defect.SetDefectNum(12);
        defect.SetSummary("Crash on save");
        defect.SetPriorityID(1);
        defect.SetTypeID(2);
        defect.SetClosed(true);
        auto reported = std::make_unique<CReportedByRecord>();
        reported->SetDescription("It crashes");
        defect.AddReportedByRecord(std::move(reported), true);
        defect.CopyFirstReportedByFields();
    }
    void Columns(std::initializer_list<int32_t> fields) {
        columns.EmptyListAndDeleteContents();
        for (int32_t field : fields) {
            columns.AddColumn(field, 80);
        }
    }
    std::unique_ptr<CSCMExpandedNBDefectRecord> Row(const CFieldSecurityList* security = nullptr) {
        auto row = std::make_unique<CSCMExpandedNBDefectRecord>();
        row->FillFromDefect(defect, columns, project.lookup, security, false);
        return row;
    }
};

TEST(SCMSessionRow, FillsTenTextsAndPlacesTheSummary) {
    struct Case {
        const char* name;
        std::initializer_list<int32_t> fields;
        size_t texts;
        int32_t summaryColumn;
        const char* summary;
    };
    const Case cases[] = {
        {"summary third", {4, 5, 2}, 3, 3, ""},
        {"summary in no column", {4, 5}, 2, 0, "Crash on save"},
        {"summary only eleventh", {4, 5, 4, 5, 4, 5, 4, 5, 4, 5, 2, 4}, 10, 0, "Crash on save"},
        {"no columns", {}, 0, 0, "Crash on save"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RowFixture f;
        f.Columns(c.fields);
        auto row = f.Row();
        EXPECT_EQ(row->GetValueTexts().GetCount(), c.texts);
        EXPECT_EQ(row->GetSummaryColumn(), c.summaryColumn);
        EXPECT_EQ(Text(row->GetSummary()), c.summary);
        EXPECT_EQ(row->GetRecordID(), 71);
        EXPECT_EQ(row->GetDefectNumber(), 12);
        EXPECT_EQ(Text(row->GetDescription()), "It crashes");
        EXPECT_TRUE(row->IsClosed());
    }
}

TEST(SCMSessionRow, TextsAreTheIssuesFieldTexts) {
    RowFixture f;
    f.Columns({2, 5, 4});
    auto row = f.Row();
    EXPECT_EQ(ScmTexts(row->GetValueTexts()),
              (std::vector<std::string>{"Crash on save", "High", "Feature"}));
}

TEST(SCMSessionRow, FieldsHiddenFromTheUserAreSentEmptyInTheirPlace) {
    RowFixture f;
    f.Columns({5, 2, 4});
    CFieldSecurityList security;
    security.SetAccessLevel(5, kFieldSecurityEdit, kFieldAccessHidden);
    security.SetAccessLevel(4, kFieldSecurityEdit, kFieldAccessReadOnly);
    // Hidden only when adding: still shown in an existing issue.
    security.SetAccessLevel(2, kFieldSecurityAdd, kFieldAccessHidden);
    auto row = f.Row(&security);
    EXPECT_EQ(ScmTexts(row->GetValueTexts()),
              (std::vector<std::string>{"", "Crash on save", "Feature"}));
    EXPECT_EQ(row->GetSummaryColumn(), 2);

    // A hidden summary or description outside the columns is not sent either.
    f.Columns({5});
    security.SetAccessLevel(2, kFieldSecurityEdit, kFieldAccessHidden);
    security.SetAccessLevel(54, kFieldSecurityEdit, kFieldAccessHidden);
    row = f.Row(&security);
    EXPECT_EQ(ScmTexts(row->GetValueTexts()), (std::vector<std::string>{""}));
    EXPECT_EQ(row->GetSummaryColumn(), 0);
    EXPECT_TRUE(row->GetSummary().IsEmpty());
    EXPECT_TRUE(row->GetDescription().IsEmpty());
    EXPECT_EQ(row->GetDefectNumber(), 12);
}

// ---- lists

TEST(SCMSessionLists, MissingListIsMinusOneAndReadingItChangesNothing) {
    CNBReqBuffer buffer;
    ASSERT_TRUE(CSCMNBDefectFilterList::WriteToReqBuffer(nullptr, buffer));
    EXPECT_EQ(NBBodyBytes(buffer), NBWireBuilder().Long(-1).Bytes());

    CSCMNBDefectFilterList list;
    list.Append(std::make_unique<CSCMNBDefectFilter>(5, "Mine"));
    buffer.RewindToBody();
    EXPECT_FALSE(list.ReadFromReqBuffer(buffer));
    ASSERT_EQ(list.GetEntryCount(), 1);
    EXPECT_EQ(list.GetAt(1)->GetFilterID(), 5);
}

TEST(SCMSessionLists, ReadingAppendsAndRefusesBadCountsWithTheListAsItWas) {
    NBWireBuilder two;
    two.Long(2).Long(7).Text("Open").Long(9).Text("Closed");
    CSCMNBDefectFilterList list;
    list.Append(std::make_unique<CSCMNBDefectFilter>(5, "Mine"));
    CNBReqBuffer buffer;
    two.LoadInto(buffer);
    ASSERT_TRUE(list.ReadFromReqBuffer(buffer));
    ASSERT_EQ(list.GetEntryCount(), 3);
    EXPECT_EQ(list.GetAt(3)->GetFilterID(), 9);
    EXPECT_EQ(Text(list.GetAt(3)->GetName()), "Closed");

    struct Case {
        const char* name;
        NBWireBuilder bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"negative count", std::move(NBWireBuilder().Long(-2))});
    cases.push_back({"count beyond the message", std::move(NBWireBuilder().Long(0x7FFFFFFF))});
    cases.push_back({"second entry cut short",
                     std::move(NBWireBuilder().Long(2).Long(1).Text("a").Long(2).Long(50))});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.bytes.LoadInto(buffer);
        EXPECT_FALSE(list.ReadFromReqBuffer(buffer));
        EXPECT_EQ(list.GetEntryCount(), 3);
    }
}

TEST(SCMSessionLists, RowListWritesCountAndEntries) {
    CSCMExpandedNBDefectRecordList rows;
    auto row = std::make_unique<CSCMExpandedNBDefectRecord>();
    row->SetRecordID(3);
    rows.Append(std::move(row));
    CNBReqBuffer buffer;
    ASSERT_TRUE(CSCMExpandedNBDefectRecordList::WriteToReqBuffer(&rows, buffer));
    NBWireBuilder expected;
    expected.Long(1).Long(3).Long(0).Long(0).Long(0).Text("").Text("").Byte(0).Byte(0);
    EXPECT_EQ(NBBodyBytes(buffer), expected.Bytes());

    CSCMExpandedNBDefectRecordList read;
    buffer.RewindToBody();
    ASSERT_TRUE(read.ReadFromReqBuffer(buffer));
    ASSERT_EQ(read.GetEntryCount(), 1);
    EXPECT_EQ(read.GetAt(1)->GetRecordID(), 3);
}

// ---- filters offered

TEST(SCMSessionFilters, OffersSharedFiltersAndTheUsersOwnInProjectOrder) {
    CFilterBaseList filters;
    struct ColumnCase {
        int32_t id;
        const char* name;
        int32_t owner;
        int16_t access;
    };
    const ColumnCase columnCases[] = {
        {1, "Everyone", 2, kFilterSharedWithEveryone},
        {2, "Other's private", 2, kFilterPrivate},
        {3, "Users", 2, kFilterSharedWithUsers},
        {4, "Other's for customers", 2, kFilterSharedWithCustomers},
        {5, "My private", 7, kFilterPrivate},
        {6, "My for customers", 7, kFilterSharedWithCustomers},
    };
    for (const ColumnCase& s : columnCases) {
        auto* filter = new CFilterBase;
        filter->SetRecordID(s.id);
        filter->SetName(s.name);
        filter->SetOwnerId(s.owner);
        filter->SetAccessStat(s.access);
        filters.AddItem(filter);
    }
    CSCMNBDefectFilterList offered;
    offered.FillOffered(filters, 7);
    // The project's list keeps its own (name) order, which the offer follows.
    std::vector<int32_t> expected;
    for (ArrayIndexT i = 1; i <= filters.GetCount(); ++i) {
        const int32_t id = filters.PtrAt<CFilterBase>(i)->GetRecordID();
        if (id == 1 || id == 3 || id == 5 || id == 6) {
            expected.push_back(id);
        }
    }
    std::vector<int32_t> ids;
    for (int32_t i = 1; i <= offered.GetEntryCount(); ++i) {
        ids.push_back(offered.GetAt(i)->GetFilterID());
        EXPECT_EQ(Text(offered.GetAt(i)->GetName()), columnCases[ids.back() - 1].name);
    }
    EXPECT_EQ(ids, expected);
}

// ---- column settings

TEST(SCMSessionColumns, WritesTheWireLayoutAndReadsItBack) {
    CSCMNBDefectColumnUserSettings settings;
    settings.SetSortColumnLabel("Summary");
    settings.SetSortOrder(2);
    settings.AddColumn(std::make_unique<CSCMNBDefectColumn>("Number", 40));
    settings.AddColumn(std::make_unique<CSCMNBDefectColumn>("Summary", 0xFFFF));
    settings.SetNumberColumnLabel("Number");

    NBWireBuilder expected;
    expected.Text("Summary").Short(2).Long(2).Text("Number").Short(40).Text("Summary").Short(-1);
    expected.Text("Number");
    ASSERT_EQ(ScmWritten(settings), expected.Bytes());

    CSCMNBDefectColumnUserSettings read;
    read.AddColumn(std::make_unique<CSCMNBDefectColumn>("Held", 10));
    CNBReqBuffer buffer;
    expected.LoadInto(buffer);
    ASSERT_TRUE(read.ReadMembersFromReqBuffer(buffer));
    EXPECT_EQ(Text(read.GetSortColumnLabel()), "Summary");
    EXPECT_EQ(read.GetSortOrder(), 2);
    ASSERT_EQ(read.GetColumns().GetEntryCount(), 3);
    EXPECT_EQ(read.GetColumns().GetAt(3)->GetWidth(), 0xFFFF);
    EXPECT_EQ(Text(read.GetNumberColumnLabel()), "Number");

    // A label longer than the message refuses the whole read and adds nothing.
    NBWireBuilder cut;
    cut.Text("Summary").Short(2).Long(2).Text("Number").Short(40).Long(500).Text("x");
    cut.LoadInto(buffer);
    CSCMNBDefectColumnUserSettings refused;
    EXPECT_FALSE(refused.ReadMembersFromReqBuffer(buffer));
    EXPECT_EQ(refused.GetColumns().GetEntryCount(), 0);
    EXPECT_EQ(refused.GetSortOrder(), 1);
}

TEST(SCMSessionColumns, FillsEveryColumnFromTheListWindow) {
    NBTestProject project;
    CListWindowAttribute window;
    window.SetSortOrder(2);
    // Twelve columns: rows carry ten texts, the settings all twelve.
    const int32_t fields[] = {1, 2, 6, 4, 5, 3, 4, 5, 3, 4, 5, 301};
    for (int32_t field : fields) {
        window.GetColumnAttributeList().AddColumn(field, field == 2 ? 0 : 90);
    }

    struct Case {
        const char* name;
        int32_t sortField;
        const char* sortLabel;
        int16_t sortOrder;
    };
    const Case cases[] = {
        {"sort field is a column", 2, "Summary", 2},
        {"sort field is not a column", 9, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window.SetPrimarySortField(c.sortField);
        CSCMNBDefectColumnUserSettings settings;
        settings.FillFromListWindow(window, project.lookup);
        const CSCMNBDefectColumnList& columns = settings.GetColumns();
        ASSERT_EQ(columns.GetEntryCount(), 12);
        EXPECT_EQ(Text(columns.GetAt(1)->GetLabel()), "Number");
        EXPECT_EQ(Text(columns.GetAt(2)->GetLabel()), "Summary");
        EXPECT_EQ(Text(columns.GetAt(12)->GetLabel()), "Platform");
        EXPECT_EQ(columns.GetAt(2)->GetWidth(), kSCMDefaultColumnWidth);
        EXPECT_EQ(columns.GetAt(1)->GetWidth(), 90);
        EXPECT_EQ(Text(settings.GetSortColumnLabel()), c.sortLabel);
        EXPECT_EQ(settings.GetSortOrder(), c.sortOrder);
        EXPECT_EQ(Text(settings.GetNumberColumnLabel()), "Number");
    }

    CNBStringList labels;
    CSCMNBDefectColumnUserSettings::FillColumnLabels(labels, window.GetColumnAttributeList(),
                                                     project.lookup);
    ASSERT_EQ(labels.GetCount(), 12u);
    EXPECT_EQ(Text(*labels.GetAt(2)), "Summary");
    EXPECT_EQ(Text(*labels.GetAt(12)), "Platform");
}

// ---- renamable fields

TEST(SCMSessionRenamable, TakesTheProjectsLabelsAndLeavesMissingOnesEmpty) {
    NBTestProject project;
    CSCMNBDefectRenamableFields fields;
    fields.FillFromLookup(project.lookup);
    EXPECT_EQ(Text(fields.GetSummaryLabel()), "Summary");
    EXPECT_EQ(Text(fields.GetDescriptionLabel()), "Description");
    EXPECT_EQ(ScmWritten(fields), NBWireBuilder().Text("Summary").Text("Description").Bytes());

    auto labels = std::make_unique<CFieldDisplayNameList>();
    labels->AddLabel(26007, "Title");
    project.lookup.SetLabels(labels.release(), true);
    CSCMNBDefectRenamableFields renamed;
    renamed.FillFromLookup(project.lookup);
    EXPECT_EQ(Text(renamed.GetSummaryLabel()), "Title");
    EXPECT_TRUE(renamed.GetDescriptionLabel().IsEmpty());
}

// ---- fix-event form

TEST(SCMSessionFixEvent, OfferedOnlyWithTheOptionAndARealDefinition) {
    struct Case {
        bool include;
        int32_t id;
        bool offered;
    };
    const Case cases[] = {
        {true, 2, true}, {false, 2, false}, {true, 0, false}, {true, -1, false}, {true, 99, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        CNBDbOptions options;
        options.SetFlag(kOptIncludeFixEvent, c.include);
        options.SetNumber(kOptFixEventId, c.id);
        EXPECT_EQ(CSCMNBProDefectEvent::IsOffered(options), c.offered);
        NBTestProject project;
        CSCMNBProDefectEvent form;
        CHVDateTime now;
        CHVDate today;
        EXPECT_EQ(form.FillForUser(project.lookup, options, 1, nullptr, now, today), c.offered);
        if (!c.offered) {
            EXPECT_EQ(form.GetEventDefinitionID(), 0);
        }
        if (c.id == 99) {
            // A definition the workflow lacks: named so, and no event prepared.
            EXPECT_EQ(Text(form.GetEventName()), "Unknown Event");
            EXPECT_EQ(form.GetEvent(), nullptr);
            EXPECT_EQ(form.GetEventDefinitionID(), 99);
        }
    }
}

TEST(SCMSessionFixEvent, FormWithoutMembersWritesZeroFlagsAndReadingItDeletesThem) {
    CSCMNBProDefectEvent form;
    form.SetEventDefinitionID(2);
    form.SetEventName("Close");
    form.GetUsers().InsertItem(-1, 1, "Ada");
    form.SetAssignmentEffect(3);
    form.SetTimeTracked(true);
    form.SetCustomFieldsLabel("Custom Fields");

    NBWireBuilder expected;
    expected.Long(2).Text("Close").Long(0).Long(0).Long(0);
    expected.Long(1).Long(-1).Long(1).Text("Ada");  // users
    expected.Short(3).Byte(1).Byte(0);
    expected.Long(0).Long(-1);  // versions
    expected.Long(0).Long(-1);  // resulting states
    expected.Text("Custom Fields");
    ASSERT_EQ(ScmWritten(form), expected.Bytes());

    CSCMNBProDefectEvent read;
    read.SetEvent(std::make_unique<CDefectEvent>());
    read.SetFieldSecurity(std::make_unique<CFieldSecurityList>());
    CNBReqBuffer buffer;
    expected.LoadInto(buffer);
    ASSERT_TRUE(read.ReadMembersFromReqBuffer(buffer));
    EXPECT_EQ(read.GetEvent(), nullptr);
    EXPECT_EQ(read.GetFieldSecurity(), nullptr);
    EXPECT_EQ(read.GetEventDefinitionID(), 2);
    EXPECT_EQ(read.GetAssignmentEffect(), 3);
    EXPECT_TRUE(read.IsTimeTracked());
    EXPECT_EQ(Text(read.GetCustomFieldsLabel()), "Custom Fields");
}

TEST(SCMSessionFixEvent, FilledFormCarriesEveryMemberThroughTheWire) {
    NBTestProject project;
    CNBDbOptions options;
    options.SetFlag(kOptIncludeFixEvent, true);
    options.SetNumber(kOptFixEventId, 1);
    CFieldSecurityList groupSecurity;
    groupSecurity.SetAccessLevel(5, kFieldSecurityEdit, kFieldAccessHidden);
    CSCMNBProDefectEvent form;
    CHVDateTime now;
    CHVDate today;
    ASSERT_TRUE(form.FillForUser(project.lookup, options, 1, &groupSecurity, now, today));
    EXPECT_EQ(Text(form.GetEventName()), "Assign");
    ASSERT_NE(form.GetEvent(), nullptr);
    EXPECT_EQ(form.GetEvent()->GetEventDefinitionID(), 1);
    ASSERT_NE(form.GetEventFields(), nullptr);
    EXPECT_EQ(form.GetEventFields()->GetCount(), 1u);
    EXPECT_TRUE(form.GetEventFields()->m_bOwnsItems);
    ASSERT_NE(form.GetFieldSecurity(), nullptr);
    EXPECT_NE(form.GetFieldSecurity(), &groupSecurity);
    EXPECT_EQ(form.GetAssignmentEffect(), 1);
    EXPECT_GT(form.GetUsers().GetCount(), 0);
    EXPECT_GT(form.GetVersions().GetCount(), 0);
    EXPECT_GT(form.GetResultingStates().GetCount(), 0);
    EXPECT_EQ(Text(form.GetCustomFieldsLabel()), "Custom Fields");

    const std::vector<uint8_t> bytes = ScmWritten(form);
    CSCMNBProDefectEvent read;
    CNBReqBuffer buffer;
    NBWireBuilder().Append(bytes).LoadInto(buffer);
    ASSERT_TRUE(read.ReadMembersFromReqBuffer(buffer));
    EXPECT_EQ(buffer.GetRemaining(), 0);
    ASSERT_NE(read.GetEvent(), nullptr);
    ASSERT_NE(read.GetEventFields(), nullptr);
    ASSERT_NE(read.GetFieldSecurity(), nullptr);
    EXPECT_EQ(read.GetFieldSecurity()->GetAccessLevel(5, kFieldSecurityEdit), kFieldAccessHidden);
    EXPECT_EQ(ScmWritten(read), bytes);
}

TEST(SCMSessionFixEvent, UnknownPresentFlagRefusesTheForm) {
    CSCMNBProDefectEvent form;
    form.SetEvent(std::make_unique<CDefectEvent>());
    CNBReqBuffer buffer;
    NBWireBuilder().Long(2).Text("Close").Long(2).LoadInto(buffer);
    EXPECT_FALSE(form.ReadMembersFromReqBuffer(buffer));
    EXPECT_EQ(form.GetEvent(), nullptr);
    EXPECT_EQ(form.GetEventDefinitionID(), 0);
    EXPECT_TRUE(form.GetEventName().IsEmpty());
}

}  // namespace
