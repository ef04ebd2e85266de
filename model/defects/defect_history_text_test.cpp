/*
 * Compares two states of one issue, and merges one issue into another, checking the resulting
 * texts against exact strings. The fixture fills before and after with the same stored issue, a
 * test alters one or both, and ChangeText and Summary then compare them. ChangeText hands back the
 * text, the field keys and a flag for record changes, while Summary writes history events into
 * after, so its effect stays for later steps of the same test. The derived merge fixture adds a
 * source issue that is merged into after. Expected names and labels depend on the ids set up in
 * the shared project.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/files/mem_file.h"
#include "model/defects/defect.h"
#include "model/defects/defect_test_support.h"
#include "model/events/defect_event.h"
#include "model/items/defect_history_event.h"
#include "model/items/file_attachment.h"
#include "model/items/reported_by.h"
#include "model/items/scc_file_record.h"
#include "model/lookup/lookup_test_support.h"

namespace {

// Lookup users: 1 "Ada Lovelace", 2 "Bob Stone"; prio 1 "High" 2 "Low";
// events 1 "Assign", 2 "Close"; custom 301 pop-up "Platform", 302 check box
// "Regression", 303 date "Due Date", 305 edit "Notes2".
class DefectHistoryTextTest : public ::testing::Test {
protected:
    // The time zone mode must be set before a test formats a time, because kWhenText spells out
    // the unconverted value of when. Both issues get identical content, so a difference in a
    // result comes from what the test itself changed.
    DefectHistoryTextTest() {
        project.lookup.SetTimeZone(CHVLookup::kTimeModeNone, 0);
        FillStored(before);
        FillStored(after);
        when.SetDateTime(2026, 6, 5, 14, 30, 0);
    }

    // A stored issue: one reported-by record with one attachment, one event.
    static void FillStored(CDefect& issue) {
        // Both sides need the same record ids, since reports and events are paired by them. An id
        // found only in before reads as a deletion and one found only in after as an addition, as
        // event 702 shows in EventChanges.
        issue.SetRecordID(100);
        issue.SetDefectNum(7);
        issue.SetSummary("Crash on save");
        issue.SetPriorityID(1);
        issue.SetEnteredByID(1);
        issue.SetDateEntered(CHVDate(2026, 6, 1));
        auto record = std::make_unique<CReportedByRecord>();
        record->SetRecordID(501);
        record->SetFoundByID(1);
        record->SetDateFound(CHVDate(2026, 6, 1));
        record->SetVersionFound("1.10");
        record->SetDescription("Crash");
        record->AddFileAttachment(Attachment(601, "log.txt"));
        // The issue takes ownership here, so the record has to be complete before the move; the
        // local pointer is null afterwards.
        issue.AddReportedByRecord(std::move(record), true);
        issue.AddEvent(Event(701, 1, 2, CHVDate(2026, 6, 2), "go"), true, nullptr);
    }

    // The factories return unique pointers that the callers move into an issue or a report. Tests
    // pass -1 as the id for an item that has not been stored yet, and a positive id for one that
    // has.
    static std::unique_ptr<CFileAttachment> Attachment(int32_t id, const char* name) {
        auto attachment = std::make_unique<CFileAttachment>();
        attachment->SetRecordID(id);
        attachment->SetFileName(name);
        return attachment;
    }

    static std::unique_ptr<CDefectEvent> Event(int32_t id, int32_t definition, int32_t user,
                                               const CHVDate& date, const char* notes) {
        auto event = std::make_unique<CDefectEvent>();
        event->SetRecordID(id);
        event->SetEventDefinitionID(definition);
        event->SetUserID(user);
        event->SetDate(date);
        event->SetNotes(notes);
        return event;
    }

    static std::unique_ptr<SCCFileRecord> File(int32_t id, const char* name, const char* revision) {
        auto file = std::make_unique<SCCFileRecord>();
        file->SetRecordID(id);
        file->SetFileName(name);
        file->SetRevisionFixed(revision);
        return file;
    }

    // Runs the text comparison from before to after without altering either issue's fields. Both
    // out parameters are optional; a test that cares only about the text passes none.
    std::string ChangeText(bool* changedRecords = nullptr, std::vector<int32_t>* keys = nullptr) {
        // Starting with leftover content proves that the builder clears its output: an unchanged
        // pair must come back as an empty string, not as this word.
        CNBString text("stale");
        bool flag = false;
        CAdvDynamicArray changed(4);
        const bool answer = CDefect::BuildDefectChangeText(
            &project.lookup, before, after, text, &project.workflow.Workflow(), flag, &changed);
        // Ties the return value to the text for each test that uses this helper: true exactly when
        // something was written.
        EXPECT_EQ(answer, !text.IsEmpty());
        if (changedRecords) {
            *changedRecords = flag;
        }
        if (keys) {
            // Tests reuse one vector over several calls, so keys from an earlier call must not
            // remain.
            keys->clear();
            // The array counts from 1, so the loop runs up to and including GetCount().
            for (ArrayIndexT i = 1; i <= changed.GetCount(); ++i) {
                keys->push_back(changed.GetValue(i));
            }
        }
        return text.GetText();
    }

    static std::vector<std::string> History(const CDefect& issue) {
        std::vector<std::string> texts;
        // History events are numbered from 1 as well, in the order in which they were added.
        for (int32_t i = 1; i <= issue.GetHistoryEventCount(); ++i) {
            texts.push_back(issue.GetHistoryEvent(i)->GetText().GetText());
        }
        return texts;
    }

    // The summary call takes the new issue first and the old one second, the reverse of the text
    // call. It rebuilds the history of after from that of before and then appends the new events,
    // so calling it twice in one test does not pile up entries. The events are stamped with user 2
    // and the time in when.
    std::vector<std::string> Summary(bool logFieldChanges = true) {
        EXPECT_TRUE(CDefect::BuildDefectChangeSummary(&project.lookup, after, before, 2, when,
                                                      logFieldChanges,
                                                      &project.workflow.Workflow()));
        return History(after);
    }

    // How the lookup shows `when` (no time-zone conversion).
    const std::string kWhenText = "6/5/2026 2:30 PM";
    // Owns the lookup and the workflow that the tests pass by pointer, so it has to live as long
    // as the fixture.
    nb_lookup_test::NBTestProject project;
    CDefect before;
    CDefect after;
    CHVDateTime when;
};

TEST_F(DefectHistoryTextTest, UnchangedIssueGivesNoTextAndNoHistory) {
    // Starts as true so that the later check for false can only pass if the helper wrote its
    // answer.
    bool flag = true;
    std::vector<int32_t> keys;
    EXPECT_EQ(ChangeText(&flag, &keys), "");
    EXPECT_FALSE(flag);
    EXPECT_TRUE(keys.empty());
    // The summary call still reports success when nothing differs; the helper expects true even
    // though no history event is added.
    EXPECT_TRUE(Summary().empty());
}

TEST_F(DefectHistoryTextTest, FieldChangeLinesAndKeys) {
    // One altered field per row, with the three results it must lead to: the text line, the
    // changed field keys and the labels in the history event. For a custom field the key is the id
    // of the field itself, such as 301.
    struct Case {
        const char* name;
        std::function<void(CDefect&)> change;
        const char* text;
        std::vector<int32_t> keys;
        // The labels of the history event, empty for none.
        const char* history;
    };
    // Some rows pin down what counts as a change. Product 9 does not exist, so both sides print as
    // not set, yet the line appears because the ids 0 and 9 differ. A check box going from empty
    // to N yields nothing, as both mean No, while empty to Y is reported. A new defect number
    // yields a key but neither text nor history.
    const Case cases[] = {
        {"priority",
         [](CDefect& d) { d.SetPriorityID(2); },
         "Priority: [High] to [Low]\r\n",
         {5},
         "Priority"},
        {"type from none",
         [](CDefect& d) { d.SetTypeID(1); },
         "Type: [<not set>] to [Bug]\r\n",
         {4},
         "Type"},
        {"missing item",
         [](CDefect& d) { d.SetProductID(9); },
         "Product: [<not set>] to [<not set>]\r\n",
         {3},
         "Product"},
        {"component",
         [](CDefect& d) { d.SetComponentID(2); },
         "Component: [<not set>] to [Server]\r\n",
         {24},
         "Component"},
        {"disposition",
         [](CDefect& d) { d.SetDispositionID(1); },
         "Disposition: [<not set>] to [Fixed]\r\n",
         {43},
         "Disposition"},
        {"reference",
         [](CDefect& d) { d.SetReference("R-1"); },
         "Reference: [] to [R-1]\r\n",
         {25},
         "Reference"},
        {"severity",
         [](CDefect& d) { d.SetSeverityID(1); },
         "Severity: [<not set>] to [Crash]\r\n",
         {33},
         "Severity"},
        {"entered by",
         [](CDefect& d) { d.SetEnteredByID(2); },
         "Entered by: [Ada Lovelace] to [Bob Stone]\r\n",
         {28},
         "Entered by"},
        {"date entered",
         [](CDefect& d) { d.SetDateEntered(CHVDate(2026, 6, 3)); },
         "Date Entered: [6/1/2026] to [6/3/2026]\r\n",
         {27},
         "Date Entered"},
        {"date entered cleared",
         [](CDefect& d) { d.ClearDateEntered(); },
         "Date Entered: [6/1/2026] to [<not set>]\r\n",
         {27},
         "Date Entered"},
        {"summary",
         [](CDefect& d) { d.SetSummary("Crash on load"); },
         "Summary: [Crash on save] to [Crash on load]\r\n",
         {2},
         "Summary"},
        {"workaround",
         [](CDefect& d) { d.SetWorkaround("Restart"); },
         "Workaround: [] to [Restart]\r\n",
         {55},
         "Workaround"},
        {"number: key only", [](CDefect& d) { d.SetDefectNum(8); }, "", {1}, ""},
        {"custom pop-up",
         [](CDefect& d) { d.GetCustomValueList()->SetValue(301, "2"); },
         "Platform: [] to [Windows]\r\n",
         {301},
         "Platform"},
        {"check box empty to No",
         [](CDefect& d) { d.GetCustomValueList()->SetValue(302, "N"); },
         "",
         {},
         ""},
        {"check box to Yes",
         [](CDefect& d) { d.GetCustomValueList()->SetValue(302, "Y"); },
         "Regression: [] to [Yes]\r\n",
         {302},
         "Regression"},
        {"date field empty to empty",
         [](CDefect& d) { d.GetCustomValueList()->SetValue(303, ""); },
         "",
         {},
         ""},
        {"edit field",
         [](CDefect& d) { d.GetCustomValueList()->SetValue(305, "x"); },
         "Notes2: [] to [x]\r\n",
         {305},
         "Notes2"},
        // Pop-ups first, then reference .. date entered, summary, workaround.
        {"order",
         [](CDefect& d) {
             // The setters run in a different order from the expected output, which shows that the
             // builders use their own order. The two results also differ from each other: the text
             // starts with Type and has Summary fourth, while the history event starts with
             // Summary and puts Disposition before Type.
             d.SetWorkaround("W");
             d.SetSummary("S");
             d.SetSeverityID(1);
             d.SetDispositionID(1);
             d.SetTypeID(2);
         },
         "Type: [<not set>] to [Feature]\r\nDisposition: [<not set>] to [Fixed]\r\n"
         "Severity: [<not set>] to [Crash]\r\nSummary: [Crash on save] to [S]\r\n"
         "Workaround: [] to [W]\r\n",
         {4, 43, 33, 2, 55},
         "Summary, Disposition, Type, Severity, Workaround"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh issue per row keeps one row's change, and the history written below, out of the
        // next row. The fixture's before serves as the old side throughout.
        CDefect changed;
        FillStored(changed);
        c.change(changed);
        CNBString text;
        bool flag = false;
        CAdvDynamicArray keys(4);
        CDefect::BuildDefectChangeText(&project.lookup, before, changed, text,
                                       &project.workflow.Workflow(), flag, &keys);
        EXPECT_EQ(std::string(text.GetText()), c.text);
        std::vector<int32_t> got;
        for (ArrayIndexT i = 1; i <= keys.GetCount(); ++i) {
            got.push_back(keys.GetValue(i));
        }
        EXPECT_EQ(got, c.keys);
        // The flag covers reports, events and the notification list, not plain fields, so it stays
        // false for these rows even when keys are returned.
        EXPECT_FALSE(flag);

        CDefect::BuildDefectChangeSummary(&project.lookup, changed, before, 1, when, true,
                                          &project.workflow.Workflow());
        const std::vector<std::string> history = History(changed);
        // An empty label string stands for no event, so the first character decides which check
        // applies. Otherwise a single event must hold all the changed labels, joined by commas.
        if (*c.history) {
            EXPECT_EQ(history, std::vector<std::string>{
                                   std::string("Changed the following fields: ") + c.history});
        } else {
            EXPECT_TRUE(history.empty());
        }
    }
}

TEST_F(DefectHistoryTextTest, LabelsComeFromTheProject) {
    // Record 26010 holds the label shown for the priority field. Changing it in the project has to
    // alter both the text line and the history event, so neither builder may use a fixed word.
    auto* label =
        static_cast<CFieldDisplayName*>(project.lookup.GetLabels()->FindByRecordId(26010));
    ASSERT_NE(label, nullptr);
    label->SetText("Urgency");
    after.SetPriorityID(2);
    EXPECT_EQ(ChangeText(), "Urgency: [High] to [Low]\r\n");
    EXPECT_EQ(Summary(), std::vector<std::string>{"Changed the following fields: Urgency"});
}

// Checks two kinds of change to one stored report. Attachments are only counted, and they set the
// flag without giving a key; changed fields give a line and a key each.
TEST_F(DefectHistoryTextTest, ReportedByRecordChanges) {
    bool flag = false;
    std::vector<int32_t> keys;

    // Only a new attachment.
    after.GetReportedByRecord(1)->AddFileAttachment(Attachment(-1, "new.png"));
    EXPECT_EQ(ChangeText(&flag, &keys),
              "**** Changed reported by dated 6/1/2026 ****\r\nAdded 1 attachments\r\n");
    EXPECT_TRUE(flag);
    EXPECT_TRUE(keys.empty());
    EXPECT_EQ(Summary(), std::vector<std::string>{
                             "Changed reported by record (Ada Lovelace - 6/1/2026) fields:File "
                             "Attachments"});

    // Fields in their order, long texts in the block form; a version that
    // differs only in case and the removed attachment.
    CReportedByRecord* record = after.GetReportedByRecord(1);
    // Position 2 goes first because removing position 1 would shift the later attachment down.
    // Position 2 is the new file added above, so what remains as a difference is the loss of the
    // stored attachment 601, counted as one removal.
    record->RemoveFileAttachment(2);
    record->RemoveFileAttachment(1);
    record->SetVersionFound("1.10");
    // The headers below still show 6/1/2026, and the history event still names user 1: a changed
    // report is identified by its old date and old finder, not by the values set here.
    record->SetDateFound(CHVDate(2026, 6, 4));
    record->SetFoundByID(2);
    record->SetDescription("Crash twice");
    record->SetReproducedID(1);
    record->SetConfigID(2);
    record->SetStepsToReproduce("Open");
    record->SetOtherHwSw("GPU");
    EXPECT_EQ(ChangeText(&flag, &keys),
              "**** Changed reported by dated 6/1/2026 ****\r\n"
              "Date Found changed from [6/1/2026] to [6/4/2026]\r\n"
              "Found by changed from [Ada Lovelace] to [Bob Stone]\r\n"
              "Description changed from...\r[Crash]\r to...\r[Crash twice]\r\n"
              "Reproduced changed from [<not set>] to [Always]\r\n"
              "Computer Config changed from [] to [Laptop]\r\n"
              "Steps to Reproduce changed from...\r[]\r to...\r[Open]\r\n"
              "Other Hardware and Software changed from...\r[]\r to...\r[GPU]\r\n"
              "Removed 1 attachments\r\n");
    // The keys follow the order of the text lines, from 8 for Date Found to 64 for the last field.
    // The removed attachment adds no key.
    EXPECT_EQ(keys, (std::vector<int32_t>{8, 9, 54, 11, 13, 58, 64}));

    // The history event has its own order, with Steps to Reproduce before Computer Config, where
    // the text has them the other way round. The removed attachment is not listed here, although
    // the added one was named in the first summary above.
    EXPECT_EQ(Summary(), std::vector<std::string>{
                             "Changed reported by record (Ada Lovelace - 6/1/2026) fields:Date "
                             "Found, Found by, Description, Reproduced, Steps to Reproduce, "
                             "Computer Config, Other Hardware and Software"});
}

TEST_F(DefectHistoryTextTest, VersionFoundComparesWithoutCase) {
    // Both sides are set because the stored value 1.10 has no letters to differ in case. When a
    // real difference follows, the line shows both values as they were typed.
    before.GetReportedByRecord(1)->SetVersionFound("v2");
    after.GetReportedByRecord(1)->SetVersionFound("V2");
    EXPECT_EQ(ChangeText(), "");
    after.GetReportedByRecord(1)->SetVersionFound("V3");
    EXPECT_EQ(ChangeText(),
              "**** Changed reported by dated 6/1/2026 ****\r\n"
              "Version Found changed from [v2] to [V3]\r\n");
}

TEST_F(DefectHistoryTextTest, AddedAndDeletedReportedByRecords) {
    // Removing the only report and adding one without its id must read as a deletion plus an
    // addition, not as a change of the report at position 1.
    after.RemoveReportedByRecord(1);
    auto added = std::make_unique<CReportedByRecord>();
    added->SetFoundByID(2);
    added->SetDateFound(CHVDate(2026, 6, 3));
    after.AddReportedByRecord(std::move(added), true);

    bool flag = false;
    const std::string text = ChangeText(&flag);
    EXPECT_TRUE(flag);
    const std::string deleted = "**** Deleted reported by dated 6/1/2026 ****\r\n";
    const size_t addedAt = text.find("**** Added reported by dated 6/3/2026 ****\r\n");
    // Searching backwards from position 0 can match only at the start, so this demands that the
    // deletion comes first. Both checks are fatal because the positions are used to cut the text
    // below.
    ASSERT_EQ(text.rfind(deleted, 0), 0u) << text;
    ASSERT_NE(addedAt, std::string::npos) << text;
    // Each header is followed by the record's detail text.
    EXPECT_NE(text.substr(deleted.size(), addedAt - deleted.size()).find("Crash"),
              std::string::npos);
    EXPECT_NE(text.find("Bob Stone", addedAt), std::string::npos);

    EXPECT_EQ(Summary(), (std::vector<std::string>{
                             "Deleted reported by record (Ada Lovelace - 6/1/2026)",
                             "Added reported by record (Bob Stone - 6/3/2026)",
                         }));
}

TEST_F(DefectHistoryTextTest, ReportedByMarkedDeletedIsADeletionInTheHistory) {
    // The report stays in the list and is only marked, yet the history has to treat it the same
    // way as one that was taken out.
    after.GetReportedByRecord(1)->SetDeleted(true);
    EXPECT_EQ(Summary(),
              std::vector<std::string>{"Deleted reported by record (Ada Lovelace - 6/1/2026)"});
}

TEST_F(DefectHistoryTextTest, NotifyListLines) {
    // The old list holds user 4 and the new one users 1, 99 and 2. The additions are therefore
    // counted as 3 while only two names are printed, and the single removal uses the singular form
    // of the line. The history event gives just the field label.
    before.SetNotifyList(std::make_unique<CAdvDynamicArray>(4));
    before.GetNotifyList()->AddUnique(4);
    auto notify = std::make_unique<CAdvDynamicArray>(4);
    notify->AddUnique(1);
    notify->AddUnique(99);  // unknown user: counted, not named
    notify->AddUnique(2);
    after.SetNotifyList(std::move(notify));

    bool flag = false;
    EXPECT_EQ(ChangeText(&flag),
              "3 names added to the notification list: Ada Lovelace, Bob Stone\r\n"
              "1 name removed from the notification list: Dan Quiet\r\n");
    EXPECT_TRUE(flag);
    EXPECT_EQ(Summary(),
              std::vector<std::string>{"Changed the following fields: Notification List"});
}

TEST_F(DefectHistoryTextTest, NotifyListInAnotherOrderIsUnchanged) {
    // The lists hold the same users in opposite order. They are compared as sets, so neither the
    // text nor the history may report a change.
    auto first = std::make_unique<CAdvDynamicArray>(4);
    first->AddUnique(1);
    first->AddUnique(2);
    before.SetNotifyList(std::move(first));
    auto second = std::make_unique<CAdvDynamicArray>(4);
    second->AddUnique(2);
    second->AddUnique(1);
    after.SetNotifyList(std::move(second));
    EXPECT_EQ(ChangeText(), "");
    EXPECT_TRUE(Summary().empty());
}

TEST_F(DefectHistoryTextTest, EventChanges) {
    // 701 changed, 702 deleted, a new Close event added.
    before.AddEvent(Event(702, 2, 1, CHVDate(2026, 6, 3), "done"), true, nullptr);
    after.GetEvent(1)->SetNotes("gone");
    after.AddEvent(Event(-1, 2, 2, CHVDate(2026, 6, 4), "again"), true, nullptr);

    bool flag = false;
    std::vector<int32_t> keys;
    const std::string text = ChangeText(&flag, &keys);
    EXPECT_TRUE(flag);

    // The expected part for event 701 is taken from the event's own comparison instead of a
    // literal. The test thus covers how the issue puts the pieces together: changed events first,
    // then deleted, then added ones, each deleted or added header followed by that event's detail
    // text.
    CNBString eventChange;
    CAdvDynamicArray eventKeys(4);
    ASSERT_TRUE(before.GetEvent(1)->BuildChangeText(&project.lookup, *after.GetEvent(1),
                                                    eventChange, &project.workflow.Workflow(),
                                                    &eventKeys));
    auto detail = [this](const CHVEvent& event) {
        CNBMemFile file;
        event.WriteDetailText(file, &project.lookup, 0, nullptr, &project.workflow.Workflow());
        // The length is passed explicitly, so the string does not depend on a terminating zero in
        // the memory file.
        return std::string(reinterpret_cast<const char*>(file.GetBytes()),
                           static_cast<size_t>(file.GetLength()));
    };
    EXPECT_EQ(text, std::string(eventChange.GetText()) + "\r\n" +
                        "**** Deleted Close dated 6/3/2026 ****\r\n" + detail(*before.GetEvent(2)) +
                        "**** Added Close dated 6/4/2026 ****\r\n" + detail(*after.GetEvent(2)));
    // Compares only the number of keys: those of the changed event are passed on, and the deleted
    // and added events contribute none.
    EXPECT_EQ(keys.size(), static_cast<size_t>(eventKeys.GetCount()));

    CNBString fields;
    ASSERT_TRUE(before.GetEvent(1)->BuildChangeSummary(&project.lookup, *after.GetEvent(1), fields,
                                                       &project.workflow.Workflow()));
    EXPECT_EQ(Summary(), (std::vector<std::string>{
                             "Changed Assign event (Bob Stone - 6/2/2026) fields: " +
                                 std::string(fields.GetText()),
                             "Deleted Close event (Ada Lovelace - 6/3/2026)",
                             "Added Close event (Bob Stone - 6/4/2026)",
                         }));
}

TEST_F(DefectHistoryTextTest, SummaryKeepsEarlierHistoryAndStampsNewEvents) {
    // The two sides start with different histories on purpose. The result must begin with the
    // entry of the old issue, and the one already present in the new issue must be gone.
    auto old = std::make_unique<CDefectHistoryEvent>();
    old->SetText("imported");
    old->SetDate(CHVDateTime(CHVDate(2025, 1, 1)));
    before.AddHistoryEvent(std::move(old));
    auto stale = std::make_unique<CDefectHistoryEvent>();
    stale->SetText("stale");
    after.AddHistoryEvent(std::move(stale));
    after.SetPriorityID(2);
    after.SetSummary("Other");
    after.GetCustomValueList()->SetValue(301, "1");

    // With field logging off, three changed fields leave no event and only the old history is
    // carried over. The following call with logging on starts again from that same history, so it
    // ends with two entries, not three.
    EXPECT_EQ(Summary(false), std::vector<std::string>{"imported"});
    const std::vector<std::string> texts = Summary(true);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "imported");
    EXPECT_EQ(texts[1], "Changed the following fields: Summary, Priority, Platform");
    const CDefectHistoryEvent* added = after.GetHistoryEvent(2);
    EXPECT_EQ(added->GetUserId(), 2);
    EXPECT_EQ(added->GetDate().Compare(when, true), 0);
}

TEST_F(DefectHistoryTextTest, SourceControlChangeText) {
    // Expected counts: d.c and e.c are new, which gives 2 attached; 801 is missing from the new
    // side, which gives 1 detached. Updated is also 2, for b.c going from 10 to 11 and for d.c
    // arriving with a revision. The unchanged c.c is not counted, nor is e.c as an update, since
    // it has no revision.
    before.AddSCCFile(File(801, "a.c", ""));
    before.AddSCCFile(File(802, "b.c", "10"));
    before.AddSCCFile(File(803, "c.c", "3"));
    after.AddSCCFile(File(802, "b.c", "11"));
    after.AddSCCFile(File(803, "c.c", "3"));
    after.AddSCCFile(File(-1, "d.c", "12"));
    after.AddSCCFile(File(-1, "e.c", ""));

    CNBString text;
    ASSERT_TRUE(
        CDefect::BuildSCCChangeText(&before.GetSCCFileList(), &after.GetSCCFileList(), text));
    const std::string scc =
        "**** The following changes were made to source code file(s) ****\r\n"
        "Attached 2 source code file(s)\r\nDetached 1 source code file(s)\r\n"
        "Updated 2 source code file(s)\r\n";
    EXPECT_EQ(std::string(text.GetText()), scc);
    EXPECT_EQ(ChangeText(), scc);

    // A null old list counts as empty, so the four files of the new side are all attached.
    // Comparing a list with itself returns false and must also clear the text left by the call
    // before.
    ASSERT_TRUE(CDefect::BuildSCCChangeText(nullptr, &after.GetSCCFileList(), text));
    EXPECT_NE(std::string(text.GetText()).find("Attached 4 "), std::string::npos);
    EXPECT_FALSE(
        CDefect::BuildSCCChangeText(&before.GetSCCFileList(), &before.GetSCCFileList(), text));
    EXPECT_EQ(std::string(text.GetText()), "");
}

TEST_F(DefectHistoryTextTest, SourceControlHistoryEvents) {
    CHVDateTime fixedBefore, fixedAfter;
    fixedBefore.SetDateTime(2026, 6, 1, 9, 0, 0);
    fixedAfter.SetDateTime(2026, 6, 1, 10, 0, 0);
    // Each file stands for one outcome: a.c gains a revision and a later time and is checked in,
    // b.c is marked deleted and is detached, c.c is new and is attached. The file gone.c is both
    // new and deleted, so it leaves no event.
    before.AddSCCFile(File(801, "a.c", "1"));
    before.GetSCCFile(1)->SetDateFixed(fixedBefore);
    before.AddSCCFile(File(802, "b.c", ""));
    after.AddSCCFile(File(801, "a.c", "1, 2"));
    after.GetSCCFile(1)->SetDateFixed(fixedAfter);  // same day, later time
    after.AddSCCFile(File(802, "b.c", ""));
    after.GetSCCFile(2)->SetDeleted(true);
    after.AddSCCFile(File(-1, "c.c", ""));
    after.AddSCCFile(File(-1, "gone.c", "5"));
    after.GetSCCFile(4)->SetDeleted(true);

    CDefect::AddSCCChangeHistoryEvents(&project.lookup, after, before, 1, when);
    const std::string prefix = "Modified source code control ( Ada Lovelace - " + kWhenText + ") ";
    EXPECT_EQ(History(after), (std::vector<std::string>{
                                  prefix + "Checked in file, a.c",
                                  prefix + "Detached file, b.c",
                                  prefix + "Attached file, c.c",
                              }));

    // For an issue without an old side, a new file with a revision gives two events, attached and
    // then checked in. The deleted x.c gives none, and neither does s.c, which already has a
    // stored id and has no revision. User 99 is not in the lookup and appears as Unknown.
    CDefect added;
    added.AddSCCFile(File(-1, "n.c", "7"));
    added.AddSCCFile(File(-1, "x.c", "8"));
    added.GetSCCFile(2)->SetDeleted(true);
    added.AddSCCFile(File(805, "s.c", ""));
    CDefect::AddSCCAttachHistoryEvents(&project.lookup, added, 99, when);
    const std::string unknown = "Modified source code control ( Unknown - " + kWhenText + ") ";
    EXPECT_EQ(History(added), (std::vector<std::string>{
                                  unknown + "Attached file, n.c",
                                  unknown + "Checked in file, n.c",
                              }));
}

TEST_F(DefectHistoryTextTest, AddedItemsOfANewIssue) {
    CDefect issue;
    issue.AddEvent(Event(-1, 1, 1, CHVDate(2026, 6, 1), ""), true, nullptr);
    issue.AddEvent(Event(-1, 2, 99, CHVDate(2026, 6, 2), ""), true, nullptr);
    // The user id doubles as the day of the month, so the second report is dated 5/2/2026, the
    // date expected in the last entry.
    for (int32_t user : {1, 2}) {
        auto record = std::make_unique<CReportedByRecord>();
        record->SetFoundByID(user);
        record->SetDateFound(CHVDate(2026, 5, user));
        issue.AddReportedByRecord(std::move(record), true);
    }
    issue.AddSCCFile(File(-1, "a.c", ""));
    EXPECT_TRUE(CDefect::BuildDefectAddedItemsText(&project.lookup, issue, 1, when,
                                                   &project.workflow.Workflow()));
    const std::vector<std::string> texts = History(issue);
    // Fatal because the entries are then read by index. Their order is fixed: events, source
    // control files, then reports after the first.
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0], "Added Assign event (Ada Lovelace - 6/1/2026)");
    EXPECT_EQ(texts[1], "Added Close event (Unknown - 6/2/2026)");
    EXPECT_EQ(texts[2].rfind("Modified source code control ( Ada Lovelace - ", 0), 0u);
    EXPECT_NE(texts[2].find(") Attached file, a.c"), std::string::npos);
    // The first report is the issue itself.
    EXPECT_EQ(texts[3], "Added reported by record (Bob Stone - 5/2/2026)");
}

TEST_F(DefectHistoryTextTest, FullIssueAgainstItsCopyIsUnchanged) {
    // The full issue is checked with the workflow from the event test support, not with the one in
    // the fixture's project.
    nb_event_test::NBEventWorkflow workflow;
    std::unique_ptr<CDefect> full = nb_defect_test::MakeFullDefect();
    std::unique_ptr<CDefect> copy = full->CreateCopy();
    ASSERT_NE(copy, nullptr);
    CNBString text;
    bool flag = false;
    CAdvDynamicArray keys(4);
    EXPECT_FALSE(CDefect::BuildDefectChangeText(&project.lookup, *full, *copy, text,
                                                &workflow.Workflow(), flag, &keys))
        << text.GetText();
    EXPECT_FALSE(flag);
    EXPECT_EQ(keys.GetCount(), 0u);
    EXPECT_TRUE(CDefect::BuildDefectChangeSummary(&project.lookup, *copy, *full, 1, when, true,
                                                  &workflow.Workflow()));
    // These two entries belong to the full issue itself. Seeing exactly them shows that the
    // comparison kept the history and added nothing.
    EXPECT_EQ(History(*copy), (std::vector<std::string>{"Imported", "Renumbered"}));
}

TEST_F(DefectHistoryTextTest, AddedItemsOfTheFullIssue) {
    nb_event_test::NBEventWorkflow workflow;
    std::unique_ptr<CDefect> full = nb_defect_test::MakeFullDefect();
    // Used here only to empty the history: the old side is a blank issue with no entries to carry
    // over. Logging is off, so the events and reports that the blank issue lacks are not written
    // either, and the next call starts from zero.
    CDefect::BuildDefectChangeSummary(&project.lookup, *full, CDefect(), 1, when, false, nullptr);
    ASSERT_EQ(full->GetHistoryEventCount(), 0);
    EXPECT_TRUE(
        CDefect::BuildDefectAddedItemsText(&project.lookup, *full, 2, when, &workflow.Workflow()));
    const std::string scc = "Modified source code control ( Bob Stone - " + kWhenText + ") ";
    EXPECT_EQ(History(*full), (std::vector<std::string>{
                                  "Added Assign event (Ada Lovelace - 3/3/2026)",
                                  "Added Fix event (Bob Stone - 3/4/2026)",
                                  "Added Fix event (Carla Diaz - 3/5/2026)",
                                  "Added Comment event (Ada Lovelace - 3/6/2026)",
                                  "Added Fix event (Bob Stone - 3/7/2026)",
                                  scc + "Checked in file, src/save.cpp",
                                  scc + "Checked in file, src/save.h",
                                  "Added reported by record (Carla Diaz - 3/2/2026)",
                              }));
}

class DefectMergeTest : public DefectHistoryTextTest {
protected:
    DefectMergeTest() {
        // Summary and priority equal those of the target, so they cause no merge lines. Fields
        // left unset here, such as the entered-by user, cause none either, even where the target
        // has a value. A test thus gets only the lines for what it sets itself.
        source.SetRecordID(200);
        source.SetDefectNum(9);
        source.SetSummary("Crash on save");
        source.SetPriorityID(1);
        auto record = std::make_unique<CReportedByRecord>();
        record->SetRecordID(510);
        record->SetFoundByID(2);
        record->SetDescription("Also here");
        record->AddFileAttachment(Attachment(610, "trace.txt"));
        source.AddReportedByRecord(std::move(record), true);
    }

    // Merges source into after. The result is true when no value conflicted, and false when at
    // least one value of the source had to be written into the merged reports instead. The date
    // passed here is the one that appears in kSuffix.
    bool Merge() {
        return after.MergeFrom(source, &project.lookup, &project.workflow.Workflow(),
                               CHVDate(2026, 6, 9));
    }

    const char* kSuffix = " before defects were merged on 6/9/2026";
    CDefect source;
};

TEST_F(DefectMergeTest, DifferentProductConflictsAndAnnotatesMergedReports) {
    // The target has no product at all, and this still counts as a conflict: the value is noted in
    // the merged report and not taken over. An empty reference behaves differently and is filled,
    // as the test for missing values shows.
    source.SetProductID(1);
    EXPECT_FALSE(Merge());
    ASSERT_EQ(after.GetReportedByCount(), 2);
    const CReportedByRecord* merged = after.GetReportedByRecord(2);
    EXPECT_EQ(merged->GetRecordID(), 510);
    EXPECT_EQ(merged->GetFileAttachmentCount(), 1);
    EXPECT_EQ(std::string(merged->GetDescription().GetText()),
              std::string("Also here\r\n\r\nProduct value was \"Core\"") + kSuffix);
    // The target keeps its own value and its first report.
    EXPECT_EQ(after.GetProductID(), 0);
    EXPECT_EQ(std::string(after.GetReportedByRecord(1)->GetDescription().GetText()), "Crash");
}

TEST_F(DefectMergeTest, EveryMergedReportEndsWithTheMergeLines) {
    nb_event_test::NBEventWorkflow workflow;
    std::unique_ptr<CDefect> full = nb_defect_test::MakeFullDefect();
    after.SetProductID(0);
    EXPECT_FALSE(
        after.MergeFrom(*full, &project.lookup, &workflow.Workflow(), CHVDate(2026, 6, 9)));
    ASSERT_EQ(after.GetReportedByCount(), 3);
    // The merge text starts a line of its own and is the same in both reports.
    const std::string first = after.GetReportedByRecord(2)->GetDescription().GetText();
    const std::string second = after.GetReportedByRecord(3)->GetDescription().GetText();
    // Cuts off the report's own words, leaving the merge lines with their leading line breaks. The
    // same remainder must then follow the words of the second report exactly.
    const std::string lines = first.substr(std::string("first report").size());
    EXPECT_EQ(first.rfind("first report\r\n\r\nType value was \"Bug\"", 0), 0u) << first;
    EXPECT_NE(lines.find(std::string("\r\nProduct value was \"Core\"") + kSuffix + "\r\n"),
              std::string::npos);
    EXPECT_EQ(second, "second report" + lines);
    // The resolution of the multi-user assignment may add a system event.
    for (int32_t id : {100, 101, 102, 103, 104}) {
        ArrayIndexT position = 0;
        EXPECT_NE(after.GetEventList().FindEventByRecordID(id, position), nullptr) << id;
    }
}

// The lines have a fixed order that differs from the order of the setters: summary, pop-up fields,
// custom fields, reference, date entered and entered by. Platform is empty in the target and still
// gets a line, because the source has a value.
TEST_F(DefectMergeTest, MergeLinesInOrder) {
    source.SetSummary("Other summary");
    source.SetTypeID(2);
    source.SetSeverityID(1);
    source.SetReference("R-2");
    after.SetReference("R-1");
    source.SetDateEntered(CHVDate(2026, 5, 30));
    source.SetEnteredByID(2);
    source.GetCustomValueList()->SetValue(301, "2");
    source.GetCustomValueList()->SetValue(305, "note");
    after.GetCustomValueList()->SetValue(305, "note");  // equal: no line
    EXPECT_FALSE(Merge());
    // A blank line separates the report's own text from the merge lines. Each merge line starts
    // with a line break, so the text does not end with one.
    const std::string expected =
        std::string("Also here\r\n") + "\r\nSummary value was \"Other summary\"" + kSuffix +
        "\r\nType value was \"Feature\"" + kSuffix + "\r\nSeverity value was \"Crash\"" + kSuffix +
        "\r\nPlatform value was \"Windows\"" + kSuffix + "\r\nReference value was \"R-2\"" +
        kSuffix + "\r\nDate Entered value was \"5/30/2026\"" + kSuffix +
        "\r\nEntered by value was \"Bob Stone\"" + kSuffix;
    EXPECT_EQ(std::string(after.GetReportedByRecord(2)->GetDescription().GetText()), expected);
}

TEST_F(DefectMergeTest, NonConflictingMergeTakesMissingValues) {
    // None of these values counts as a conflict, for different reasons: an unset priority is
    // ignored, an empty reference and a zero ticket are filled from the source, the workarounds
    // are joined with a carriage return, and the notification lists are united.
    source.SetPriorityID(0);  // not set: no line
    source.SetReference("R-9");
    source.SetTicketID(44);
    source.SetWorkaround("Reboot");
    after.SetWorkaround("Wait");
    after.SetTicketID(0);
    auto notify = std::make_unique<CAdvDynamicArray>(4);
    notify->AddUnique(2);
    notify->AddUnique(3);
    source.SetNotifyList(std::move(notify));
    auto ours = std::make_unique<CAdvDynamicArray>(4);
    ours->AddUnique(3);
    after.SetNotifyList(std::move(ours));

    EXPECT_TRUE(Merge());
    EXPECT_EQ(std::string(after.GetReference().GetText()), "R-9");
    EXPECT_EQ(after.GetTicketID(), 44);
    EXPECT_EQ(std::string(after.GetWorkaround().GetText()), "Wait\rReboot");
    // The lists {3} and {2, 3} give two entries, so the shared user is not added twice. FindValue
    // returns a position counted from 1, with 0 for a value that is not there.
    ASSERT_EQ(after.GetNotifyList()->GetCount(), 2u);
    EXPECT_NE(after.GetNotifyList()->FindValue(2), 0u);
    // No merge line: the description is untouched.
    EXPECT_EQ(std::string(after.GetReportedByRecord(2)->GetDescription().GetText()), "Also here");

    // Once the target has a ticket of its own, the merge must leave it alone. Only the ticket
    // matters in this second merge, so its result is not checked.
    after.SetTicketID(5);
    source.SetTicketID(6);
    Merge();
    EXPECT_EQ(after.GetTicketID(), 5);
}

TEST_F(DefectMergeTest, EventsAreCopiedWithTheirIds) {
    project.workflow.Transition(1, {1, 2}, true);
    auto close = Event(720, 2, 2, CHVDate(2026, 6, 3), "closed there");
    // The state has to be set before the event is moved into the issue, because the local pointer
    // is null after that.
    close->SetResultingState(3);
    source.AddEvent(std::move(close), true, nullptr);
    Merge();
    // The copy comes after the target's own event 701 and keeps its id, 720, while the source
    // still holds its event afterwards.
    ASSERT_EQ(after.GetEventCount(), 2);
    EXPECT_EQ(after.GetEvent(2)->GetRecordID(), 720);
    EXPECT_EQ(std::string(after.GetEvent(2)->GetNotes().GetText()), "closed there");
    EXPECT_EQ(source.GetEventCount(), 1);
    // The state follows the merged events: Close leads to Closed.
    EXPECT_EQ(after.GetCurrentState(), 3);
    EXPECT_TRUE(after.IsClosed());
}

TEST_F(DefectMergeTest, SourceControlFiles) {
    CHVDateTime early, late;
    early.SetDateTime(2026, 6, 1, 9, 0, 0);
    late.SetDateTime(2026, 6, 1, 11, 0, 0);
    // Files are matched by name, since the ids differ on the two sides. For a.c the revisions 12
    // and 7 meet another 7 and become 7, 7, 12: sorted as numbers, where a text sort would put 12
    // first, and with the duplicate kept. The later date wins and the target's id 801 stays.
    after.AddSCCFile(File(801, "a.c", "12, 7"));
    after.GetSCCFile(1)->SetDateFixed(early);
    after.AddSCCFile(File(802, "b.c", ""));
    source.AddSCCFile(File(811, "a.c", "7"));
    source.GetSCCFile(1)->SetDateFixed(late);
    // The target's b.c has no revision and takes over 4, while z.c has no counterpart and is
    // appended as the third file.
    source.AddSCCFile(File(812, "b.c", "4"));
    source.AddSCCFile(File(813, "z.c", "1"));
    Merge();
    ASSERT_EQ(after.GetSCCFileCount(), 3);
    EXPECT_EQ(std::string(after.GetSCCFile(1)->GetRevisionFixed().GetText()), "7, 7, 12");
    EXPECT_EQ(after.GetSCCFile(1)->GetDateFixed().Compare(late, true), 0);
    EXPECT_EQ(after.GetSCCFile(1)->GetRecordID(), 801);
    EXPECT_EQ(std::string(after.GetSCCFile(2)->GetRevisionFixed().GetText()), "4");
    EXPECT_EQ(std::string(after.GetSCCFile(3)->GetFileName().GetText()), "z.c");

    // A target without files receives the three of the source, ids included.
    CDefect empty;
    empty.MergeFrom(source, &project.lookup, &project.workflow.Workflow(), CHVDate(2026, 6, 9));
    ASSERT_EQ(empty.GetSCCFileCount(), 3);
    EXPECT_EQ(empty.GetSCCFile(2)->GetRecordID(), 812);
}

// Dotted revisions keep their parts, ordered part by part; a text that is
// no revision follows them as written.
TEST_F(DefectMergeTest, DottedRevisionsAreMergedWhole) {
    // In the second row 1.10 comes last because its second part, 10, is greater than 4; read as a
    // decimal number it would come first. In the third row the first part decides, as 1 is less
    // than 12.
    const struct {
        const char* ours;
        const char* theirs;
        const char* merged;
    } cases[] = {
        {"1.4", "1.4", "1.4, 1.4"},
        {"1.10", "1.2, 1.4", "1.2, 1.4, 1.10"},
        {"12", "1.3.2", "1.3.2, 12"},
        {"tip", "3", "3, tip"},
    };
    for (const auto& c : cases) {
        // New issues for each row keep the revisions merged in one row from showing up in the
        // next.
        CDefect ours;
        CDefect theirs;
        ours.AddSCCFile(File(801, "a.c", c.ours));
        theirs.AddSCCFile(File(811, "a.c", c.theirs));
        ours.MergeFrom(theirs, &project.lookup, &project.workflow.Workflow(), CHVDate(2026, 6, 9));
        EXPECT_EQ(std::string(ours.GetSCCFile(1)->GetRevisionFixed().GetText()), c.merged)
            << c.ours << " + " << c.theirs;
    }
}

}  // namespace
