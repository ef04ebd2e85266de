/*
 * Tests queued mail messages and their recipients: exact wire bytes, copying, text changes, the
 * steps a sender takes on the recipient list, and refusal of malformed input. QueuedMessage
 * supplies a message with two recipients to the wire, copy and list tests, and RecipientBytes
 * gives the bytes expected for one recipient. The clone is compared with its source through wire
 * bytes, which covers everything listed in Members at once.
 */
#include "model/mail/mail_message.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/req_buffer.h"
#include "common/test_support.h"
#include "common/wire/message_test_support.h"
#include "common/wire_test_builder.h"

namespace {

NBWireBuilder RecipientBytes(int32_t id, const std::string& name, const std::string& address,
                             int16_t addrType, int16_t recipType, bool refused) {
    NBWireBuilder b;
    b.RecordPart(id).Text(name).Text(address).Short(addrType).Short(recipType).Byte(refused ? 1
                                                                                            : 0);
    return b;
}

// The last try stays unset although the tries are 2, since SetNumOfTries changes the count alone;
// the golden bytes therefore hold NoDate. The second recipient gets no record id and goes out as
// -1.
std::unique_ptr<CNBMailMessage> QueuedMessage(const CHVDateTime& queued) {
    auto message = std::make_unique<CNBMailMessage>();
    message->SetRecordID(40);
    message->SetSenderName("Server");
    message->SetSenderAddr("srv@example.com");
    message->SetSubject("Issue 7");
    message->SetBody("<b>changed</b>");
    message->SetMsgPerRecp(true);
    message->SetNumOfTries(2);
    message->SetSent(queued);
    message->SetHTML(true);
    message->AddRecipient("Kim", "kim@example.com", kMailAddressInternet, 1)->SetRecordID(5);
    message->AddRecipient("", "ops", kMailAddressMAPI, 1)->SetCouldNotSend(true);
    return message;
}

CHVDateTime QueuedAt() {
    CHVDateTime when;
    when.SetDateTime(2024, 3, 1, 9, 30, 0);
    return when;
}

TEST(MailRecipient, NewOneIsOtherAddressRecipientTypeOne) {
    CNBMailRecipient recipient;
    CNBReqBuffer buffer;
    recipient.WriteMembersToReqBuffer(buffer);
    // A new record has id -1, and the address type starts as 3, kMailAddressOther.
    EXPECT_EQ(NBBodyBytes(buffer), RecipientBytes(-1, "", "", 3, 1, false).Bytes());
}

TEST(MailMessage, GoldenBytesWithItsRecipientsLast) {
    const CHVDateTime queued = QueuedAt();
    auto message = QueuedMessage(queued);
    CNBReqBuffer buffer;
    ASSERT_TRUE(message->WriteMembersToReqBuffer(buffer));
    NBWireBuilder expected;
    // The recipients come last as a nested list: their count, 2, then each record in the order
    // added.
    expected.RecordPart(40)
        .Text("Server")
        .Text("srv@example.com")
        .Text("Issue 7")
        .Text("<b>changed</b>")
        .Byte(1)
        .Short(2)
        .NoDate()
        .Date(true, queued.GetValue())
        .Byte(1)
        .Long(2)
        .Cat(RecipientBytes(5, "Kim", "kim@example.com", 1, 1, false))
        .Cat(RecipientBytes(-1, "", "ops", 2, 1, true));
    EXPECT_EQ(NBBodyBytes(buffer), expected.Bytes());

    buffer.RewindToBody();
    CNBMailMessage back;
    // Reading replaces recipients already there, so the count below is 2, not 3.
    back.AddRecipient("stale", "x", 1, 1);
    ASSERT_TRUE(back.ReadMembersFromReqBuffer(buffer));
    ASSERT_EQ(back.GetRecipientCount(), 2);
    EXPECT_TRUE(back.GetRecipients().GetRecipientAt(2)->CouldNotSend());
    EXPECT_STREQ(back.GetBody().GetText(), "<b>changed</b>");
}

TEST(MailMessage, CloneKeepsRecipientsAndCopyFromDropsThem) {
    auto message = QueuedMessage(QueuedAt());
    std::unique_ptr<CNBMailMessage> clone = message->Clone();
    ASSERT_NE(clone, nullptr);
    CNBReqBuffer a;
    CNBReqBuffer b;
    message->WriteMembersToReqBuffer(a);
    clone->WriteMembersToReqBuffer(b);
    EXPECT_EQ(NBBodyBytes(a), NBBodyBytes(b));

    CNBMailMessage copy;
    copy.AddRecipient("stale", "x", 1, 1);
    copy.CopyFrom(*message);
    EXPECT_EQ(copy.GetRecipientCount(), 0);
    EXPECT_STREQ(copy.GetSubject().GetText(), "Issue 7");
    // The record id is among the copied members, so the copy carries the id of its source.
    EXPECT_EQ(copy.GetRecordID(), 40);
    EXPECT_EQ(message->GetRecipientCount(), 2);
}

TEST(MailMessage, TokensLineEndsAndAttempts) {
    CNBMailMessage message;
    message.SetSubject("Issue %ID% moved");
    // All three kinds of line end occur: CR LF becomes one CR, the lone LF another, and the final
    // CR stays.
    message.SetBody("Issue %ID%\r\nnow %STATE%\nend\r");
    message.ReplaceToken("%ID%", "7");
    message.ReplaceToken("%STATE%", "Closed");
    message.NormalizeLineEnds();
    EXPECT_STREQ(message.GetSubject().GetText(), "Issue 7 moved");
    EXPECT_STREQ(message.GetBody().GetText(), "Issue 7\rnow Closed\rend\r");

    EXPECT_FALSE(message.GetLastTry().IsSet());
    // Unlike SetNumOfTries, this also stamps the time of the last try.
    message.CountAttempt();
    message.CountAttempt();
    EXPECT_EQ(message.GetNumOfTries(), 2);
    EXPECT_TRUE(message.GetLastTry().IsSet());
}

TEST(MailRecipientList, SenderDropsAndMovesRecipients) {
    CNBMailMessage message;
    message.AddRecipient("a", "a@x", kMailAddressInternet, 1);
    message.AddRecipient("b", "b", kMailAddressMAPI, 1)->SetCouldNotSend(true);
    message.AddRecipient("c", "c", kMailAddressOther, 1);
    message.AddRecipient("d", "d@x", kMailAddressInternet, 1)->SetCouldNotSend(true);
    auto names = [](const CNBMailRecipientList& list) {
        std::string joined;
        for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
            joined += list.GetRecipientAt(i)->GetName().GetText();
        }
        return joined;
    };

    CNBMailRecipientList& recipients = message.GetRecipients();
    // b and d go because they are refused, whatever their address type. Of a and c, only a is an
    // Internet address and survives the next call.
    recipients.RemoveRefused();
    EXPECT_EQ(names(recipients), "ac");
    recipients.RemoveNonInternet();
    EXPECT_EQ(names(recipients), "a");

    message.AddRecipient("e", "e@x", kMailAddressInternet, 1);
    CNBMailRecipientList side;
    // Moving the first one each time keeps the order: a, then e.
    recipients.MoveAllTo(side);
    EXPECT_EQ(names(recipients), "");
    EXPECT_EQ(names(side), "ae");
    EXPECT_TRUE(side.MoveFirstTo(recipients));
    EXPECT_EQ(names(recipients), "a");
    EXPECT_EQ(names(side), "e");
    CNBMailRecipientList empty;
    EXPECT_FALSE(empty.MoveFirstTo(side));
}

TEST(MailMessageList, RefusesHostileCountsAndTheWholeListForOneBadMessage) {
    struct Case {
        const char* name;
        NBWireBuilder wire;
        bool accepted;
    };
    NBWireBuilder good;
    {
        // A list of one message is the count 1 followed by the message's own bytes.
        CNBReqBuffer one;
        QueuedMessage(QueuedAt())->WriteMembersToReqBuffer(one);
        good.Long(1).Append(NBBodyBytes(one));
    }
    NBWireBuilder badRecipients;
    badRecipients.Long(1).RecordPart(1).Text("").Text("").Text("").Text("");
    // The message is complete up to its recipient count, which claims 0x7FFFFFFF records with no
    // bytes behind it. That fails the whole message list, not just the recipients.
    badRecipients.Byte(0).Short(0).NoDate().NoDate().Byte(0).Long(0x7FFFFFFF);
    NBWireBuilder cutText;
    cutText.Long(1).RecordPart(1).Long(500);
    // A count of -1 stands for no list, yet the reader refuses it like the other negative count.
    const Case cases[] = {
        {"one message", good, true},
        {"absent", NBWireBuilder().Long(-1), false},
        {"negative", NBWireBuilder().Long(-2), false},
        {"beyond the message", NBWireBuilder().Long(0x7FFFFFFF), false},
        {"recipient count beyond the message", badRecipients, false},
        {"cut text", cutText, false},
    };
    for (const Case& c : cases) {
        CNBReqBuffer buffer;
        NBWireBuilder whole;
        // The 11 bytes in front of the body are laid by hand here; RewindToBody steps over them,
        // so reading starts at the list count.
        whole.Byte('g').Long(0).Short(91).Long(0).Cat(c.wire);
        Load(buffer, whole.Bytes());
        buffer.RewindToBody();
        CNBMailMessageList list;
        EXPECT_EQ(list.ReadFromReqBuffer(buffer), c.accepted) << c.name;
        EXPECT_EQ(list.GetCount(), c.accepted ? 1u : 0u) << c.name;
    }
}

}  // namespace
