/*
 * Pins down the access-link record, its list and the history event list by exact wire bytes, row
 * texts and sort orders. Helpers at the top build dates, links and a lookup with two users, and
 * the tests below share them. Wire tests write an object and compare the body with bytes assembled
 * by NBWireBuilder, so a changed field order shows up even if reading and writing still agree with
 * each other. Token tests go from making a token to parsing it, keeping its tail and matching,
 * because a record matches nothing until it has a tail. List positions count from 1.
 */
#include "model/items/defect_hyperlink.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "common/dropdown_data.h"
#include "common/req_buffer.h"
#include "common/test_support.h"
#include "common/wire_test_builder.h"
#include "model/fields/hv_lookup.h"
#include "model/items/defect_history_event.h"
#include "model/items/tracked_item.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Minutes and seconds stay 0, so two such dates lie whole hours apart, which the expiry cases rely
// on.
CHVDateTime At(int16_t year, int16_t month, int16_t day, int16_t hour = 0) {
    CHVDateTime date;
    date.SetDateTime(year, month, day, hour, 0, 0);
    return date;
}

// A user whose full name the lookup's name order gives.
class NamedUser : public CItemToZaziz {
public:
    // The id has to equal the user id put on a link or event: a link with user 1 shows as "Zed
    // Last".
    NamedUser(int32_t id, const char* name) : m_strName(name) { SetRecordID(id); }
    // The answer points into the caller's text, so it lasts only as long as that text is left
    // unchanged.
    const char* GetDisplayNameForSettings(CNBString& text, CHVLookup*) const override {
        text.AssignString(m_strName);
        return text.GetText();
    }
    CNBString m_strName;
};

// Id order and name order are opposed on purpose of the sort tests: id 1 is "Zed Last", id 2 "amy
// First". The lower-case a also tells a caseless comparison from a bytewise one, in which 'Z' (90)
// would come before 'a' (97).
class UserLookup : public CHVLookup {
public:
    UserLookup() : m_users(kItemKindUser, 0) {
        m_users.AddItem(new NamedUser(1, "Zed Last"));
        m_users.AddItem(new NamedUser(2, "amy First"));
    }
    // Answers only for a set date of value kind 25, and leaves the text alone otherwise. The odd
    // wording, "day 1" for 2/1/2024, proves that a text came from the lookup and not from the
    // built-in date format.
    bool GetItemText(CNBString& text, const CNBFieldValue& value, int32_t valueKind,
                     bool) const override {
        if (valueKind != 25 || !value.m_date.IsSet()) {
            return false;
        }
        text.Assign("day ");
        text.AppendInt(value.m_date.GetDay());
        return true;
    }
    // The list stays a member of the lookup: callers get a borrowed pointer that dies with it. The
    // cast is needed because this const method has to answer a mutable list.
    CItemToZazizList* GetListByCode(int32_t code) const override {
        return code == kItemKindUser ? const_cast<CItemToZazizList*>(&m_users) : nullptr;
    }
    CItemToZazizList m_users;
};

// Issue, last logon and key tail keep their defaults (-1, unset, empty) unless a test sets them.
// The callers pass the raw pointer on to a list's AddItem.
CDefectHyperlink* NewLink(int32_t id, int32_t user, const CHVDateTime& created, int32_t used) {
    auto* link = new CDefectHyperlink;
    link->SetRecordID(id);
    link->SetUserId(user);
    link->SetCreated(created);
    link->SetTimesUsed(used);
    return link;
}

TEST(DefectHyperlink, WireFormOrderDiffersFromTheTable) {
    CDefectHyperlink link;
    link.SetRecordID(3);
    link.SetUserId(4);
    link.SetDefectId(5);
    link.SetTimesUsed(6);
    CNBReqBuffer in;
    // The date is read from the same raw number that the expected bytes carry, so the comparison
    // does not depend on any calendar conversion.
    NBWireBuilder().Date(true, 63240000000.0).LoadInto(in);
    CHVDateTime created;
    created.ReadFromReqBuffer(in);
    link.SetCreated(created);
    link.SetKeyTail("abcdefghij");
    CNBReqBuffer buffer;
    link.WriteMembersToReqBuffer(buffer);
    // Times used precedes both dates on the wire although the class declares it after them. The
    // last logon was never set and still takes its place, as NoDate.
    EXPECT_EQ(NBBodyBytes(buffer), NBWireBuilder()
                                       .RecordPart(3, false, false)
                                       .Long(4)
                                       .Long(5)
                                       .Long(6)
                                       .Date(true, 63240000000.0)
                                       .NoDate()
                                       .Text("abcdefghij")
                                       .Bytes());

    CDefectHyperlink copy;
    // Comparing the bytes of the copy covers the record id and all wire fields at once.
    link.CopyTo(copy);
    CNBReqBuffer again;
    copy.WriteMembersToReqBuffer(again);
    EXPECT_EQ(NBBodyBytes(again), NBBodyBytes(buffer));

    CDefectHyperlink fresh;
    EXPECT_EQ(fresh.GetUserId(), -1);
    EXPECT_EQ(fresh.GetDefectId(), -1);
}

TEST(DefectHyperlinkList, ClientFormSendsEveryTailEmptyAndKeepsTheLayout) {
    CDefectHyperlinkList list;
    for (int32_t id : {3, 8}) {
        CDefectHyperlink* link = NewLink(id, 4, CHVDateTime(), 2);
        link->SetDefectId(5);
        link->SetKeyTail("abcdefghij");
        list.AddItem(link);
    }
    CNBReqBuffer client;
    ASSERT_TRUE(list.WriteForClient(client));
    NBWireBuilder expected;
    expected.Long(2);
    for (int32_t id : {3, 8}) {
        // The empty text still writes its count. Were it left out, a reader would take the start
        // of the next record for the tail's count and lose step from there on.
        expected.RecordPart(id, false, false).Long(4).Long(5).Long(2).NoDate().NoDate().Text("");
    }
    EXPECT_EQ(NBBodyBytes(client), expected.Bytes());

    // Read back as any list form; the stored records keep their tails.
    client.RewindToBody();
    CDefectHyperlinkList read;
    ASSERT_TRUE(read.ReadFromReqBuffer(client));
    ASSERT_EQ(read.GetCount(), 2);
    EXPECT_EQ(read.GetHyperlinkAt(2)->GetRecordID(), 8);
    EXPECT_TRUE(read.GetHyperlinkAt(1)->GetKeyTail().IsEmpty());
    EXPECT_STREQ(list.GetHyperlinkAt(1)->GetKeyTail().GetText(), "abcdefghij");
}

TEST(DefectHyperlink, TokenTailIsRandomAndCheckedWholly) {
    CNBString token;
    ASSERT_NE(MakeHyperlinkKeyText(12, 3456, 78, token), nullptr);
    uint32_t project = 0;
    uint32_t id = 0;
    ASSERT_TRUE(ParseHyperlinkKeyText(token.GetText(), project, id));
    EXPECT_EQ(project, 12u);
    EXPECT_EQ(id, 3456u);
    std::string blanks = "  " + std::string(token.GetText()) + " ";
    EXPECT_TRUE(ParseHyperlinkKeyText(blanks.c_str(), project, id));

    CDefectHyperlink link;
    link.SetKeyFromToken(token.GetText());
    ASSERT_EQ(link.GetKeyTail().GetLength(), kHyperlinkKeyTailLength);
    const std::string tail = link.GetKeyTail().GetText();
    // The kept tail must be the token's very end: for a token of n characters, those from position
    // n - 10 on.
    EXPECT_EQ(tail, std::string(token.GetText()).substr(token.GetLength() - 10));
    EXPECT_EQ(tail.find_first_not_of(kHyperlinkTailAlphabet), std::string::npos);
    EXPECT_TRUE(link.MatchesToken(token.GetText()));

    // Any changed tail character is refused.
    for (int32_t i = 0; i < kHyperlinkKeyTailLength; ++i) {
        // Walks from the last character backwards and changes one at a time. 'A' turns into 'B'
        // and anything else into 'A', so the character always differs yet stays within the
        // alphabet, and the refusal can only come from the comparison.
        std::string forged = token.GetText();
        char& c = forged[forged.size() - 1 - i];
        c = c == 'A' ? 'B' : 'A';
        EXPECT_FALSE(link.MatchesToken(forged.c_str())) << i;
    }
    // Both give an empty tail, which differs in length from the 10 characters kept.
    EXPECT_FALSE(link.MatchesToken(""));
    EXPECT_FALSE(link.MatchesToken(nullptr));

    // The same ids give other tails every time: nothing in the tail comes from them.
    std::set<std::string> tails;
    for (int i = 0; i < 20; ++i) {
        CNBString again;
        ASSERT_NE(MakeHyperlinkKeyText(12, 3456, 78, again), nullptr);
        CNBString kept;
        CopyLastTenChars(again.GetText(), kept);
        tails.insert(kept.GetText());
    }
    // Twenty tails form 190 pairs, and each pair collides with a chance of 1 in 2^60, so a
    // duplicate here means a broken random source and not bad luck.
    EXPECT_EQ(tails.size(), 20u);

    CDefectHyperlink empty;
    // Here both tails are empty and a bare comparison would call them equal; the record's missing
    // tail has to be refused in its own right.
    EXPECT_FALSE(empty.MatchesToken(""));
    EXPECT_FALSE(ParseHyperlinkKeyText("0123456789", project, id));
    // The project still held 12 from the earlier parse, so the 0 shows that a failed parse resets
    // its outputs.
    EXPECT_EQ(project, 0u);
    EXPECT_FALSE(ParseHyperlinkKeyText(nullptr, project, id));
}

TEST(DefectHyperlink, CopyLastTenChars) {
    const struct {
        const char* text;
        const char* tail;
    } cases[] = {{"abcdefghijklm", "defghijklm"},
                 {"0123456789", "0123456789"},
                 {"abc", "abc"},
                 {"", ""},
                 {nullptr, ""}};
    for (const auto& c : cases) {
        // Starting from "old" makes the empty and null cases prove that the target is overwritten
        // and not just left alone.
        CNBString out("old");
        CopyLastTenChars(c.text, out);
        EXPECT_STREQ(out.GetText(), c.tail);
    }
}

TEST(DefectHyperlink, IsExpiredByUnit) {
    const CHVDateTime now = At(2024, 3, 10, 12);
    CDefectHyperlink link;
    link.SetCreated(At(2024, 3, 7, 12));  // three days before now
    // The link is 72 hours old at now. 71 hours after its creation is 11:00 on March 10, already
    // past; 73 hours is 13:00, still ahead. Zero months leaves the creation date itself, which is
    // past. Units 5 and 0 are unknown and never expire a link, whatever the amount.
    const struct {
        int32_t amount;
        int32_t unit;
        bool expired;
    } cases[] = {
        {2, CDefectHyperlink::kUnitDays, true},
        {4, CDefectHyperlink::kUnitDays, false},
        {71, CDefectHyperlink::kUnitHours, true},
        {73, CDefectHyperlink::kUnitHours, false},
        {1, CDefectHyperlink::kUnitMonths, false},
        {0, CDefectHyperlink::kUnitMonths, true},
        {1, CDefectHyperlink::kUnitYears, false},
        {2, 5, false},
        {2, 0, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CDefectHyperlink::IsExpired(link, c.amount, c.unit, now), c.expired)
            << c.amount << " " << c.unit;
    }
    CDefectHyperlink unset;
    // Adding a day to an unset date leaves it unset, so a link without a creation date does not
    // expire.
    EXPECT_FALSE(CDefectHyperlink::IsExpired(unset, 1, CDefectHyperlink::kUnitDays, now));
    // Against the real clock: made long ago.
    EXPECT_TRUE(CDefectHyperlink::IsExpired(link, 1, CDefectHyperlink::kUnitDays));
}

TEST(DefectHyperlinkList, FillListBoxTexts) {
    CDefectHyperlinkList list;
    CNBDropdownData empty;
    // Id 5 cannot be found in an empty list; the placeholder row is selected all the same.
    list.FillListBox(empty, nullptr, 5);
    ASSERT_EQ(empty.GetCount(), 1);
    EXPECT_EQ(empty.GetItemId(1), 0);
    EXPECT_STREQ(empty.GetItemTextPtr(1)->GetText(), "<None Defined>");
    EXPECT_EQ(empty.GetSelection(), 1);

    const CHVDateTime created = At(2024, 1, 2, 9);
    list.AddItem(NewLink(7, 2, created, 0));
    CDefectHyperlink* used = NewLink(8, 1, created, 3);
    used->SetLastLogon(At(2024, 2, 1, 10));
    list.AddItem(used);
    CDefectHyperlink* gone = NewLink(9, 1, created, 0);
    // A deleted record stays in the list but gets no row, hence two rows from three records.
    gone->SetDeleted(true);
    list.AddItem(gone);

    UserLookup lookup;
    CNBDropdownData box;
    list.FillListBox(box, &lookup, 8);
    ASSERT_EQ(box.GetCount(), 2);
    // The brackets hold user, record id, times used and last use, in that order.
    EXPECT_STREQ(box.GetItemTextPtr(1)->GetText(), "1/2/2024 9:00 AM [amy First] [7] [0] [Never]");
    EXPECT_STREQ(box.GetItemTextPtr(2)->GetText(), "1/2/2024 9:00 AM [Zed Last] [8] [3] [day 1]");
    EXPECT_EQ(box.GetItemId(2), 8);
    EXPECT_EQ(box.GetSelection(), 2);

    CNBDropdownData other;
    // Without a lookup the user appears as the bare number 2, and since no row has id 99 the
    // selection falls back to the first.
    list.FillListBox(other, nullptr, 99);
    EXPECT_EQ(other.GetSelection(), 1);
    EXPECT_NE(std::strstr(other.GetItemTextPtr(1)->GetText(), " [2] [7] "), nullptr);
    CNBString shown;
    EXPECT_STREQ(used->GetLastLogonText(shown, nullptr), "2/1/2024");
}

TEST(DefectHyperlinkList, WebRowsNameTheIssueNeverTheKey) {
    CDefectHyperlinkList list;
    CDefectHyperlink* link = NewLink(8, 1, At(2024, 1, 2, 9), 3);
    link->SetDefectId(41);
    link->SetKeyTail("SECRETTAIL");
    list.AddItem(link);
    UserLookup lookup;
    CNBDropdownData rows;
    list.FillWebRows(rows, &lookup);
    ASSERT_EQ(rows.GetCount(), 1);
    // The row keeps the link's own id, 8, as its value even though its text shows issue 41.
    EXPECT_EQ(rows.GetItemId(1), 8);
    // "Never" follows from the unset last logon and not from the count, which is 3 here. Comparing
    // the whole text also rules out any trace of the key tail.
    EXPECT_STREQ(rows.GetItemTextPtr(1)->GetText(), "1/2/2024 9:00 AM [Zed Last] [41] [3] [Never]");
    EXPECT_EQ(rows.GetSelection(), 1);
}

TEST(DefectHyperlinkList, SortKinds) {
    CDefectHyperlinkList list;
    // The values are chosen so that the sorts below give different orders: creation date ascending
    // 2, 3, 1; times used descending 2, 1, 3; record id descending 3, 2, 1.
    list.AddItem(NewLink(1, 1, At(2024, 1, 3), 5));
    list.AddItem(NewLink(2, 2, At(2024, 1, 1), 9));
    list.AddItem(NewLink(3, 1, At(2024, 1, 2), 1));
    auto ids = [&list] {
        std::vector<int32_t> out;
        for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
            out.push_back(list.GetItemAt(i)->GetRecordID());
        }
        return out;
    };
    list.SetSortKind(CDefectHyperlinkList::kSortByCreated);
    list.Sort();
    EXPECT_EQ(ids(), (std::vector<int32_t>{2, 3, 1}));
    list.SetSortKind(CDefectHyperlinkList::kSortByTimesUsed);
    list.SetSortDirection(2);
    list.Sort();
    EXPECT_EQ(ids(), (std::vector<int32_t>{2, 1, 3}));
    // Direction 2 is still set from the sort before, so the ids come out descending.
    list.SetSortKind(CDefectHyperlinkList::kSortByRecordIdAlt);
    list.Sort();
    EXPECT_EQ(ids(), (std::vector<int32_t>{3, 2, 1}));

    UserLookup lookup;
    list.SetSortKind(CDefectHyperlinkList::kSortByUser);
    list.SetSortDirection(1);
    // Only the front is checked: links 1 and 3 share user 1, and nothing here fixes the order of
    // equal names.
    list.SortWithLookup(&lookup);
    EXPECT_EQ(ids().front(), 2);  // "amy First" before "Zed Last", without case
}

TEST(DefectHistory, WireFormCloneAndNewestFirst) {
    CDefectHistoryEvent event;
    event.SetRecordID(2);
    event.SetUserId(9);
    event.SetText("Changed");
    CNBReqBuffer buffer;
    event.WriteMembersToReqBuffer(buffer);
    EXPECT_EQ(NBBodyBytes(buffer),
              NBWireBuilder().RecordPart(2, false, false).Long(9).NoDate().Text("Changed").Bytes());
    std::unique_ptr<CDefectHistoryEvent> copy = event.Clone();
    CNBReqBuffer again;
    copy->WriteMembersToReqBuffer(again);
    EXPECT_EQ(NBBodyBytes(again), NBBodyBytes(buffer));

    CDefectHistoryList list;
    // Events 1, 2 and 3 fall on May 1, 3 and 2, so neither insertion order nor its reverse is
    // newest first.
    const CHVDateTime days[] = {At(2024, 5, 1, 8), At(2024, 5, 3, 8), At(2024, 5, 2, 8)};
    for (int32_t i = 0; i < 3; ++i) {
        auto e = std::make_unique<CDefectHistoryEvent>();
        e->SetRecordID(i + 1);
        e->SetDate(days[i]);
        e->SetUserId(i % 2 + 1);
        e->SetText(i == 1 ? "beta" : (i == 0 ? "Alpha" : "gamma"));
        ASSERT_TRUE(list.AddEvent(std::move(e)));
    }
    auto undated = std::make_unique<CDefectHistoryEvent>();
    undated->SetRecordID(4);
    list.AddEvent(std::move(undated));
    auto ids = [&list] {
        std::vector<int32_t> out;
        for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
            out.push_back(list.GetEventAt(i)->GetRecordID());
        }
        return out;
    };
    // No Sort was called up to here: adding alone must give newest first, with the undated event
    // at the end.
    EXPECT_EQ(ids(), (std::vector<int32_t>{2, 3, 1, 4}));

    list.SetSortKind(CDefectHistoryList::kSortByText);
    list.SetSortDirection(1);
    list.Sort();
    // Event 4 never got a text, and the empty text sorts ahead of "Alpha".
    EXPECT_EQ(ids(), (std::vector<int32_t>{4, 1, 2, 3}));

    UserLookup lookup;
    list.SetSortKind(CDefectHistoryList::kSortByUser);
    list.SetLookup(&lookup);
    list.Sort();
    EXPECT_EQ(list.GetEventAt(list.GetCount())->GetUserId(), 1);  // "Zed Last" last
    // The lookup is declared after the list and so is destroyed first; clearing the pointer keeps
    // the list from holding a dangling one.
    list.SetLookup(nullptr);

    list.RemoveUpToDay(At(2024, 5, 2, 23));
    EXPECT_EQ(list.GetCount(), 2u);
    EXPECT_NE(list.GetEventAt(1)->GetRecordID(), 1);
    list.Clear(nullptr);
    EXPECT_EQ(list.GetCount(), 0u);
}

}  // namespace
