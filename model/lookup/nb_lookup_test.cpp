/*
 * Exercises CNBLookup, which holds a project's lists and turns stored values into display text.
 * The wire tests write a lookup into a request buffer and compare bytes, or read bytes back and
 * ask the result for names. The ownership and find tests swap, release and edit lists, then check
 * that finds by ID answer from the current contents. The item text tests fill a CNBFieldValue,
 * pick a kind and compare the text. NBTestProject supplies the filled lookup for most of them, and
 * each test builds its own, so tests share no state and can run in any order.
 */
#include "model/lookup/nb_lookup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/req_buffer.h"
#include "common/wire_test_builder.h"
#include "model/fields/field_security.h"
#include "model/fields/fields_wire_test_support.h"
#include "model/lookup/lookup_test_support.h"

using nb_lookup_test::NBTestProject;

namespace {

// The write result is checked with EXPECT, not ASSERT, because ASSERT returns from a void function
// and cannot be used in one with a return value. A failed write is therefore reported, and
// whatever bytes exist are still returned.
std::vector<uint8_t> WriteBody(const CNBLookup& lookup) {
    CNBReqBuffer buffer;
    EXPECT_TRUE(lookup.WriteToReqBuffer(buffer));
    return NBBodyBytes(buffer);
}

// Drops the bool result of GetItemText, so a kind the lookup does not know shows up as the text
// "lookup failed" and not as an error. It suits kinds that read the number alone. The result is a
// std::string because the CNBString it is copied from ends with this call.
std::string TextOf(const CNBLookup& lookup, int32_t kind, int32_t n) {
    CNBFieldValue value;
    value.m_nValue = n;
    CNBString text;
    lookup.GetItemText(text, value, kind, false);
    return text.GetText();
}

std::unique_ptr<CNBIdListValue> IdList(std::initializer_list<int32_t> ids) {
    auto list = std::make_unique<CNBIdListValue>();
    for (int32_t id : ids) {
        // The step through uint32_t fixes the bit pattern before any widening: -2 becomes
        // 4294967294 and is not sign-extended if ListValue is wider than 32 bits. Negative IDs
        // such as -2 for System must survive this trip.
        list->m_ids.AppendItem(static_cast<ListValue>(static_cast<uint32_t>(id)));
    }
    return list;
}

// The lookup part after the base form: flags, then a 'type' list holding one
// item in slot 5 and -1 for every other list, no templates, no links.
NBWireBuilder SmallLookupBytes() {
    NBWireBuilder w;
    // The 2 is the name format. Each field has a fixed width, so changing a Long, Short or Byte
    // here shifts everything after it and breaks both the write test and the read test.
    w.Long(0).Short(2).Byte(0).Byte(0).Byte(0);
    w.Byte(1).Byte(0).Byte(1).Byte(1);
    for (int slot = 0; slot < 19; ++slot) {
        // The loop counts from 0, so index 4 is the fifth of the 19 lists. An absent list still
        // takes its place as -1, since position alone tells the reader which list comes next.
        if (slot == 4) {
            AddItemListHeader(w, 1, NBKindCode("type"));
            // Mirrors AddNewItem("Bug", 1, 7) in the write test: 7 is the record ID that lookups
            // by ID use, and 1 is the other number given there.
            w.RecordPart(7).Long(1).Text("Bug");
        } else {
            w.Long(-1);
        }
    }
    // One presence byte each for the two parts that follow the lists. Here 0 means nothing more is
    // sent for that part.
    w.Byte(0).Byte(0);
    return w;
}

}  // namespace

TEST(NBLookupWireTest, WritesTheWireLayout) {
    CNBLookup lookup;
    lookup.SetNameFormat(2);
    lookup.SetShowAssignmentInState(true);
    lookup.SetSmtpConfigured(true);
    lookup.SetNaturalVersionOrder(true);
    auto* types = new CFieldItemNameList(NBKindCode("type"), 0);
    types->AddNewItem("Bug", 1, 7);
    // The final true hands the list over to the lookup, which is why the test never deletes it.
    // With false the test would have to keep the list alive and free it itself.
    lookup.SetList(NBKindCode("type"), types, true);

    EXPECT_EQ(WriteBody(lookup), SmallLookupBytes().Bytes());
}

TEST(NBLookupWireTest, ReadsTheWireLayoutOwningWhatItReads) {
    CNBReqBuffer buffer;
    SmallLookupBytes().LoadInto(buffer);
    CNBLookup lookup;
    ASSERT_TRUE(lookup.ReadFromReqBuffer(buffer));
    // Nothing may remain: a reader that took too few bytes could still return true and leave the
    // buffer misplaced for whatever is read next.
    EXPECT_EQ(buffer.GetRemaining(), 0);
    EXPECT_EQ(lookup.GetNameFormat(), 2);
    EXPECT_TRUE(lookup.ShowsAssignmentInState());
    EXPECT_FALSE(lookup.IsMapiConfigured());
    EXPECT_TRUE(lookup.IsSmtpConfigured());
    EXPECT_TRUE(lookup.UsesNaturalVersionOrder());
    EXPECT_EQ(TextOf(lookup, NBKindCode("type"), 7), "Bug");
    EXPECT_TRUE(lookup.OwnsListInSlot(CNBLookup::kListType));
    // Lists sent as -1 are not kept.
    EXPECT_EQ(lookup.GetListByCode(NBKindCode("dflt")), nullptr);
    EXPECT_EQ(lookup.GetListByCode(NBKindCode("vrsn")), nullptr);
    EXPECT_EQ(lookup.GetEmailTemplates(), nullptr);
}

TEST(NBLookupWireTest, MissingLookupIsMinusOneAlone) {
    CNBReqBuffer buffer;
    // The static overload accepts a null lookup and counts it as a successful write. The reader
    // then answers false for that lone -1, so a false result can mean that no lookup was sent as
    // well as that the data was bad.
    ASSERT_TRUE(CNBLookup::WriteToReqBuffer(nullptr, buffer));
    EXPECT_EQ(NBBodyBytes(buffer), NBWireBuilder().Long(-1).Bytes());

    NBTestProject project;
    buffer.RewindToBody();
    EXPECT_FALSE(project.lookup.ReadFromReqBuffer(buffer));
    // The target was full before the read, so finding user 1 shows that a refused read does not
    // empty it first.
    EXPECT_EQ(TextOf(project.lookup, kItemKindUser, 1), "Ada Lovelace");
}

TEST(NBLookupWireTest, FullListsTravelAsBaseListsAndRoundTrip) {
    NBTestProject project;
    project.lookup.SetShowAssignmentInState(true);
    // One detail sheet: a sheet list read puts each entry at the front.
    auto* detail = new CDetailStyleSheetList;
    // Two sheets A and B would come back as B, A, and the byte comparison at the end of this test
    // would fail although nothing was lost. One sheet has no order to change.
    nb_lookup_test::AddTestSheet(*detail, "Only", 1);
    project.lookup.SetList(kStyleSheetCodeDetail, detail, true);
    std::vector<uint8_t> body = WriteBody(project.lookup);

    CNBReqBuffer buffer;
    NBWireBuilder().Append(body).LoadInto(buffer);
    CNBLookup copy;
    ASSERT_TRUE(copy.ReadFromReqBuffer(buffer));
    EXPECT_EQ(buffer.GetRemaining(), 0);

    // The first four slots are systems, user groups, users and filters, in that order. Their full
    // lists are sent in a reduced base form, so the copy reports the base kinds here, yet the full
    // codes such as kItemKindUser still find them below.
    const int32_t baseKinds[] = {kItemKindSystemBase, kItemKindUserGroupBase, kItemKindUserBase,
                                 kItemKindFilterBase};
    for (int32_t slot = 0; slot < 4; ++slot) {
        const CItemToZazizList* list = copy.GetListInSlot(slot);
        ASSERT_NE(list, nullptr) << slot;
        EXPECT_EQ(list->GetItemKind(), baseKinds[slot]) << slot;
    }
    EXPECT_NE(dynamic_cast<const CUserBaseList*>(copy.GetListByCode(kItemKindUser)), nullptr);
    EXPECT_EQ(TextOf(copy, kItemKindUser, 3), "Carla Diaz");
    EXPECT_EQ(TextOf(copy, kItemKindUserGroup, 2), "Testers");
    EXPECT_EQ(TextOf(copy, kItemKindSystem, 2), "Laptop");
    EXPECT_EQ(TextOf(copy, kItemKindDefectFilter, 1), "My Open");
    EXPECT_EQ(TextOf(copy, NBKindCode("vrsn"), 3), "v2");
    EXPECT_EQ(copy.GetStyleSheetList(1)->GetCount(), 1u);
    ASSERT_NE(copy.GetEmailTemplates(), nullptr);
    EXPECT_EQ(copy.GetEmailTemplates()->GetCount(), 1u);
    ASSERT_NE(copy.FindLinkDefinition(2001), nullptr);
    EXPECT_TRUE(copy.ShowsAssignmentInState());

    // A lookup holding base lists writes them unchanged: the same bytes again.
    EXPECT_EQ(WriteBody(copy), body);
}

TEST(NBLookupWireTest, RefusesEveryCutAndNegativeCountsLeavingTheLookupAlone) {
    NBTestProject project;
    std::vector<uint8_t> body = WriteBody(project.lookup);
    NBTestProject target;
    // The same target takes all the cuts in turn, so a read that stored part of its data before
    // failing would show in the checks after the loop. This holds the reader to changing the
    // lookup only once the whole body has proved good.
    ForEachCut(body,
               [&](CNBReqBuffer& cut) { EXPECT_FALSE(target.lookup.ReadFromReqBuffer(cut)); });
    EXPECT_EQ(TextOf(target.lookup, kItemKindUser, 1), "Ada Lovelace");
    EXPECT_NE(target.lookup.GetListByCode(NBKindCode("stat")), nullptr);

    NBWireBuilder bad;
    bad.Long(0).Short(0).Byte(0).Byte(0).Byte(0).Byte(0).Byte(0).Byte(0).Byte(0);
    // Stands where the count of the first list belongs. Of the negative values, -1 means an absent
    // list, while -5 has no meaning and must stop the read.
    bad.Long(-5);
    CNBReqBuffer buffer;
    bad.LoadInto(buffer);
    EXPECT_FALSE(target.lookup.ReadFromReqBuffer(buffer));
    EXPECT_EQ(TextOf(target.lookup, kItemKindSystem, 1), "Build Box");

    // A presence byte other than 0 or 1.
    NBWireBuilder badByte;
    badByte.Long(0).Short(0).Byte(0).Byte(0).Byte(0).Byte(0).Byte(0).Byte(0).Byte(0);
    for (int slot = 0; slot < 19; ++slot) {
        badByte.Long(-1);
    }
    // All 19 lists are absent, so this byte falls exactly on the first presence flag. With fewer
    // entries in the loop it would be read as part of a list count and the test would check
    // something else.
    badByte.Byte(2);
    badByte.LoadInto(buffer);
    EXPECT_FALSE(target.lookup.ReadFromReqBuffer(buffer));
}

TEST(NBLookupWireTest, MissingFilterListAnswersEmptyFilterNames) {
    NBTestProject project;
    project.lookup.SetList(kItemKindDefectFilter, nullptr, false);
    std::unique_ptr<CNBLookup> copy = project.lookup.Clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetListByCode(kItemKindDefectFilter), nullptr);
    // The starting text proves that the call clears its output. A missing filter list counts as
    // success with an empty name, unlike an unknown kind, which returns false.
    CNBString text("stale");
    EXPECT_TRUE(copy->GetItemText(text, CNBFieldValue{}, kItemKindDefectFilter, false));
    EXPECT_STREQ(text.GetText(), "");
    // The clone shares the workflow and owns its lists.
    EXPECT_EQ(copy->GetWorkflow(), project.lookup.GetWorkflow());
    EXPECT_TRUE(copy->OwnsListInSlot(CNBLookup::kListUsers));
}

TEST(NBLookupOwnershipTest, BorrowedListsSurviveReleaseAndDestruction) {
    // Declared outside the inner block so that they outlive the lookup, as borrowed lists must.
    // The lookup keeps the pointers and does not free them.
    CUserList users;
    nb_lookup_test::AddTestUser(users, 5, "Eve", "Borrowed", "eve", 1, false);
    CFieldDisplayNameList labels;
    {
        CNBLookup lookup;
        lookup.SetList(kItemKindUser, &users, false);
        lookup.SetLabels(&labels, false);
        lookup.SetList(NBKindCode("prio"),
                       nb_lookup_test::MakeValueList(NBKindCode("prio"), {"P1"}), true);
        EXPECT_EQ(TextOf(lookup, kItemKindUser, 5), "Eve Borrowed");
        lookup.ReleaseBorrowedLists();
        EXPECT_EQ(lookup.GetListByCode(kItemKindUser), nullptr);
        EXPECT_EQ(lookup.GetLabels(), nullptr);
        // Owned lists stay.
        EXPECT_EQ(TextOf(lookup, NBKindCode("prio"), 1), "P1");
        // Borrowed a second time so that the lookup's destructor also meets a list it does not
        // own. Without this line only ReleaseBorrowedLists would be tested.
        lookup.SetList(kItemKindUser, &users, false);
    }
    // Still ours (ASan would report a double free or a use after free).
    EXPECT_EQ(users.GetCount(), 1u);
}

TEST(NBLookupListTest, ListAccessByCode) {
    NBTestProject project;
    const CNBLookup& lookup = project.lookup;
    // Customers have no list of their own: their code leads to the same list object as users.
    EXPECT_EQ(lookup.GetListByCode(kItemKindCustomer), lookup.GetListByCode(kItemKindUser));
    EXPECT_EQ(lookup.GetListByCode(NBKindCode("xxxx")), nullptr);
    EXPECT_NE(lookup.FindItem(NBKindCode("fres"), 1), nullptr);
    // User 1 exists in this project, but FindItem does not serve the user kind. Callers need
    // FindUser for that, and a null here does not mean the ID is unknown.
    EXPECT_EQ(lookup.FindItem(kItemKindUser, 1), nullptr);
    EXPECT_EQ(lookup.FindItem(NBKindCode("comp"), 9), nullptr);

    EXPECT_EQ(lookup.FindItemIdByName(NBKindCode("vrsn"), "1.9"), 2);
    // Version names are matched as text and not as numbers, so "1.90" does not match "1.9". A list
    // without the name gives -1, while a lookup without the list gives 0, as the empty one below
    // shows; callers must tell the two apart.
    EXPECT_EQ(lookup.FindItemIdByName(NBKindCode("vrsn"), "1.90"), -1);
    EXPECT_EQ(lookup.FindItemIdByName(NBKindCode("comp"), "Server"), 2);
    CNBLookup empty;
    EXPECT_EQ(empty.FindItemIdByName(NBKindCode("comp"), "Server"), 0);

    // The leading 0 is a filler that lets the style sheet kinds 1 to 4 serve directly as indexes.
    // Kinds outside that range get null.
    const int32_t sheetCodes[] = {0, NBKindCode("styd"), NBKindCode("styb"), NBKindCode("styl"),
                                  NBKindCode("styt")};
    for (int32_t kind = 1; kind <= 4; ++kind) {
        EXPECT_EQ(lookup.GetStyleSheetList(kind), lookup.GetListByCode(sheetCodes[kind])) << kind;
        EXPECT_NE(lookup.GetStyleSheetList(kind), nullptr);
    }
    EXPECT_EQ(lookup.GetStyleSheetList(0), nullptr);
    EXPECT_EQ(lookup.GetStyleSheetList(5), nullptr);

    CNBString text;
    EXPECT_TRUE(lookup.GetUserLoginName(text, 2));
    EXPECT_STREQ(text.GetText(), "bob");
    EXPECT_FALSE(lookup.GetUserLoginName(text, 99));

    EXPECT_TRUE(lookup.GetFilterName(text, 0));
    EXPECT_STREQ(text.GetText(), "Not Filtered");
    EXPECT_TRUE(lookup.GetFilterName(text, 2));
    EXPECT_STREQ(text.GetText(), "All Closed");
    // An unknown filter returns false but still writes a text that can be shown. ID 0 is not an
    // error: it stands for no filter and has a name of its own.
    EXPECT_FALSE(lookup.GetFilterName(text, 77));
    EXPECT_STREQ(text.GetText(), "<not found>");
}

TEST(NBLookupListTest, ResetStatusListGivesAnEmptyOwnedList) {
    NBTestProject project;
    // Leaves an empty list of the right kind in the slot instead of null, so code that fetches the
    // status list afterwards can use it without a null check.
    project.lookup.ResetStatusList();
    const CItemToZazizList* status = project.lookup.GetListByCode(NBKindCode("stat"));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->GetCount(), 0u);
    EXPECT_EQ(status->GetItemKind(), NBKindCode("stat"));
    EXPECT_TRUE(project.lookup.OwnsListInSlot(CNBLookup::kListStatus));
}

TEST(NBLookupItemTextTest, NumberKinds) {
    NBTestProject project;
    struct Case {
        int32_t kind;
        int32_t value;
        const char* text;
    };
    // Values outside a kind's table still succeed, but their text depends on the kind: 5 with 2
    // gives an empty text, 11 with 9 gives "Undefined", and a system of 42 gives "Unknown". Kind
    // 44 with 3 even returns true with "lookup failed", so that text alone does not prove a failed
    // call. Colours in kind 37 are packed with red highest: 32896 is 0x008080, no red and half
    // green and blue, hence Teal. Negative IDs name built-in entries, such as -2 for the System
    // user.
    const Case cases[] = {
        {0, -12, "-12"},
        {5, 1, "Yes"},
        {5, 0, "No"},
        {5, 2, ""},
        {6, 2, "MAPI"},
        {6, 4, ""},
        {8, 1, "Shared With Everyone"},
        {9, 5, "Shared With Customers"},
        {8, 2, ""},
        {10, 0, "Unknown"},
        {10, 4, "Trend"},
        {10, 5, ""},
        {11, 0, ""},
        {11, 1, "Defect"},
        {11, 2, "Reminder"},
        {11, 3, "Notification"},
        {11, 9, "Undefined"},
        {12, 1, "On Hold"},
        {12, 3, "Done"},
        {12, 4, "Undefined"},
        {17, 3, "Acme"},
        {17, 99, ""},
        {18, 2, "Testers"},
        {19, 0, "-"},
        {19, 5, "5"},
        {20, 5, ""},
        {22, 1, "Add Defect window"},
        {22, 6, "Duplicated defect"},
        {34, 3, "Project"},
        {35, 2, "3D Pie"},
        {35, 10, "3D Line"},
        {35, 5, ""},
        {36, 5, "Very Large"},
        {37, 32896, "Teal"},
        {37, 16777215, "White"},
        {37, 1, ""},
        {38, -1, "<use xsl>"},
        {38, 3, "Justify"},
        {39, 2, "Bottom"},
        {40, 0, "Local"},
        {40, 1, "Global"},
        {41, 4, "No (All Projects)"},
        {41, 2, "No (Current Project)"},
        {41, 0, "Yes"},
        {44, 1, "Open"},
        {44, 2, "Closed"},
        {44, 3, "lookup failed"},
        {NBKindCode("stat"), 3, "Closed"},
        {NBKindCode("wste"), 2, "Assigned"},
        {kItemKindUser, -2, "System"},
        {kItemKindUser, 1, "Ada Lovelace"},
        {kItemKindUser, 99, ""},
        {kItemKindUserGroup, 3, "Customers"},
        {kItemKindDefectFilter, 2, "All Closed"},
        {kItemKindSystem, 1, "Build Box"},
        {kItemKindSystem, -3, "User's Test Config"},
        {kItemKindSystem, 0, ""},
        {kItemKindSystem, 42, "Unknown"},
        {NBKindCode("comp"), 2, "Server"},
        {NBKindCode("prio"), 1, "High"},
        {NBKindCode("prod"), 1, "Core"},
        {NBKindCode("rpro"), 1, "Always"},
        {NBKindCode("sevr"), 1, "Crash"},
        {NBKindCode("type"), 2, "Feature"},
        {NBKindCode("usta"), 1, "Fixed"},
        {NBKindCode("vrsn"), 1, "1.10"},
        {NBKindCode("vrsn"), 9, ""},
    };
    for (const Case& c : cases) {
        CNBFieldValue value;
        value.m_nValue = c.value;
        CNBString text("stale");
        EXPECT_TRUE(project.lookup.GetItemText(text, value, c.kind, false))
            << c.kind << " " << c.value;
        EXPECT_STREQ(text.GetText(), c.text) << c.kind << " " << c.value;
    }
}

TEST(NBLookupItemTextTest, UnknownKindsFail) {
    NBTestProject project;
    // "fres" is here although FindItem can search that list: having a list does not make a kind
    // printable. The text is set even on failure, so a caller that ignores the result shows
    // "lookup failed" and not old text.
    for (int32_t kind :
         {1, 3, 23, 46, NBKindCode("reso"), NBKindCode("fres"), NBKindCode("zzzz")}) {
        CNBFieldValue value;
        CNBString text;
        EXPECT_FALSE(project.lookup.GetItemText(text, value, kind, false)) << kind;
        EXPECT_STREQ(text.GetText(), "lookup failed") << kind;
    }
}

TEST(NBLookupItemTextTest, TextAndDecimalKinds) {
    NBTestProject project;
    struct Case {
        int32_t kind;
        const char* stored;
        const char* text;
    };
    // Kind 13 turns each carriage return and each line feed into one space, so the pair \r\n
    // leaves two spaces and a lone \n leaves one. Kinds 14 and 15 append their unit only when
    // something is stored, so an empty value does not become a bare " MHz".
    const Case cases[] = {
        {2, "plain", "plain"},  {21, "x", "x"}, {33, "y", "y"},      {13, "a\r\nb\nc", "a  b c"},
        {14, "400", "400 MHz"}, {14, "", ""},   {15, "64", "64 MB"}, {15, "", ""},
    };
    for (const Case& c : cases) {
        CNBFieldValue value;
        value.m_strText = c.stored;
        CNBString text;
        EXPECT_TRUE(project.lookup.GetItemText(text, value, c.kind, false));
        EXPECT_STREQ(text.GetText(), c.text) << c.kind;
    }

    CNBFieldValue value;
    CNBString text;
    value.m_dValue = 3.14159;
    project.lookup.GetItemText(text, value, 4, false);
    // Two decimals with a space in front, which is part of the expected text. A negative number,
    // tried next, gives an empty text.
    EXPECT_STREQ(text.GetText(), " 3.14");
    value.m_dValue = -0.5;
    project.lookup.GetItemText(text, value, 4, false);
    EXPECT_STREQ(text.GetText(), "");

    // Kind 7 uses two members at once: the number picks the label and the string follows it. The
    // decimal left over from above plays no part.
    value.m_nValue = 5;
    value.m_strText = "555-0100";
    project.lookup.GetItemText(text, value, 7, false);
    EXPECT_STREQ(text.GetText(), "Mobile: 555-0100");
}

TEST(NBLookupItemTextTest, UserListsJoinWithSystemAndUnknown) {
    NBTestProject project;
    CNBFieldValue value;
    // Names come out in the order of the IDs. An ID that is not found, 99, becomes "Unknown" so
    // that the list keeps its length, whereas the same ID asked for as a single user gives an
    // empty text.
    value.m_pObject = IdList({1, -2, 99, 3});
    CNBString text;
    EXPECT_TRUE(project.lookup.GetItemText(text, value, 42, false));
    EXPECT_STREQ(text.GetText(), "Ada Lovelace; System; Unknown; Carla Diaz");

    CNBFieldValue none;
    EXPECT_TRUE(project.lookup.GetItemText(text, none, 42, false));
    EXPECT_STREQ(text.GetText(), "");
}

TEST(NBLookupItemTextTest, StatusWithAssignment) {
    NBTestProject project;
    struct Case {
        bool show;
        int32_t state;
        bool assigned;
        const char* text;
    };
    // With the option off, the stored IDs are ignored. With it on, state 2 lists its users and
    // state 1 says that there are none, but state 3 stays a plain "Closed" with no suffix.
    const Case cases[] = {
        {false, 2, true, "Assigned"},
        {true, 2, true, "Assigned, assigned to Bob Stone; System"},
        {true, 1, false, "Open, not assigned"},
        {true, 3, false, "Closed"},
    };
    for (const Case& c : cases) {
        project.lookup.SetShowAssignmentInState(c.show);
        CNBFieldValue value;
        value.m_nValue = c.state;
        if (c.assigned) {
            value.m_pObject = IdList({2, -2});
        }
        CNBString text;
        EXPECT_TRUE(project.lookup.GetItemText(text, value, 16, false));
        EXPECT_STREQ(text.GetText(), c.text);
    }
}

TEST(NBLookupItemTextTest, CustomValuesByDefinition) {
    NBTestProject project;
    project.lookup.SetTimeZone(CHVLookup::kTimeModeNone, 0);
    struct Case {
        int32_t field;
        const char* stored;
        const char* itemText;
        const char* fieldValueText;
    };
    // The number holds the ID of the field definition, which decides how the stored string is
    // read. Field 301 takes the string as an item ID, so "2" gives Windows and an unused "9" gives
    // nothing. Field 302 accepts exactly "Y" as Yes, so "yes" means No. The two calls differ in
    // one row: an empty date is "<not set>" as item text but blank as a field value.
    const Case cases[] = {
        {301, "2", "Windows", "Windows"},
        {301, "9", "", ""},
        {302, "Y", "Yes", "Yes"},
        {302, "N", "No", "No"},
        {302, "yes", "No", "No"},
        {303, "", "<not set>", ""},
        {303, "garbage", "<invalid date format>", "<invalid date format>"},
        {304, "garbage", "<invalid date/time format>", "<invalid date/time format>"},
        {305, "free text", "free text", "free text"},
    };
    for (const Case& c : cases) {
        CNBFieldValue value;
        value.m_nValue = c.field;
        value.m_strText = c.stored;
        CNBString text;
        EXPECT_TRUE(project.lookup.GetItemText(text, value, 43, false));
        EXPECT_STREQ(text.GetText(), c.itemText) << c.field << " " << c.stored;
        EXPECT_TRUE(project.lookup.GetFieldValueText(text, value, 43));
        EXPECT_STREQ(text.GetText(), c.fieldValueText) << c.field << " " << c.stored;
    }

    // A readable date shows formatted, the same way as a kind 25 date.
    CHVDateTime date;
    ASSERT_TRUE(date.SetFromStorageText("2024030500:00:00", false));
    CNBFieldValue dateValue;
    dateValue.m_date = date;
    CNBString expected;
    ASSERT_TRUE(project.lookup.GetItemText(expected, dateValue, 25, false));
    // Without this check two empty texts would match and the comparison below would prove nothing.
    // Taking the expected text from kind 25 keeps the test independent of the date format.
    EXPECT_FALSE(expected.IsEmpty());
    CNBFieldValue value;
    value.m_nValue = 303;
    value.m_strText = "2024030500:00:00";
    CNBString text;
    project.lookup.GetItemText(text, value, 43, false);
    EXPECT_STREQ(text.GetText(), expected.GetText());
}

TEST(NBLookupItemTextTest, DateTimesFollowTheTimeMode) {
    NBTestProject project;
    CHVDateTime stored;
    ASSERT_TRUE(stored.SetDateTime(2024, 3, 5, 17, 0, 0));
    CNBFieldValue value;
    value.m_date = stored;

    project.lookup.SetTimeZone(CHVLookup::kTimeModeFixedOffset, -18000);
    CNBString text;
    EXPECT_TRUE(project.lookup.GetItemText(text, value, 26, false));
    EXPECT_STREQ(text.GetText(), "3/5/2024 12:00 PM");  // five hours behind

    // With the time flag the display option decides: 1 shows the value unconverted.
    const int16_t option = 1;
    project.lookup.SetDisplayTimeOption(&option);
    // The fixed offset of -18000 seconds is still set, so 17:00 staying 5:00 PM shows that the
    // option overrides it when the last argument is true.
    EXPECT_TRUE(project.lookup.GetItemText(text, value, 26, true));
    EXPECT_STREQ(text.GetText(), "3/5/2024 5:00 PM");
}

TEST(NBLookupItemTextTest, AgeBucketsAndFutureDates) {
    NBTestProject project;
    EXPECT_EQ(TextOf(project.lookup, 45, 0), "Date Found in future");
    for (int32_t bucket = 1; bucket <= 7; ++bucket) {
        const char* expected = CNBLookup::GetAgeBucketText(bucket);
        // Must stop the test on null, because comparing a std::string with a null char pointer in
        // the next line is undefined behaviour.
        ASSERT_NE(expected, nullptr) << bucket;
        EXPECT_EQ(TextOf(project.lookup, 45, bucket), expected);
    }
}

TEST(NBLookupItemTextTest, UserAndGroupNameShortcuts) {
    NBTestProject project;
    CNBString text;
    EXPECT_TRUE(project.lookup.GetUserName(text, 2));
    EXPECT_STREQ(text.GetText(), "Bob Stone");
    EXPECT_TRUE(project.lookup.GetUserGroupName(text, 1));
    EXPECT_STREQ(text.GetText(), "Developers");

    // Through the base, as records call it.
    const CHVLookup& base = project.lookup;
    EXPECT_TRUE(base.GetUserName(text, 4));
    EXPECT_STREQ(text.GetText(), "Dan Quiet");
}

TEST(NBLookupFlagsTest, AssignmentInStateNameIsOffWhenTheAssigneeFieldIsHidden) {
    CNBLookup lookup;
    CFieldSecurityList security;
    lookup.SetShowAssignmentInState(true, &security);
    EXPECT_TRUE(lookup.ShowsAssignmentInState());
    // Hiding the field outweighs the true passed to the setter in the next call. The third call
    // shows that the security list may be null when the option is being turned off.
    security.SetAccessLevel(101, kFieldSecurityEdit, kFieldAccessHidden);
    lookup.SetShowAssignmentInState(true, &security);
    EXPECT_FALSE(lookup.ShowsAssignmentInState());
    lookup.SetShowAssignmentInState(false, nullptr);
    EXPECT_FALSE(lookup.ShowsAssignmentInState());
}

TEST(NBLookupFindTest, FindsByIdFollowABorrowedListThroughItsOwnersChanges) {
    CUserList users;
    nb_lookup_test::AddTestUser(users, 5, "Eve", "Borrowed", "eve", 1, false);
    CNBLookup lookup;
    lookup.SetList(kItemKindUser, &users, false);
    // GetItemAt counts from 1, so this is the first user. Comparing pointers shows that the find
    // returns the list's own object and not a copy.
    ASSERT_EQ(lookup.FindUser(5), users.GetItemAt(1));
    EXPECT_EQ(lookup.FindUser(6), nullptr);

    CUser* added = nb_lookup_test::AddTestUser(users, 6, "Fay", "Added", "fay", 1, false);
    EXPECT_EQ(lookup.FindUser(6), added);
    // The ID changes on an item already in the list, without any call to the lookup. The old ID
    // must stop matching and the new one must match at once, so an index kept from the last find
    // cannot be trusted without noticing the change.
    added->SetRecordID(16);
    EXPECT_EQ(lookup.FindUser(6), nullptr);
    EXPECT_EQ(lookup.FindUser(16), added);
    EXPECT_EQ(TextOf(lookup, kItemKindUser, 16), "Fay Added");
    // The false takes the user out of the list without freeing it, so the test deletes it. An
    // index that still held ID 16 would then return a pointer to freed memory.
    users.DeleteItem(added, false);
    delete added;
    EXPECT_EQ(lookup.FindUser(16), nullptr);
    EXPECT_EQ(lookup.FindUser(5), users.GetItemAt(1));

    CUserList others;
    nb_lookup_test::AddTestUser(others, 7, "Gus", "Other", "gus", 1, false);
    lookup.SetList(kItemKindUser, &others, false);
    EXPECT_EQ(lookup.FindUser(5), nullptr);
    EXPECT_EQ(lookup.FindUser(7), others.GetItemAt(1));
    lookup.ReleaseBorrowedLists();
    EXPECT_EQ(lookup.FindUser(7), nullptr);
}

TEST(NBLookupFindTest, EveryFindByIdAnswersFromTheListsItHoldsNow) {
    NBTestProject project;
    CNBLookup& lookup = project.lookup;
    // Warm every index, then replace each list it was built over.
    ASSERT_NE(lookup.FindUser(1), nullptr);
    ASSERT_NE(lookup.FindUserGroup(2), nullptr);
    ASSERT_NE(lookup.FindTestConfig(2), nullptr);
    ASSERT_NE(lookup.FindFilter(2), nullptr);
    ASSERT_NE(lookup.FindItem(NBKindCode("comp"), 2), nullptr);
    ASSERT_NE(lookup.FindLinkDefinition(2001), nullptr);
    EXPECT_EQ(lookup.FindUser(99), nullptr);
    EXPECT_EQ(lookup.FindUserGroup(99), nullptr);
    EXPECT_EQ(lookup.FindLinkDefinition(2002), nullptr);

    std::unique_ptr<CNBLookup> copy = lookup.Clone();
    ASSERT_NE(copy, nullptr);
    // Different pointers for the same ID show that the clone has its own user objects. The next
    // check makes sure the clone's find works on the clone's list and not on an index carried over
    // from the source.
    EXPECT_NE(copy->FindUser(1), lookup.FindUser(1));
    EXPECT_EQ(copy->FindUser(1), copy->GetListByCode(kItemKindUser)->FindItemByRecordID(1));

    auto* users = new CUserList;
    nb_lookup_test::AddTestUser(*users, 8, "Hal", "New", "hal", 1, false);
    lookup.SetList(kItemKindUser, users, true);
    EXPECT_EQ(lookup.FindUser(1), nullptr);
    EXPECT_EQ(lookup.FindUser(8), users->GetItemAt(1));
    auto* groups = new CUserGroupList;
    lookup.SetList(NBKindCode("ugrp"), groups, true);
    EXPECT_EQ(lookup.FindUserGroup(2), nullptr);
    lookup.SetList(NBKindCode("scfg"), new CSystemList, true);
    EXPECT_EQ(lookup.FindTestConfig(2), nullptr);
    lookup.SetList(NBKindCode("dflt"), new CFilterBaseList, true);
    EXPECT_EQ(lookup.FindFilter(2), nullptr);
    lookup.SetList(NBKindCode("comp"), nb_lookup_test::MakeValueList(NBKindCode("comp"), {"UI"}),
                   true);
    EXPECT_EQ(lookup.FindItem(NBKindCode("comp"), 2), nullptr);
    auto* links = new CLinkDefinitionList;
    lookup.SetLinkDefinitions(links, true);
    // This miss comes before the link is added, so the lookup has already searched the empty list.
    // Finding 2002 afterwards shows that an earlier miss is not remembered once the list grows.
    EXPECT_EQ(lookup.FindLinkDefinition(2001), nullptr);
    auto* related = new CLinkDefinition;
    related->SetRecordID(2002);
    links->AddItem(related);
    EXPECT_EQ(lookup.FindLinkDefinition(2002), related);

    // The copy kept its own lists.
    EXPECT_NE(copy->FindUser(1), nullptr);
    EXPECT_EQ(copy->FindUser(8), nullptr);

    // Reading again replaces every list, likely at the addresses just freed.
    CNBReqBuffer buffer;
    ASSERT_TRUE(copy->WriteToReqBuffer(buffer));
    // Writing leaves the buffer at its end, so it has to go back to the start of the body before
    // it can be read.
    buffer.RewindToBody();
    ASSERT_TRUE(lookup.ReadFromReqBuffer(buffer));
    // If a new list lands at the address of an old one, comparing addresses cannot reveal that an
    // index is out of date. User 8 belonged to the replaced list and must be gone, while the IDs
    // that came from the copy are found again.
    EXPECT_EQ(lookup.FindUser(8), nullptr);
    ASSERT_NE(lookup.FindUser(1), nullptr);
    EXPECT_EQ(lookup.FindUser(1), lookup.GetListByCode(kItemKindUser)->FindItemByRecordID(1));
    EXPECT_NE(lookup.FindUserGroup(2), nullptr);
    EXPECT_NE(lookup.FindLinkDefinition(2001), nullptr);
    EXPECT_EQ(lookup.FindLinkDefinition(2002), nullptr);
}
