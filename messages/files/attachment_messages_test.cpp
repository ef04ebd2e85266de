/*
 * Checks the file messages in two ways: as bytes compared with hand-built ones and read back
 * through the server's factory, and as whole messages with their files sent through a socket pair.
 * The byte tests set paths and counts by hand and do not call Validate, so the paths need not name
 * real files. The socket tests go through SendAndReceive, which validates, sends and receives in
 * that order on one thread. Each of their rounds ends with one more message, which arrives intact
 * only if the one before it was read to its last byte.
 */
#include "messages/files/attachment_messages.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <functional>
#include <memory>
#include <random>
#include <string>

#include "common/files/nb_file.h"
#include "common/wire/compression.h"
#include "common/wire/socket.h"
#include "messages/files/file_message_test_support.h"
#include "messages/files/report_file_messages.h"
#include "tests/support/temp_folder.h"

namespace {

using nb_file_msg_test::MessageHead;
using nb_file_msg_test::ReadAs;
using nb_file_msg_test::ResponseHead;

// The flags a new download response carries before Validate has looked at its path.
constexpr int32_t kResponseAndFile = kMsgFlagResponse | kMsgFlagFileFollows;

// Validate is not called here, so the file bit stays as a new request has it, even in the event
// request, whose path is empty.
TEST(AttachmentMessages, AddRequestsGoldenBytes) {
    CNBRequestAddAttachment add;
    add.SetSequence(2);
    add.SetSessionId(5);
    add.GetTransfer().GetCaption() = "C:\\docs\\a.txt";
    add.GetTransfer().SetPath("/tmp/a.txt");
    add.GetTransfer().SetByteCount(10);
    add.GetTransfer().SetDoNotCompress(true);
    add.SetDefectId(7);
    add.SetReportedById(8);
    // After the head come caption, path, byte count 10, offset 0, do-not-compress 1,
    // sent-compressed 0, then issue 7 and reported-by entry 8. Neighbouring numbers differ, so two
    // swapped members would show.
    const NBBytes addBytes = MessageHead(2, 50, kMsgFlagFileFollows, 5)
                                 .Text("C:\\docs\\a.txt")
                                 .Text("/tmp/a.txt")
                                 .Long(10)
                                 .Long(0)
                                 .Byte(1)
                                 .Byte(0)
                                 .Long(7)
                                 .Long(8)
                                 .Bytes();
    EXPECT_EQ(WireBytes(add), addBytes);

    CNBRequestAddEventAttachment event;
    event.SetSequence(3);
    event.SetSessionId(5);
    event.GetTransfer().GetCaption() = "shot.png";
    // A value other than 0 shows that this int32 keeps its place on the wire although the server
    // does not read it.
    event.SetUnused(9);
    event.GetFieldValues().InsertItem(-1, 301, "Linux");
    const NBBytes eventBytes = MessageHead(3, 246, kMsgFlagFileFollows, 5)
                                   .Text("shot.png")
                                   .Text("")
                                   .Long(0)
                                   .Long(0)
                                   .Byte(0)
                                   .Byte(0)
                                   .Long(9)
                                   .Long(1)   // one field value
                                   .Long(-1)  // no selection
                                   .Long(301)
                                   .Text("Linux")
                                   .Bytes();
    EXPECT_EQ(WireBytes(event), eventBytes);

    // Read as the server reads them: the path is the peer's.
    auto readAdd = ReadAs<CNBRequestAddAttachment>(addBytes);
    ASSERT_NE(readAdd, nullptr);
    EXPECT_EQ(readAdd->GetDefectId(), 7);
    EXPECT_EQ(readAdd->GetReportedById(), 8);
    EXPECT_TRUE(readAdd->GetTransfer().IsPathFromPeer());
    EXPECT_TRUE(readAdd->GetTransfer().GetDoNotCompress());
    auto readEvent = ReadAs<CNBRequestAddEventAttachment>(eventBytes);
    ASSERT_NE(readEvent, nullptr);
    ASSERT_EQ(readEvent->GetFieldValues().GetCount(), 1);
    // Positions in the list count from 1, so the single item is at 1, not 0.
    EXPECT_EQ(readEvent->GetFieldValues().GetItemId(1), 301);
    EXPECT_STREQ(readEvent->GetFieldValues().GetItemTextPtr(1)->GetText(), "Linux");
}

// The same object writes and rereads, so it still holds two values when the first pass begins. A
// reader that appended would count 4 after the first pass and 6 after the second; 2 both times
// shows that the list is emptied before it is filled.
TEST(AttachmentMessages, EventFieldValuesAreReplacedNotAppendedOnAReread) {
    CNBRequestAddEventAttachment event;
    event.GetFieldValues().InsertItem(-1, 301, "Linux");
    event.GetFieldValues().InsertItem(-1, 302, "1");
    std::unique_ptr<CNBReqBuffer> written = Written(event);
    for (int pass = 0; pass < 2; ++pass) {
        // The body starts with the session id, which ReadMembers does not read itself. It has to
        // be skipped by hand on each pass, or the members would be read from the wrong place.
        written->RewindToBody();
        written->ReadLong();  // the session id
        ASSERT_EQ(event.ReadMembers(*written), 0);
        EXPECT_EQ(event.GetFieldValues().GetCount(), 2) << pass;
    }
    event.Init();
    EXPECT_EQ(event.GetFieldValues().GetCount(), 0);
}

// These messages carry nothing but int32 ids after the head. A type number registered for the
// wrong class fails the dynamic_cast in its check, and ids read in the wrong order fail on their
// values, which differ within each row.
TEST(AttachmentMessages, IdRequestsShareTheirLayouts) {
    struct Case {
        int16_t type;
        // Only the part after the session id; the loop puts the head in front of it.
        NBBytes ids;
        std::function<bool(const CNBRequest&)> check;
    };
    const Case cases[] = {
        {51, NBWireBuilder().Long(101).Long(2).Long(3).Bytes(),
         [](const CNBRequest& m) {
             auto* r = dynamic_cast<const CNBRequestRemoveAttachment*>(&m);
             return r && r->GetDefectId() == 101 && r->GetReportedById() == 2 &&
                    r->GetAttachmentId() == 3;
         }},
        {52, NBWireBuilder().Long(101).Long(2).Long(3).Bytes(),
         [](const CNBRequest& m) {
             auto* r = dynamic_cast<const CNBRequestDownloadAttachment*>(&m);
             return r && r->GetDefectId() == 101 && r->GetReportedById() == 2 &&
                    r->GetAttachmentId() == 3;
         }},
        {247, NBWireBuilder().Long(-1).Long(4).Bytes(),
         [](const CNBRequest& m) {
             auto* r = dynamic_cast<const CNBRequestRemoveEventAttachment*>(&m);
             return r && r->GetUnused() == -1 && r->GetPosition() == 4;
         }},
        {248, NBWireBuilder().Long(-1).Long(4).Bytes(),
         [](const CNBRequest& m) {
             auto* r = dynamic_cast<const CNBRequestDownloadEventAttachment*>(&m);
             return r && r->GetUnused() == -1 && r->GetPosition() == 4;
         }},
        {71, NBWireBuilder().Long(12).Long(0).Bytes(),
         [](const CNBRequest& m) {
             auto* r = dynamic_cast<const CNBRequestGetReportData*>(&m);
             return r && r->GetReportId() == 12 && r->GetStyleSheetId() == 0;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const NBBytes bytes = MessageHead(6, c.type, 0, 11).Append(c.ids).Bytes();
        // Starts at -1, so the 0 expected below must have been stored by the read.
        int32_t answer = -1;
        std::unique_ptr<CNBRequest> read = nb_file_msg_test::ReadAsServer(bytes, &answer);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(answer, 0);
        EXPECT_EQ(read->GetType(), c.type);
        EXPECT_TRUE(c.check(*read));
        // Writing the read message again must give the same bytes, sequence 6 and session 11
        // included.
        EXPECT_EQ(WireBytes(*read), bytes);
    }
}

TEST(AttachmentMessages, DownloadResponsesAreTheFileTransferMembers) {
    const std::function<std::unique_ptr<CNBDownloadFileResponse>()> makers[] = {
        [] { return std::make_unique<CNBRequestDownloadAttachmentResp>(); },
        [] { return std::make_unique<CNBRequestDownloadEventAttachmentResp>(); },
        [] { return std::make_unique<CNBRequestReportResultFileResp>(); },
        [] { return std::make_unique<CNBRequestGetGraphicFileResp>(); },
    };
    for (const auto& make : makers) {
        std::unique_ptr<CNBDownloadFileResponse> response = make();
        SCOPED_TRACE(response->GetType());
        response->SetSequence(4);
        response->SetSessionId(21);
        response->GetTransfer().GetCaption() = "crash.log";
        response->GetTransfer().SetPath("/srv/store/0001.dat");
        response->GetTransfer().SetByteCount(3);
        // With do-not-compress left at 0, the closing bytes are 0 then 1. The add request above
        // has them as 1 then 0, so between them the two tests would notice a swap.
        response->GetTransfer().SetSentCompressed(true);
        const NBBytes bytes = ResponseHead(4, response->GetType(), kResponseAndFile, 21)
                                  .Text("crash.log")
                                  .Text("/srv/store/0001.dat")
                                  .Long(3)
                                  .Long(0)
                                  .Byte(0)
                                  .Byte(1)
                                  .Bytes();
        EXPECT_EQ(WireBytes(*response), bytes);
        std::unique_ptr<CNBRequest> read = nb_file_msg_test::ReadAsServer(bytes);
        ASSERT_NE(read, nullptr);
        // The four classes share one layout and differ on the wire only in the type number.
        // Comparing the dynamic types catches a factory that makes a sibling or the common base
        // class instead.
        EXPECT_EQ(typeid(*read), typeid(*response));
        EXPECT_EQ(WireBytes(*read), bytes);
    }
}

// The file rules of the file messages over a real socket pair, the server's
// factory at both ends.
class FileMessagesOverSockets : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.Ok());
        int fds[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        m_sender.Attach(fds[0]);
        m_receiver.Attach(fds[1]);
        // Only the receiver gets a temp folder, because files travel one way here, from m_sender
        // to m_receiver.
        m_receiver.SetTempFolder(m_folder.Root().c_str());
    }

    // Validated, sent and received; the file section read when bit 4 says so.
    template <class T>
    std::unique_ptr<T> SendAndReceive(CNBRequest& message) {
        // Sending finishes before receiving starts, on the same thread, so the message and its
        // file must fit in the socket's buffer. The largest file here has 4000 bytes; a much
        // larger one would need a sending thread, or SendRequest could wait for a reader that has
        // not started.
        EXPECT_TRUE(message.Validate());
        EXPECT_TRUE(m_sender.SendRequest(&message)) << m_sender.GetErrorText().GetText();
        std::unique_ptr<CNBRequest> received;
        EXPECT_TRUE(m_receiver.ReceiveRequest(received, 5, false))
            << m_receiver.GetErrorText().GetText();
        // The cast is tried before ownership moves. If the type is wrong, received still owns the
        // message and frees it; if it is right, release and the new unique_ptr hand over the same
        // object, so it is deleted once.
        T* typed = dynamic_cast<T*>(received.get());
        EXPECT_NE(typed, nullptr);
        if (!typed) {
            return nullptr;
        }
        received.release();
        return std::unique_ptr<T>(typed);
    }

    // Nothing but a following message is left on the wire.
    void ExpectNothingLeftBehind() {
        // Bytes left over from the message before would be taken for the start of this one, so
        // either the receive or the position check would fail.
        CNBRequestRemoveEventAttachment next;
        next.SetPosition(3);
        auto read = SendAndReceive<CNBRequestRemoveEventAttachment>(next);
        // A failed ASSERT leaves only this helper; the calling test goes on with its next step.
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->GetPosition(), 3);
    }

    // Holds the files to send as well as the received ones.
    NBTempFolder m_folder;
    CNBSocket m_sender{&NBServerFactory()};
    CNBSocket m_receiver{&NBServerFactory()};
};

// For a request, a path naming no file and an empty path end alike: Validate succeeds, and the
// message arrives without the file bit, with count 0 and no file object. The issue id 101 still
// gets through, so only the file is dropped.
TEST_F(FileMessagesOverSockets, AddAttachmentWithoutAFileGoesWithoutOne) {
    for (const std::string& path : {m_folder.Path("no-such-file.txt"), std::string()}) {
        SCOPED_TRACE(path);
        CNBRequestAddAttachment add;
        add.GetTransfer().GetCaption() = "C:\\docs\\gone.txt";
        add.GetTransfer().SetPath(path.c_str());
        add.SetDefectId(101);
        auto read = SendAndReceive<CNBRequestAddAttachment>(add);
        ASSERT_NE(read, nullptr);
        EXPECT_FALSE(read->HasFlag(kMsgFlagFileFollows));
        EXPECT_EQ(read->GetTransfer().GetByteCount(), 0);
        EXPECT_EQ(read->GetTransfer().GetFile(), nullptr);
        EXPECT_EQ(read->GetDefectId(), 101);
        ExpectNothingLeftBehind();
    }
}

// A response follows another rule than the add request above: only an empty path drops the file
// section. A path naming no file keeps the bit, and the receiver gets an empty file. Status 5
// arrives in both cases.
TEST_F(FileMessagesOverSockets, DownloadResponseTheServerCannotProduce) {
    struct Case {
        const char* name;
        std::string path;
        bool fileFollows;
    };
    const Case cases[] = {
        // The handler's answer when it has no file: an empty path.
        {"empty path", "", false},
        // A path naming no file keeps the (empty) file section.
        {"path naming no file", m_folder.Path("vanished.dat"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CNBRequestDownloadAttachment request;
        CNBRequestDownloadAttachmentResp response(request);
        response.SetStatus(5);
        response.GetTransfer().SetPath(c.path.c_str());
        auto read = SendAndReceive<CNBRequestDownloadAttachmentResp>(response);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->HasFlag(kMsgFlagFileFollows), c.fileFollows);
        EXPECT_EQ(read->GetTransfer().GetByteCount(), 0);
        EXPECT_EQ(read->GetStatus(), 5);
        // The count is 0 either way, so the file object is what tells the cases apart: present but
        // empty when the bit is set, null when it is not.
        if (c.fileFollows) {
            ASSERT_NE(read->GetTransfer().GetFile(), nullptr);
            EXPECT_EQ(ReadWholeFile(read->GetTransfer().GetFile()->GetPathText()), "");
        } else {
            EXPECT_EQ(read->GetTransfer().GetFile(), nullptr);
        }
        ExpectNothingLeftBehind();
    }
}

// Bytes that compression cannot shrink. The fixed seed gives the same sequence on each run, so the
// result of the compression test does not vary.
std::string Noise(size_t n) {
    std::mt19937 rng(5);
    std::string bytes(n, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(rng());
    }
    return bytes;
}

// Switches the setting on for one scope. The destructor also runs when an ASSERT leaves the test
// early, so later tests do not inherit it. It ends at off whatever the setting was before.
class SZLIBForTheTest {
public:
    SZLIBForTheTest() { SetSZLIBCompressionEnabled(true); }
    ~SZLIBForTheTest() { SetSZLIBCompressionEnabled(false); }
};

// The setting and the allowed flag are on in all three rounds, so the content alone decides. 512
// equal bytes would shrink but are at the limit, 513 are one over it, and 4000 bytes of noise are
// over it but do not get smaller, so they go as they are.
TEST_F(FileMessagesOverSockets, CompressionOnlyForFilesOver512BytesThatShrink) {
    SZLIBForTheTest szlib;
    struct Case {
        const char* name;
        std::string content;
        bool compressed;
    };
    const Case cases[] = {
        {"512 bytes", std::string(512, 'a'), false},
        {"513 bytes", std::string(513, 'a'), true},
        {"does not shrink", Noise(4000), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = m_folder.Path("report.txt");
        WriteWholeFile(path, c.content);
        CNBRequestReportResultFile request;
        CNBRequestReportResultFileResp response(request);
        response.SetFlag(kMsgFlagCompressionAllowed, true);
        response.GetTransfer().SetPath(path.c_str());
        auto read = SendAndReceive<CNBRequestReportResultFileResp>(response);
        ASSERT_NE(read, nullptr);
        // Asked of the sender's own object after the round trip, because the choice is made on the
        // way and not set by the test.
        EXPECT_EQ(response.GetTransfer().IsSentCompressed(), c.compressed);
        // An uncompressed file must report its plain size, 512 or 4000 here. For the compressed
        // one the test makes no statement about the count.
        if (!c.compressed) {
            EXPECT_EQ(response.GetTransfer().GetByteCount(),
                      static_cast<int32_t>(c.content.size()));
        }
        ASSERT_NE(read->GetTransfer().GetFile(), nullptr);
        // The plain content is expected in the compressed round too, so the receiver has to expand
        // the file before handing it over.
        EXPECT_EQ(ReadWholeFile(read->GetTransfer().GetFile()->GetPathText()), c.content);
        ExpectNothingLeftBehind();
    }
}

}  // namespace
