// The restriction dialog and its editors over the test project's lookup: the
// field list, the editor each kind gets and where, what OK builds or refuses
// (with the user's texts), read-only view mode and switching fields.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "client/issues/defect_fields_test_fixture.h"
#include "client/issues/filter_editors.h"
#include "client/issues/filter_restriction_dlg.h"
#include "client/widgets/control_id.h"
#include "client/widgets/dates/date_time_ctrl.h"
#include "client/widgets/dropdowns/checkable_item_list.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/message_box_recorder.h"
#include "common/req_buffer.h"
#include "model/filters/defect_filter.h"
#include "model/lookup/nb_lookup.h"

namespace nb_filter_restriction_dlg_test {

using Dlg = CDefectFilterRestrictionDlg;
using nb_defect_fields_test::NBDefectFieldsDocument;

// The text expected whenever an editor refuses an entry as malformed, out of range, reversed or
// missing. The recorder's texts are compared with it as a whole list, so a second box would fail a
// test as surely as a wrong one.
constexpr const char* kInvalid = "The restriction data is invalid.";
constexpr const char* kNoItem = "At least one item must be selected in the check list.";

// Drives real dialogs through their control ids, without showing them or running DoModal. Tests
// share the document and the recorder between the dialogs they open, while each test gets a new
// fixture. That is why the helpers build a new dialog for a case and clear the recorded boxes
// before each OK.
class FilterRestrictionDlgTest : public ::testing::Test {
protected:
    // The test project's fields, a decimal one ("Cost", 306) and Assign's Assign To.
    FilterRestrictionDlgTest() {
        // Both extra fields are added before the lookup receives the list. Without "Cost" the
        // fixture would not supply its decimal field, and without the entry for event 1, field 1
        // the key (1 << 16) | 1 = 65537 used below would have no definition from here.
        CNBFieldDefinitionList* fields = nb_lookup_test::MakeTestProjectFields();
        nb_lookup_test::AddTestField(*fields, 9007, 0, 306, "COST", "Cost", "Cost",
                                     kFieldControlEdit, kFieldValueDecimal, 6);
        nb_lookup_test::AddTestField(*fields, 9008, 1, 1, "ASGN", "Assign To", "Assign Assign To",
                                     kFieldControlPopup, kFieldValueInteger, 2);
        m_doc.Lookup().SetFieldDefinitions(fields, true);
    }

    // The first offered field whose restriction kind is the one asked for.
    int32_t FieldOfKind(int16_t kind) {
        // Opens a throwaway dialog and walks its pop-up in the offered order, so the result is a
        // field that a user could pick. Fields known to the lookup but not offered are never
        // returned.
        Dlg dialog(m_doc.Doc(), nullptr, false, nullptr);
        const QComboBox* fields = Fields(dialog);
        for (int32_t i = 0; i < fields->count(); ++i) {
            const int32_t key = fields->itemData(i).toInt();
            if (NBDefectRestrictionKindForField(key, &m_doc.Lookup()) == kind) {
                return key;
            }
        }
        // ADD_FAILURE does not stop the test: it is marked as failed and goes on with -1, which
        // the caller then tries to use as a field key.
        ADD_FAILURE() << "no field of kind " << kind;
        return -1;
    }

    static CNBDropdownDataMenu* Fields(const QWidget& dialog) {
        // Gives null if the dialog has no control with that id or if the control is of another
        // class, because qobject_cast passes null through.
        return qobject_cast<CNBDropdownDataMenu*>(NBFindControl(&dialog, Dlg::kIdField));
    }
    // A dialog adding a restriction on the field.
    std::unique_ptr<Dlg> AddOn(int32_t field) {
        // With no initial restriction and no read-only flag, the default mode argument resolves to
        // adding. Selecting the field then brings up the editor for its kind. The check is an
        // EXPECT because ASSERT macros cannot be used in a function that returns a value.
        auto dialog = std::make_unique<Dlg>(m_doc.Doc(), nullptr, false, nullptr);
        EXPECT_TRUE(Fields(*dialog)->SelectId(field));
        return dialog;
    }
    static void Type(QWidget& dialog, int32_t id, const char* text) {
        auto* edit = qobject_cast<CNBEdit*>(NBFindControl(&dialog, id));
        // A failing ASSERT leaves just this helper, not the calling test, but it keeps the null
        // pointer from being used on the next line.
        ASSERT_NE(edit, nullptr) << id;
        edit->SetText(CNBString(text));
    }
    static void Click(QWidget& dialog, int32_t id) {
        auto* button = qobject_cast<QAbstractButton*>(NBFindControl(&dialog, id));
        // Any button class passes the cast, so the same helper serves push buttons, radio buttons
        // and check boxes.
        ASSERT_NE(button, nullptr) << id;
        button->click();
    }
    // OK, then what the dialog holds (null while it stays open) and the boxes.
    const CFieldRestriction* Ok(Dlg& dialog) {
        // Cleared first, so that the texts a test reads afterwards come from this OK alone, even
        // when the same dialog is accepted after an earlier refusal.
        m_boxes.Clear();
        dialog.OnOK();
        // The dialog keeps ownership, so the pointer is good only while the dialog lives and holds
        // that restriction. Null means not accepted, which is why tests look at GetRestriction()
        // separately to see what a refused dialog still holds.
        return dialog.result() == QDialog::Accepted ? dialog.GetRestriction() : nullptr;
    }
    // Compares restrictions by their serialized members instead of getter by getter, so one check
    // serves all kinds. The string is built with an explicit length, so zero bytes inside the
    // buffer count too.
    static std::string Bytes(const CRestriction& restriction) {
        CNBReqBuffer buffer;
        EXPECT_TRUE(restriction.WriteMembersToReqBuffer(buffer));
        return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetLength());
    }

    NBDefectFieldsDocument m_doc;
    CNBMessageBoxRecorder m_boxes;
};

TEST_F(FilterRestrictionDlgTest, WholeNumberRangesAndTheirMends) {
    const int32_t field = FieldOfKind(kRestrictionIntRange);
    struct Case {
        const char* from;
        const char* to;
        bool ok;
        // Looked at only when ok is true. A maximum of -1 is what an empty upper entry becomes, so
        // "5" with nothing after it is stored as 5 to -1, meaning no upper end.
        int32_t minimum, maximum;
    };
    // The limits are tried from both sides: equal ends pass while 9 to 3 is refused, and
    // 2147483647, the largest int32_t, passes while the next number is refused. Leaving both ends
    // empty is refused as well, since it would restrict nothing.
    const Case cases[] = {
        {"5", "", true, 5, -1},
        {"", "", false, 0, 0},
        {"9", "3", false, 0, 0},
        {"4", "4", true, 4, 4},
        {"2147483647", "", true, 2147483647, -1},
        {"2147483648", "", false, 0, 0},  // would wrap
        {"abc", "", false, 0, 0},         // would read as 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " to " + c.to);
        auto dialog = AddOn(field);
        Type(*dialog, CFilterIntRangeView::kIdFrom, c.from);
        Type(*dialog, CFilterIntRangeView::kIdTo, c.to);
        // The cast gives null both for a refused entry and for a restriction of another class, so
        // a dialog that built the wrong kind fails the next line as well.
        const auto* built = dynamic_cast<const CIntRangeRestriction*>(Ok(*dialog));
        ASSERT_EQ(built != nullptr, c.ok);
        if (c.ok) {
            EXPECT_EQ(built->GetMinimum(), c.minimum);
            EXPECT_EQ(built->GetMaximum(), c.maximum);
            EXPECT_EQ(built->GetFieldKey(), field);
            EXPECT_TRUE(m_boxes.Texts().empty());
        } else {
            EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{kInvalid});
            // The dialog started without a restriction, and a refused OK must leave it that way
            // instead of holding a half-built one.
            EXPECT_EQ(dialog->GetRestriction(), nullptr);
        }
    }
}

TEST_F(FilterRestrictionDlgTest, NoEditorKeepsTheDialogOpen) {
    // Hours (90) is of the dated-entries kind: no editor, and OK builds nothing.
    CDefectIntRangeRestriction hours;
    // The restriction passed in is an integer range, yet no editor appears: the field's kind
    // decides, not the class of the object. The field has to come in this way because the pop-up
    // does not offer keys 89 to 92, so AddOn could not select it.
    hours.SetFieldKey(90);
    Dlg dialog(m_doc.Doc(), &hours, false, nullptr);
    EXPECT_EQ(dialog.GetEditor(), nullptr);
    EXPECT_EQ(Ok(dialog), nullptr);
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // Unlike a bad entry, a missing editor keeps the dialog open silently, with no message box.
    EXPECT_TRUE(m_boxes.Texts().empty());
}

TEST_F(FilterRestrictionDlgTest, DecimalVersionAndTextEntries) {
    struct Case {
        int16_t kind;
        bool natural;
        const char* from;
        const char* to;
        bool ok;
    };
    // The pair 1.10 and 1.9 shows the two version orders. Natural order compares the parts as
    // numbers, 10 after 9, so the range is reversed and refused. Plain order compares characters,
    // and '1' comes before '9', so the same range is accepted. One empty end leaves a range open,
    // but two are refused.
    const Case cases[] = {
        {kRestrictionDoubleRange, false, "1.5", "1.5", true},
        {kRestrictionDoubleRange, false, "", "2", true},
        {kRestrictionDoubleRange, false, "", "", false},
        {kRestrictionDoubleRange, false, "2.25", "1", false},
        {kRestrictionDoubleRange, false, "abc", "", false},    // would read as 0
        {kRestrictionDoubleRange, false, "1e999", "", false},  // not finite
        {kRestrictionDoubleRange, false, "1,5", "", false},    // C locale only
        {kRestrictionStringRange, true, "1.10", "1.9", false},
        {kRestrictionStringRange, true, "1.9", "1.10", true},
        {kRestrictionStringRange, false, "1.10", "1.9", true},  // the model's plain order
        {kRestrictionStringRange, false, "2.0", "1.0", false},
        {kRestrictionStringRange, true, "", "", false},
        {kRestrictionStringRange, true, "", "1.9", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + (c.natural ? " natural " : " ") + c.from + " - " +
                     c.to);
        // Set for every case, as the document outlives the dialogs in the loop and would otherwise
        // carry the order over from the case before.
        m_doc.Lookup().SetNaturalVersionOrder(c.natural);
        auto dialog = AddOn(FieldOfKind(c.kind));
        // The decimal editor answers to the same control ids as the whole-number one, while the
        // version editor has its own pair, so the ids must follow the kind.
        const bool decimal = c.kind == kRestrictionDoubleRange;
        Type(*dialog, decimal ? CFilterIntRangeView::kIdFrom : CFilterStringRangeView::kIdFrom,
             c.from);
        Type(*dialog, decimal ? CFilterIntRangeView::kIdTo : CFilterStringRangeView::kIdThrough,
             c.to);
        const CFieldRestriction* built = Ok(*dialog);
        EXPECT_EQ(built != nullptr, c.ok);
        EXPECT_EQ(m_boxes.Texts(),
                  c.ok ? std::vector<std::string>{} : std::vector<std::string>{kInvalid});
        // Entered only for accepted version ranges, since the cast turns null and decimal ranges
        // into null. The lower end must come back exactly as typed, including the empty one.
        if (const auto* range = dynamic_cast<const CStringRangeRestriction*>(built)) {
            EXPECT_STREQ(range->GetFromText().GetText(), c.from);
        }
    }

    // Contains: as typed, blanks and an empty text included.
    for (const char* text : {"", "  x "}) {
        auto dialog = AddOn(FieldOfKind(kRestrictionStringContains));
        Type(*dialog, CFilterTextContainsView::kIdText, text);
        // The condition starts out as including, so a single click is enough to set the negate
        // flag checked below.
        Click(*dialog, CFilterSubView::kIdExclude);
        const auto* built = dynamic_cast<const CStringContainsRestriction*>(Ok(*dialog));
        ASSERT_NE(built, nullptr);
        EXPECT_STREQ(built->GetSearchText().GetText(), text);
        EXPECT_TRUE(built->GetNegateFlag());
    }
}

TEST_F(FilterRestrictionDlgTest, ItemsNeedOneCheckedAndUserFieldsListUsers) {
    // Found By (9) and an event's Assign To (event 1, field 1) list the users.
    for (const int32_t field : {9, (1 << 16) | 1}) {
        SCOPED_TRACE(field);
        CDefectItemsRestriction held;
        held.SetFieldKey(field);
        // Preselects the item with id 2. Exactly one checked row further down shows that the
        // stored id found its row in the user list.
        held.SetAttribute(kRestrictionCodeList, CNBString("2"));
        Dlg dialog(m_doc.Doc(), &held, false, nullptr);
        auto* items = dynamic_cast<CFilterItemsView*>(dialog.GetEditor());
        ASSERT_NE(items, nullptr);
        CCheckableItemList* list = items->GetCheckList();
        std::vector<std::string> texts;
        std::vector<int32_t> checked;
        // Item numbers in the check list start at 1 and run through the count, unlike the
        // zero-based rows of its model.
        for (int32_t i = 1; i <= list->GetItemCount(); ++i) {
            CNBString text;
            list->GetItemText(i, text);
            texts.emplace_back(text.GetText());
            if (list->IsItemChecked(i)) {
                checked.push_back(i);
            }
        }
        EXPECT_NE(std::find(texts.begin(), texts.end(), "Bob Stone"), texts.end())
            << ::testing::PrintToString(texts);
        EXPECT_EQ(checked.size(), 1u);

        // The refusal and the later success happen in one dialog, which shows that a refused OK
        // leaves the editor usable and that checking items afterwards is enough to go on.
        Click(dialog, CFilterItemsView::kIdNone);
        EXPECT_EQ(Ok(dialog), nullptr);
        EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{kNoItem});
        Click(dialog, CFilterItemsView::kIdAll);
        const auto* built = dynamic_cast<const CItemsRestriction*>(Ok(dialog));
        ASSERT_NE(built, nullptr);
        // The list is read after the accepted OK, so the editor has to survive it; destroying the
        // editor on OK would leave this pointer dangling.
        EXPECT_EQ(static_cast<int32_t>(built->GetItemList().GetCount()), list->GetItemCount());
        EXPECT_EQ(built->GetFieldKey(), field);
    }
}

TEST_F(FilterRestrictionDlgTest, DateChoicesCountsAndRanges) {
    const int32_t field = FieldOfKind(kRestrictionDateRange);
    auto radio = [](QWidget& dialog, int32_t id) {
        return qobject_cast<QRadioButton*>(NBFindControl(&dialog, id))->isChecked();
    };
    {
        // A new one: no choice checked, and the unset pickers are no range.
        auto dialog = AddOn(field);
        // None of the three choices is preset for a new restriction, so the user has to pick one
        // before OK can succeed.
        EXPECT_FALSE(radio(*dialog, CFilterDateRangeView::kIdChoiceRange));
        EXPECT_FALSE(radio(*dialog, CFilterDateRangeView::kIdChoicePeriod));
        EXPECT_FALSE(radio(*dialog, CFilterDateRangeView::kIdChoiceLast));
        EXPECT_EQ(Ok(*dialog), nullptr);
        EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{kInvalid});
    }
    struct Case {
        const char* count;
        int32_t stored;  // 0: refused
    };
    // Zero and an empty count are both raised to 1, and 9999 is the largest count accepted. The
    // last entry does not fit even in 64 bits and must be refused, not cut down to some smaller
    // number. As accepted counts here start at 1, a stored value of 0 is free to mark a refusal.
    const Case counts[] = {{"0", 1},       {"", 1},      {"7", 7},
                           {"9999", 9999}, {"10000", 0}, {"99999999999999999999999", 0}};
    for (const Case& c : counts) {
        SCOPED_TRACE(c.count);
        auto dialog = AddOn(field);
        // The choice is clicked before anything is entered, because switching choices resets the
        // count and the unit; entries made earlier could be lost.
        Click(*dialog, CFilterDateRangeView::kIdChoiceLast);
        Type(*dialog, CFilterDateRangeView::kIdCount, c.count);
        qobject_cast<QComboBox*>(NBFindControl(dialog.get(), CFilterDateRangeView::kIdUnit))
            ->setCurrentIndex(1);
        const auto* built = dynamic_cast<const CDateRangeRestriction*>(Ok(*dialog));
        ASSERT_EQ(built != nullptr, c.stored != 0);
        if (built != nullptr) {
            EXPECT_EQ(built->GetMode(), CDateRangeRestriction::kModeLast);
            EXPECT_EQ(built->GetLastCount(), c.stored);
            EXPECT_EQ(built->GetLastUnit(), CDateRangeRestriction::kUnitWeeks);
        } else {
            EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{kInvalid});
        }
    }
    {
        // Switching choices puts back Today, 1 and Days; a named period shows its example.
        auto dialog = AddOn(field);
        // The count 12 and the fourth unit differ from the defaults 1 and Days, so the reset can
        // be seen once the choice changes.
        Click(*dialog, CFilterDateRangeView::kIdChoiceLast);
        Type(*dialog, CFilterDateRangeView::kIdCount, "12");
        auto* unit =
            qobject_cast<QComboBox*>(NBFindControl(dialog.get(), CFilterDateRangeView::kIdUnit));
        unit->setCurrentIndex(3);
        Click(*dialog, CFilterDateRangeView::kIdChoicePeriod);
        auto* period =
            qobject_cast<QComboBox*>(NBFindControl(dialog.get(), CFilterDateRangeView::kIdPeriod));
        EXPECT_EQ(period->currentText(), "Today");
        EXPECT_EQ(unit->currentText(), "Days");
        EXPECT_EQ(
            qobject_cast<CNBEdit*>(NBFindControl(dialog.get(), CFilterDateRangeView::kIdCount))
                ->GetText(),
            CNBString("1"));
        // Only the chosen option's controls accept input: the unit goes dead as soon as the period
        // choice takes over.
        EXPECT_FALSE(unit->isEnabled());
        EXPECT_TRUE(period->isEnabled());
        EXPECT_TRUE(qobject_cast<QLabel*>(
                        NBFindControl(dialog.get(), CFilterDateRangeView::kIdPeriodExample))
                        ->text()
                        .startsWith("(example: "));
        period->setCurrentIndex(4);
        const auto* built = dynamic_cast<const CDateRangeRestriction*>(Ok(*dialog));
        ASSERT_NE(built, nullptr);
        EXPECT_EQ(built->GetNamedPeriod(), CDateRangeRestriction::kPeriodYesterday);
    }
    {
        // A range with only its from date is open-ended.
        auto dialog = AddOn(field);
        Click(*dialog, CFilterDateRangeView::kIdChoiceRange);
        qobject_cast<CHVDateTimeCtrl*>(
            NBFindControl(dialog.get(), CFilterDateRangeView::kIdFromDate))
            ->SetDate(CHVDate(2026, 3, 4));
        const auto* built = dynamic_cast<const CDateRangeRestriction*>(Ok(*dialog));
        ASSERT_NE(built, nullptr);
        // The dates are compared by their storage text, the form without any display formatting
        // from the picker.
        CNBString from;
        built->GetFromDate().GetDateStorageText(from);
        CNBString expected;
        CHVDate(2026, 3, 4).GetDateStorageText(expected);
        EXPECT_EQ(from, expected);
        EXPECT_FALSE(built->GetThroughDate().IsSet());
    }
}

// One stored restriction of each kind on a field of the kind.
std::vector<std::unique_ptr<CFieldRestriction>> StoredRestrictions(
    const std::map<int16_t, int32_t>& fields) {
    std::vector<std::unique_ptr<CFieldRestriction>> stored;
    // Builds each restriction through the factory and its attribute codes, not through an editor,
    // so the expected bytes do not depend on the code under test. fields.at throws if the caller's
    // map lacks a kind used below.
    auto add = [&](int16_t kind, std::initializer_list<std::pair<int32_t, const char*>> sets) {
        std::unique_ptr<CFieldRestriction> r = NBCreateDefectRestriction(kind);
        r->SetFieldKey(fields.at(kind));
        for (const auto& [code, text] : sets) {
            r->SetAttribute(code, CNBString(text));
        }
        stored.push_back(std::move(r));
    };
    add(kRestrictionIntRange, {{kRestrictionCodeFrom, "3"},
                               {kRestrictionCodeThrough, ""},
                               {kRestrictionCodeExclude, "1"}});
    add(kRestrictionDoubleRange, {{kRestrictionCodeFrom, "1.125"}, {kRestrictionCodeThrough, "7"}});
    // The surrounding blanks and the percent sign must survive the trip through the editor
    // unchanged.
    add(kRestrictionStringContains, {{kRestrictionCodeContains, " a%b "}});
    // Valid in plain version order only, where "1.10" comes before "1.2". In natural order 10
    // follows 2, and OK would refuse the range, so this entry relies on natural order being off.
    add(kRestrictionStringRange,
        {{kRestrictionCodeFrom, "1.10"}, {kRestrictionCodeThrough, "1.2"}});
    add(kRestrictionItems, {{kRestrictionCodeList, "1,2"}, {kRestrictionCodeExclude, "1"}});
    add(kRestrictionBistate, {{kRestrictionCodeButton, "2"}});
    // The three date entries cover the three choices: a count with its unit, a named period, and a
    // range whose through date is left open.
    add(kRestrictionDateRange, {{kRestrictionCodeButton, "3"},
                                {kRestrictionCodeLast, "14"},
                                {kRestrictionCodePeriod, "2"}});
    add(kRestrictionDateRange, {{kRestrictionCodeButton, "2"}, {kRestrictionCodeWhen, "8"}});
    add(kRestrictionDateRange, {{kRestrictionCodeButton, "1"},
                                {kRestrictionCodeFrom, "2026-01-02"},
                                {kRestrictionCodeThrough, ""}});
    return stored;
}

TEST_F(FilterRestrictionDlgTest, UnchangedOkAndViewMode) {
    std::map<int16_t, int32_t> fields;
    // Relies on the kind constants from the first to the last being consecutive, with at least one
    // offered field for each; a gap would be reported by FieldOfKind.
    for (int16_t kind = kRestrictionStringContains; kind <= kRestrictionBistate; ++kind) {
        fields[kind] = FieldOfKind(kind);
    }
    // Replaces whichever list field was found first, because the stored ids 1 and 2 need matching
    // rows in the editor to be checked and written back.
    fields[kRestrictionItems] = 9;  // Found By: users 1 to 4
    for (const auto& stored : StoredRestrictions(fields)) {
        SCOPED_TRACE(stored->GetRestrictionKind());
        {
            Dlg edit(m_doc.Doc(), stored.get(), false, nullptr);
            ASSERT_NE(edit.GetEditor(), nullptr);
            const CFieldRestriction* built = Ok(edit);
            ASSERT_NE(built, nullptr) << ::testing::PrintToString(m_boxes.Texts());
            // Loading the stored condition into the controls and building it again must lose
            // nothing, so pressing OK without a change leaves the row's condition as it was.
            EXPECT_EQ(Bytes(*built), Bytes(*stored));
        }
        Dlg view(m_doc.Doc(), stored.get(), true, nullptr);
        EXPECT_EQ(view.GetDialogMode(), Dlg::kModeView);
        EXPECT_STREQ(view.GetHelpTopic(), "View_restrictions.html");
        // The search is recursive, so it reaches the controls of the editor inside the frame as
        // well as those of the dialog itself.
        for (QWidget* control : view.findChildren<QWidget*>()) {
            const int32_t id = NBGetControlId(control);
            const bool input = qobject_cast<QAbstractButton*>(control) != nullptr ||
                               qobject_cast<QLineEdit*>(control) != nullptr ||
                               qobject_cast<QComboBox*>(control) != nullptr;
            // OK and Cancel must stay usable to close the dialog. Inputs sitting directly in a
            // date picker are skipped here, as the picker is checked as a whole below.
            if (input && id != Dlg::kIdOk && id != Dlg::kIdCancel &&
                control->parentWidget() != nullptr &&
                qobject_cast<CHVDateTimeCtrl*>(control->parentWidget()) == nullptr) {
                EXPECT_FALSE(control->isEnabled()) << id;
            }
            if (auto* picker = qobject_cast<CHVDateTimeCtrl*>(control)) {
                EXPECT_FALSE(picker->isEnabled()) << id;
            }
        }
        if (auto* items = dynamic_cast<CFilterItemsView*>(view.GetEditor())) {
            CCheckableItemList* list = items->GetCheckList();
            // The dialog is never shown, so the list gets a size of its own before its first row
            // is located and clicked. The check list is not among the input classes tested above,
            // hence the real mouse click: row 0 of the model is item 1.
            list->resize(200, 200);
            const bool before = list->IsItemChecked(1);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualRect(list->model()->index(0, 0)).center());
            EXPECT_EQ(list->IsItemChecked(1), before);
        }
        // View mode also ends as accepted, but it closes without building anything, so the dialog
        // must still hold the condition it was given.
        const CFieldRestriction* kept = Ok(view);
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(Bytes(*kept), Bytes(*stored));
    }
}

TEST_F(FilterRestrictionDlgTest, SwitchingFieldsDiscardsTheCondition) {
    CDefectIntRangeRestriction held;
    held.SetFieldKey(FieldOfKind(kRestrictionIntRange));
    held.SetRange(5, 9);
    Dlg dialog(m_doc.Doc(), &held, false, nullptr);
    // Looks the control up again on each call, because changing the field replaces the editor and
    // a kept pointer would refer to a control of the old one.
    auto from = [&] {
        return qobject_cast<CNBEdit*>(NBFindControl(&dialog, CFilterIntRangeView::kIdFrom));
    };
    EXPECT_EQ(from()->GetText(), CNBString("5"));
    CNBDropdownDataMenu* fields = Fields(dialog);
    fields->SelectId(FieldOfKind(kRestrictionStringContains));
    // The held restriction is dropped at the moment of the switch, not at OK, so a caller never
    // gets a condition that belongs to a field no longer selected.
    EXPECT_EQ(dialog.GetRestriction(), nullptr);
    fields->SelectId(held.GetFieldKey());
    // Going back to the first field does not bring back 5 to 9. The new editor is empty, so the OK
    // that follows is refused for having neither end.
    EXPECT_EQ(from()->GetText(), CNBString(""));
    EXPECT_EQ(Ok(dialog), nullptr);
    EXPECT_EQ(dialog.GetRestriction(), nullptr);
}

TEST_F(FilterRestrictionDlgTest, FieldListPlacementAndYesNoTexts) {
    Dlg dialog(m_doc.Doc(), nullptr, false, nullptr);
    const CNBDropdownDataMenu* fields = Fields(dialog);
    for (int32_t i = 0; i < fields->count(); ++i) {
        const int32_t key = fields->itemData(i).toInt();
        // These keys must stay out of the pop-up; 90, one of them, is the field shown above to
        // have no editor.
        EXPECT_FALSE(key >= 89 && key <= 92) << key;
    }
    EXPECT_EQ(fields->itemText(fields->count() - 1), "Beta Test Site?");
    EXPECT_STREQ(dialog.GetHelpTopic(), "Add_restrictions.html");
    // The first field's editor, 5 px inside the frame and 5 px under the pop-up.
    const QWidget* frame = NBFindControl(&dialog, Dlg::kIdFrame);
    ASSERT_NE(dialog.GetEditor(), nullptr);
    EXPECT_EQ(dialog.GetEditor()->parentWidget(), frame);
    EXPECT_EQ(dialog.GetEditor()->x(), 5);
    // The editor's position is relative to the frame, so it is mapped to the dialog before being
    // compared with the pop-up. QRect::bottom() is the last row inside the rectangle, hence the
    // extra 1: a pop-up at y 10 with height 20 has bottom 29, and the editor starts at 35.
    EXPECT_EQ(frame->mapTo(&dialog, dialog.GetEditor()->pos()).y(),
              fields->geometry().bottom() + 1 + 5);

    struct Case {
        int32_t field;
        const char* include;
        const char* exclude;
    };
    // Field 2 stands for the fields without yes/no captions: both texts must come back empty,
    // which a caller can use to tell them apart.
    const Case cases[] = {
        {99, "Customer is a Beta Test Site", "Customer is not a Beta Test Site"},
        {302, "Regression is checked", "Regression is not checked"},
        {2, "", ""},
    };
    for (const Case& c : cases) {
        CNBString include;
        CNBString exclude;
        Dlg::GetChoiceTexts(m_doc.Doc(), c.field, include, exclude);
        EXPECT_STREQ(include.GetText(), c.include);
        EXPECT_STREQ(exclude.GetText(), c.exclude);
    }
    CNBString include;
    CNBString exclude;
    Dlg::GetChoiceTexts(m_doc.Doc(), 34, include, exclude);
    // No percent sign may remain, which shows that the label placeholder in this caption was
    // expanded. The next check makes sure the wording around the label survived, without fixing
    // the label's own text.
    EXPECT_EQ(std::string(include.GetText()).find('%'), std::string::npos) << include.GetText();
    EXPECT_NE(std::string(include.GetText()).find(" has a workaround"), std::string::npos);
}

}  // namespace nb_filter_restriction_dlg_test
