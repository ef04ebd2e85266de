// The custom-fields page: rows and skipped fields, security at creation and
// afterwards, the stored forms of each control kind, bulk mode, untouched
// records comparing equal, scrolling, lookups refilled, and hyperlinks.

#include "client/windows/items/custom_field_tab.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include <string>
#include <utility>
#include <vector>

#include "client/widgets/control_id.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dates/date_time_ctrl.h"
#include "client/widgets/desktop_services_recorder.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/edits/hyperlink_edit.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/edits/spell_edit.h"
#include "client/widgets/message_box_recorder.h"
#include "common/req_buffer.h"
#include "common/time/date_time.h"
#include "model/fields/field_item_name.h"
#include "model/fields/field_security.h"
#include "model/items/custom_value.h"
#include "model/lookup/lookup_test_support.h"

namespace nb_custom_field_tab_test {

using nb_lookup_test::AddTestField;

// Runs the real page against a lookup, a security list and a value list held by the fixture, and
// checks both what the Qt controls show and what is stored afterwards. A test usually describes
// its fields, sets values and access levels, and then creates the controls, since creation reads
// all three. It then acts on controls found by row number, collects, and reads the stored text
// back. The page works on the fixture's own objects through pointers, so a later change to
// security or lookups shows once the page is told of it.
struct FieldSpec {
    int16_t id;
    const char* name;
    int16_t control;
    int32_t options;
    bool active = true;
};

// A project of custom issue fields; pop-ups get items 1 "One", 2 "Two".
class CustomFieldTabTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Three versions are listed, so a version pop-up has 3 entries, or 4 when it had to add
        // one for an unlisted value.
        m_lookup.SetList(NBKindCode("vrsn"),
                         nb_lookup_test::MakeValueList(NBKindCode("vrsn"), {"1.10", "1.9", "v2"}),
                         true);
        // Resizes reach a page only once it is shown.
        m_tab.show();
    }

    // Replaces the lookup's definitions and keeps a plain pointer to the new list for Create and
    // for direct changes to a field. Rows made from an earlier list point into it, so a test that
    // calls this twice deletes the controls first.
    void Fields(const std::vector<FieldSpec>& specs) {
        m_pFields = new CNBFieldDefinitionList;
        int32_t position = 1;
        for (const FieldSpec& spec : specs) {
            CNBFieldDefinition* field =
                AddTestField(*m_pFields, 9000 + spec.id, 0, spec.id, "CODE", spec.name, spec.name,
                             spec.control, spec.options, position++);
            field->SetActive(spec.active);
            if (spec.control == kFieldControlPopup) {
                field->CreateItemList();
                field->AddPopupItem(new CFieldItemName("One", 1, 1));
                field->AddPopupItem(new CFieldItemName("Two", 2, 2));
            }
        }
        m_lookup.SetFieldDefinitions(m_pFields, true);
    }

    // The defaults give an ordinary edit: mode 1 goes by the edit setting of the field security,
    // mode 3 by the add setting. Bulk tests pass mode 0 together with the bulk flag.
    void Create(int16_t mode = 1, bool bulk = false, int16_t skip = 0, bool readOnly = false) {
        CCustomFieldSetup setup;
        setup.nMode = mode;
        setup.pDefinitions = m_pFields;
        setup.pSecurity = &m_security;
        setup.pValues = &m_values;
        setup.pLookup = &m_lookup;
        setup.bBulk = bulk;
        setup.nSkipCount = skip;
        setup.bReadOnly = readOnly;
        // The size is set before the controls exist, so the first layout already has it: value
        // controls end at 400 - 30 = 370, and 300 px show twelve rows of 25 px.
        m_tab.resize(400, 300);
        m_tab.CreateFieldControls(setup);
    }

    // The index is the row, not the field number: with the first four fields skipped, row 0 is
    // field 305. The result is null past the last row.
    QWidget* Control(int32_t index) const {
        return NBFindControl(&m_tab, CCustomFieldEditViewTab::kFirstControlId + index);
    }
    std::string Value(int32_t key) const {
        const char* text = m_values.GetValueText(key);
        return text ? text : "<none>";
    }
    // Writes out the whole list, so a comparison also notices entries added, dropped or reordered,
    // which reading a single value would miss. The length comes from the buffer, so a zero byte
    // does not cut the result short.
    std::string ValueBytes() const {
        CNBReqBuffer buffer;
        m_values.WriteToReqBuffer(buffer);
        return std::string(reinterpret_cast<const char*>(buffer.GetData()),
                           static_cast<size_t>(buffer.GetLength()));
    }

    CNBLookup m_lookup;
    CNBFieldDefinitionList* m_pFields = nullptr;
    CFieldSecurityList m_security;
    CCustomValueList m_values;
    // Declared last and so destroyed first: the page holds pointers to the lookup, the security
    // list and the values above, which must outlive it.
    CCustomFieldEditViewTab m_tab;
};

std::vector<FieldSpec> Edits(int count) {
    std::vector<FieldSpec> specs;
    for (int i = 0; i < count; ++i) {
        specs.push_back(
            {static_cast<int16_t>(301 + i), "Field", kFieldControlEdit, kFieldValueText});
    }
    return specs;
}

TEST_F(CustomFieldTabTest, SkippedFieldsLeaveRowsFromTheTop) {
    Fields(Edits(12));
    m_security.SetAccessLevel(302, kFieldSecurityEdit, kFieldAccessHidden);  // skipped anyway
    // The skip counts field 302 although it is hidden: 301 to 304 go and 305 becomes row 0. Were
    // hidden fields left out of the count, 305 would be the fourth one skipped, and row 0 would be
    // 306 with seven rows left.
    Create(1, false, 4);
    ASSERT_EQ(m_tab.GetControlCount(), 8);
    EXPECT_EQ(m_tab.GetFieldCtrl(0).pDefinition->GetFieldID(), 305);
    for (int32_t i = 0; i < 8; ++i) {
        ASSERT_NE(Control(i), nullptr);
        EXPECT_EQ(Control(i)->geometry().top(), i * 25);
        EXPECT_EQ(Control(i)->geometry().height(), 20);
        // QRect::right() is left + width - 1, so 1 is added to get the true edge.
        EXPECT_EQ(Control(i)->geometry().right() + 1, 400 - 30);
    }
    EXPECT_EQ(Control(8), nullptr);
}

TEST_F(CustomFieldTabTest, HiddenAtCreationHasNoRowHiddenLaterKeepsIt) {
    Fields({{301, "A", kFieldControlEdit, 0},
            {302, "B", kFieldControlEdit, 0},
            {303, "Inactive", kFieldControlEdit, 0, false},
            {304, "InactiveSet", kFieldControlEdit, 0, false},
            {305, "AddOnly", kFieldControlEdit, 0}});
    // An inactive field gets a row only when the record has a value for it: 304 has one and stays,
    // 303 has none and goes. With 301 hidden as well, the rows are 302, 304 and 305.
    m_values.SetValue(304, "kept");
    m_security.SetAccessLevel(301, kFieldSecurityEdit, kFieldAccessHidden);
    m_security.SetAccessLevel(305, kFieldSecurityAdd, kFieldAccessHidden);  // not in edit mode
    Create(1);
    ASSERT_EQ(m_tab.GetControlCount(), 3);
    EXPECT_EQ(m_tab.GetFieldCtrl(0).pDefinition->GetFieldID(), 302);
    EXPECT_EQ(m_tab.GetFieldCtrl(1).pDefinition->GetFieldID(), 304);
    EXPECT_EQ(m_tab.GetFieldCtrl(2).pDefinition->GetFieldID(), 305);

    m_security.SetAccessLevel(304, kFieldSecurityEdit, kFieldAccessHidden);
    m_security.SetAccessLevel(305, kFieldSecurityEdit, kFieldAccessReadOnly);
    m_tab.ApplyFieldSecurity(false);
    // Taken after the field is hidden and before the resize, so it is the geometry that must
    // survive.
    const QRect before = Control(1)->geometry();
    m_tab.resize(600, 300);
    // GetFieldCtrl places a row that is due for the new widths, yet it must leave a hidden one
    // where it was.
    EXPECT_TRUE(m_tab.GetFieldCtrl(1).bHidden);
    EXPECT_TRUE(Control(1)->isHidden());
    EXPECT_TRUE(m_tab.GetFieldCtrl(1).pLabel->isHidden());
    EXPECT_EQ(Control(1)->geometry(), before);    // left out of the layout
    EXPECT_EQ(Control(2)->geometry().top(), 50);  // its row stays
    EXPECT_EQ(Control(2)->geometry().right() + 1, 600 - 30);
    EXPECT_FALSE(Control(2)->isEnabled());
    EXPECT_TRUE(Control(0)->isEnabled());

    // A read-only page disables even a field that has no restriction of its own.
    m_tab.ApplyFieldSecurity(true);
    EXPECT_FALSE(Control(0)->isEnabled());
}

TEST_F(CustomFieldTabTest, AddModesUseTheAddSetting) {
    Fields({{301, "A", kFieldControlEdit, 0}, {302, "B", kFieldControlEdit, 0}});
    m_security.SetAccessLevel(301, kFieldSecurityAdd, kFieldAccessHidden);
    m_security.SetAccessLevel(302, kFieldSecurityEdit, kFieldAccessHidden);
    // Mode 3 must ignore the edit setting, so 302 keeps its row although editing hides it, while
    // 301 loses its row.
    Create(3);
    ASSERT_EQ(m_tab.GetControlCount(), 1);
    EXPECT_EQ(m_tab.GetFieldCtrl(0).pDefinition->GetFieldID(), 302);
}

TEST_F(CustomFieldTabTest, BulkPopupAndCheckBoxSendNothingUntouched) {
    Fields({{301, "Pop", kFieldControlPopup, kFieldValueInteger},
            {302, "Box", kFieldControlCheckBox, 0},
            {303, "Box2", kFieldControlCheckBox, 0},
            {304, "Pop2", kFieldControlPopup, kFieldValueInteger}});
    // A stored empty text is no value either, not the id 0.
    m_values.SetValue(304, "");
    Create(0, true);
    auto* pop = qobject_cast<QComboBox*>(Control(0));
    ASSERT_NE(pop, nullptr);
    EXPECT_EQ(pop->currentText(), QStringLiteral("<Do Not Change>"));
    // The two items of the field and "<Do Not Change>".
    EXPECT_EQ(pop->count(), 3);
    auto* box = qobject_cast<CNBButton*>(Control(1));
    ASSERT_NE(box, nullptr);
    // State 2 is partly checked, the state that stands for no change.
    EXPECT_EQ(box->GetCheck(), 2);
    // A check box carries the field name as its own caption, so the label beside it stays empty.
    EXPECT_EQ(m_tab.GetFieldCtrl(1).pLabel->GetText(), QString());
    EXPECT_EQ(box->text(), QStringLiteral("Box"));

    QTest::mouseClick(qobject_cast<CNBButton*>(Control(2)), Qt::LeftButton);
    m_tab.CollectFieldValues();
    // For a pop-up "no change" is stored as the id -1, while an untouched check box leaves no
    // value at all. A 0 here would be a real value, which is why the stored empty text of 304 must
    // also end as -1.
    EXPECT_EQ(Value(301), "-1");
    EXPECT_EQ(Value(302), "<none>");
    EXPECT_EQ(Value(303), "Y");
    EXPECT_EQ(Value(304), "-1");
}

// An event's fields (owned by event definition 7 here) are read and written
// under their field key, or, for a bulk change of events, under their number;
// never under the other.
TEST_F(CustomFieldTabTest, EventFieldValuesGoByFieldKeyOrByNumber) {
    for (const bool byNumber : {false, true}) {
        SCOPED_TRACE(byNumber ? "by number" : "by field key");
        // On the second round the page still has rows bound to the first round's definitions; they
        // go before Fields swaps the list.
        m_tab.DeleteAllControls();
        Fields({{301, "Resolution", kFieldControlPopup, 1}, {302, "Notes", kFieldControlEdit, 0}});
        for (ArrayIndexT i = 1; i <= m_pFields->GetCount(); ++i) {
            // Giving the fields an owner makes key and number differ. Without an owner the other
            // tests can store and read values under the bare field number.
            m_pFields->GetDefinitionAt(i)->SetEntityRID(7);
        }
        const int32_t resolution = byNumber ? 301 : MakeFieldKey(7, 301);
        const int32_t other = byNumber ? MakeFieldKey(7, 301) : 301;
        m_values.EmptyListAndDeleteContents();
        m_values.SetValue(resolution, "2");
        // Filled by hand because Create has no parameter for bValuesByFieldNumber.
        CCustomFieldSetup setup;
        setup.nMode = 1;
        setup.pDefinitions = m_pFields;
        setup.pSecurity = &m_security;
        setup.pValues = &m_values;
        setup.pLookup = &m_lookup;
        setup.bValuesByFieldNumber = byNumber;
        m_tab.CreateFieldControls(setup);
        auto* pop = qobject_cast<QComboBox*>(Control(0));
        ASSERT_NE(pop, nullptr);
        EXPECT_EQ(pop->currentText(), QStringLiteral("Two"));
        pop->setCurrentIndex(pop->findText(QStringLiteral("One")));
        m_tab.CollectFieldValues();
        EXPECT_EQ(Value(resolution), "1");
        EXPECT_EQ(Value(other), "<none>");
        // The untouched edit had no value, yet collecting leaves an entry for it, under the same
        // sort of key as the pop-up's.
        EXPECT_NE(m_values.FindValue(byNumber ? 302 : MakeFieldKey(7, 302)), nullptr);
    }
}

TEST_F(CustomFieldTabTest, CheckBoxIsCheckedOnlyOnExactY) {
    Fields({{301, "Y", kFieldControlCheckBox, 0},
            {302, "y", kFieldControlCheckBox, 0},
            {303, "N", kFieldControlCheckBox, 0}});
    m_values.SetValue(301, "Y");
    m_values.SetValue(302, "y");
    m_values.SetValue(303, "N");
    Create(1);
    EXPECT_EQ(qobject_cast<CNBButton*>(Control(0))->GetCheck(), 1);
    EXPECT_EQ(qobject_cast<CNBButton*>(Control(1))->GetCheck(), 0);
    // Nothing has been collected yet, so loading alone already turns the stored "y" into "N".
    EXPECT_EQ(Value(302), "N");
    EXPECT_TRUE(NBIsCheckedText("Y"));
    EXPECT_FALSE(NBIsCheckedText("y"));
    EXPECT_FALSE(NBIsCheckedText(nullptr));
}

TEST_F(CustomFieldTabTest, FieldHasValueTable) {
    Fields({{301, "Box", kFieldControlCheckBox, 0},
            {302, "Pop", kFieldControlPopup, 1},
            {303, "Edit", kFieldControlEdit, 0}});
    Create(1);
    struct Case {
        int16_t id;
        const char* text;
        bool has;
    };
    // Each kind has its own idea of empty. A check box lacks a value on "" and "N" only, so "n"
    // counts although it would not show as checked. A pop-up needs a number other than 0: "abc"
    // counts as none, -1 as a value. An edit accepts any text that is not empty, even one space.
    const Case cases[] = {{301, "N", false}, {301, "n", true},  {301, "Y", true},
                          {301, "", false},  {302, "0", false}, {302, "abc", false},
                          {302, "2", true},  {302, "-1", true}, {303, "", false},
                          {303, " ", true}};
    for (const Case& c : cases) {
        // The list is changed after the controls were created, and FieldHasValue must answer from
        // the list and not from what the controls show.
        m_values.SetValue(c.id, c.text);
        EXPECT_EQ(m_tab.FieldHasValue(m_pFields->FindField(kRecordKindDefect, 0, c.id)), c.has)
            << c.id << " '" << c.text << "'";
    }
}

TEST_F(CustomFieldTabTest, DatesParseOrShowNone) {
    Fields({{301, "Bad", kFieldControlDate, 0},
            {302, "Good", kFieldControlDate, 0},
            {303, "When", kFieldControlDate, kFieldValueDateTime}});
    CNBString good;
    CHVDate(2024, 3, 5).GetStorageText(good);
    // Month 13 does not parse. The control then shows no date, and the stored text is already
    // empty before anything is collected.
    m_values.SetValue(301, "2024-13-45");
    m_values.SetValue(302, good.GetText());
    Create(1);
    auto* bad = static_cast<CHVCustDateTimeCtrl*>(Control(0));
    auto* date = static_cast<CHVCustDateTimeCtrl*>(Control(1));
    EXPECT_TRUE(bad->IsNotSet());
    EXPECT_EQ(Value(301), "");
    EXPECT_FALSE(date->IsNotSet());
    CHVDate shown;
    ASSERT_TRUE(date->GetCustomDate(shown));
    EXPECT_TRUE(shown.IsSameDay(CHVDate(2024, 3, 5)));
    EXPECT_EQ(Value(302), good.GetText());

    // Ticking the empty date-time leaves "none" and stores a value.
    auto* when = static_cast<CHVCustDateTimeCtrl*>(Control(2));
    EXPECT_TRUE(when->IsNotSet());
    QTest::mouseClick(when->GetCheckBox(), Qt::LeftButton);
    EXPECT_FALSE(when->IsNotSet());
    m_tab.CollectFieldValues();
    // The time stored depends on when the test runs, so it is parsed back and checked for being
    // set instead of being compared with a fixed text.
    CHVDateTime stored;
    EXPECT_TRUE(stored.SetFromStorageText(m_values.GetValueText(303), true) && stored.IsSet())
        << Value(303);
}

TEST_F(CustomFieldTabTest, VersionPopupKeepsEmptyAndUnlisted) {
    Fields({{301, "Empty", kFieldControlVersionPopup, 0},
            {302, "Unlisted", kFieldControlVersionPopup, 0},
            {303, "Listed", kFieldControlVersionPopup, 0}});
    m_values.SetValue(302, "9.9");
    // The listed version is "v2"; matching ignores case, so this value selects it and adds no
    // entry.
    m_values.SetValue(303, "V2");
    Create(1);
    auto* empty = qobject_cast<QComboBox*>(Control(0));
    auto* unlisted = qobject_cast<QComboBox*>(Control(1));
    auto* listed = qobject_cast<QComboBox*>(Control(2));
    // No stored value means no selection, not the first version of the list.
    EXPECT_EQ(empty->currentIndex(), -1);
    EXPECT_EQ(unlisted->currentText(), QStringLiteral("9.9"));
    EXPECT_EQ(unlisted->count(), 4);
    EXPECT_EQ(listed->currentText(), QStringLiteral("v2"));
    m_tab.CollectFieldValues();
    EXPECT_EQ(Value(301), "");
    EXPECT_EQ(Value(302), "9.9");
    EXPECT_EQ(Value(303), "V2");  // untouched: the bytes it was given
    // Entries stand in the order of the list, 1.10, 1.9, v2, so index 1 is 1.9. Once the selection
    // changes, the listed spelling is stored and no longer the loaded bytes.
    listed->setCurrentIndex(1);
    m_tab.CollectFieldValues();
    EXPECT_EQ(Value(303), "1.9");

    // The next record drops the entry added for the last one's value.
    CCustomValueList next;
    next.SetValue(302, "1.10");
    next.SetValue(301, "8.0");
    m_tab.LoadFieldValues(&next, 0, false);
    EXPECT_EQ(unlisted->count(), 3);
    EXPECT_EQ(unlisted->currentText(), QStringLiteral("1.10"));
    // The other way round for this row: 8.0 is not listed, so its 3 entries become 4.
    EXPECT_EQ(empty->count(), 4);
    EXPECT_EQ(empty->currentText(), QStringLiteral("8.0"));
}

TEST_F(CustomFieldTabTest, FreeVersionEntryIsEditableAndLimited) {
    Fields({{301, "Ver", kFieldControlVersionPopup, 0}});
    // Built here because Create does not offer free version entry. It also leaves pSecurity null,
    // so the page has to work without a security list.
    CCustomFieldSetup setup;
    setup.nMode = 1;
    setup.pDefinitions = m_pFields;
    setup.pValues = &m_values;
    setup.pLookup = &m_lookup;
    setup.bFreeVersionEntry = true;
    m_tab.CreateFieldControls(setup);
    auto* combo = qobject_cast<QComboBox*>(Control(0));
    ASSERT_TRUE(combo->isEditable());
    // Forty characters and two spaces are typed, and 32 characters are stored, the limit in
    // kVersionTextLimit.
    QTest::keyClicks(combo->lineEdit(), QString(40, QLatin1Char('x')) + QStringLiteral("  "));
    m_tab.CollectFieldValues();
    EXPECT_EQ(Value(301), std::string(32, 'x'));
}

TEST_F(CustomFieldTabTest, PopupWithUnknownIdKeepsItsText) {
    Fields({{301, "Pop", kFieldControlPopup, 1}, {302, "Neg", kFieldControlPopup, 1}});
    m_values.SetValue(301, "7");
    m_values.SetValue(302, "-1");
    Create(1);
    // The lookup has items 1 and 2 only. Id 7 selects nothing, and its text is handed back as long
    // as the user picks nothing.
    EXPECT_EQ(qobject_cast<QComboBox*>(Control(0))->currentIndex(), -1);
    m_tab.CollectFieldValues();
    EXPECT_EQ(Value(301), "7");
    EXPECT_EQ(Value(302), "0");  // -1 reads as no value outside bulk mode
    // Changing the index from code counts as an edit just as a user's choice does: index 1 is
    // "Two", so id 2 replaces the 7.
    qobject_cast<QComboBox*>(Control(0))->setCurrentIndex(1);
    m_tab.CollectFieldValues();
    EXPECT_EQ(Value(301), "2");
}

TEST_F(CustomFieldTabTest, NumberEditsRefuseLetters) {
    Fields({{301, "Int", kFieldControlEdit, kFieldValueInteger},
            {302, "Dec", kFieldControlEdit, kFieldValueDecimal},
            {303, "Text", kFieldControlEdit, kFieldValueText},
            {304, "Link", kFieldControlEdit, kFieldValueHyperlink}});
    Create(1);
    ASSERT_NE(qobject_cast<CNBSpellEdit*>(Control(2)), nullptr);
    ASSERT_NE(qobject_cast<CNBHyperlinkEdit*>(Control(3)), nullptr);
    QTest::keyClicks(Control(0), QStringLiteral("1a2"));
    QTest::keyClicks(Control(1), QStringLiteral("3x.5"));
    // Typed text is trimmed when collected, giving "ab". Text that was loaded and left alone keeps
    // its padding, as the untouched-record test checks.
    QTest::keyClicks(Control(2), QStringLiteral("  ab  "));
    m_tab.CollectFieldValues();
    EXPECT_EQ(Value(301), "12");
    EXPECT_EQ(Value(302), "3.5");
    EXPECT_EQ(Value(303), "ab");
}

TEST_F(CustomFieldTabTest, TabMovesThroughTheFieldsInRowOrder) {
    Fields({{301, "A", kFieldControlEdit, kFieldValueInteger},
            {302, "B", kFieldControlPopup, 1},
            {303, "C", kFieldControlCheckBox, 0},
            {304, "D", kFieldControlEdit, kFieldValueDecimal}});
    Create(1);
    // Qt gives a widget the keyboard focus only within the active window.
    QApplication::setActiveWindow(&m_tab);
    Control(0)->setFocus();
    for (int32_t i = 1; i < 4; ++i) {
        QTest::keyClick(Control(i - 1), Qt::Key_Tab);
        EXPECT_TRUE(Control(i)->hasFocus()) << i;
    }
}

TEST_F(CustomFieldTabTest, HyperlinkOffGivesPlainEdit) {
    Fields({{301, "Link", kFieldControlEdit, kFieldValueHyperlink}});
    // Set before Create because the kind of edit is chosen when the control is made.
    m_tab.SetHyperlinkEnabled(false);
    Create(1);
    EXPECT_EQ(qobject_cast<CNBHyperlinkEdit*>(Control(0)), nullptr);
    EXPECT_NE(qobject_cast<CNBEdit*>(Control(0)), nullptr);
}

TEST_F(CustomFieldTabTest, LongLabelsAreCutWithDots) {
    const std::string longName(60, 'W');
    Fields({{301, longName.c_str(), kFieldControlEdit, 0}, {302, "Short", kFieldControlEdit, 0}});
    Create(1);
    const CCustomLabel* label = m_tab.GetFieldCtrl(0).pLabel;
    // The field name is cut to 50 characters before the colon and two spaces are added, so the
    // text is 53 characters long, not 63.
    EXPECT_EQ(label->GetText(), QString(50, QLatin1Char('W')) + QStringLiteral(":  "));
    // The label column takes at most a quarter of the width left of the margin: 370 / 4 is 92 in
    // whole numbers, far less than fifty wide letters need.
    EXPECT_EQ(m_tab.GetLabelColumnWidth(), (400 - 30) / 4);
    const QString shown = label->GetShownText();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("..."))) << shown.toStdString();
    EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(shown), label->width());
    EXPECT_EQ(m_tab.GetFieldCtrl(1).pLabel->GetShownText(), QStringLiteral("Short:  "));

    // The widest label only grows; a narrow page clamps the column at 0.
    m_tab.resize(20, 300);
    EXPECT_EQ(m_tab.GetLabelColumnWidth(), 0);
    EXPECT_EQ(Control(0)->geometry().width(), 0);
    m_tab.resize(2000, 300);
    EXPECT_GT(m_tab.GetLabelColumnWidth(), 0);
}

TEST_F(CustomFieldTabTest, ManyFieldsAllNotify) {
    std::vector<FieldSpec> specs;
    for (int i = 0; i < 150; ++i) {
        specs.push_back({static_cast<int16_t>(301 + i), "Date", kFieldControlDate, 0});
    }
    Fields(specs);
    Create(1);
    ASSERT_EQ(m_tab.GetControlCount(), 150);
    // Rows near the start, around the hundredth and at the end must all report their changes,
    // however many controls the page holds.
    for (int32_t index : {0, 100, 101, 149}) {
        auto* date = static_cast<CHVCustDateTimeCtrl*>(Control(index));
        ASSERT_NE(date, nullptr) << index;
        QTest::mouseClick(date->GetCheckBox(), Qt::LeftButton);
        EXPECT_FALSE(date->IsNotSet()) << index;
    }
    m_tab.CollectFieldValues();
    EXPECT_NE(Value(301 + 149), "");
    // The row just before the last one was not clicked and must stay empty, so the last click
    // reached its own row and no other.
    EXPECT_EQ(Value(301 + 148), "");
}

// A resize places the rows in view; every other row has its place by the
// time it is scrolled to, takes the focus or is asked for, and every row
// then stands where a layout of all of them would put it.
TEST_F(CustomFieldTabTest, RowsArePlacedOnceInViewFocusedOrAskedFor) {
    Fields(Edits(40));
    Create(1);
    // Looks the control up by id and not through GetFieldCtrl, which would place the row and make
    // the check pass by itself.
    const auto placed = [&](int32_t index, int32_t width) {
        const QRect value = Control(index)->geometry();
        return value.left() == m_tab.GetLabelColumnWidth() && value.right() + 1 == width - 30 &&
               value.top() == index * 25;
    };
    m_tab.resize(600, 300);
    // At 300 px, rows 0 to 11 are in view. Row 12 starts at 12 * 25 = 300, right on the lower
    // edge, and is expected to be placed too.
    for (int32_t index : {0, 11, 12}) {
        EXPECT_TRUE(placed(index, 600)) << index;
    }
    EXPECT_FALSE(placed(30, 600));  // out of view, not moved yet

    // Asked for through the page.
    EXPECT_EQ(m_tab.GetFieldCtrl(30).pControl->geometry().right() + 1, 600 - 30);
    // Focused.
    QApplication::setActiveWindow(&m_tab);
    Control(35)->setFocus();
    EXPECT_TRUE(placed(35, 600));
    // Scrolled to.
    m_tab.GetScrollBar()->setValue(m_tab.GetScrollMax());
    for (int32_t index = 0; index < 40; ++index) {
        if (Control(index)->mapTo(&m_tab, QPoint(0, 20)).y() > 0 &&
            Control(index)->mapTo(&m_tab, QPoint(0, 0)).y() < 300) {
            EXPECT_TRUE(placed(index, 600)) << index;
        }
    }
    // Back and narrower: what is seen follows, rows placed before move again.
    m_tab.resize(500, 300);
    // A resize takes the page back to the top, so row 35 is out of view again and still has the
    // place it got at width 600.
    EXPECT_EQ(m_tab.GetScrollPos(), 0);
    EXPECT_TRUE(placed(0, 500));
    EXPECT_FALSE(placed(35, 500));
    // The call matters as much as the comparison: asking for the row moves it to the new width,
    // which the next line checks.
    EXPECT_EQ(m_tab.GetFieldCtrl(35).pControl, Control(35));
    EXPECT_TRUE(placed(35, 500));
}

TEST_F(CustomFieldTabTest, ScrollsInUnitsOfFourPixels) {
    Fields(Edits(20));
    CCustomFieldSetup setup;
    setup.nMode = 1;
    setup.pDefinitions = m_pFields;
    setup.pValues = &m_values;
    setup.pLookup = &m_lookup;
    // Create would resize to 400 by 300, so this test sizes the page itself and fills its own
    // setup.
    m_tab.resize(300, 100);
    m_tab.CreateFieldControls(setup);
    QScrollBar* bar = m_tab.GetScrollBar();
    EXPECT_FALSE(bar->isHidden());
    // Twenty rows make 500 px. With 100 px showing, 400 px are left to scroll, or 100 units of 4
    // px.
    EXPECT_EQ(m_tab.GetScrollMax(), (500 - 100) / 4);
    EXPECT_EQ(bar->pageStep(), 100);
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(m_tab.GetScrollPos(), 1);
    EXPECT_EQ(m_tab.GetContent()->y(), -4);
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    // One page step from position 1 would reach 101 and is held at the maximum of 100.
    EXPECT_EQ(m_tab.GetScrollPos(), 100);  // the whole range
    // At the end the content has moved up 400 px, so the last row starts at 475 - 400 = 75 and its
    // 25 px finish on the lower edge.
    EXPECT_EQ(Control(19)->mapTo(&m_tab, QPoint(0, 0)).y(), 19 * 25 - 400);
    m_tab.resize(300, 120);
    EXPECT_EQ(m_tab.GetScrollPos(), 0);
    EXPECT_EQ(m_tab.GetScrollMax(), (500 - 120) / 4);
    m_tab.resize(300, 600);
    EXPECT_TRUE(bar->isHidden());
}

TEST_F(CustomFieldTabTest, LookupRefillsKeepSelections) {
    Fields({{301, "Pop", kFieldControlPopup, 1}, {302, "Ver", kFieldControlVersionPopup, 0}});
    m_values.SetValue(301, "2");
    m_values.SetValue(302, "1.9");
    Create(1);
    auto* pop = qobject_cast<QComboBox*>(Control(0));
    auto* ver = qobject_cast<QComboBox*>(Control(1));
    // The item is added to the definition in place; the page is told by the flag and reads the
    // list again.
    m_pFields->FindField(kRecordKindDefect, 0, 301)
        ->AddPopupItem(new CFieldItemName("Three", 3, 0));
    m_tab.OnLookupsChanged(CCustomFieldEditViewTab::kLookupPopups);
    EXPECT_EQ(pop->count(), 3);
    EXPECT_EQ(CNBDropdownDataMenu::GetSelectedId(pop), 2);

    m_lookup.SetList(NBKindCode("vrsn"),
                     nb_lookup_test::MakeValueList(NBKindCode("vrsn"), {"0.1", "1.9"}), true);
    // Only the versions are announced as changed below, so this fresh choice in the other pop-up
    // must come through that call.
    pop->setCurrentIndex(0);
    m_tab.OnLookupsChanged(CCustomFieldEditViewTab::kLookupVersions);
    EXPECT_EQ(ver->count(), 2);
    EXPECT_EQ(ver->currentText(), QStringLiteral("1.9"));
    EXPECT_EQ(CNBDropdownDataMenu::GetSelectedId(pop), 1);
    // Read without a call to CollectFieldValues: by now the new choice is in the value list.
    EXPECT_EQ(Value(301), "1");
    EXPECT_EQ(pop->view()->minimumWidth(), 100);
    EXPECT_EQ(m_tab.FindFieldControl(301), pop);
    EXPECT_EQ(m_tab.FindFieldControl(999), nullptr);
}

// A pop-up shows the lookup's own list; once a merge replaced the field's
// definition, it shows the new list's items, its value kept.
TEST_F(CustomFieldTabTest, PopupFollowsTheListAMergeBrought) {
    Fields({{301, "Pop", kFieldControlPopup, 1}});
    m_values.SetValue(301, "2");
    Create(1);
    auto* pop = qobject_cast<CNBDropdownDataMenu*>(Control(0));
    const CNBFieldDefinition* before = m_lookup.FindFieldDefinitionByKey(kRecordKindDefect, 301);
    // The same pointer, not an equal copy: the pop-up reads its items straight from the
    // definition's list. That is why it must be moved to the new list when a merge replaces the
    // definition.
    EXPECT_EQ(pop->GetItemModel()->GetBorrowed(), before->GetItemList());
    EXPECT_EQ(pop->currentText(), QStringLiteral("Two"));

    auto* merged = new CNBFieldDefinitionList;
    CNBFieldDefinition* field =
        AddTestField(*merged, 9301, 0, 301, "CODE", "Pop", "Pop", kFieldControlPopup, 1, 1);
    field->CreateItemList();
    // The ids stay 1 and 2 while the names change, so the check tells whether the selection
    // follows the id or the text: id 2 was "Two" and must now read "Deux".
    field->AddPopupItem(new CFieldItemName("Zero", 1, 3));
    field->AddPopupItem(new CFieldItemName("Deux", 2, 2));
    m_lookup.SetFieldDefinitions(merged, true);
    m_pFields = merged;
    // With no flag set, the page must still notice that its definitions were replaced and bind its
    // rows to the new ones.
    m_tab.OnLookupsChanged(0);
    EXPECT_EQ(pop->GetItemModel()->GetBorrowed(), field->GetItemList());
    ASSERT_EQ(pop->count(), 2);
    EXPECT_EQ(pop->itemText(0), QStringLiteral("Zero"));
    EXPECT_EQ(pop->currentText(), QStringLiteral("Deux"));
    m_tab.CollectFieldValues();
    EXPECT_EQ(Value(301), "2");
}

// A merge that drops a field takes its row away; an edit of a later row
// still marks that row, and its value is saved.
TEST_F(CustomFieldTabTest, EditsAfterAMergeDroppedARowReachTheirOwnRow) {
    Fields({{301, "Gone", kFieldControlEdit, 0},
            {302, "Date", kFieldControlDate, 0},
            {303, "Box", kFieldControlCheckBox, 0},
            {304, "Last", kFieldControlDate, 0}});
    Create(1);
    // Fetched before the merge, while the date is row 1. The widgets outlast the merge, but the
    // rows move up and the date becomes row 0.
    auto* date = static_cast<CHVCustDateTimeCtrl*>(Control(1));
    auto* box = static_cast<CNBButton*>(Control(2));

    auto* merged = new CNBFieldDefinitionList;
    int32_t position = 1;
    // The first pair names its type so that the compiler can deduce the type of the whole braced
    // list.
    for (const auto& [id, kind] : {std::pair<int16_t, int16_t>{302, kFieldControlDate},
                                   {303, kFieldControlCheckBox},
                                   {304, kFieldControlDate}}) {
        AddTestField(*merged, 9000 + id, 0, id, "CODE", "F", "F", kind, 0, position++);
    }
    m_lookup.SetFieldDefinitions(merged, true);
    m_pFields = merged;
    m_tab.OnLookupsChanged(0);
    ASSERT_EQ(m_tab.GetControlCount(), 3);

    QTest::mouseClick(date->GetCheckBox(), Qt::LeftButton);
    QTest::mouseClick(box, Qt::LeftButton);
    // The date was created as row 1. A change handler that remembered that number would now mark
    // the check box's row, so a change has to find its row by something that survives the removal.
    EXPECT_TRUE(m_tab.GetFieldCtrl(0).bTouched);
    EXPECT_TRUE(m_tab.GetFieldCtrl(1).bTouched);
    EXPECT_FALSE(m_tab.GetFieldCtrl(2).bTouched);
    m_tab.CollectFieldValues();
    EXPECT_NE(Value(302), "");
    EXPECT_EQ(Value(303), "Y");
    EXPECT_EQ(Value(304), "");
}

// Every kind shown and collected untouched gives the record's bytes back.
TEST_F(CustomFieldTabTest, UntouchedRecordCollectsEqualPerKind) {
    // Lives outside the table because one case keeps a pointer into its text for the whole loop.
    CNBString dateTime;
    CHVDateTime(CHVBaseDateTime::kKindNow).GetStorageText(dateTime);
    struct Case {
        FieldSpec field;
        const char* text;
    };
    // Several texts are not in the form their control would write: padded text, " 1.5" with a
    // leading space, "V2" for the listed v2, a pop-up id with no item. They come back unchanged
    // only because an untouched control returns the loaded text.
    const Case cases[] = {
        {{301, "Pop", kFieldControlPopup, 1}, "2"},
        {{301, "PopUnknown", kFieldControlPopup, 1}, "7"},
        {{301, "Edit", kFieldControlEdit, kFieldValueText}, "  padded \x93quoted\x94  "},
        {{301, "Int", kFieldControlEdit, kFieldValueInteger}, "42"},
        {{301, "Dec", kFieldControlEdit, kFieldValueDecimal}, " 1.5"},
        {{301, "Link", kFieldControlEdit, kFieldValueHyperlink}, "example.com/a b"},
        {{301, "Box", kFieldControlCheckBox, 0}, "Y"},
        {{301, "BoxN", kFieldControlCheckBox, 0}, "N"},
        {{301, "Date", kFieldControlDate, 0}, "2024030500:00:00"},
        {{301, "When", kFieldControlDate, kFieldValueDateTime}, dateTime.GetText()},
        {{301, "Ver", kFieldControlVersionPopup, 0}, "1.9"},
        {{301, "VerCase", kFieldControlVersionPopup, 0}, "V2"},
        {{301, "VerOdd", kFieldControlVersionPopup, 0}, " 9.9 "},
    };
    for (const Case& c : cases) {
        // Rows of the previous case point to its definitions and values, so they go before either
        // is replaced.
        m_tab.DeleteAllControls();
        m_values.EmptyListAndDeleteContents();
        Fields({c.field});
        m_values.SetValue(301, c.text);
        Create(1);
        // Taken after the controls were created, so the comparison below covers collecting alone.
        // That loading left the text as it was is checked separately by the next line.
        const std::string shown = ValueBytes();
        EXPECT_EQ(Value(301), c.text) << c.field.name;
        m_tab.CollectFieldValues();
        EXPECT_EQ(ValueBytes(), shown) << c.field.name;
    }
}

TEST_F(CustomFieldTabTest, HyperlinksOpenOnlyWebAddresses) {
    // The recorders note opened addresses and message boxes, so the test can count them after each
    // call.
    CNBDesktopServicesRecorder desktop;
    CNBMessageBoxRecorder boxes;
    struct Case {
        const char* text;
        const char* opened;  // null: refused
    };
    const Case cases[] = {{"https://example.com/x", "https://example.com/x"},
                          {"http://example.com", "http://example.com"},
                          {"example.com/page", "http://example.com/page"},
                          {"javascript:alert(1)", nullptr},
                          {"file:///etc/passwd", nullptr},
                          {"mailto:a@example.com", nullptr}};
    for (const Case& c : cases) {
        desktop.m_openedUrls.clear();
        boxes.Clear();
        m_tab.OpenHyperlink(c.text);
        if (c.opened) {
            ASSERT_EQ(desktop.m_openedUrls.size(), 1u) << c.text;
            EXPECT_EQ(desktop.m_openedUrls[0].toString().toStdString(), c.opened);
            EXPECT_TRUE(boxes.Boxes().empty());
        } else {
            EXPECT_TRUE(desktop.m_openedUrls.empty()) << c.text;
            ASSERT_EQ(boxes.Boxes().size(), 1u) << c.text;
            EXPECT_EQ(boxes.Boxes()[0].text, "Only web addresses (http or https) can be opened.");
        }
    }

    // The dots button of a hyperlink field reaches the browser.
    desktop.m_openedUrls.clear();
    Fields({{301, "Link", kFieldControlEdit, kFieldValueHyperlink}});
    m_values.SetValue(301, "https://example.com/issue");
    Create(1);
    // Called directly in place of a click on the button.
    static_cast<CNBHyperlinkEdit*>(Control(0))->NotifyParent();
    ASSERT_EQ(desktop.m_openedUrls.size(), 1u);
}

// The page finds each field's value where it stood last; a record whose list
// holds the values in another order, or lacks one, still gets each value
// into its own field.
TEST_F(CustomFieldTabTest, ValuesLandInTheirFieldsWhateverTheListOrder) {
    Fields(Edits(3));
    m_values.SetValue(301, "a");
    m_values.SetValue(302, "b");
    m_values.SetValue(303, "c");
    Create();
    CCustomValueList next;
    // The first load found field 301 at the front of its list, where this list has 303. A
    // remembered place is therefore only a hint, and the entry found there must be checked against
    // the field before it is used.
    next.SetValue(303, "z");
    next.SetValue(301, "x");
    m_tab.LoadFieldValues(&next, 0, false);
    const std::vector<std::string> shown = {
        static_cast<CNBSpellEdit*>(Control(0))->toPlainText().toStdString(),
        static_cast<CNBSpellEdit*>(Control(1))->toPlainText().toStdString(),
        static_cast<CNBSpellEdit*>(Control(2))->toPlainText().toStdString()};
    // Field 302 is missing from the new list, so its edit must be cleared and not go on showing
    // "b" from the previous record.
    EXPECT_EQ(shown, (std::vector<std::string>{"x", "", "z"}));
    static_cast<CNBSpellEdit*>(Control(1))->setPlainText(QStringLiteral("y"));
    // Removed without telling the page, so the remembered places are out of date once more. Row
    // 303 was not edited, yet collecting writes its loaded "z" back as a new entry, which brings
    // the count to 3.
    next.RemoveValue(303);
    m_tab.CollectFieldValues();
    ASSERT_EQ(next.GetCount(), 3u);
    EXPECT_STREQ(next.GetValueText(301), "x");
    EXPECT_STREQ(next.GetValueText(302), "y");
    EXPECT_STREQ(next.GetValueText(303), "z");
    EXPECT_EQ(Value(302), "b");  // the first record's list is left alone
}

}  // namespace nb_custom_field_tab_test
