/*
 * Checks the messages that carry field relationships and field labels byte for byte. Expected
 * bytes are laid down by hand with NBWireBuilder and compared, as hex text, with what a filled
 * message writes; the same kind of bytes then goes through NBReadAs to check the fields read back.
 * When writing, the test may lend its own list to the message, while a message read from bytes
 * must own the list it made. RelationsSample and AppendRelationsSample give the same data as
 * objects and as bytes, so a change to one needs the same change in the other.
 */
#include "messages/relations/relation_messages.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/req_buffer.h"
#include "common/wire/message_test_support.h"
#include "common/wire_test_builder.h"
#include "messages/message_bytes_test_support.h"
#include "messages/message_wire_test_support.h"

namespace {

// A relationship list with one custom-field relationship whose rule for
// parent item 7 lists the children 2 and 3 (the ones it takes away).
std::unique_ptr<CRelationalFieldRecordList> RelationsSample() {
    auto list = std::make_unique<CRelationalFieldRecordList>();
    // The parent field's key comes first, the child field's second. In decimal they are 327698 and
    // 327699, the form GoldenBytes sends as text.
    auto relation = std::make_unique<CRelationalFieldRecord>(0x00050012, 0x00050013);
    relation->SetRecordID(4);
    auto rule = std::make_unique<CParentChildRule>(7);
    rule->AddChild(2);
    rule->AddChild(3);
    relation->AddRule(std::move(rule));
    list->Append(std::move(relation));
    return list;
}

// The sample's list form as a peer writes it.
void AppendRelationsSample(NBWireBuilder& b) {
    // One relationship: its count, the record part with id 4, then the parent and child keys.
    b.Long(1).RecordPart(4).Long(0x00050012).Long(0x00050013);
    // One rule for parent item 7. The first 2 is the number of children, the second is child id 2,
    // followed by child 3.
    b.Long(1).Long(7).Long(2).Long(2).Long(3);
}

// Writes the item count before the selection, then id and text per item. One item {7, "Alpha"}
// with selection 1 gives 1, 1, 7, "Alpha".
void AppendRelationsDropdown(NBWireBuilder& b, int32_t selection,
                             const std::vector<std::pair<int32_t, std::string>>& items) {
    b.Long(static_cast<int32_t>(items.size())).Long(selection);
    for (const auto& [id, text] : items) {
        b.Long(id).Text(text);
    }
}

TEST(RelationshipLists, PresenceOnlyForANonEmptyListAndReadersAlwaysOwnOne) {
    const std::unique_ptr<CRelationalFieldRecordList> filled = RelationsSample();
    const CRelationalFieldRecordList empty;
    // A null list and an empty one share the same expected bytes, so a reader can't tell them
    // apart and ends with an empty list of its own for both.
    const struct {
        const char* name;
        const CRelationalFieldRecordList* lent;
        bool present;
    } cases[] = {
        {"no list", nullptr, false},
        {"empty list", &empty, false},
        {"a relationship", filled.get(), true},
    };
    for (const auto& c : cases) {
        CNBRequestGetFieldRelationshipsResp response;
        response.SetSessionId(3);
        response.m_relationships.Lend(c.lent);
        // Borrowing depends on the pointer and not on the content: the lent empty list counts as
        // borrowed although only a 0 byte is written for it.
        EXPECT_EQ(response.BorrowsObjects(), c.lent != nullptr) << c.name;
        response.PrepareBuffer();
        NBWireBuilder expected = NBResponseWire(kMsgTypeGetFieldRelationships, 3);
        expected.Byte(c.present ? 1 : 0);
        if (c.present) {
            AppendRelationsSample(expected);
        }
        // Presence byte of the record lock, which follows the list; no lock is set here.
        expected.Byte(0);
        EXPECT_EQ(NBHexText(WireBytes(response)), NBHexText(expected.Bytes())) << c.name;

        CNBRequestSaveFieldRelationships save;
        save.m_relationships.Lend(c.lent);
        NBWireBuilder saved = NBMessageWire(kMsgTypeSaveFieldRelationships, 0, -1);
        saved.Byte(c.present ? 1 : 0);
        if (c.present) {
            AppendRelationsSample(saved);
        }
        EXPECT_EQ(NBHexText(WireBytes(save)), NBHexText(saved.Bytes())) << c.name;

        // A read message owns a list, empty when none came.
        auto read = NBReadAs<CNBRequestSaveFieldRelationships>(saved.Bytes());
        ASSERT_NE(read, nullptr);
        // ASSERT rather than EXPECT, because the next check dereferences the held list.
        ASSERT_TRUE(read->m_relationships.IsOwned()) << c.name;
        EXPECT_EQ(read->m_relationships->GetCount(), c.present ? 1u : 0u) << c.name;
        auto back = NBReadAs<CNBRequestGetFieldRelationshipsResp>(expected.Bytes());
        ASSERT_NE(back, nullptr);
        ASSERT_TRUE(back->m_relationships.IsOwned()) << c.name;
        EXPECT_FALSE(back->BorrowsObjects());
    }
    // The lent list outlived every response.
    EXPECT_EQ(filled->GetCount(), 1u);
}

TEST(RelationshipLists, ReadsTheRulesAndTheLock) {
    NBWireBuilder wire = NBResponseWire(kMsgTypeGetFieldRelationships, 3);
    wire.Byte(1);
    AppendRelationsSample(wire);
    // The leading 1 announces the lock. Of the numbers after it, the second is read back as the
    // record type and the fourth, 40, as the session id.
    wire.Byte(1).Long(-1).Long(kLockTypeFieldRelationships).Long(12).Long(40).NoDate();
    auto read = NBReadAs<CNBRequestGetFieldRelationshipsResp>(wire.Bytes());
    ASSERT_NE(read, nullptr);
    // Positions count from 1, so this is the list's only relationship.
    const CRelationalFieldRecord* relation = read->m_relationships->GetAt(1);
    ASSERT_NE(relation, nullptr);
    EXPECT_EQ(relation->GetChildFieldKey(), 0x00050013);
    // The rule for parent 7 names 2 and 3 as taken away, so 3 is refused, while 5, which it
    // doesn't name, stays allowed.
    EXPECT_FALSE(relation->IsChildAllowed(7, 3));
    EXPECT_TRUE(relation->IsChildAllowed(7, 5));
    // A parent item without a rule allows every child.
    EXPECT_TRUE(relation->IsChildAllowed(8, 5));
    ASSERT_TRUE(read->m_recordLock);
    // The number is spelled out to pin the value on the wire; comparing with the constant would
    // still pass if the constant changed.
    EXPECT_EQ(read->m_recordLock->GetRecordType(), 0x666C6472);
    EXPECT_EQ(read->m_recordLock->GetSessionId(), 40);
}

TEST(RelationshipLists, RefusesBadFlagsAndHostileCounts) {
    NBWireBuilder badFlag = NBMessageWire(kMsgTypeSaveFieldRelationships, 0, -1);
    // A presence byte of 2 must be refused, not taken as true.
    badFlag.Byte(2);
    NBExpectRefused(badFlag, "flag 2");
    NBWireBuilder hostile = NBMessageWire(kMsgTypeSaveFieldRelationships, 0, -1);
    // Announces 2147483647 relationships with no bytes behind the count.
    hostile.Byte(1).Long(0x7FFFFFFF);
    NBExpectRefused(hostile, "relationship count");
    NBWireBuilder hostileRule = NBMessageWire(kMsgTypeSaveFieldRelationships, 0, -1);
    // Valid down to the last number: one relationship with id 4, keys 1 and 2, and one rule for
    // parent 7. Only then comes the oversized child count, so the nested count is what gets
    // tested.
    hostileRule.Byte(1).Long(1).RecordPart(4).Long(1).Long(2).Long(1).Long(7).Long(0x7FFFFFFF);
    NBExpectRefused(hostileRule, "child count");
    NBWireBuilder badPage = NBResponseWire(kMsgTypeLoadFormFieldRelationships, -1);
    badPage.Short(0).Byte(0).Text("").Byte(0).Byte(7);
    NBExpectRefused(badPage, "pop-up flag 7");
}

TEST(FieldValueRelationships, OneClassForDeleteAndStore) {
    CNBRequestUpdateFieldValueRelationships made;
    EXPECT_EQ(made.GetType(), 141);
    made.m_strRelationshipIndex = "2";
    made.m_strRuleParentItemId = "7";
    made.m_strChildItemIds = "2,3";
    made.m_strChoice = kRelationshipChoiceSelect;
    NBWireBuilder store = NBMessageWire(141, 0, -1);
    // The fourth text is m_strUnused, left empty here but still written to keep the choice in
    // fifth place.
    store.Text("2").Text("7").Text("2,3").Text("").Text("Select");
    EXPECT_EQ(NBHexText(WireBytes(made)), NBHexText(store.Bytes()));

    // The object must keep the type it arrived with, as that is what tells a delete from a store
    // once both are read into this class.
    for (int16_t type : {kMsgTypeDeleteFieldRelationship, kMsgTypeUpdateFieldValueRelationships}) {
        NBWireBuilder wire = NBMessageWire(type, 0, 9);
        wire.Text("3").Text("").Text("").Text("ignored").Text("");
        auto read = NBReadAs<CNBRequestUpdateFieldValueRelationships>(wire.Bytes());
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->GetType(), type);
        EXPECT_EQ(read->m_strRelationshipIndex, "3");
        EXPECT_EQ(read->m_strUnused, "ignored");
    }
}

TEST(RelationshipPages, GoldenBytes) {
    CNBRequestLoadEditFieldRelationships open;
    open.m_bWithTable = true;
    open.m_strRelationshipIndex = "1";
    open.m_strSelectedParentItemId = "7";
    open.m_nStep = -1;
    open.m_strChoice = "Select";
    NBWireBuilder request = NBMessageWire(kMsgTypeLoadEditFieldRelationships, 0, -1);
    // The two empty texts are fields left unset above; they still take their places before the
    // selected parent item.
    request.Byte(1).Text("1").Text("").Text("").Text("7").Long(-1).Text("Select");
    EXPECT_EQ(NBHexText(WireBytes(open)), NBHexText(request.Bytes()));

    CNBRequestLoadEditFieldRelationshipsResp page;
    page.SetSessionId(5);
    page.m_nFeatureFlags = 0x41;
    page.m_strTitle = "Product&nbsp;-&gt;&nbsp;Version";
    page.m_strSelectedParentItemId = "7";
    CNBDropdownData& parents = page.m_parentValues.Make();
    // Index -1 appends: the children below are inserted the same way and go out in the order 2, 5.
    parents.InsertItem(-1, 7, "Alpha");
    // The selection is written as given, 1, and not as the item's id 7.
    parents.SetSelection(1);
    CNBListboxData& children = page.m_childValues.Make();
    children.InsertItem(-1, 2, 0, "1.0");
    children.InsertItem(-1, 5, 1, "2.0");
    page.m_strRulesTable = "<table></table>";
    NBWireBuilder expected = NBResponseWire(kMsgTypeLoadEditFieldRelationships, 5);
    expected.Short(0x41).Byte(0).Text("").Text("Product&nbsp;-&gt;&nbsp;Version").Text("7");
    expected.Byte(1);
    AppendRelationsDropdown(expected, 1, {{7, "Alpha"}});
    // A list box has no selection on the wire: after the count 2, an item is its id, a short and
    // its text.
    expected.Byte(1).Long(2).Long(2).Short(0).Text("1.0").Long(5).Short(1).Text("2.0");
    // The 0 stands for an optional part that was not made, unlike the two lists made above.
    expected.Byte(0).Text("<table></table>");
    EXPECT_EQ(NBHexText(WireBytes(page)), NBHexText(expected.Bytes()));

    // Another session's lock: status 22, the locked byte and its text.
    CNBRequestAddFieldRelationshipsResp added;
    added.SetSessionId(5);
    // The status is set by hand beside the lock byte; the label response further down carries the
    // same lock with status 0.
    added.SetStatus(22);
    added.m_nLocked = kConfigLockedElsewhere;
    added.m_strLockText = "Ada";
    added.m_nRelationshipIndex = 3;
    NBWireBuilder locked =
        NBResponseHead(kMsgTypeAddFieldRelationships, static_cast<int32_t>(0x80000001u), 0, 5, 22);
    // Here kConfigLockedElsewhere is expected as the byte 'Y'.
    locked.Short(0).Byte('Y').Text("Ada").Long(3);
    EXPECT_EQ(NBHexText(WireBytes(added)), NBHexText(locked.Bytes()));

    CNBRequestAddFieldRelationships add;
    // Keys travel as decimal text: 327698 is 5 * 65536 + 18, or 0x00050012.
    add.m_strParentFieldKey = "327698";
    add.m_strChildFieldKey = "327699";
    NBWireBuilder keys = NBMessageWire(kMsgTypeAddFieldRelationships, 0, -1);
    keys.Text("327698").Text("327699");
    EXPECT_EQ(NBHexText(WireBytes(add)), NBHexText(keys.Bytes()));
}

TEST(FieldLabels, LoadEditLendsTheCopyAndShowsTheLockWithStatusZero) {
    CFieldDisplayNameList copy;
    copy.AddLabel(1, "Ticket");
    {
        CNBRequestLoadEditFieldDisplayNameListResp response;
        response.SetSessionId(8);
        response.m_nFeatureFlags = 2;
        response.m_labels.Lend(&copy);
        response.m_nLocked = kConfigLockedElsewhere;
        response.m_strLockText = "Ada";
        EXPECT_TRUE(response.BorrowsObjects());
        response.PrepareBuffer();
        NBWireBuilder expected = NBResponseWire(kMsgTypeLoadEditFieldDisplayNameList, 8);
        expected.Short(2).Byte(1).Long(1).RecordPart(1).Text("Ticket").Byte('Y').Text("Ada");
        const NBBytes bytes = WireBytes(response);
        EXPECT_EQ(NBHexText(bytes), NBHexText(expected.Bytes()));

        auto read = NBReadAs<CNBRequestLoadEditFieldDisplayNameListResp>(bytes);
        ASSERT_NE(read, nullptr);
        // The lock shows in m_nLocked alone, so a client can't rely on the status to notice it.
        EXPECT_EQ(read->GetStatus(), 0);
        ASSERT_TRUE(read->m_labels.IsOwned());
        EXPECT_EQ(*read->m_labels->GetDisplayName(1), "Ticket");
    }
    // The response is destroyed by now, so this fails if it deleted or changed the list it was
    // lent.
    EXPECT_EQ(*copy.GetDisplayName(1), "Ticket");

    // A save read from the wire owns its list.
    NBWireBuilder save = NBMessageWire(kMsgTypeSaveFieldDisplayNameList, 0, -1);
    save.Byte(1).Long(1).RecordPart(3).Text("Client");
    auto saved = NBReadAs<CNBRequestSaveFieldDisplayNameList>(save.Bytes());
    ASSERT_NE(saved, nullptr);
    ASSERT_TRUE(saved->m_labels.IsOwned());
    // Labels are looked up by id, not position: the list holds one label, found under 3.
    EXPECT_EQ(*saved->m_labels->GetDisplayName(3), "Client");
    NBWireBuilder hostile = NBMessageWire(kMsgTypeSaveFieldDisplayNameList, 0, -1);
    hostile.Byte(1).Long(0x7FFFFFFF);
    NBExpectRefused(hostile, "label count");
}

TEST(SessionSecurityAndLabels, EmbeddedWithoutFlags) {
    CNBRequestGetSessionSecurityAndRenamableFieldsResp response;
    response.SetSessionId(2);
    response.m_deniedCommands.ParseCommaList("31,40");
    response.m_fieldDisplayNames.Add("%DFUS_L%", "Ticket", 1);
    NBWireBuilder expected = NBResponseWire(kMsgTypeGetSessionSecurityAndRenamableFields, 2);
    // No presence byte comes before the embedded lists. The count 2 stands in front of 31 and 40.
    expected.Long(4).Long(2).Long(31).Long(40);
    // Taken from the response's own member, so this checks where the field security sits, not its
    // content.
    expected.Append(NBRecordBytes(response.m_fieldSecurity));
    expected.Long(1).Text("%DFUS_L%").Text("Ticket").Long(1);
    const NBBytes bytes = WireBytes(response);
    EXPECT_EQ(NBHexText(bytes), NBHexText(expected.Bytes()));

    auto read = NBReadAs<CNBRequestGetSessionSecurityAndRenamableFieldsResp>(bytes);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->m_deniedCommands.GetValue(2), 40);
    EXPECT_EQ(read->m_fieldDisplayNames.GetCount(), 1u);
    // Read again into the same object: replaced, not appended.
    CNBReqBuffer buffer;
    Load(buffer, bytes);
    // ReadFromBuffer returns 0 on success. A read that appended would leave 4 commands and 2
    // names.
    ASSERT_EQ(read->ReadFromBuffer(buffer), 0);
    EXPECT_EQ(read->m_deniedCommands.GetCount(), 2u);
    EXPECT_EQ(read->m_fieldDisplayNames.GetCount(), 1u);
}

}  // namespace
