/*
 * Pins the byte layout of the link messages and who owns the objects they carry. The tests fill a
 * message, compare its bytes with a sequence built by hand, then read those bytes back and check
 * the result. Two helpers supply the index entries and the working link that the response tests
 * lend or hand over. Nested records are compared through their own serialization, so these tests
 * fix the order of members and flags around them, not the layout inside them.
 */
#include "messages/links/link_messages.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/wire/message_test_support.h"
#include "messages/message_bytes_test_support.h"
#include "messages/message_texts.h"
#include "messages/message_wire_test_support.h"
#include "model/lookup/lookup_filler_support.h"

namespace {

constexpr int32_t kLinkTestDefect = 0x64666374;  // 'dfct'

// Builds two entries with consecutive record ids. For firstId 4 these are 4 and 5, with 40 and 50
// as the second argument of SetFromIssue, so the two numbers of an entry cannot be mistaken for
// each other.
std::unique_ptr<CLinkedItemInfoList> LinkTestEntries(int32_t firstId) {
    auto entries = std::make_unique<CLinkedItemInfoList>();
    for (int32_t id : {firstId, firstId + 1}) {
        auto entry = std::make_unique<CLinkedItemInfo>(kLinkTestDefect, id);
        entry->SetFromIssue(id, id * 10, "Crash on save", "Open", false);
        entries->Append(std::move(entry));
    }
    return entries;
}

// The session's working link: a definition, a comment and two children.
std::unique_ptr<CLink> LinkTestWorkingLink() {
    // The entry list is a temporary, freed at the end of this statement, so the link must not keep
    // anything that points into it.
    auto link = std::make_unique<CLink>(*LinkTestEntries(4));
    link->SetRecordID(9);
    link->SetDefinitionID(2);
    link->SetComment("duplicates");
    return link;
}

// Each row names the bytes after the common header. The bytes are checked in both directions: the
// request must write them, and a message read from them must write the same again, which shows
// that reading lost nothing that was sent.
TEST(LinkRequests, GoldenBytesOfEachLayout) {
    struct Case {
        const char* name;
        std::unique_ptr<CNBRequest> request;
        NBWireBuilder members;
    };
    auto identifiers = std::make_unique<CNBRequestRetrieveLinkedItemInfo>();
    identifiers->m_identifiers.AddIdentifier(new CHalvornRecordIdentifier(kLinkTestDefect, 12));
    auto load = std::make_unique<CNBRequestLoadEditLink>();
    load->m_nMode = kLinkEditNew;
    // An id list writes the 4 from its constructor, then its count, then the ids: 4, 2, 4, 5 here,
    // and 4, 0 for the empty list of 349.
    load->m_issueIds.ParseCommaList("4,5");
    auto manager = std::make_unique<CNBRequestRetrieveLinkManager>();
    auto add = std::make_unique<CNBRequestAddItemListToLink>();
    // The 341 row uses a request that fails IsValid, a sent-filter id without a filter. It is
    // still expected to be written and read back, so this loop checks the layout and leaves
    // validity to a later test.
    Case cases[] = {
        {"340: identifiers as kind and id", std::move(identifiers),
         NBWireBuilder().Long(1).Long(kLinkTestDefect).Long(12)},
        {"341: defaults, no filter", std::make_unique<CNBRequestRetrieveLinkedItemInfoForFilter>(),
         NBWireBuilder().Long(-1).Byte(0)},
        {"343: link id, mode, the issues", std::move(load),
         NBWireBuilder().Long(0).Byte(0).Long(4).Long(2).Long(4).Long(5)},
        {"344: the defaults", std::make_unique<CNBRequestUpdateEditLink>(),
         NBWireBuilder().Long(-1).Text("").Short(-1).Long(-1)},
        {"345: nothing of its own", std::make_unique<CNBRequestSaveEditLink>(), NBWireBuilder()},
        {"349: empty issue ids", std::move(add), NBWireBuilder().Long(4).Long(0)},
        {"352: kind 0, record id -1", std::move(manager), NBWireBuilder().Long(0).Long(-1)},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        NBWireBuilder expected = NBMessageWire(c.request->GetType(), 0, -1);
        expected.Cat(c.members);
        EXPECT_EQ(NBHexText(WireBytes(*c.request)), NBHexText(expected.Bytes()));
        // Starts at -1 so that the 0 expected below must come from the read.
        int32_t answer = -1;
        std::unique_ptr<CNBRequest> read = NBReadServerMessage(expected, &answer);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(answer, 0);
        EXPECT_EQ(NBHexText(WireBytes(*read)), NBHexText(expected.Bytes()));
    }
}

// Every optional member gets a non-default value whatever the action is, so one written under the
// wrong action would show up as extra bytes. With kLinkSearchIssueNumber, for example, only the
// short 2 and the long 120 may follow the header; the text and the filter id stay out.
TEST(WebRetrieveLinkedItemInfoForFilter, OnlyTheActionsMembersFollowIt) {
    struct Case {
        int16_t action;
        NBWireBuilder after;
    };
    const Case cases[] = {
        {kLinkSearchText, NBWireBuilder().Long(2).Text("crash").Byte(1)},
        {kLinkSearchCurrentFilter, NBWireBuilder()},
        {kLinkSearchIssueNumber, NBWireBuilder().Long(120)},
        {kLinkSearchStoredFilter, NBWireBuilder().Long(-3)},
        {-1, NBWireBuilder()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        CNBRequestWebRetrieveLinkedItemInfoForFilter request;
        request.m_nAction = c.action;
        request.m_nSearchField = 2;
        request.m_strSearchText = "crash";
        request.m_bAddToFilter = true;
        request.m_nIssueNumber = 120;
        request.m_nFilterId = kLinkFilterAdHoc;
        NBWireBuilder expected =
            NBMessageWire(kMsgTypeWebRetrieveLinkedItemInfoForFilter, 0, -1).Short(c.action);
        expected.Cat(c.after);
        EXPECT_EQ(NBHexText(WireBytes(request)), NBHexText(expected.Bytes()));

        std::unique_ptr<CNBRequest> read = NBReadServerMessage(expected);
        auto* typed = dynamic_cast<CNBRequestWebRetrieveLinkedItemInfoForFilter*>(read.get());
        ASSERT_NE(typed, nullptr);
        // What the action does not send keeps its default.
        EXPECT_EQ(typed->m_nIssueNumber, c.action == kLinkSearchIssueNumber ? 120 : -1);
        EXPECT_EQ(typed->m_nFilterId,
                  c.action == kLinkSearchStoredFilter ? kLinkFilterAdHoc : kLinkFilterSent);
        EXPECT_EQ(typed->m_strSearchText.IsEmpty(), c.action != kLinkSearchText);
    }
}

// Only the sent-filter id depends on the filter. The other rows pass without one, including 17,
// which stands for a stored filter's record id.
TEST(RetrieveLinkedItemInfoForFilter, ASentFilterIdNeedsTheFilter) {
    struct Case {
        int32_t filterId;
        bool withFilter;
        bool valid;
    };
    const Case cases[] = {
        {kLinkFilterSent, false, false},
        {kLinkFilterSent, true, true},
        {kLinkFilterSessionDefault, false, true},
        {kLinkFilterNone, false, true},
        {17, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filterId);
        CNBRequestRetrieveLinkedItemInfoForFilter request;
        request.m_nFilterId = c.filterId;
        if (c.withFilter) {
            // An empty filter is enough, as IsValid asks whether one is held and not what it
            // contains.
            request.m_filter.Make();
        }
        EXPECT_EQ(request.Validate(), c.valid);
    }
}

// One class answers 341 and 342, so the type must come from the request given to the constructor;
// the default constructor would always say 341.
TEST(RetrieveLinkedItemInfoForFilterResponse, AnswersBothRequestsUnderTheirOwnType) {
    const CDefectFilter sessionFilter;
    for (int16_t type :
         {kMsgTypeRetrieveLinkedItemInfoForFilter, kMsgTypeWebRetrieveLinkedItemInfoForFilter}) {
        SCOPED_TRACE(type);
        std::unique_ptr<CNBRequest> request;
        if (type == kMsgTypeRetrieveLinkedItemInfoForFilter) {
            request = std::make_unique<CNBRequestRetrieveLinkedItemInfoForFilter>();
        } else {
            request = std::make_unique<CNBRequestWebRetrieveLinkedItemInfoForFilter>();
        }
        CNBRequestRetrieveLinkedItemInfoForFilterResponse response(*request);
        EXPECT_EQ(response.GetType(), type);
        // Mixes an owned list with a lent filter: a single lent member is enough for
        // BorrowsObjects to be true.
        response.m_items.Own(LinkTestEntries(4));
        response.m_filter.Lend(&sessionFilter);
        response.m_nFilterId = kLinkFilterAdHoc;
        EXPECT_TRUE(response.BorrowsObjects());
        response.PrepareBuffer();

        NBWireBuilder expected = NBResponseWire(type, -1);
        // A held object is written as presence byte 1 followed by its record, the items before the
        // filter, and the filter id comes last.
        expected.Byte(1).Append(NBRecordBytes(*response.m_items.Get()));
        expected.Byte(1).Append(NBRecordBytes(sessionFilter)).Long(kLinkFilterAdHoc);
        EXPECT_EQ(NBHexText(WireBytes(response)), NBHexText(expected.Bytes()));

        auto read = NBReadAs<CNBRequestRetrieveLinkedItemInfoForFilterResponse>(expected.Bytes());
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->GetType(), type);
        EXPECT_FALSE(read->BorrowsObjects());
        // Taking the filter empties the member, so the response no longer holds it and the caller
        // has to free it.
        std::unique_ptr<CDefectFilter> filter = read->TakeFilter();
        EXPECT_NE(filter, nullptr);
        EXPECT_FALSE(read->m_filter.IsHeld());
        // The entries not taken go with the response (LSan).
    }
}

// The inner block ends the response's life while the working link and the index live on, so the
// checks after it would catch a response that freed what it was only lent. The bytes are kept
// outside the block for the read that follows.
TEST(LoadEditLinkResp, GoldenBytesLendTheWorkingCopyAndAReadOneHandsItOver) {
    std::unique_ptr<CLink> working = LinkTestWorkingLink();
    std::unique_ptr<CLinkedItemInfoList> index = LinkTestEntries(4);
    NBBytes bytes;
    {
        CNBRequestLoadEditLink request;
        CNBRequestLoadEditLinkResp response(request);
        response.m_fieldDisplayNames.Add("%DFUS_L%", "Issue", 1);
        response.m_nFeatureFlags = 3;
        response.m_definitions.InsertItem(-1, 0, nb_lookup_fill::kTextLiteralNotSet);
        response.m_definitions.InsertItem(-1, 2, "Duplicate");
        // Selects the definition the working link carries, id 2, as the real answer does for its
        // pop-up list.
        response.m_definitions.SetSelection(2);
        response.m_link.Lend(working.get());
        response.m_items.Lend(index.get());
        response.m_bLinkValid = true;
        response.m_bHasRight137 = true;
        EXPECT_TRUE(response.BorrowsObjects());
        response.PrepareBuffer();
        bytes = WireBytes(response);

        NBWireBuilder expected = NBResponseWire(kMsgTypeLoadEditLink, -1);
        expected.Byte(1).Text("");
        expected.Append(NBRecordBytes(response.m_fieldDisplayNames));
        expected.Short(3);
        expected.Append(NBRecordBytes(response.m_definitions));
        expected.Byte(1).Append(NBRecordBytes(*working));
        expected.Byte(1).Append(NBRecordBytes(*index));
        // The three flags are link valid, right 137 and definition has parent. The last was not
        // set above and so goes out as 0.
        expected.Byte(1).Byte(1).Byte(0).Text("");
        EXPECT_EQ(NBHexText(bytes), NBHexText(expected.Bytes()));
    }
    // The lent copies outlive the response.
    EXPECT_STREQ(working->GetComment().GetText(), "duplicates");
    EXPECT_EQ(index->GetEntryCount(), 2);

    auto read = NBReadAs<CNBRequestLoadEditLinkResp>(bytes);
    ASSERT_NE(read, nullptr);
    EXPECT_FALSE(read->BorrowsObjects());
    std::unique_ptr<CLink> link = read->TakeLink();
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->GetDefinitionID(), 2);
    // The first take released the link, so a second one gets null and not another pointer to the
    // same object.
    EXPECT_EQ(read->TakeLink(), nullptr);
    // The index is left to the response, which frees it (LSan).
    EXPECT_TRUE(read->m_items.IsOwned());
}

TEST(LoadEditLinkResp, DefaultsSayEditableWithNothingHeld) {
    CNBRequestLoadEditLinkResp response;
    NBWireBuilder expected = NBResponseWire(kMsgTypeLoadEditLink, -1);
    // Editable is 1, then come an empty lock holder, no display names, feature flags 0, and an
    // empty definition list written as 0 and -1.
    expected.Byte(1).Text("").Long(0).Short(0).Long(0).Long(-1);
    // The first two zero bytes are the presence flags of the link and the items, with no record
    // after them; the other three are the plain flags.
    expected.Byte(0).Byte(0).Byte(0).Byte(0).Byte(0).Text("");
    EXPECT_EQ(NBHexText(WireBytes(response)), NBHexText(expected.Bytes()));
}

TEST(LinkResponses, ReadOnesOwnWhatTheyReadAndHandItOver) {
    CNBRequestRetrieveLinkedItemInfoResp items;
    items.m_object.Own(LinkTestEntries(7));
    auto readItems = NBReadAs<CNBRequestRetrieveLinkedItemInfoResp>(WireBytes(items));
    ASSERT_NE(readItems, nullptr);
    std::unique_ptr<CLinkedItemInfoList> taken = readItems->Take();
    ASSERT_NE(taken, nullptr);
    // Positions count from 1: of the entries 7 and 8, the second is 8.
    EXPECT_EQ(taken->GetEntryAt(2)->GetItemID(), 8);

    // Declared outside the block because the response only borrows it; it must outlive the
    // response and still have its link afterwards.
    CLinkManager cached;
    cached.AddLink(LinkTestWorkingLink());
    {
        CNBRequestRetrieveLinkManagerResp lent;
        lent.m_object.Lend(&cached);
        EXPECT_TRUE(lent.BorrowsObjects());
        // The refused take must leave the loan in place, since the manager is still written and
        // read back below.
        EXPECT_EQ(lent.Take(), nullptr);  // not the response's to give
        lent.PrepareBuffer();
        auto readManager = NBReadAs<CNBRequestRetrieveLinkManagerResp>(WireBytes(lent));
        ASSERT_NE(readManager, nullptr);
        std::unique_ptr<CLinkManager> manager = readManager->Take();
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(manager->GetLinkCount(), 1);
    }
    EXPECT_EQ(cached.GetLinkCount(), 1);

    // No manager: the flag alone.
    CNBRequestRetrieveLinkManagerResp none;
    EXPECT_EQ(NBHexText(WireBytes(none)),
              NBHexText(NBResponseWire(kMsgTypeRetrieveLinkManager, -1).Byte(0).Bytes()));
}

// A presence byte may be 0 or 1 only, and a count must fit the bytes that are left. The messages
// with a count end right after 0x7FFFFFFF, so a reader has to refuse them before relying on that
// number.
TEST(LinkMessages, RefuseBadFlagsAndHostileCounts) {
    NBExpectRefused(NBResponseWire(kMsgTypeRetrieveLinkedItemInfo, -1).Byte(2),
                    "340: presence byte 2");
    // The members before the index are valid and empty, and presence byte 1 announces the list, so
    // the count is the one thing left to refuse.
    NBExpectRefused(NBResponseWire(kMsgTypeLoadAddDefects, -1)
                        .Long(0)
                        .Short(0)
                        .Long(0)
                        .Long(-1)
                        .Byte(1)
                        .Long(0x7FFFFFFF),
                    "348: an index count the message cannot hold");
    NBExpectRefused(NBMessageWire(kMsgTypeRetrieveLinkedItemInfo, 0, -1).Long(0x7FFFFFFF),
                    "340: an identifier count the message cannot hold");
    NBExpectRefused(NBMessageWire(kMsgTypeRetrieveLinkedItemInfoForFilter, 0, -1).Long(-1).Byte(7),
                    "341: filter presence byte 7");
}

}  // namespace
