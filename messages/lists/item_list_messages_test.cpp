#include "messages/lists/item_list_messages.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/test_support.h"
#include "common/wire/message_test_support.h"
#include "messages/message_bytes_test_support.h"
#include "messages/message_wire_test_support.h"
#include "model/defects/defect_list.h"
#include "model/users/user.h"

namespace {

constexpr int32_t kPrio = NBKindCode("prio");

// The tracked-item list header after the count, as the lists below set it.
NBWireBuilder& ItemListHeader(NBWireBuilder& wire, int32_t count, int32_t owner, int32_t kind) {
    return wire.Long(count).Short(1).Long(0).Long(-1).Long(owner).Long(kind).Byte(1).Short(0);
}

std::unique_ptr<CFieldItemNameList> PriorityValues() {
    auto values = std::make_unique<CFieldItemNameList>(kPrio, 3);
    values->AddNewItem("High", 1, 7);
    values->AddNewItem("Low", 2, 8);
    return values;
}

TEST(ItemListResponse, GoldenBytesOfAValueList) {
    std::unique_ptr<CFieldItemNameList> cached = PriorityValues();
    CNBRequestGetItemToZazizListResp response;
    response.SetSessionId(4);
    response.LendList(kPrio, cached.get());
    NBWireBuilder wire = NBResponseWire(kMsgTypeGetItemToZazizList, 4);
    wire.Long(kPrio);
    ItemListHeader(wire, 2, 3, kPrio);
    wire.RecordPart(7).Long(1).Text("High").RecordPart(8).Long(2).Text("Low");
    response.PrepareBuffer();
    const NBBytes sent = WireBytes(response);
    EXPECT_EQ(sent, wire.Bytes());
    // Kind first, letters from the most significant byte: "oirp" on the wire.
    EXPECT_EQ(sent[24], 'o');

    int32_t answer = -1;
    std::unique_ptr<CNBRequest> read = NBReadServerMessage(wire, &answer);
    auto* back = dynamic_cast<CNBRequestGetItemToZazizListResp*>(read.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(answer, 0);
    auto* values = dynamic_cast<const CFieldItemNameList*>(back->GetList());
    ASSERT_NE(values, nullptr);
    ASSERT_EQ(values->GetCount(), 2u);
    EXPECT_EQ(Text(values->GetItemNameAt(2)->GetName()), "Low");
}

TEST(ItemListResponse, KindChoosesTheListClass) {
    const struct {
        int32_t kind;
        bool (*isClass)(const CItemToZazizList*);
    } cases[] = {
        {kItemKindDefect,
         [](const CItemToZazizList* l) { return !!dynamic_cast<const CDefectList*>(l); }},
        {kItemKindCustomer,
         [](const CItemToZazizList* l) { return !!dynamic_cast<const CUserList*>(l); }},
        {NBKindCode("usta"),
         [](const CItemToZazizList* l) { return !!dynamic_cast<const CFieldItemNameList*>(l); }},
    };
    for (const auto& c : cases) {
        NBWireBuilder wire = NBResponseWire(kMsgTypeGetItemToZazizList, 1);
        wire.Long(c.kind);
        ItemListHeader(wire, 0, 0, c.kind);
        int32_t answer = -1;
        std::unique_ptr<CNBRequest> read = NBReadServerMessage(wire, &answer);
        auto& back = static_cast<CNBRequestGetItemToZazizListResp&>(*read);
        EXPECT_EQ(answer, 0);
        EXPECT_TRUE(c.isClass(back.GetList())) << c.kind;
    }
}

// Kind 0, and a kind no list class is made for, read no list and are not
// refused; the kind read stays.
TEST(ItemListResponse, NoListForKindZeroOrAKindWithoutAClass) {
    for (int32_t kind : {0, NBKindCode("vrsn"), NBKindCode("link")}) {
        NBWireBuilder wire = NBResponseWire(kMsgTypeGetItemToZazizList, 1, 3, "busy");
        wire.Long(kind);
        if (kind != 0) {
            ItemListHeader(wire, 0, 0, kind);
        }
        int32_t answer = -1;
        std::unique_ptr<CNBRequest> read = NBReadServerMessage(wire, &answer);
        auto& back = static_cast<CNBRequestGetItemToZazizListResp&>(*read);
        EXPECT_EQ(answer, 0) << kind;
        EXPECT_EQ(back.GetKind(), kind);
        EXPECT_EQ(back.GetList(), nullptr);
        EXPECT_EQ(back.GetStatus(), 3);
        // A response read again drops the list it read before.
        CNBRequestGetItemToZazizListResp reused;
        reused.OwnList(kPrio, PriorityValues());
        CNBReqBuffer buffer;
        Load(buffer, wire.Bytes());
        EXPECT_EQ(reused.ReadFromBuffer(buffer), 0);
        EXPECT_EQ(reused.GetList(), nullptr) << kind;
    }
    CNBRequestGetItemToZazizListResp none;
    none.LendList(kItemKindDefect, nullptr);
    EXPECT_EQ(WireBytes(none), NBResponseWire(kMsgTypeGetItemToZazizList, -1).Long(0).Bytes());
}

// A server-filled response lends the cached list or owns a reference copy
// of it; either way the cached records outlive it. A read one owns the list
// and its records (LSan sees any leak).
TEST(ItemListResponse, ServerFilledResponsesLeaveTheCacheAlive) {
    std::unique_ptr<CFieldItemNameList> cached = PriorityValues();
    NBBytes lentBytes;
    {
        CNBRequestGetItemToZazizListResp lent;
        lent.LendList(kPrio, cached.get());
        EXPECT_TRUE(lent.BorrowsObjects());
        lent.PrepareBuffer();
        lentBytes = WireBytes(lent);
    }
    {
        CNBRequestGetItemToZazizListResp copy;
        copy.OwnList(kPrio, cached->CreateReferenceCopy());
        EXPECT_FALSE(copy.BorrowsObjects());
        EXPECT_EQ(WireBytes(copy).size(), lentBytes.size());
    }
    ASSERT_EQ(cached->GetCount(), 2u);
    EXPECT_EQ(Text(cached->GetItemNameAt(1)->GetName()), "High");

    NBWireBuilder wire;
    wire.Append(lentBytes);
    std::unique_ptr<CNBRequest> read = NBReadServerMessage(wire);
    auto& back = static_cast<CNBRequestGetItemToZazizListResp&>(*read);
    EXPECT_FALSE(back.BorrowsObjects());
    EXPECT_TRUE(back.GetList()->OwnsItems());
}

// People lists leave the server in the client form: the stored password is
// replaced by its placeholder, and a client still reads the list.
TEST(ItemListResponse, PeopleListsCarryThePlaceholderNotTheStoredPassword) {
    for (int32_t kind : {kItemKindUser, kItemKindCustomer}) {
        auto people = std::make_unique<CUserList>();
        auto* user = new CUser();
        user->SetRecordID(5);
        user->SetLoginName("ann");
        user->SetPassword("Stored-Secret-7");
        user->SetCustomer(kind == kItemKindCustomer);
        people->AddItem(user);
        CNBRequestGetItemToZazizListResp response;
        response.OwnList(kind, std::move(people));
        response.PrepareBuffer();
        const NBBytes sent = WireBytes(response);
        EXPECT_FALSE(NBHasBytes(sent, "Stored-Secret-7")) << kind;
        EXPECT_TRUE(NBHasBytes(sent, "********")) << kind;

        NBWireBuilder wire;
        wire.Append(sent);
        int32_t answer = -1;
        std::unique_ptr<CNBRequest> read = NBReadServerMessage(wire, &answer);
        auto& back = static_cast<CNBRequestGetItemToZazizListResp&>(*read);
        EXPECT_EQ(answer, 0);
        const auto* readPeople = dynamic_cast<const CUserList*>(back.GetList());
        ASSERT_NE(readPeople, nullptr);
        ASSERT_EQ(readPeople->GetCount(), 1u);
        EXPECT_EQ(Text(readPeople->GetUserAt(1)->GetLoginName()), "ann");
        EXPECT_EQ(Text(readPeople->GetUserAt(1)->GetPassword()), "********");
    }
}

TEST(DuplicateRecords, GoldenBytesAndInit) {
    CNBRequestDuplicateRecords request;
    request.SetSessionId(2);
    request.SetKind(kItemKindDefect);
    request.GetIds().CopyFrom(*NBIdArray({7, 3}));
    auto signature = std::make_unique<CElectronicSignature>();
    signature->SetSignatureText("ab");
    signature->SetRecordKind(kItemKindDefect);
    signature->SetRecord(9);
    signature->SetSigner("kim");
    signature->SetReservedB(kSignedOperationDuplicate);
    request.SetSignature(std::move(signature));
    NBWireBuilder wire = NBMessageWire(kMsgTypeDuplicateRecords, 0, 2);
    wire.Long(kItemKindDefect).Long(4).Long(2).Long(7).Long(3);
    wire.Byte(1)
        .NoDate()
        .Text("ab")
        .Long(kItemKindDefect)
        .Long(9)
        .Text("kim")
        .Text("")
        .Long(0)
        .Long(6);
    EXPECT_EQ(WireBytes(request), wire.Bytes());

    request.Init();
    EXPECT_EQ(
        WireBytes(request),
        NBMessageWire(kMsgTypeDuplicateRecords, 0, 2).Long(0).Long(4).Long(0).Byte(0).Bytes());
}

TEST(DuplicateRecords, MessageCutBeforeTheIdsReadsAsEmpty) {
    int32_t answer = -1;
    std::unique_ptr<CNBRequest> read = NBReadServerMessage(
        NBMessageWire(kMsgTypeDuplicateRecords, 0, 2).Long(kItemKindUser), &answer);
    auto& back = static_cast<CNBRequestDuplicateRecords&>(*read);
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(back.GetKind(), kItemKindUser);
    EXPECT_EQ(back.GetIds().GetCount(), 0u);
    EXPECT_EQ(back.GetSignature(), nullptr);
}

TEST(ValueListEdit, GoldenBytesOfTheListAndOfTheOtherSessionsLock) {
    auto values = std::make_unique<CFieldItemNameEditObjList>(kPrio, 0);
    auto* value = new CFieldItemNameEditObj();
    value->SetName("High");
    value->SetOrder(1);
    value->SetRecordID(7);
    value->SetInUse(true);
    value->SetReassignTo(kReassignNone);
    values->AddSorted(value);
    CNBRequestSaveFieldItemNameEditObjList save;
    save.GetValues().SetList(kPrio, std::move(values));
    NBWireBuilder saved = NBMessageWire(kMsgTypeSaveFieldItemNameEditObjList, 0, -1);
    saved.Long(kPrio).Byte(1);
    ItemListHeader(saved, 1, 0, kPrio);
    saved.RecordPart(7).Long(1).Text("High").Byte(1).Long(kReassignNone);
    EXPECT_EQ(WireBytes(save), saved.Bytes());
    std::unique_ptr<CNBRequest> read = NBReadServerMessage(saved);
    auto& back = static_cast<CNBRequestSaveFieldItemNameEditObjList&>(*read);
    ASSERT_NE(back.GetValues().GetOwnedList(), nullptr);
    EXPECT_EQ(back.GetValues().GetList()->GetEditObjAt(1)->GetReassignTo(), kReassignNone);

    // Another session edits the list: no list, that session's lock.
    CNBRequestGetFieldItemNameEditObjListResp refused;
    refused.SetLock(std::make_unique<CRecordLock>());
    NBWireBuilder locked = NBResponseWire(kMsgTypeGetFieldItemNameEditObjList, -1);
    locked.Byte(0).Long(0).Byte(1).Long(-1).Long(-1).Long(-1).Long(0).NoDate();
    EXPECT_EQ(WireBytes(refused), locked.Bytes());
    read = NBReadServerMessage(locked);
    auto& lockBack = static_cast<CNBRequestGetFieldItemNameEditObjListResp&>(*read);
    EXPECT_EQ(lockBack.GetValues().GetList(), nullptr);
    ASSERT_NE(lockBack.GetLock(), nullptr);
    EXPECT_EQ(lockBack.GetLock()->GetRecordId(), -1);
}

TEST(ItemListMessages, RefuseBadFlagsAndCountsTheMessageCannotHold) {
    const struct {
        const char* name;
        NBWireBuilder wire;
    } cases[] = {
        {"31 signature flag 2",
         NBMessageWire(kMsgTypeDuplicateRecords, 0, 1).Long(1).Long(4).Long(0).Byte(2)},
        {"31 id count beyond the message", NBMessageWire(kMsgTypeDuplicateRecords, 0, 1)
                                               .Long(1)
                                               .Long(4)
                                               .Long(0x7fffffff)
                                               .Long(5)
                                               .Byte(0)},
        {"64 request odd item size",
         NBMessageWire(kMsgTypeGetItemToZazizList, 0, 1).Long(kPrio).Long(3).Long(1).Long(5)},
        {"64 list count beyond the message",
         [] {
             NBWireBuilder w = NBResponseWire(kMsgTypeGetItemToZazizList, 1);
             w.Long(kItemKindDefect);
             return ItemListHeader(w, 0x7fffffff, 0, kItemKindDefect);
         }()},
        {"64 list sent absent after a kind",
         NBResponseWire(kMsgTypeGetItemToZazizList, 1).Long(kItemKindTask).Long(-1)},
        {"65 lock flag 7",
         NBResponseWire(kMsgTypeGetFieldItemNameEditObjList, 1).Byte(1).Long(0).Byte(7)},
        {"66 value count beyond the message",
         [] {
             NBWireBuilder w = NBMessageWire(kMsgTypeSaveFieldItemNameEditObjList, 0, 1);
             w.Long(kPrio).Byte(1);
             return ItemListHeader(w, 1000, 0, kPrio);
         }()},
    };
    for (const auto& c : cases) {
        NBExpectRefused(c.wire, c.name);
    }
}

}  // namespace
