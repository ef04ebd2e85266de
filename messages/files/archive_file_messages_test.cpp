/*
 * Checks the archive messages at three levels: the name rule, the exact bytes on the wire, and
 * whole files carried between two sockets. The byte tests compare a written message with a
 * hand-built one, so a change in member order or width shows up there. The socket tests use
 * ArchiveSocketPair: a message is validated first, then sent from a second thread while the test's
 * own thread receives it. Files to send and files received lie in separate temporary folders.
 */
#include "messages/files/archive_file_messages.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <memory>
#include <string>
#include <thread>

#include "common/files/nb_file.h"
#include "common/test_support.h"
#include "common/wire/message_factory.h"
#include "common/wire/message_test_support.h"
#include "common/wire/socket.h"
#include "messages/message_registry.h"
#include "messages/message_wire_test_support.h"
#include "tests/support/temp_folder.h"

namespace {

TEST(ArchiveFileName, EightDigitsAndDat) {
    // The two names with a slash and 12345678ddat are 12 characters long like a valid name, so a
    // check on length alone would let them through.
    const struct {
        const char* name;
        bool ok;
    } cases[] = {
        {"00000001.dat", true},
        {"12345678.dat", true},
        {"1234567.dat", false},
        {"123456789.dat", false},
        {"1234567a.dat", false},
        {"12345678.DAT", false},
        {"12345678.da", false},
        {"12345678.datx", false},
        {"../12345.dat", false},
        {"1234/678.dat", false},
        {"", false},
        {"12345678ddat", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsArchiveFileName(CNBString(c.name)), c.ok) << c.name;
    }
    // A NUL inside the counted text is not a digit.
    CNBString embedded;
    // The literal is split after \0 because the digits would otherwise join the escape: \0678
    // reads as octal 067 followed by 8. The length 12 is 4 digits, the NUL and 7 characters, the
    // length of a valid name, so only the NUL can cause the refusal.
    embedded.AssignBytes(
        "1234\0"
        "678.dat",
        12);
    EXPECT_FALSE(IsArchiveFileName(embedded));
}

TEST(ArchiveFileMessages, GoldenBytes) {
    CNBRequestArchiveFileResp stored;
    stored.GetArchiveName() = "00000042.dat";
    EXPECT_EQ(WireBytes(stored),
              NBResponseWire(kMsgTypeArchiveFile, -1).Text("00000042.dat").Bytes());

    CNBRequestRetrieveArchivedFile fetch;
    fetch.SetSessionId(6);
    fetch.GetArchiveName() = "00000042.dat";
    EXPECT_EQ(WireBytes(fetch),
              NBMessageWire(kMsgTypeRetrieveArchivedFile, 0, 6).Text("00000042.dat").Bytes());

    // No file to send: an empty path clears bit 4; the members are the
    // file-transfer members with count and offset 0.
    CNBRequestRetrieveArchivedFileResp missing;
    missing.SetStatus(12);
    missing.SetMessageText("Invalid/empty filename.");
    EXPECT_TRUE(missing.Validate());
    EXPECT_FALSE(missing.HasFlag(kMsgFlagFileFollows));
    NBWireBuilder wire =
        NBResponseWire(kMsgTypeRetrieveArchivedFile, -1, 12, "Invalid/empty filename.",
                       static_cast<int32_t>(0x80000003u));
    // The texts are caption and path; the closing bytes are do-not-compress and sent-compressed.
    wire.Text("").Text("").Long(0).Long(0).Byte(0).Byte(0);
    EXPECT_EQ(WireBytes(missing), wire.Bytes());
}

// SendTemporaryCopy makes the response delete the file when it is destroyed, while a path set on
// the transfer is left alone. The inner blocks end each response at a known point, so the file can
// be looked at right after.
TEST(RetrievedArchiveFile, TemporaryCopyGoesWithTheResponse) {
    NBTempFolder folder;
    const std::string copy = folder.Path("copy.tmp");
    const std::string archived = folder.Path("00000001.dat");
    WriteWholeFile(copy, "temporary");
    WriteWholeFile(archived, "kept");
    {
        CNBRequestRetrieveArchivedFileResp response;
        response.SendTemporaryCopy(copy.c_str());
        EXPECT_TRUE(response.Validate());
        // No count was set by hand; 9 is the length of "temporary".
        EXPECT_EQ(response.GetTransfer().GetByteCount(), 9);
        EXPECT_TRUE(PathExists(copy));
    }
    EXPECT_FALSE(PathExists(copy));
    NBBytes sent;
    {
        CNBRequestRetrieveArchivedFileResp response;
        response.GetTransfer().SetPath(archived.c_str());
        EXPECT_TRUE(response.Validate());
        EXPECT_FALSE(response.DeletesFileOnDestroy());
        sent = WireBytes(response);
    }
    EXPECT_TRUE(PathExists(archived));
    // The mark does not travel: a read response names the path and deletes nothing.
    NBWireBuilder wire;
    wire.Append(sent);
    // The message read is destroyed at once, so if reading had marked the file for deletion the
    // check below would find it gone.
    NBReadServerMessage(wire).reset();
    EXPECT_EQ(ReadWholeFile(archived), "kept");
}

class ArchiveSocketPair : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterServerMessages(m_factory);
        int fds[2];
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with
        // unattached sockets.
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        m_client.Attach(fds[0]);
        m_server.Attach(fds[1]);
        m_client.SetTempFolder(m_received.Root().c_str());
        m_server.SetTempFolder(m_received.Root().c_str());
    }

    // Sent from one end in a thread of its own, received whole at the other.
    std::unique_ptr<CNBRequest> Send(CNBSocket& from, CNBSocket& to, CNBRequest& message) {
        // A send larger than the socket's buffer blocks until the other end reads, so sending and
        // receiving on one thread could wait forever. The join comes before the return, so the
        // message and sockets captured by reference outlive the thread.
        std::thread sender([&] { from.SendRequest(&message); });
        std::unique_ptr<CNBRequest> received;
        const bool ok = to.ReceiveRequest(received, 5, true);
        sender.join();
        EXPECT_TRUE(ok) << to.GetErrorText().GetText();
        return received;
    }

    static std::string Content(CNBFileTransferData& transfer) {
        // Without a file the result is empty text, so a comparison with real content fails instead
        // of following a null pointer.
        return transfer.GetFile() ? ReadWholeFile(transfer.GetFile()->GetPathText()) : "";
    }

    NBTempFolder m_local;
    NBTempFolder m_received;
    // Declared before the sockets that take its address, so it is built before them and destroyed
    // after them.
    CNBMessageFactory m_factory;
    CNBSocket m_client{&m_factory};
    CNBSocket m_server{&m_factory};
};

TEST_F(ArchiveSocketPair, UploadedFileFollowsTheMessage) {
    const std::string content(3000, 'u');
    const std::string path = m_local.Path("upload.bin");
    WriteWholeFile(path, content);
    CNBRequestArchiveFile upload;
    upload.GetTransfer().SetPath(path.c_str());
    upload.GetTransfer().SetDoNotCompress(true);
    ASSERT_TRUE(upload.Validate());
    ASSERT_TRUE(upload.HasFlag(kMsgFlagFileFollows));
    std::unique_ptr<CNBRequest> received = Send(m_client, m_server, upload);
    auto* request = dynamic_cast<CNBRequestArchiveFile*>(received.get());
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->GetTransfer().GetByteCount(), 3000);
    EXPECT_EQ(Content(request->GetTransfer()), content);
    // Both ends share one file system, so the content would also match if the receiver had opened
    // the sender's path; a different path rules that out.
    EXPECT_NE(request->GetTransfer().GetFile()->GetPathText(), path) << "never the peer's path";
}

TEST_F(ArchiveSocketPair, TemporaryCopyIsSentThenDeleted) {
    const std::string content = "archived bytes\n";
    const std::string copy = m_local.Path("download.tmp");
    WriteWholeFile(copy, content);
    auto request = std::make_unique<CNBRequestRetrieveArchivedFile>();
    request->GetArchiveName() = "00000007.dat";
    auto response = std::make_unique<CNBRequestRetrieveArchivedFileResp>(*request);
    response->SendTemporaryCopy(copy.c_str());
    ASSERT_TRUE(response->Validate());
    std::unique_ptr<CNBRequest> received = Send(m_server, m_client, *response);
    // The copy has to last until Send has returned, since sending reads it. Destroying the
    // response before the answer is checked shows that the received file does not depend on the
    // copy.
    response.reset();
    EXPECT_FALSE(PathExists(copy));
    auto* answer = dynamic_cast<CNBRequestRetrieveArchivedFileResp*>(received.get());
    ASSERT_NE(answer, nullptr);
    EXPECT_TRUE(answer->IsResponseTo(*request));
    EXPECT_EQ(Content(answer->GetTransfer()), content);
    EXPECT_FALSE(answer->DeletesFileOnDestroy());
}

}  // namespace
