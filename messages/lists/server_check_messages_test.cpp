/*
 * Checks the bytes and the ownership rules of the mail queue and server check messages. Absence
 * takes two forms here: an int16 flag of 0 ahead of the mail list and the ids, and -1 in place of
 * a dropdown. Init differs along with it: the mail list is dropped altogether, while a held
 * dropdown stays as an empty one.
 */
#include "messages/lists/server_check_messages.h"

#include <gtest/gtest.h>

#include <memory>

#include "common/test_support.h"
#include "common/wire/message_test_support.h"
#include "messages/message_wire_test_support.h"
#include "model/mail/mail_message.h"

namespace {

TEST(MailQueue, ListBehindAnInt16FlagAndReadOwned) {
    CNBRequestMailListResp answer;
    answer.SetSessionId(4);
    // With no list held the flag 0 ends the message, and no count follows it.
    EXPECT_EQ(NBHexText(WireBytes(answer)),
              NBHexText(NBResponseWire(kMsgTypeMailList, 4).Short(0).Bytes()));

    auto& messages = answer.m_messages.Make();
    auto message = std::make_unique<CNBMailMessage>();
    message->SetSubject("Issue 7");
    message->AddRecipient("Kim", "kim@example.com", kMailAddressInternet, 1);
    // The list takes a raw pointer, so release gives up the unique_ptr's hold and the message is
    // not freed at the end of this scope.
    messages.AddItem(message.release());
    const NBWireBuilder wire =
        NBResponseWire(kMsgTypeMailList, 4).Short(1).Append(NBRecordBytes(messages));
    EXPECT_EQ(NBHexText(WireBytes(answer)), NBHexText(wire.Bytes()));

    auto read = NBReadAs<CNBRequestMailListResp>(wire.Bytes());
    ASSERT_NE(read, nullptr);
    // What a reader builds belongs to the response, unlike a list lent by a caller.
    ASSERT_TRUE(read->m_messages.IsOwned());
    EXPECT_EQ(read->m_messages->GetMessageAt(1)->GetRecipientCount(), 1);
    read->Init();
    EXPECT_FALSE(read->m_messages.IsHeld());

    NBExpectRefused(NBResponseWire(kMsgTypeMailList, 4).Short(1).Long(0x7FFFFFFF),
                    "91 message count beyond the message");
    // Only 0 and 1 are used as flags; 3 is refused and not taken as "present".
    NBExpectRefused(NBResponseWire(kMsgTypeMailList, 4).Short(3), "91 flag 3");
}

TEST(MailQueue, ProcessCarriesItsIdsBehindAnInt16FlagThenTheAction) {
    CNBRequestMailProcess process;
    process.m_ids.Own(NBIdArray({8, 9}));
    process.m_nAction = kMailProcessDelete;
    // Flag 1, then the array as 4, count 2, ids 8 and 9, and last the action byte 1 for delete.
    const NBWireBuilder wire =
        NBMessageWire(kMsgTypeMailProcess, 0, -1).Short(1).Long(4).Long(2).Long(8).Long(9).Byte(1);
    EXPECT_EQ(NBHexText(WireBytes(process)), NBHexText(wire.Bytes()));

    // An empty array is there; a missing one is what the server refuses.
    auto empty = NBReadAs<CNBRequestMailProcess>(
        NBMessageWire(kMsgTypeMailProcess, 0, -1).Short(1).Long(4).Long(0).Byte(1).Bytes());
    ASSERT_NE(empty, nullptr);
    ASSERT_TRUE(empty->m_ids.IsHeld());
    EXPECT_EQ(empty->m_ids->GetCount(), 0u);
    auto none = NBReadAs<CNBRequestMailProcess>(
        NBMessageWire(kMsgTypeMailProcess, 0, -1).Short(0).Byte(0).Bytes());
    ASSERT_NE(none, nullptr);
    EXPECT_FALSE(none->m_ids.IsHeld());
    none->Init();
    EXPECT_EQ(none->m_nAction, kMailProcessRetry);
}

TEST(ServerChecks, TestingEchoAndTheServerDatabaseState) {
    CNBRequestTestingResp echo;
    // The -1 stands where the dropdown would be, after the value 0 and the empty text.
    EXPECT_EQ(NBHexText(WireBytes(echo)),
              NBHexText(NBResponseWire(kMsgTypeTesting, -1).Long(0).Text("").Long(-1).Bytes()));
    EXPECT_NE(NBReadAs<CNBRequestTesting>(NBMessageWire(kMsgTypeTesting, 0, 5).Bytes()), nullptr);

    echo.m_dropdown.Make().InsertItem(-1, 1, "one");
    auto read = NBReadAs<CNBRequestTestingResp>(WireBytes(echo));
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->m_dropdown.IsOwned());
    // Init calls Make on a held dropdown, so the item "one" goes but the carrier remains and would
    // still be written.
    read->Init();
    ASSERT_TRUE(read->m_dropdown.IsHeld());
    EXPECT_EQ(read->m_dropdown->GetCount(), 0);

    CNBRequestVerifyServerDbInitedResp state;
    // The default constructor passes kServerDbInited, so an untouched answer already carries 1.
    EXPECT_EQ(NBHexText(WireBytes(state)),
              NBHexText(NBResponseWire(kMsgTypeVerifyServerDbInited, -1).Long(1).Bytes()));
}

}  // namespace
