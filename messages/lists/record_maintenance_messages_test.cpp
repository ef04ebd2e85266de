/*
 * Pins the bytes of the record maintenance requests and reads some of them back. Each test fills a
 * message through its members, compares what it writes with a wire built by hand, and so fixes the
 * order in which Members visits the fields. Reading and Init are then run on the filled objects,
 * because old ids or a signature left behind would show up in the next bytes written.
 */
#include "messages/lists/record_maintenance_messages.h"

#include <gtest/gtest.h>

#include <memory>

#include "common/test_support.h"
#include "common/wire/message_test_support.h"
#include "messages/message_wire_test_support.h"
#include "model/items/tracked_item.h"

namespace {

TEST(DeleteRecords, SharesTheSelectionFormAndReadsAsItsOwnClass) {
    CNBRequestDeleteRecords request;
    request.SetSessionId(2);
    request.SetKind(NBKindCode("rprt"));
    request.GetIds().CopyFrom(*NBIdArray({4, 9}));
    auto signature = std::make_unique<CElectronicSignature>();
    signature->SetSigner("kim");
    const NBBytes signatureBytes = NBRecordBytes(*signature);
    request.SetSignature(std::move(signature));
    // The kind is an int32 sent low byte first, so 'rprt' appears as "trpr". The ids follow as 4,
    // the count 2 and the values 4 and 9, then the presence byte 1 ahead of the signature.
    const NBWireBuilder wire = NBMessageWire(kMsgTypeDeleteRecords, 0, 2)
                                   .Raw("trpr", 4)
                                   .Long(4)
                                   .Long(2)
                                   .Long(4)
                                   .Long(9)
                                   .Byte(1)
                                   .Append(signatureBytes);
    EXPECT_EQ(NBHexText(WireBytes(request)), NBHexText(wire.Bytes()));

    std::unique_ptr<CNBRequest> read = NBReadServerMessage(wire);
    // The cast succeeds only if the reader built the delete class itself and not just the
    // selection base that supplies its members.
    auto* back = dynamic_cast<CNBRequestDeleteRecords*>(read.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetIds().GetCount(), 2u);
    ASSERT_NE(back->GetSignature(), nullptr);

    // Init drops the signature too.
    back->Init();
    // Session id 2 outlives Init: only the kind, ids and signature go back to empty. The array
    // still writes its 4 ahead of the count 0.
    EXPECT_EQ(WireBytes(*back),
              NBMessageWire(kMsgTypeDeleteRecords, 0, 2).Long(0).Long(4).Long(0).Byte(0).Bytes());
}

TEST(ChangeActivation, KindIdsThenTheActivationAndInitRestores) {
    CNBRequestChangeActivation request;
    request.m_nKind = kItemKindCustomer;
    request.m_ids.CopyFrom(*NBIdArray({5}));
    request.m_nActivation = 3;
    const NBWireBuilder wire = NBMessageWire(kMsgTypeChangeActivation, 0, -1)
                                   .Raw("tsuc", 4)
                                   .Long(4)
                                   .Long(1)
                                   .Long(5)
                                   .Long(3);
    EXPECT_EQ(NBHexText(WireBytes(request)), NBHexText(wire.Bytes()));

    // A reused message reads only the ids sent.
    CNBReqBuffer received;
    // The request still holds id 5 from above. The array's reader appends, so without the clearing
    // in Members the count would be 2 after this read.
    Load(received, wire.Bytes());
    EXPECT_EQ(request.ReadFromBuffer(received), 0);
    EXPECT_EQ(request.m_ids.GetCount(), 1u);

    request.Init();
    EXPECT_EQ(
        WireBytes(request),
        NBMessageWire(kMsgTypeChangeActivation, 0, -1).Long(0).Long(4).Long(0).Long(0).Bytes());

    // The count claims 0x7FFFFFFF ids and none follow, so the read has to fail on the count.
    NBExpectRefused(NBMessageWire(kMsgTypeChangeActivation, 0, 1).Long(1).Long(4).Long(0x7FFFFFFF),
                    "33 id count beyond the message");
}

TEST(AdvancedSearch, ClearRestrictionsTwoBoolsAndAFilterIdTheOthersBare) {
    CNBRequestClearFilterRestrictions clear;
    clear.m_bLinkedItems = true;
    clear.m_nFilterId = 12;
    EXPECT_EQ(
        WireBytes(clear),
        NBMessageWire(kMsgTypeClearFilterRestrictions, 0, -1).Byte(0).Byte(1).Long(12).Bytes());

    // Neither has members of its own, so the common request head is the whole message.
    CNBRequestExecuteAdvancedSearch execute;
    CNBRequestConvertAdvancedSearchToFilter convert;
    EXPECT_EQ(WireBytes(execute), NBMessageWire(kMsgTypeExecuteAdvancedSearch, 0, -1).Bytes());
    EXPECT_EQ(WireBytes(convert),
              NBMessageWire(kMsgTypeConvertAdvancedSearchToFilter, 0, -1).Bytes());
}

}  // namespace
