/*
 * Compares the find and filter messages with bytes spelled out field by field, then reads those
 * bytes back through the server's message factory. The main concern is the row list: empty slots
 * keep their place, twelve rows are the limit, and malformed counts or flags refuse the message.
 * Other tests follow who owns a held filter, the byte order of the field key code, and the choices
 * that the lookups put into the dropdowns.
 */
#include "messages/find/filter_messages.h"
#include "common/test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/wire/message_test_support.h"
#include "messages/message_bytes_test_support.h"
#include "messages/message_texts.h"
#include "messages/message_wire_test_support.h"
#include "model/fields/hv_lookup.h"
#include "model/lookup/nb_lookup.h"

namespace {

// Takes its arguments in the order the row travels, so a call can be compared with the expected
// bytes from left to right.
std::unique_ptr<CNBFilterRowText> TextRow(bool bNot, int16_t open, const char* text, int16_t close,
                                          int32_t connector) {
    auto row = std::make_unique<CNBFilterRowText>();
    row->m_bNot = bNot;
    row->m_nOpenParens = open;
    row->m_strRestriction = text;
    row->m_nCloseParens = close;
    row->m_nConnector = connector;
    return row;
}

// The NOT flag and both parenthesis counts keep their defaults and show up as zeros in the
// expected bytes.
std::unique_ptr<CNBFilterRowLayout> LayoutRow(int16_t number, int32_t connector) {
    auto row = std::make_unique<CNBFilterRowLayout>();
    row->m_nRowNumber = number;
    row->m_nConnector = connector;
    return row;
}

TEST(LoadEditFilterResponse, RowListKeepsAnEmptySlotAndReadsItBackEmpty) {
    CNBRequestLoadEditFilterResp response;
    response.m_nLockState = nb_filter_texts::kLockStateHiddenFields;
    response.m_strLockHolder = nb_filter_texts::kHiddenFields;
    response.m_nFilterId = 5;
    response.m_strName = "Open";
    // Key 3 stands for private sharing. The selection set next is an index into the list, not a
    // key, so 0 picks this entry.
    response.m_sharingChoices.InsertItem(-1, kFilterPrivate, "Private");
    response.m_sharingChoices.SetSelection(0);
    CNBFilterRowTextList& rows = response.m_rows.Make();
    rows.AddRow(TextRow(true, 1, "Status = Open", 0, kFilterConnectorAnd));
    // A null row still uses up a slot, so the list below counts three rows, not two.
    rows.AddRow(nullptr);
    rows.AddRow(TextRow(false, 0, "Priority = High", 1, kFilterConnectorOr));
    response.m_strTitle = nb_filter_texts::kTitleEdit;
    response.PrepareBuffer();
    const NBBytes bytes = WireBytes(response);

    NBWireBuilder expected = NBResponseWire(kMsgTypeLoadEditFilter, -1);
    // Window flags 0, may not add filters, lock state 72 with its text, may not change sharing,
    // filter id 5.
    expected.Short(0).Byte(0).Byte(72).Text("Contains hidden field(s)").Byte(0).Long(5);
    expected.Text("Open").Text("").Text("");
    // A dropdown travels as its count, the selected index, then key and text per entry: one entry,
    // index 0 selected, key 3.
    expected.Long(1).Long(0).Long(3).Text("Private");
    // The 1 says that a row list is held; its count of 3 includes the empty slot.
    expected.Byte(1).Long(3);
    // The first 1 is the slot's presence byte and the second the row's NOT flag. After one opening
    // parenthesis, the text and no closing one, the AND connector goes out as 2.
    expected.Byte(1).Byte(1).Short(1).Text("Status = Open").Short(0).Long(2);
    // The empty slot is this one byte, with no row fields after it.
    expected.Byte(0);
    expected.Byte(1).Byte(0).Short(0).Text("Priority = High").Short(1).Long(3);
    // The title travels with its placeholder unexpanded. The closing 0 is the count of an empty
    // display name list.
    expected.Text("Edit %DFUS_L% Filter").Long(0);
    EXPECT_EQ(NBHexText(bytes), NBHexText(expected.Bytes()));

    int32_t answer = -1;
    std::unique_ptr<CNBRequest> read = NBReadServerMessage(expected, &answer);
    // The factory returns a base pointer, so the cast also checks that type id and response flag
    // led to the right class.
    auto* got = dynamic_cast<CNBRequestLoadEditFilterResp*>(read.get());
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(answer, 0);
    ASSERT_TRUE(got->m_rows.IsOwned());
    ASSERT_EQ(got->m_rows->GetCount(), 3);
    ASSERT_NE(got->m_rows->GetRow(0), nullptr);
    EXPECT_EQ(got->m_rows->GetRow(1), nullptr);
    // The third row is still at index 2: an empty slot is kept on reading, so row numbers mean the
    // same on both sides.
    ASSERT_NE(got->m_rows->GetRow(2), nullptr);
    EXPECT_STREQ(got->m_rows->GetRow(2)->m_strRestriction.GetText(), "Priority = High");
    EXPECT_EQ(got->m_rows->GetRow(2)->m_nConnector, kFilterConnectorOr);
    EXPECT_EQ(got->m_sharingChoices.GetCount(), 1);
}

TEST(UpdateMainFilterViewRequest, GoldenBytesAndOwnedRows) {
    CNBRequestUpdateMainFilterView request;
    request.m_nRemoveRow = 2;
    request.m_nFilterId = -1;
    request.m_nMode = kFilterModeEdit;
    request.m_strName = "Mine";
    request.m_nSharing = kFilterSharedWithUsers;
    CNBFilterRowLayoutList& rows = request.m_rows.Make();
    rows.AddRow(LayoutRow(1, 0));
    rows.AddRow(nullptr);
    const NBBytes bytes = WireBytes(request);
    NBWireBuilder expected = NBMessageWire(kMsgTypeUpdateMainFilterView, 0, -1);
    // Remove row 2, new filter (-1), mode 1 for edit, neither special filter, name, empty
    // description, and sharing 4 for shared with users.
    expected.Long(2).Long(-1).Byte(1).Byte(0).Byte(0).Text("Mine").Text("").Short(4);
    // A held list of two slots. The first has presence 1, row number 1 and zeros for the rest of
    // the layout; the second is the lone 0 at the end.
    expected.Byte(1).Long(2).Byte(1).Short(1).Byte(0).Short(0).Short(0).Long(0).Byte(0);
    EXPECT_EQ(NBHexText(bytes), NBHexText(expected.Bytes()));

    std::unique_ptr<CNBRequest> read = NBReadServerMessage(expected);
    auto* got = dynamic_cast<CNBRequestUpdateMainFilterView*>(read.get());
    ASSERT_NE(got, nullptr);
    ASSERT_TRUE(got->m_rows.IsOwned());
    EXPECT_EQ(got->m_rows->GetCount(), 2);
    EXPECT_EQ(got->m_rows->GetRow(0)->m_nRowNumber, 1);
    EXPECT_EQ(got->m_rows->GetRow(1), nullptr);
}

TEST(FilterRowList, HoldsTwelveRowsAndTheReaderRefusesAThirteenth) {
    CNBFilterRowLayoutList rows;
    for (int16_t i = 1; i <= 12; ++i) {
        EXPECT_TRUE(rows.AddRow(LayoutRow(i, kFilterConnectorAnd)));
    }
    // The list is full, so the row is turned down. It was passed by value and is destroyed with
    // the argument; the caller does not get it back.
    EXPECT_FALSE(rows.AddRow(LayoutRow(13, kFilterConnectorAnd)));

    // Builds an update request whose rows are empty slots of one byte each. The body is complete
    // for the count it names, so with 13 the limit alone can be the reason for refusal.
    auto rowsOf = [](int32_t count) {
        NBWireBuilder b = NBMessageWire(kMsgTypeUpdateMainFilterView, 0, -1);
        b.Long(0).Long(5).Byte(1).Byte(0).Byte(0).Text("").Text("").Short(0).Byte(1).Long(count);
        for (int32_t i = 0; i < count; ++i) {
            b.Byte(0);
        }
        return b;
    };
    int32_t answer = -1;
    EXPECT_NE(NBReadServerMessage(rowsOf(12), &answer), nullptr);
    EXPECT_EQ(answer, 0);
    NBExpectRefused(rowsOf(13), "13 row slots");

    // The count claims 2147483647 rows with one byte left in the message. A slot takes at least
    // one byte, which is the minimum Members passes to Count, so the claim cannot be true and is
    // refused before a slot is read.
    NBWireBuilder hostile = NBResponseWire(kMsgTypeLoadEditFilter, -1);
    hostile.Short(0).Byte(0).Byte(0).Text("").Byte(0).Long(5).Text("").Text("").Text("");
    hostile.Long(0).Long(-1).Byte(1).Long(0x7FFFFFFF).Byte(0);
    NBExpectRefused(hostile, "a row count the message cannot hold");

    // A slot's presence byte may be 0 or 1. One slot with a 2 is enough to refuse the whole
    // message.
    NBWireBuilder flagTwo = NBMessageWire(kMsgTypeUpdateMainFilterView, 0, -1);
    flagTwo.Long(0).Long(5).Byte(1).Byte(0).Byte(0).Text("").Text("").Short(0).Byte(1).Long(1);
    flagTwo.Byte(2);
    NBExpectRefused(flagTwo, "a row flag of 2");
}

TEST(SaveFilterRestrictionRequest, TheFieldKeyCodeTravelsInReadingOrder) {
    CNBRequestSaveFilterRestriction request;
    request.m_nFilterId = 5;
    request.m_nRowNumber = 1;
    request.m_nFieldKey = 6;
    // The field key is sent twice, as the number 6 in its own member and as the text "6" under
    // this code.
    request.m_attributes.InsertItem(-1, kRestrictionAttributeFieldKey, "6");
    const NBBytes bytes = WireBytes(request);
    NBWireBuilder expected = NBMessageWire(kMsgTypeSaveFilterRestriction, 0, -1);
    expected.Long(5).Byte(0).Byte(0).Byte(0).Long(1).Long(6);
    // One entry with nothing selected (-1), then its key. The key is an int32 like other dropdown
    // keys, but its value is arranged so that its four bytes come out as the letters R, S, B, Y in
    // that order.
    expected.Long(1).Long(-1).Byte('R').Byte('S').Byte('B').Byte('Y').Text("6");
    EXPECT_EQ(NBHexText(bytes), NBHexText(expected.Bytes()));
}

TEST(FilterMessages, RequestsAndTheRestrictionEditorWriteInOrder) {
    CNBRequestFindDefects find;
    find.m_nFindKind = kFindKindField2;
    find.m_strText = "crash";
    find.m_bAddToCurrentFilter = true;
    EXPECT_EQ(
        NBHexText(WireBytes(find)),
        NBHexText(NBMessageWire(kMsgTypeFindDefects, 0, -1).Long(1).Text("crash").Byte(1).Bytes()));
    // No record list is held, so the common response body is followed by a single 0.
    CNBRequestFindDefectsResp found;
    EXPECT_EQ(NBHexText(WireBytes(found)),
              NBHexText(NBResponseWire(kMsgTypeFindDefects, -1).Byte(0).Bytes()));

    // Mode and the advanced-find flag stay 0. With only the find-results flag set, the 1 must land
    // in the third byte, which would reveal swapped flags.
    CNBRequestLoadEditFilter load;
    load.m_nFilterId = 5;
    load.m_bFindResults = true;
    EXPECT_EQ(
        NBHexText(WireBytes(load)),
        NBHexText(
            NBMessageWire(kMsgTypeLoadEditFilter, 0, -1).Long(5).Byte(0).Byte(0).Byte(1).Bytes()));

    // Left untouched on purpose, so the bytes show the defaults, among them -1 as the filter id
    // between field key 0 and row number 0.
    CNBRequestAddEditInsertFilterRestriction open;
    EXPECT_EQ(NBHexText(WireBytes(open)),
              NBHexText(NBMessageWire(kMsgTypeAddEditInsertFilterRestriction, 0, -1)
                            .Byte(0)
                            .Byte(0)
                            .Byte(0)
                            .Long(0)
                            .Long(-1)
                            .Long(0)
                            .Bytes()));

    CNBRequestAddEditInsertFilterRestrictionResp editor;
    editor.m_nRestrictionKind = 6;
    editor.m_strContains = "1";
    editor.m_nDateRangeForm = kDateRangeFormBetween;
    CNBDropdownData& units = editor.m_units.Make();
    units.InsertItem(-1, 1, "Days");
    units.SetSelection(0);
    NBWireBuilder expected = NBResponseWire(kMsgTypeAddEditInsertFilterRestriction, -1);
    // Restriction kind 6, no window flags, not excluded, the text "1", two empty bounds, and date
    // range form 1 for between.
    expected.Long(6).Short(0).Byte(0).Text("1").Text("").Text("").Short(1);
    // Three zeros for the absent values, two-state choices and periods. The units follow as held:
    // one entry, index 0 selected, key 1 and its text. The last 0 is the empty display name list.
    expected.Byte(0).Byte(0).Byte(0).Byte(1).Long(1).Long(0).Long(1).Text("Days").Long(0);
    EXPECT_EQ(NBHexText(WireBytes(editor)), NBHexText(expected.Bytes()));
    std::unique_ptr<CNBRequest> read = NBReadServerMessage(expected);
    auto* got = dynamic_cast<CNBRequestAddEditInsertFilterRestrictionResp*>(read.get());
    ASSERT_NE(got, nullptr);
    EXPECT_TRUE(got->m_units.IsOwned());
    // An absent object must read back as not held, rather than as an empty one.
    EXPECT_FALSE(got->m_values || got->m_twoStates || got->m_periods);
}

TEST(AdvancedFindRequest, ASenderKeepsItsFilterAndAReaderOwnsOne) {
    CDefectFilter filter;
    filter.SetRecordID(5);
    filter.SetName("Mine");
    // Declared outside the block so that the bytes outlive the request that wrote them.
    NBBytes bytes;
    {
        CNBRequestAdvancedFindDefects request;
        // Lending leaves ownership with the test: the request is destroyed at the end of this
        // block, and the filter on the stack must survive it.
        request.m_filter.Lend(&filter);
        bytes = WireBytes(request);
        // The presence byte 1, then the filter in its own record form.
        EXPECT_EQ(NBHexText(bytes), NBHexText(NBMessageWire(kMsgTypeAdvancedFindDefects, 0, -1)
                                                  .Byte(1)
                                                  .Append(NBRecordBytes(filter))
                                                  .Bytes()));
    }
    // Still alive: ASan would report a use after free here.
    EXPECT_STREQ(filter.GetName().GetText(), "Mine");

    std::unique_ptr<CNBRequest> read = NBReadThroughServerFactory(bytes, nullptr);
    auto* got = dynamic_cast<CNBRequestAdvancedFindDefects*>(read.get());
    ASSERT_NE(got, nullptr);
    // The reader had to create a filter of its own, so here the message owns it, unlike the lent
    // one above.
    ASSERT_TRUE(got->m_filter.IsOwned());
    // The session takes it over; the message then frees nothing.
    std::unique_ptr<CDefectFilter> taken = got->m_filter.Release();
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->GetRecordID(), 5);
}

// The choices the filter windows carry come from the lookups' fills.
TEST(FilterChoices, AreTheListsTheWindowsOffer) {
    // Runs a fill on a new dropdown and returns its entries as a list, so that a comparison covers
    // keys, texts and order at once.
    auto entries = [](auto fill) {
        CNBDropdownData dropdown;
        fill(dropdown);
        return EntriesOf(dropdown);
    };
    // With the right to change sharing, the four choices are offered whatever the filter's own
    // sharing is, here 3. They are not in key order: 3 comes first, then 1, 4 and 5.
    EXPECT_EQ(entries([](CNBDropdownData& d) { CNBLookup::FillSharingDropdown(d, true, 3); }),
              (Entries{{3, "Private"},
                       {1, "Shared With Everyone"},
                       {4, "Shared With Users"},
                       {5, "Shared With Customers"}}));
    // Without the right to change it: private and the filter's own sharing.
    EXPECT_EQ(entries([](CNBDropdownData& d) { CNBLookup::FillSharingDropdown(d, false, 4); }),
              (Entries{{3, "Private"}, {4, "Shared With Users"}}));
    // The position matters as well as the key, so a period inserted in the middle or renumbered
    // fails here.
    EXPECT_EQ(entries([](CNBDropdownData& d) { CHVLookup::FillDateRangeDropdown(d); }),
              (Entries{{1, "Today"},
                       {2, "This Week"},
                       {3, "This Month"},
                       {4, "This Year"},
                       {5, "Yesterday"},
                       {6, "Last Week"},
                       {7, "Last Week to Date"},
                       {8, "Last Month"},
                       {9, "Last Month to Date"},
                       {10, "Last Year"},
                       {11, "Last Year to Date"}}));
    // Key 1 with "Days" is the same pair that the restriction editor test above inserts by hand.
    EXPECT_EQ(entries([](CNBDropdownData& d) { CHVLookup::FillPeriodUnitDropdown(d); }),
              (Entries{{1, "Days"}, {2, "Weeks"}, {3, "Months"}, {4, "Years"}}));
}

}  // namespace
