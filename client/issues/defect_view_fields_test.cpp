// The issue window's fields without a server: an untouched issue reads back
// as it was shown, each control kind reports the person's change, field
// security per mode, the reported-by records and their navigation, the
// check-box rule, people the menus lack, the summary's byte limit and the
// status text.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QTest>
#include <string>
#include <utility>
#include <vector>

#include "client/issues/defect_fields_test_fixture.h"
#include "client/shell/base/tab_ctrl.h"
#include "client/shell/lookup_merge.h"
#include "client/shell/manager/window_factory.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/anchored_controls.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dates/date_time_ctrl.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/edits/spell_edit.h"
#include "model/defects/defect_test_support.h"
#include "model/items/custom_value.h"
#include "model/items/reported_by.h"

namespace nb_defect_view_fields_test {

using nb_defect_fields_test::NBDefectFieldsDocument;
using nb_defect_fields_test::NBDefectFieldsProject;
using nb_defect_fields_test::NBDefectFieldsTest;

// A null result has two meanings: NBFindControl found no control with the id, or the control it
// found is not a T. qobject_cast maps a null input to null, so one null check at the caller covers
// both.
template <class T>
T* Find(QWidget* parent, int32_t id) {
    return qobject_cast<T*>(NBFindControl(parent, id));
}

// The issue as the window shows it, custom values included.
std::unique_ptr<CDefect> FieldsIssue() {
    std::unique_ptr<CDefect> issue = nb_defect_test::MakeFullDefect();
    // These two values must differ from what the edit cases later choose. The pop-up case picks
    // entry 1 where "2" is stored, and the check-box case clears a box that "Y" has checked.
    // Storing "1" or "N" here would turn those edits into no change at all.
    issue->GetCustomValueList()->SetValue(301, "2");
    issue->GetCustomValueList()->SetValue(302, "Y");
    // The custom-fields page writes every field it shows back, empty ones
    // included.
    for (const int32_t field : {303, 304, 305}) {
        // Without these entries the issue given and the issue collected would differ merely in
        // which empty values they carry, and the byte comparison with the change form would fail
        // for an untouched issue.
        issue->GetCustomValueList()->SetValue(field, "");
    }
    issue->CopyFirstReportedByFields();
    return issue;
}

// Returns the view's change form as a vector of its own, because the buffer dies on return and
// because vectors compare by content, so a test can hold it against bytes written elsewhere.
std::vector<uint8_t> ChangeForm(const CDefectView& view) {
    CNBReqBuffer buffer;
    view.WriteChangeForm(buffer);
    return std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetLength());
}

// Selects the menu's entry with the id as a person would.
void Choose(QComboBox* menu, int32_t id) {
    // An ASSERT leaves only the function it stands in. A missing menu or entry therefore ends
    // Choose with a recorded failure, while the calling test runs on with the menu as it was. It
    // also forces the void return type.
    ASSERT_NE(menu, nullptr);
    // findData searches the entries' user data, not their text, and gives -1 when no entry carries
    // the id. The check that follows stops that -1 from being selected, which would clear the
    // menu.
    const int index = menu->findData(QVariant(id));
    ASSERT_GE(index, 0) << id;
    menu->setCurrentIndex(index);
    // setCurrentIndex by itself does not emit activated, which Qt reserves for a choice made by
    // the user. Sending it by hand lets handlers connected to that signal run as they would after
    // a real choice.
    emit menu->activated(index);
}

// ---------------------------------------------------------------- show, collect, compare

TEST_F(NBDefectFieldsTest, UntouchedIssueReadsBackAsShownAndEachControlKindReportsAChange) {
    NBDefectFieldsProject project;
    // Two custom fields on the main window put field 301's pop-up and field 302's check box there.
    // The last two edit cases look for exactly these controls.
    project.customFieldsOnMain = 2;
    NBDefectFieldsDocument doc(project);
    std::unique_ptr<CDefect> issue = FieldsIssue();
    CDefectView& view = doc.Open(kItemModeEdit, issue.get()).View();
    ASSERT_EQ(view.GetMainCustomFieldCount(), 2);

    // Shown, read back and compared, an untouched issue is the issue given.
    EXPECT_FALSE(view.IsRecordChanged());
    CNBReqBuffer given;
    {
        // The expected bytes are written with history and signature off, the form in which they
        // are compared with WriteChangeForm. The history setting is remembered first and put back
        // once the bytes are taken.
        const bool history = issue->GetSendHistory();
        issue->SetSendHistory(false);
        issue->SetWriteSignature(false);
        issue->WriteMembersToReqBuffer(given);
        issue->SetSendHistory(history);
    }
    // This is stricter than IsRecordChanged: the whole written form must equal that of the issue
    // passed to Open, so a value altered on the way into the window shows up even if the view
    // regards it as unchanged.
    EXPECT_EQ(ChangeForm(view),
              std::vector<uint8_t>(given.GetData(), given.GetData() + given.GetLength()));

    struct Case {
        const char* name;
        // Each edit touches the control alone and leaves the record as it is. The loop below does
        // the collecting, so a case proves the full path from control to record to comparison.
        std::function<void(CDefectView&)> edit;
    };
    const std::vector<Case> cases = {
        {"summary edit",
         [](CDefectView& v) {
             Find<CNBSpellEdit>(&v, kIdDefectSummary)->setPlainText("Crash on load");
         }},
        {"reference edit",
         [](CDefectView& v) {
             Find<CNBSpellEdit>(&v, kIdDefectReference)->setPlainText("REF-10");
         }},
        {"field menu", [](CDefectView& v) { Choose(Find<QComboBox>(&v, kIdDefectPriority), 1); }},
        {"user menu", [](CDefectView& v) { Choose(Find<QComboBox>(&v, kIdDefectEnteredBy), 2); }},
        {"date control",
         [](CDefectView& v) {
             Find<CHVDateTimeCtrl>(&v, kIdDefectDateEntered)->SetDate(CHVDate(2026, 4, 2));
         }},
        {"Detail text",
         [](CDefectView& v) {
             Find<CNBSpellEdit>(&v, kIdDefectDescription)->setPlainText("first report, again");
         }},
        {"Detail user menu",
         [](CDefectView& v) { Choose(Find<QComboBox>(&v, kIdDefectFoundBy), 2); }},
        {"version combo",
         [](CDefectView& v) { Find<QComboBox>(&v, kIdDefectVersionCombo)->setEditText("v2"); }},
        {"custom pop-up",
         [](CDefectView& v) { Choose(Find<QComboBox>(&v, kIdDefectCustomMenu1), 1); }},
        {"custom check box",
         [](CDefectView& v) { Find<QCheckBox>(&v, kIdDefectCustomCheck2)->setChecked(false); }},
    };
    for (const Case& c : cases) {
        // Every case starts from a fresh display, after which nothing may count as changed.
        // Otherwise the change left by the case before would let the final check pass for an edit
        // that was never noticed.
        view.DisplayRecord();
        ASSERT_FALSE(view.IsRecordChanged()) << c.name;
        c.edit(view);
        // The comparison looks at the record, not at the controls, so the collect has to come
        // between the edit and the question.
        view.CollectRecord(nullptr);
        EXPECT_TRUE(view.IsRecordChanged()) << c.name;
    }
}

// A window larger than its template gives the Detail page's inner pages,
// texts and table the room, instead of leaving it grey below them.
TEST_F(NBDefectFieldsTest, ALargerWindowGivesTheDetailPagesTextsTheRoom) {
    NBDefectFieldsDocument doc;
    std::unique_ptr<CDefect> issue = FieldsIssue();
    CDefectViewWindow& window = doc.Open(kItemModeEdit, issue.get());
    window.show();
    // The pending show and layout events must run before anything is measured. Sizes taken earlier
    // could be those from before the layout, and the growth computed from them would mean nothing.
    QApplication::processEvents();
    CDefectView& view = window.View();
    std::vector<std::pair<QWidget*, QSize>> before;
    for (const int32_t id :
         {kIdDefectDetailTabs, kIdDefectDescription, kIdDefectSteps, kIdDefectAttachmentTable}) {
        QWidget* control = NBFindControl(&view, id);
        ASSERT_NE(control, nullptr) << id;
        // The pointer is kept with the size so that the very same control is measured again after
        // the resize.
        before.emplace_back(control, control->size());
    }
    // The attachment buttons move with the table's right edge, never over it.
    QWidget* table = NBFindControl(&view, kIdDefectAttachmentTable);
    const auto gaps = [&] {
        std::vector<int> each;
        for (const int32_t id : {kIdDefectAttach, kIdDefectAttachmentOpen}) {
            // The gap is the button's left edge less the table's last column, since QRect::right()
            // is x + width - 1. A table at x 10 with width 100 ends at 109, so a button at 115 has
            // a gap of 6. A zero or negative gap would mean an overlap.
            each.push_back(NBFindControl(&view, id)->x() - table->geometry().right());
        }
        return each;
    };
    const std::vector<int> gapsBefore = gaps();
    // Equal gaps before and after would also hold for a button lying over the table, so the first
    // gap must be positive to begin with.
    ASSERT_GT(gapsBefore.front(), 0);
    // The window grows by 200 by 150 pixels, and each control must gain at least 150 by 100. That
    // leaves 50 pixels each way for rounding and for what the layout gives to others.
    window.resize(window.size() + QSize(200, 150));
    QApplication::processEvents();
    for (const auto& [control, size] : before) {
        EXPECT_GE(control->width(), size.width() + 150) << NBGetControlId(control);
        EXPECT_GE(control->height(), size.height() + 100) << NBGetControlId(control);
    }
    EXPECT_EQ(gaps(), gapsBefore);
}

TEST_F(NBDefectFieldsTest, ValuesTheMenusDoNotOfferAreNormalisedBeforeTheSnapshot) {
    NBDefectFieldsDocument doc;
    std::unique_ptr<CDefect> issue = FieldsIssue();
    issue->SetSeverityID(9);  // no such severity
    CDefectView& view = doc.Open(kItemModeEdit, issue.get()).View();
    // The unknown severity must already be settled when the view takes the state it compares with.
    // Settled any later, merely opening the issue would count as a change.
    EXPECT_FALSE(view.IsRecordChanged());
    // Two outcomes agree with this line: the menu has a selection and the record no longer holds
    // 9, or the menu has none and the record still holds 9. A selection shown beside a stored 9,
    // or the reverse, fails.
    EXPECT_EQ(Find<CNBDropdownDataMenu>(&view, kIdDefectSeverity)->currentIndex() >= 0,
              view.GetDefect()->GetSeverityID() != 9);
}

TEST_F(NBDefectFieldsTest, SteppingThroughReportedByRecordsOfAnUntouchedIssueChangesNothing) {
    NBDefectFieldsDocument doc;
    std::unique_ptr<CDefect> issue = FieldsIssue();
    // Record 2 holds what its menus and collect normalise: a version with a
    // trailing blank, a found-by nobody is, a configuration kind for id 0.
    CReportedByRecord* second = issue->GetReportedByRecord(2);
    ASSERT_NE(second, nullptr);
    second->SetVersionFound("v2 ");
    second->SetFoundByID(99);
    second->SetConfigID(0);
    second->SetConfigType(CReportedByRecord::kConfigOwn);
    CDefectView& view = doc.Open(kItemModeEdit, issue.get()).View();
    auto* spin = Find<QSpinBox>(&view, kIdDefectReportSpin);
    ASSERT_NE(spin, nullptr);
    // First comparison while record 1 is shown. Record 2 has not been on the page yet, so its odd
    // values have not been through the controls.
    EXPECT_FALSE(view.CollectAndCompare());
    // With two records, spin value 1 shows record 2 and value 2 shows record 1. The walk has to
    // enter record 2 and leave it again, because leaving a record writes the page back into it,
    // and that is where normalised values could appear as a change.
    spin->setValue(1);
    ASSERT_EQ(view.GetCurrentReportedBy(), 2);
    spin->setValue(2);
    ASSERT_EQ(view.GetCurrentReportedBy(), 1);
    EXPECT_FALSE(view.CollectAndCompare());
    // Closing asks no save question (without a server the unlock that
    // follows reports the missing connection).
    m_boxes.Clear();
    // The answer is queued ahead of the call, for a message box that closing may raise. CanClose
    // is still expected to agree, even with Cancel as the answer.
    m_boxes.QueueAnswer(kIdCancel);
    EXPECT_TRUE(view.CanClose());
    // The texts are searched instead of counted, since a box about the connection may be among
    // them. Only the save question is ruled out.
    for (const std::string& text : m_boxes.Texts()) {
        EXPECT_EQ(text.find("Changes have been made"), std::string::npos) << text;
    }
}

// Registers a different set of window kinds for each case, opens the issue at one of its records
// and checks both buttons. The contact button depends on the kind of the record's finder, so it
// differs between records 1 and 2. The configuration button gives the same answer for both records
// under the same set of kinds.
TEST_F(NBDefectFieldsTest, ViewContactAndConfigurationNeedAWindowForTheirKind) {
    // Record 1 was found by a user on configuration 1, record 2 by a
    // customer on configuration 2.
    struct Case {
        std::vector<int32_t> kinds;
        int16_t record;
        bool contact;
        bool configuration;
    };
    const Case cases[] = {
        {{}, 1, false, false},
        {{kItemKindUser, kItemKindSystem}, 1, true, true},
        {{kItemKindCustomer}, 1, false, false},
        {{kItemKindCustomer}, 2, true, false},
        {{kItemKindUser, kItemKindSystem}, 2, false, true},
    };
    for (const Case& c : cases) {
        // The factory outlives a single case, so it is emptied first; a creator left by the case
        // before would enable a button that should be off. The issue windows are then registered
        // again, before Open is called.
        NBGetWindowFactory().Clear();
        NBRegisterIssueWindows();
        for (const int32_t kind : c.kinds) {
            // The creator yields no window, and none is needed: the buttons are never pressed, and
            // only the presence of a creator for the kind matters.
            NBGetWindowFactory().SetItemCreator(
                kind, [](CHVDoc&, int32_t) -> TWindow* { return nullptr; });
        }
        NBDefectFieldsDocument doc;
        std::unique_ptr<CDefect> issue = FieldsIssue();
        CDefectView& view = doc.Open(kItemModeEdit, issue.get()).View();
        auto* spin = Find<QSpinBox>(&view, kIdDefectReportSpin);
        ASSERT_NE(spin, nullptr);
        // Turns a record number into a spin value, as the spin runs backwards: with two records,
        // record 1 needs 2 - 1 + 1 = 2 and record 2 needs 2 - 2 + 1 = 1.
        spin->setValue(issue->GetReportedByCount() - c.record + 1);
        ASSERT_EQ(view.GetCurrentReportedBy(), c.record);
        const auto* contact = Find<CNBButton>(&view, kIdDefectViewFoundBy);
        const auto* configuration = Find<CNBButton>(&view, kIdDefectViewTestConfig);
        ASSERT_TRUE(contact != nullptr && configuration != nullptr);
        EXPECT_EQ(contact->isEnabled(), c.contact) << c.kinds.size() << " " << c.record;
        EXPECT_EQ(configuration->isEnabled(), c.configuration) << c.kinds.size() << " " << c.record;
    }
}

TEST_F(NBDefectFieldsTest, CustomFieldsOutliveALookupMergeThatReplacesTheFieldList) {
    NBDefectFieldsProject project;
    project.customFieldsOnMain = 2;
    NBDefectFieldsDocument doc(project);
    std::unique_ptr<CDefect> issue = FieldsIssue();
    CDefectView& view = doc.Open(kItemModeEdit, issue.get()).View();
    ASSERT_EQ(view.GetMainCustomFieldCount(), 2);
    ASSERT_NE(view.GetMainCustomDefinition(0), nullptr);
    // The key is copied as a number now, because the definition it comes from does not survive the
    // merge below.
    const int32_t key = view.GetMainCustomDefinition(0)->GetFieldKey();

    // The server's fresh lookup brings its own definitions; the merge
    // deletes the ones the window was built from.
    CNBReqBuffer wire;
    // Writing the lookup out and reading it into a new object gives the same content in different
    // memory, as a server reply would. The buffer must be rewound to its body between the two, or
    // the reading would not start where the content does.
    ASSERT_TRUE(doc.Lookup().WriteToReqBuffer(wire));
    wire.RewindToBody();
    auto received = std::make_unique<CNBLookup>();
    ASSERT_TRUE(received->ReadFromReqBuffer(wire));
    const CNBFieldDefinitionList* before = doc.Lookup().GetFieldDefinitions();
    MergeLookupIntoCache(&doc.Lookup(), received.get());
    // The received lookup is destroyed before the view is used again, so whatever the cache took
    // over must by now belong to the cache.
    received.reset();
    // Proves that the list really was exchanged; had it stayed, the rest of the test would show
    // nothing. The old pointer is compared here but never followed, since its list is gone.
    ASSERT_NE(doc.Lookup().GetFieldDefinitions(), before);

    // Either flag alone has to bring the view back onto live definitions. Each round then goes
    // both ways, collecting from the controls and displaying into them, and neither way may alter
    // the record.
    for (const int32_t flags : {0x2000, 0x10000}) {
        view.OnLookupsChanged(flags);
        ASSERT_NE(view.GetMainCustomDefinition(0), nullptr) << flags;
        EXPECT_EQ(view.GetMainCustomDefinition(0)->GetFieldKey(), key) << flags;
        view.CollectRecord(nullptr);
        EXPECT_FALSE(view.IsRecordChanged()) << flags;
        view.DisplayRecord();
        EXPECT_FALSE(view.IsRecordChanged()) << flags;
    }
    // A real edit must still be noticed at the end. Without this, the unchanged results above
    // could also come from a view that had stopped comparing its custom fields.
    Choose(Find<QComboBox>(&view, kIdDefectCustomMenu1), 1);
    view.CollectRecord(nullptr);
    EXPECT_TRUE(view.IsRecordChanged());
}

// ---------------------------------------------------------------- limits and people

TEST_F(NBDefectFieldsTest, SummaryKeepsItsFirst255Windows1252Bytes) {
    NBDefectFieldsDocument doc;
    CDefectView& view = doc.Open(kItemModeAdd, nullptr).View();
    auto* summary = Find<CNBSpellEdit>(&view, kIdDefectSummary);
    ASSERT_NE(summary, nullptr);
    // The limit counts stored bytes, not typed characters or UTF-8 bytes. 300 euro signs are 900
    // bytes in UTF-8, and a cut at 255 of those would keep only 85 signs; in Windows-1252 each is
    // the single byte 0x80, so 255 signs stay. The short case runs last and shows that nothing of
    // the longer texts lingers.
    struct Case {
        QString typed;
        std::string stored;
    };
    // The euro sign is one byte in Windows-1252, three in UTF-8.
    const Case cases[] = {
        {QString(300, QLatin1Char('a')), std::string(255, 'a')},
        {QString(300, QChar(0x20AC)), std::string(255, '\x80')},
        {QStringLiteral("short"), "short"},
    };
    for (const Case& c : cases) {
        summary->setPlainText(c.typed);  // past the edit's own limit
        view.CollectRecord(nullptr);
        EXPECT_EQ(std::string(view.GetDefect()->GetSummary().GetText()), c.stored);
    }
}

TEST_F(NBDefectFieldsTest, PeopleTheMenusDoNotListAreAddedByNameAndKeptOnSave) {
    NBDefectFieldsDocument doc;
    std::unique_ptr<CDefect> issue = FieldsIssue();
    // One person is set in two places, the issue itself and its first reported-by record, because
    // a different menu shows each of them.
    issue->SetEnteredByID(4);  // Dan Quiet, inactive
    issue->GetReportedByRecord(1)->SetFoundByID(4);
    CDefectView& view = doc.Open(kItemModeEdit, issue.get()).View();
    for (const int32_t id : {int32_t{kIdDefectEnteredBy}, int32_t{kIdDefectFoundBy}}) {
        auto* menu = Find<CNBDropdownDataMenu>(&view, id);
        ASSERT_NE(menu, nullptr);
        // The name must stand in the last entry, so the missing person is appended after those the
        // menu lists. Text and id are both checked, as an entry with the right id but no name
        // would satisfy the second check alone.
        EXPECT_EQ(menu->itemText(menu->count() - 1).toStdString(), "Dan Quiet") << id;
        EXPECT_EQ(menu->GetSelectedId(), 4) << id;
    }
    view.CollectRecord(nullptr);
    EXPECT_EQ(view.GetDefect()->GetEnteredByID(), 4);
    EXPECT_EQ(view.GetDefect()->GetReportedByRecord(1)->GetFoundByID(), 4);
    // The extra entry belongs to the menu alone; opening and collecting the issue must leave the
    // record as it was given.
    EXPECT_FALSE(view.IsRecordChanged());
}

TEST_F(NBDefectFieldsTest, TestConfigurationsKeepTheirIdAndKind) {
    NBDefectFieldsDocument doc;
    struct Case {
        int32_t id;
        int16_t kind;
    };
    // Id 0 is paired here with the standard kind, so it comes back unchanged. The own kind belongs
    // to kOwnConfigId alone.
    const Case cases[] = {{CReportedByRecord::kOwnConfigId, CReportedByRecord::kConfigOwn},
                          {2, CReportedByRecord::kConfigStandard},
                          {0, CReportedByRecord::kConfigStandard}};
    for (const Case& c : cases) {
        std::unique_ptr<CDefect> issue = FieldsIssue();
        issue->GetReportedByRecord(1)->SetConfigID(c.id);
        issue->GetReportedByRecord(1)->SetConfigType(c.kind);
        CDefectView& view = doc.Open(kItemModeEdit, issue.get()).View();
        // What the menu reports back is an id. The kind checked after the collect has to agree
        // with that id: kOwnConfigId gives the own kind, 2 and 0 give the standard one.
        EXPECT_EQ(Find<CNBDropdownDataMenu>(&view, kIdDefectTestConfig)->GetSelectedId(), c.id);
        view.CollectRecord(nullptr);
        const CReportedByRecord* record = view.GetDefect()->GetReportedByRecord(1);
        EXPECT_EQ(record->GetConfigID(), c.id);
        EXPECT_EQ(record->GetConfigType(), c.kind);
        EXPECT_FALSE(view.IsRecordChanged()) << c.id;
    }
}

TEST_F(NBDefectFieldsTest, MainWindowCustomDateShowsValidDatesAndStoresBadOnesEmpty) {
    NBDefectFieldsProject project;
    project.customFieldsOnMain = 1;
    NBDefectFieldsDocument doc(project);
    // The date field first, so that the main window shows it.
    for (const auto& [field, position] : {std::pair{303, 1}, std::pair{301, 3}}) {
        // The lookup hands out const definitions, hence the cast. The positions must change before
        // Open, when the window picks its fields: with room for one custom field, 303 at position
        // 1 is shown and 301 at position 3 is not.
        const_cast<CNBFieldDefinition*>(
            doc.Lookup().FindFieldDefinition(kRecordKindDefect, 0, field))
            ->SetPosition(position);
    }
    CNBString valid;
    // The date writes its own storage text, so the test does not depend on how that text is laid
    // out.
    CHVDate(2026, 4, 2).GetStorageText(valid);
    struct Case {
        std::string stored;
        bool shown;
        std::string written;
    };
    // A valid date makes the round trip unchanged. Text that is no date leaves the control unset
    // and is written back as empty, the same as a value that was empty from the start.
    const Case cases[] = {
        {valid.GetText(), true, valid.GetText()}, {"not a date", false, ""}, {"", false, ""}};
    for (const Case& c : cases) {
        std::unique_ptr<CDefect> issue = FieldsIssue();
        issue->GetCustomValueList()->SetValue(303, c.stored.c_str());
        CDefectView& view = doc.Open(kItemModeEdit, issue.get()).View();
        ASSERT_EQ(view.GetMainCustomDefinition(0)->GetFieldID(), 303);
        auto* date = Find<CHVCustDateTimeCtrl>(&view, kIdDefectCustomDate1);
        ASSERT_NE(date, nullptr);
        EXPECT_EQ(!date->IsNotSet(), c.shown) << c.stored;
        view.CollectRecord(nullptr);
        EXPECT_EQ(std::string(view.GetDefect()->GetCustomValueList()->GetValueText(303)), c.written)
            << c.stored;
        // This holds for "not a date" as well, although its stored text turns into an empty one.
        // The value compared with must therefore already be the emptied one.
        EXPECT_FALSE(view.IsRecordChanged()) << c.stored;
    }
}

TEST_F(NBDefectFieldsTest, CheckBoxIsCheckedOnlyOnExactlyY) {
    NBDefectFieldsProject project;
    project.customFieldsOnMain = 2;
    NBDefectFieldsDocument doc(project);
    struct Case {
        const char* stored;
        bool checked;
        const char* written;
    };
    // Collecting writes one of two values, "Y" for a checked box and "N" for any other. A stored
    // "y" or empty text leaves the box unchecked and so comes back as "N".
    const Case cases[] = {{"Y", true, "Y"}, {"y", false, "N"}, {"N", false, "N"}, {"", false, "N"}};
    for (const Case& c : cases) {
        std::unique_ptr<CDefect> issue = FieldsIssue();
        issue->GetCustomValueList()->SetValue(302, c.stored);
        CDefectView& view = doc.Open(kItemModeEdit, issue.get()).View();
        auto* box = Find<QCheckBox>(&view, kIdDefectCustomCheck2);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->isChecked(), c.checked) << c.stored;
        view.CollectRecord(nullptr);
        EXPECT_STREQ(view.GetDefect()->GetCustomValueList()->GetValueText(302), c.written)
            << c.stored;
    }
}

TEST_F(NBDefectFieldsTest, StatusTextIsCutWithAnEllipsisToTheStaticsWidth) {
    NBDefectFieldsDocument doc;
    std::unique_ptr<CDefect> issue = FieldsIssue();
    issue->SetCurrentState(2);  // "Assigned"
    CDefectView& view = doc.Open(kItemModeEdit, issue.get()).View();
    auto* status = Find<CNBStatic>(&view, kIdDefectStatus);
    ASSERT_NE(status, nullptr);
    CNBString full;
    // The expected text is asked from the record, not spelled out here, so the cases below adapt
    // to its length. It must be longer than 4 characters, or the third case would have no letters
    // left before the dots.
    view.GetDefect()->GetFieldValueAsStringForProject(6, full, &doc.Lookup());
    ASSERT_GT(full.GetLength(), 4);
    struct Case {
        int width;
        std::string shown;
    };
    const std::string text = full.GetText();
    // The widths assume 5.5 pixels a character. 22 pixels hold 4: one letter and three dots. For a
    // text of 8 characters the third width is int(5.5 * 7) + 1 = 39, which holds 7: four letters
    // and the dots. The + 1 makes up for the cut fraction, as 38 pixels would hold only 6.
    const Case cases[] = {
        {2000, text},
        {22, text.substr(0, 1) + "..."},  // 4 characters at least
        {static_cast<int>(5.5 * (text.size() - 1)) + 1, text.substr(0, text.size() - 4) + "..."},
    };
    for (const Case& c : cases) {
        status->resize(c.width, status->height());
        // The text is built anew from the record on each call, not from what the static shows.
        // That is why the third case can show more letters than the second did.
        view.ShowStatusText();
        EXPECT_EQ(status->text().toStdString(), c.shown) << c.width;
    }
    view.ClearControls();
    EXPECT_EQ(status->text().toStdString(), "New");
}

// ---------------------------------------------------------------- field security

TEST_F(NBDefectFieldsTest, FieldSecurityHidesProtectsOrDisablesByTheModesSettingKind) {
    // Field, kind and level make one security entry for the project. Where the kind applies to the
    // mode, level 2 hides the control and level 1 protects it: an edit turns read-only, a menu is
    // disabled. An entry of the other kind has no effect.
    struct Case {
        int16_t mode;
        int32_t field;
        int16_t kind;
        int16_t level;
        int32_t control;
        bool visible;
        bool enabled;
        bool readOnly;  // edits only
    };
    const Case cases[] = {
        // Add modes ask setting kind 1, edit and view kind 2.
        {kItemModeAdd, 5, 1, 2, kIdDefectPriority, false, false, false},
        {kItemModeEdit, 5, 1, 2, kIdDefectPriority, true, true, false},
        {kItemModeEdit, 5, 2, 1, kIdDefectPriority, true, false, false},
        {kItemModeEdit, 2, 2, 1, kIdDefectSummary, true, true, true},
        {kItemModeAddOnce, 25, 1, 1, kIdDefectReference, true, true, true},
        {kItemModeEdit, 28, 2, 2, kIdDefectEnteredByLabel, false, false, false},
        {kItemModeEdit, 6, 2, 2, kIdDefectStatus, false, true, false},
        // View mode: edits stay enabled, read-only; menus and dates disabled.
        {kItemModeView, 0, 2, 0, kIdDefectSummary, true, true, true},
        {kItemModeView, 0, 2, 0, kIdDefectType, true, false, false},
        {kItemModeView, 0, 2, 0, kIdDefectDateEntered, true, false, false},
        // The Detail page asks kind 1 while the shown record is new.
        {kItemModeEdit, 54, 2, 1, kIdDefectDescription, true, true, true},
        {kItemModeAdd, 54, 2, 1, kIdDefectDescription, true, true, false},
        {kItemModeAdd, 11, 1, 1, kIdDefectReproduced, true, false, false},
    };
    for (const Case& c : cases) {
        NBDefectFieldsProject project;
        // Field 0 marks the view-mode rows, which run without a security entry, so what they show
        // comes from the mode alone.
        if (c.field != 0) {
            project.security.emplace_back(c.field, c.kind, c.level);
        }
        NBDefectFieldsDocument doc(project);
        std::unique_ptr<CDefect> issue = FieldsIssue();
        const bool adding = c.mode == kItemModeAdd || c.mode == kItemModeAddOnce;
        // Both add modes open without an issue, and the view supplies the new record itself.
        CDefectViewWindow& window = doc.Open(c.mode, adding ? nullptr : issue.get());
        CDefectView& view = window.View();
        if (c.control == kIdDefectReproduced || c.control == kIdDefectDescription) {
            // Their inner page shown, so that visibility means the field's.
            auto* tabs = Find<CFTTabCtrl>(&view, kIdDefectDetailTabs);
            ASSERT_NE(tabs, nullptr);
            // The reproduced menu sits on the steps page and the description on page 0. With the
            // wrong inner page current they would be hidden for that reason, and the visibility
            // check would say nothing about security.
            tabs->SetCurrentPage(c.control == kIdDefectReproduced ? view.GetInnerStepsIndex() : 0);
        }
        QWidget* control = NBFindControl(&view, c.control);
        ASSERT_NE(control, nullptr) << c.control;
        const std::string where =
            "mode " + std::to_string(c.mode) + " field " + std::to_string(c.field);
        // isVisibleTo tells whether the control would be visible if the view were. Plain isVisible
        // would be false throughout for a window that has not been shown.
        EXPECT_EQ(control->isVisibleTo(&view), c.visible) << where;
        if (c.visible) {
            EXPECT_EQ(control->isEnabled(), c.enabled) << where;
        }
        // The cast gives null for menus, dates and labels, so their read-only column is not looked
        // at. Likewise the enabled column counts for visible controls alone.
        if (auto* edit = qobject_cast<CNBSpellEdit*>(control); edit != nullptr && c.visible) {
            EXPECT_EQ(edit->isReadOnly(), c.readOnly) << where;
        }
    }
}

// The frame remembers what went into the Edit menu and what left it.
class NBDetailCommandsTest : public NBDefectFieldsTest {
public:
    // Stores each call as a list of its own, so a test can tell one call with three commands from
    // three calls with one, and can see their order.
    void InsertEditMenuCommands(const std::vector<int32_t>& ids) override {
        m_inserted.push_back(ids);
    }
    void RemoveEditMenuCommand(int32_t id, bool) override { m_removed.push_back(id); }

protected:
    std::vector<std::vector<int32_t>> m_inserted;
    std::vector<int32_t> m_removed;
};

TEST_F(NBDetailCommandsTest, AttachmentsSubPageCarriesTheItemCommands) {
    NBDefectFieldsDocument doc;
    std::unique_ptr<CDefect> issue = FieldsIssue();
    CDefectView& view = doc.Open(kItemModeEdit, issue.get()).View();
    auto* tabs = Find<CFTTabCtrl>(&view, kIdDefectDetailTabs);
    ASSERT_NE(tabs, nullptr);
    // As a person turns the inner pages: the control tells of the change.
    const auto turnTo = [tabs](int32_t index) {
        // A real click on the middle of the tab, unlike the SetCurrentPage used in other tests,
        // goes through the control's own mouse handling and so sends its notice of the change.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->GetTabRect(index).center());
    };
    const std::vector<int32_t> commands = {0, kIdDefectViewItem, kIdDefectEditItem,
                                           kIdDefectDeleteItem};
    const std::vector<int32_t> removed = {kIdDefectViewItem, kIdDefectEditItem,
                                          kIdDefectDeleteItem};
    // Opening the window may already have inserted commands, so the log is emptied to count just
    // what the page turn brings.
    m_inserted.clear();
    turnTo(view.GetInnerAttachmentsIndex());
    ASSERT_EQ(tabs->GetCurrentPage(), view.GetInnerAttachmentsIndex());
    EXPECT_EQ(m_inserted, std::vector<std::vector<int32_t>>{commands});
    EXPECT_TRUE(view.ItemCommandsApply());
    // Another inner page takes them away and brings none.
    m_removed.clear();
    turnTo(0);
    EXPECT_EQ(m_removed, removed);
    EXPECT_EQ(m_inserted.size(), 1u);
    EXPECT_FALSE(view.ItemCommandsApply());
    // Showing the Detail page again, and activation, with the attachments current.
    turnTo(view.GetInnerAttachmentsIndex());
    // Leaves the Detail page with the attachments still current on it. The log is cleared only
    // after that, so it holds what the return and the activation insert.
    view.GetTabCtrl()->GetTabBar()->setCurrentIndex(1);
    m_inserted.clear();
    view.GetTabCtrl()->GetTabBar()->setCurrentIndex(0);
    ASSERT_EQ(view.GetCurrentPageCode(), kDefectPageDetail);
    view.OnFrameActivate(true);
    // Exactly two identical insertions: one from showing the Detail page again, one from the
    // frame's activation.
    EXPECT_EQ(m_inserted, (std::vector<std::vector<int32_t>>{commands, commands}));
}

TEST_F(NBDefectFieldsTest, DetailFieldsHiddenBySecurityStayHiddenAsInnerPagesTurn) {
    NBDefectFieldsProject project;
    // Both entries have kind 2, which edit mode asks for, and level 2, which hides. Together they
    // cover the version controls and the steps text with its label.
    project.security = {{58, 2, 2}, {12, 2, 2}};
    NBDefectFieldsDocument doc(project);
    std::unique_ptr<CDefect> issue = FieldsIssue();
    CDefectView& view = doc.Open(kItemModeEdit, issue.get()).View();
    auto* tabs = Find<CFTTabCtrl>(&view, kIdDefectDetailTabs);
    ASSERT_NE(tabs, nullptr);
    const auto shown = [&](int32_t id) { return NBFindControl(&view, id)->isVisibleTo(&view); };
    // The second round matters most: page 0 is then shown again after another page was current.
    // Code that shows every control of a page on turning to it would bring the hidden ones back
    // there.
    for (int round = 0; round < 2; ++round) {
        tabs->SetCurrentPage(0);
        EXPECT_TRUE(shown(kIdDefectDescription));
        EXPECT_FALSE(shown(kIdDefectVersionCombo));
        EXPECT_FALSE(shown(kIdDefectVersionList));
        EXPECT_FALSE(shown(kIdDefectVersionLabel));
        tabs->SetCurrentPage(view.GetInnerStepsIndex());
        EXPECT_TRUE(shown(kIdDefectReproduced));
        EXPECT_FALSE(shown(kIdDefectSteps));
        EXPECT_FALSE(shown(kIdDefectStepsLabel));
        // The description is not under security; it is hidden here because it belongs to the other
        // inner page.
        EXPECT_FALSE(shown(kIdDefectDescription));
    }
}

TEST_F(NBDefectFieldsTest, VersionControlFollowsTheProjectsVersionFormat) {
    for (const int32_t format : {0, 1}) {
        NBDefectFieldsProject project;
        project.versionFormat = format;
        NBDefectFieldsDocument doc(project);
        std::unique_ptr<CDefect> issue = FieldsIssue();
        CDefectView& view = doc.Open(kItemModeEdit, issue.get()).View();
        EXPECT_EQ(Find<QComboBox>(&view, kIdDefectVersionCombo)->isVisibleTo(&view), format == 0);
        EXPECT_EQ(Find<QComboBox>(&view, kIdDefectVersionList)->isVisibleTo(&view), format != 0);
        // The version text must be the same whichever of the two controls is in use, so
        // GetVersionText has to read the one that suits the format.
        EXPECT_EQ(std::string(view.GetVersionText().GetText()), "1.9") << format;
    }
}

// ---------------------------------------------------------------- reported-by records

TEST_F(NBDefectFieldsTest, ReportedByRecordsAreListedAndWalkedBackwardsBySpin) {
    struct Case {
        std::vector<std::tuple<int32_t, int16_t, int16_t>> security;
        std::vector<std::string> entries;
    };
    // An entry is made of the finder's name and the date, joined by " - ". Hiding field 9 drops
    // the name, hiding field 8 drops the date, and either remaining part stands without the dash.
    // With both hidden, the record's number takes their place.
    const Case cases[] = {
        {{}, {"Ada Lovelace - 3/1/2026", "Carla Diaz - 3/2/2026"}},
        {{{9, 2, 2}}, {"3/1/2026", "3/2/2026"}},
        {{{8, 2, 2}}, {"Ada Lovelace", "Carla Diaz"}},
        {{{9, 2, 2}, {8, 2, 2}}, {"Record #1", "Record #2"}},
    };
    for (const Case& c : cases) {
        NBDefectFieldsProject project;
        project.security = c.security;
        NBDefectFieldsDocument doc(project);
        std::unique_ptr<CDefect> issue = FieldsIssue();
        CDefectView& view = doc.Open(kItemModeEdit, issue.get()).View();
        auto* menu = Find<CNBComboBox>(&view, kIdDefectReportMenu);
        ASSERT_NE(menu, nullptr);
        std::vector<std::string> entries;
        for (int i = 0; i < menu->count(); ++i) {
            entries.push_back(menu->itemText(i).toStdString());
        }
        EXPECT_EQ(entries, c.entries);
    }

    NBDefectFieldsDocument doc;
    std::unique_ptr<CDefect> issue = FieldsIssue();
    CDefectView& view = doc.Open(kItemModeEdit, issue.get()).View();
    auto* spin = Find<QSpinBox>(&view, kIdDefectReportSpin);
    auto* position = Find<CNBStatic>(&view, kIdDefectReportPosition);
    auto* description = Find<CNBSpellEdit>(&view, kIdDefectDescription);
    ASSERT_TRUE(spin != nullptr && position != nullptr && description != nullptr);
    EXPECT_EQ(view.GetCurrentReportedBy(), 1);
    // The issue opens at record 1 of 2, so the spin stands at 2 - 1 + 1 = 2, its highest value.
    EXPECT_EQ(spin->value(), 2);
    // The spin counts from the last record.
    spin->setValue(1);
    EXPECT_EQ(view.GetCurrentReportedBy(), 2);
    EXPECT_EQ(position->text().toStdString(), "2 of 2");
    EXPECT_EQ(std::string(description->GetText().GetText()), "second report");
    // A change on the page is stored when another record is shown.
    description->setPlainText("second, edited");
    spin->setValue(2);
    EXPECT_EQ(view.GetCurrentReportedBy(), 1);
    // No CollectRecord is called before this, so the text can only have been stored by the step to
    // the other record.
    EXPECT_STREQ(view.GetDefect()->GetReportedByRecord(2)->GetDescription().GetText(),
                 "second, edited");
    EXPECT_TRUE(view.IsModified());
}

TEST_F(NBDefectFieldsTest, NewAndRemoveReportedByKeepMenuSpinAndIndexTogether) {
    NBDefectFieldsDocument doc;
    std::unique_ptr<CDefect> issue = FieldsIssue();
    CDefectView& view = doc.Open(kItemModeEdit, issue.get()).View();
    auto* menu = Find<CNBComboBox>(&view, kIdDefectReportMenu);
    auto* spin = Find<QSpinBox>(&view, kIdDefectReportSpin);
    auto* remove = Find<CNBButton>(&view, kIdDefectReportRemove);
    ASSERT_TRUE(menu != nullptr && spin != nullptr && remove != nullptr);

    // The new record goes to the end and becomes current: record 3 of 3, menu index 2 because the
    // menu counts from 0, and spin value 3 - 3 + 1 = 1.
    view.OnNewReportedBy();
    EXPECT_EQ(view.GetDefect()->GetReportedByCount(), 3);
    EXPECT_EQ(view.GetCurrentReportedBy(), 3);
    EXPECT_EQ(menu->count(), 3);
    EXPECT_EQ(menu->currentIndex(), 2);
    EXPECT_EQ(spin->value(), 1);
    EXPECT_EQ(spin->maximum(), 3);
    EXPECT_TRUE(view.IsModified());

    // Removing the last selects the one before it.
    view.OnRemoveReportedBy();
    EXPECT_EQ(view.GetDefect()->GetReportedByCount(), 2);
    EXPECT_EQ(view.GetCurrentReportedBy(), 2);
    EXPECT_EQ(menu->count(), 2);
    // The value was 1 before the removal too, since record 3 of 3 and record 2 of 2 both map to 1.
    // QSpinBox sends no valueChanged for an equal value, so the removal must switch the page to
    // the other record by itself.
    EXPECT_EQ(spin->value(), 1);
    view.OnRemoveReportedBy();
    EXPECT_EQ(view.GetDefect()->GetReportedByCount(), 1);
    // One record left: Remove is off.
    EXPECT_FALSE(remove->isEnabled());
    // Calling the handler directly goes round the disabled button. The last record must stay even
    // then, so the handler has to check the count for itself.
    view.OnRemoveReportedBy();
    EXPECT_EQ(view.GetDefect()->GetReportedByCount(), 1);
}

TEST_F(NBDefectFieldsTest, ReportedByButtonsFollowRightsAndReadOnly) {
    struct Case {
        int16_t mode;
        std::set<int32_t> denied;
        bool addEnabled;
        bool removeEnabled;
    };
    // The issue has two records, so Remove is never off here for want of a second one. Right 99
    // governs New and right 100 Remove, each without touching the other, while view mode turns
    // both off whatever the rights.
    const Case cases[] = {
        {kItemModeEdit, {}, true, true},
        {kItemModeEdit, {99}, false, true},
        {kItemModeEdit, {100}, true, false},
        {kItemModeView, {}, false, false},
    };
    for (const Case& c : cases) {
        NBDefectFieldsProject project;
        project.denied = c.denied;
        NBDefectFieldsDocument doc(project);
        std::unique_ptr<CDefect> issue = FieldsIssue();
        CDefectView& view = doc.Open(c.mode, issue.get()).View();
        EXPECT_EQ(Find<CNBButton>(&view, kIdDefectReportNew)->isEnabled(), c.addEnabled);
        EXPECT_EQ(Find<CNBButton>(&view, kIdDefectReportRemove)->isEnabled(), c.removeEnabled);
    }
}

TEST_F(NBDefectFieldsTest, NewReportedByRecordTakesTheProjectsDefaults) {
    NBDefectFieldsDocument doc;
    // Sets a field's default in the cached lookup, which hands out const definitions, hence the
    // cast. The default has to be both allowed and given a value. The calls come before Open, so
    // the view meets the defaults from the start.
    auto setDefault = [&](int32_t field, int32_t value) {
        auto* definition = const_cast<CNBFieldDefinition*>(
            doc.Lookup().FindFieldDefinition(kRecordKindDefect, 0, field));
        ASSERT_NE(definition, nullptr);
        definition->SetAllowDeflt(true);
        definition->SetDefaultVal(value);
    };
    setDefault(9, kFieldDefaultCurrentUser);
    setDefault(11, 1);
    setDefault(13, CReportedByRecord::kOwnConfigId);
    CDefectView& view = doc.Open(kItemModeAdd, nullptr).View();
    const std::unique_ptr<CReportedByRecord> withDefaults = view.CreateNewReportedByRecord(true);
    // The default stored for field 9 is a marker for the current user, and the record must hold
    // the actual id, 1 here, in its place.
    EXPECT_EQ(withDefaults->GetFoundByID(), 1);
    EXPECT_EQ(withDefaults->GetReproducedID(), 1);
    EXPECT_EQ(withDefaults->GetConfigID(), CReportedByRecord::kOwnConfigId);
    // The default names only a configuration id; the matching own kind has to be set along with
    // it.
    EXPECT_EQ(withDefaults->GetConfigType(), CReportedByRecord::kConfigOwn);
    // With false the defaults are left out, and the found-by id stays 0 although field 9 has a
    // default.
    EXPECT_EQ(view.CreateNewReportedByRecord(false)->GetFoundByID(), 0);
}

}  // namespace nb_defect_view_fields_test
