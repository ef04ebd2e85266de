#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/time/time_zone_test_support.h"
#include "model/defects/defect.h"
#include "model/events/defect_event.h"
#include "model/fields/field_security.h"
#include "model/items/defect_hyperlink.h"
#include "model/items/file_attachment.h"
#include "model/items/reported_by.h"
#include "model/lookup/lookup_test_support.h"
#include "tests/support/temp_folder.h"

namespace {

using nb_lookup_test::AddTestField;

// Event 1 Assign (assigns, one state) and 3 Resolve (-> 2 or 3, time,
// release notes) carry the fixed fields 1..7; Resolve adds 301 Cause
// (pop-up), 305 Due (date) and 306 Seen (date and time).
constexpr int32_t kRowAssign = 1, kRowClose = 2, kRowResolve = 3;
const char* const kRowFixedLabels[] = {"",      "By",    "Date",     "Notes",
                                       "Hours", "State", "Assigned", "Release"};

struct RowTextProject {
    nb_lookup_test::NBTestProject p;

    RowTextProject() {
        CEventDefinition* resolve = p.workflow.Event(kRowResolve, "Resolve", {2, 3});
        resolve->SetTimeTracking(true);
        resolve->SetIncludeInReleaseNotes(true);
        auto* fields = new CNBFieldDefinitionList;
        for (int32_t definition : {kRowAssign, kRowResolve}) {
            for (int16_t n = 1; n <= 7; ++n) {
                AddTestField(*fields, definition * 100 + n, definition, n, "", kRowFixedLabels[n],
                             kRowFixedLabels[n], kFieldControlNone, kFieldValueText, n);
            }
        }
        CNBFieldDefinition* cause =
            AddTestField(*fields, 8301, kRowResolve, 301, "CAUS", "Cause", "Cause",
                         kFieldControlPopup, kFieldValueInteger, 1);
        cause->CreateItemList();
        cause->AddPopupItem(new CFieldItemName("Typo", 1, 1));
        AddTestField(*fields, 8305, kRowResolve, 305, "DUE", "Due", "Due", kFieldControlDate,
                     kFieldValueText, 2);
        AddTestField(*fields, 8306, kRowResolve, 306, "SEEN", "Seen", "Seen", kFieldControlDate,
                     kFieldValueDateTime, 3);
        p.lookup.SetFieldDefinitions(fields, true);
    }
    const CWorkflow* Workflow() { return &p.workflow.Workflow(); }
};

class EventRowTextTest : public ::testing::Test {
protected:
    std::string Text(const CDefectEvent& event, const CFieldSecurityList* security = nullptr) {
        CNBString text;
        event.FormatEventText(text, &project.p.lookup, security, project.Workflow());
        return text.GetText();
    }
    void Hide(int32_t definition, int32_t number) {
        security.SetAccessLevel(MakeFieldKey(definition, number), kFieldSecurityEdit,
                                kFieldAccessHidden);
    }

    RowTextProject project;
    CFieldSecurityList security;
};

TEST_F(EventRowTextTest, FixedFieldsAndOverride) {
    struct Case {
        const char* name;
        void (*set)(CDefectEvent&);
        const char* expected;
    };
    const Case cases[] = {
        {"unknown definition", [](CDefectEvent& e) { e.SetEventDefinitionID(77); },
         "Undefined event type"},
        {"one state, nothing assigned", [](CDefectEvent&) {}, ""},
        {"assigned users",
         [](CDefectEvent& e) {
             e.AddAssignedUser(2);
             e.AddAssignedUser(1);
         },
         " Assigned: Bob Stone; Ada Lovelace"},
        {"override by a user without a name",
         [](CDefectEvent& e) {
             e.SetOverrideWorkflow(true);
             e.SetOverrideUserID(99);
         },
         "OVERRIDE; by: Unknown; "},
        {"override by a known user",
         [](CDefectEvent& e) {
             e.SetOverrideWorkflow(true);
             e.SetOverrideUserID(2);
         },
         "OVERRIDE; by: Bob Stone; "},
        {"time 1.5 and state of several",
         [](CDefectEvent& e) {
             e.SetEventDefinitionID(kRowResolve);
             e.SetTimeSpent(1.5);
             e.SetResultingState(3);
             e.SetReleaseVersion("2.0");
         },
         " Hours: 1.5 State: Closed Release: 2.0 Cause: <not set> Due:  Seen: "},
        // -1 is "not entered": the label stays.
        {"time not set",
         [](CDefectEvent& e) {
             e.SetEventDefinitionID(kRowResolve);
             e.SetTimeSpent(-1.0);
             e.SetResultingState(2);
         },
         " Hours:  State: Assigned Release:  Cause: <not set> Due:  Seen: "},
        {"whole hours",
         [](CDefectEvent& e) {
             e.SetEventDefinitionID(kRowResolve);
             e.SetTimeSpent(2.0);
             e.SetResultingState(2);
         },
         " Hours: 2 State: Assigned Release:  Cause: <not set> Due:  Seen: "},
        // A system event names its state even with a single resulting state.
        {"system event",
         [](CDefectEvent& e) {
             e.SetUserID(kEventUserSystem);
             e.SetResultingState(2);
         },
         " State: Assigned"},
    };
    for (const Case& c : cases) {
        CDefectEvent event;
        event.SetEventDefinitionID(kRowAssign);
        event.SetUserID(1);
        c.set(event);
        EXPECT_EQ(Text(event), c.expected) << c.name;
    }
}

TEST_F(EventRowTextTest, HiddenFieldsAreLeftOut) {
    CDefectEvent event;
    event.SetEventDefinitionID(kRowResolve);
    event.SetOverrideWorkflow(true);
    event.SetOverrideUserID(1);
    event.SetTimeSpent(3.25);
    event.SetResultingState(3);
    event.SetReleaseVersion("2.0");
    event.SetCustomFieldInt(&project.p.lookup, 301, 1);
    Hide(kRowResolve, kEventFieldBy);
    Hide(kRowResolve, kEventFieldResultingState);
    Hide(kRowResolve, 301);
    // Another definition's hidden fields change nothing here.
    Hide(kRowAssign, kEventFieldHours);
    EXPECT_EQ(Text(event, &security), "OVERRIDE;  Hours: 3.25 Release: 2.0 Due:  Seen: ");
}

TEST_F(EventRowTextTest, CustomFieldValues) {
    CNBScopedTimeZone zone("UTC0");
    CDefectEvent event;
    event.SetEventDefinitionID(kRowResolve);
    event.SetResultingState(2);
    const CHVLookup* lookup = &project.p.lookup;
    CCustomValueList& values = event.GetCustomValueList();
    const std::string fixed = " Hours:  State: Assigned Release: ";

    EXPECT_EQ(Text(event), fixed + " Cause: <not set> Due:  Seen: ");

    event.SetCustomFieldInt(lookup, 301, 1);
    values.SetValue(8305, "2026061000:00:00");
    values.SetValue(8306, "2026061017:30:00");
    struct Case {
        int16_t mode;
        int32_t offset;
        const char* seen;
    };
    // Mode 0 converts to the computer's zone (UTC here), 1 shows the value
    // as stored, any other adds the lookup's offset.
    const Case cases[] = {
        {CHVLookup::kTimeModeLocal, 0, "6/10/2026 5:30 PM"},
        {CHVLookup::kTimeModeNone, -18000, "6/10/2026 5:30 PM"},
        {CHVLookup::kTimeModeFixedOffset, -18000, "6/10/2026 12:30 PM"},
    };
    for (const Case& c : cases) {
        project.p.lookup.SetTimeZone(c.mode, c.offset);
        EXPECT_EQ(Text(event), fixed + " Cause: Typo Due: 6/10/2026 Seen: " + c.seen) << c.mode;
    }
    {
        CNBScopedTimeZone berlin("CET-1CEST,M3.5.0,M10.5.0/3");
        project.p.lookup.SetTimeZone(CHVLookup::kTimeModeLocal, 0);
        EXPECT_EQ(Text(event), fixed + " Cause: Typo Due: 6/10/2026 Seen: 6/10/2026 7:30 PM");
    }

    // An item the list no longer has, and dates that do not parse.
    event.SetCustomFieldInt(lookup, 301, 9);
    values.SetValue(8305, "June 10");
    values.SetValue(8306, "");
    EXPECT_EQ(Text(event), fixed + " Cause: <not set> Due:  Seen: ");
}

// ---------------------------------------------------------------- missing files

class MissingAttachmentFilesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_temp.Ok()); }

    // A new attachment; with present set its local file exists.
    std::unique_ptr<CFileAttachment> Upload(const char* name, bool present) {
        const std::string path = m_temp.Root() + "/" + name;
        if (present) {
            std::ofstream(path) << "x";
        }
        auto attachment = std::make_unique<CFileAttachment>();
        attachment->SetLocalPath(path.c_str());
        return attachment;
    }
    std::unique_ptr<CFileAttachment> Stored(const char* name) {
        auto attachment = Upload(name, false);
        attachment->SetArchiveFile("A0001.dat");
        return attachment;
    }
    std::unique_ptr<CFileAttachment> Deleted(const char* name) {
        auto attachment = Upload(name, false);
        attachment->SetDeleted(true);
        return attachment;
    }
    CReportedByRecord& AddRecord() {
        issue.AddReportedByRecord(std::make_unique<CReportedByRecord>(), true);
        return *issue.GetReportedByRecord(issue.GetReportedByCount());
    }
    CDefectEvent& AddEvent() {
        issue.AddEvent(std::make_unique<CDefectEvent>(), true, nullptr);
        return *issue.GetEvent(issue.GetEventCount());
    }

    NBTempFolder m_temp;
    CDefect issue;
};

TEST_F(MissingAttachmentFilesTest, NothingNewAndMissingGivesTrueAndNoText) {
    CReportedByRecord& record = AddRecord();
    record.AddFileAttachment(Stored("kept.log"));
    record.AddFileAttachment(Deleted("gone.log"));
    record.AddFileAttachment(Upload("here.log", true));
    AddEvent().AddFileAttachment(Stored("event.log"));
    CNBString text("left over");
    CMissingAttachmentFileList missing;
    EXPECT_TRUE(issue.ListMissingAttachmentFiles(text, &missing));
    EXPECT_STREQ(text.GetText(), "");
    EXPECT_TRUE(missing.empty());
}

TEST_F(MissingAttachmentFilesTest, IssueListsRecordsThenEventsEachEndingOnItsOwn) {
    AddRecord().AddFileAttachment(Upload("present.txt", true));
    CReportedByRecord& second = AddRecord();
    second.AddFileAttachment(Upload("a.log", false));
    second.AddFileAttachment(Stored("stored.log"));
    second.AddFileAttachment(Upload("b.log", false));
    AddEvent();
    CDefectEvent& event = AddEvent();
    event.AddFileAttachment(Upload("c.log", false));
    // A new attachment without a local path has nothing to upload either.
    event.AddFileAttachment(std::make_unique<CFileAttachment>());
    event.GetFileAttachment(2)->SetFileName("d.log");

    CNBString text;
    CMissingAttachmentFileList missing;
    EXPECT_FALSE(issue.ListMissingAttachmentFiles(text, &missing));
    EXPECT_STREQ(text.GetText(),
                 "The following files do not exist:\r\n"
                 "b.log, \r\na.log.\r\n"
                 "d.log, \r\nc.log.\r\n"
                 "Do you want to save without these attachments?");
    const int32_t dfct = kItemKindDefect, devt = kItemKindDefectEventLoad;
    ASSERT_EQ(missing.size(), 4u);
    const CMissingAttachmentFile expected[] = {
        {2, 3, 0, dfct}, {2, 1, 0, dfct}, {2, 2, 0, devt}, {2, 1, 0, devt}};
    for (size_t i = 0; i < missing.size(); ++i) {
        EXPECT_EQ(missing[i].ownerIndex, expected[i].ownerIndex) << i;
        EXPECT_EQ(missing[i].attachmentIndex, expected[i].attachmentIndex) << i;
        EXPECT_EQ(missing[i].reserved, 0) << i;
        EXPECT_EQ(missing[i].ownerKind, expected[i].ownerKind) << i;
    }
    // Without a list the text is the same.
    CNBString again;
    EXPECT_FALSE(issue.ListMissingAttachmentFiles(again, nullptr));
    EXPECT_STREQ(again.GetText(), text.GetText());
}

TEST_F(MissingAttachmentFilesTest, EventsOnlyAndEventAlone) {
    AddRecord().AddFileAttachment(Upload("fine.txt", true));
    AddEvent().AddFileAttachment(Upload("only.log", false));
    CNBString text;
    EXPECT_FALSE(issue.ListMissingAttachmentFiles(text, nullptr));
    EXPECT_STREQ(text.GetText(),
                 "The following files do not exist:\r\nonly.log.\r\n"
                 "Do you want to save without these attachments?");

    CDefectEvent alone;
    alone.AddFileAttachment(Upload("one.log", false));
    CNBString own;
    CMissingAttachmentFileList missing;
    EXPECT_FALSE(alone.ListMissingAttachmentFiles(own, &missing, 1));
    EXPECT_STREQ(own.GetText(),
                 "The following files do not exist:\r\none.log.\r\n"
                 "Do you want to save without these attachments?");
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0].ownerIndex, 1);
    EXPECT_EQ(missing[0].attachmentIndex, 1);
    EXPECT_EQ(missing[0].ownerKind, kItemKindDefectEventLoad);

    // An event with nothing missing leaves an empty text empty.
    CDefectEvent fine;
    fine.AddFileAttachment(Upload("there.log", true));
    CNBString none;
    EXPECT_TRUE(fine.ListMissingAttachmentFiles(none, nullptr, 1));
    EXPECT_STREQ(none.GetText(), "");
}

// ---------------------------------------------------------------- fixed texts

TEST(ClientRecordTexts, HyperlinkColumnTitlesAndNameTooLong) {
    const char* const titles[] = {"Not Displayed", "Not Displayed", "Notify Date", "User",
                                  "Hyperlink ID",  "Times Used",    "Last Used",   "Not Displayed"};
    for (int32_t column = 0; column < 8; ++column) {
        EXPECT_STREQ(CDefectHyperlinkList::GetColumnTitle(column), titles[column]) << column;
    }
    EXPECT_STREQ(CDefectHyperlinkList::GetColumnTitle(-1), "Not Displayed");

    CNBString message("old");
    const char* answer = GetAttachmentNameTooLongMessage(&message);
    EXPECT_EQ(answer, message.GetText());
    EXPECT_STREQ(answer,
                 "The maximum filename length for attachments is 157 characters. Please shorten "
                 "the filename.");
    EXPECT_STREQ(GetAttachmentNameTooLongMessage(nullptr), "");
}

}  // namespace
