// Archive files over an enciphered connection to the issue server as make
// run starts it, its "Use Transaction Encryption" option switched on in the
// server database while it was stopped: 100 MB up (53) and back (54) byte
// for byte, an attachment of an issue the user may not see refused, and at
// the end of the session the upload no save took removed from the project's
// "Attach" folder while a saved attachment's file stays.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/files/nb_file.h"
#include "messages/edit/issue_edit_messages.h"
#include "messages/files/archive_file_messages.h"
#include "messages/files/attachment_messages.h"
#include "model/defects/defect.h"
#include "model/items/file_attachment.h"
#include "model/items/reported_by.h"
#include "tests/server/option_table_rows.h"
#include "tests/server/session_suite.h"
#include "tests/support/temp_folder.h"

namespace nb_attachment_transfer_test {

using namespace nb_record_road_client;

constexpr int32_t kUseCipherOption = 25;
constexpr int32_t kStepsField = 58;
// The product is computed in int and then widened: 100,000,000 fits, but a size above
// 2,147,483,647 needs an int64_t factor first.
constexpr int64_t kLargeBytes = 100 * 1000 * 1000;
constexpr auto kRemovalBound = std::chrono::seconds(30);

// The servers and the changed option are shared by the whole suite, while m_files belongs to one
// test, as gtest builds a new fixture object for each.
class AttachmentTransferTest : public NBSessionSuite {
protected:
    // Hides the base's static function of the same name, so it has to call it itself, and does so
    // before Servers() is used. The outcome is only stored here; SetUp reports it.
    static void SetUpTestSuite() {
        NBSessionSuite::SetUpTestSuite();
        s_bCipherSet = ChangeFilesOfStoppedServers([] {
            return NBSetOptionRow(Servers().Home().Path("NBServDb/SERVOPTN.NBT"), kUseCipherOption,
                                  "Y");
        });
    }
    void SetUp() override {
        NBSessionSuite::SetUp();
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a
        // server whose option was not set.
        ASSERT_TRUE(s_bCipherSet) << "the server option could not be set";
    }

    // Logged on and enciphered; downloads land in the test's folder.
    std::unique_ptr<CClient> Enciphered(std::unique_ptr<CClient> client) {
        // Takes the client over and hands the same one back, a failed one too, so the caller has
        // to look at Failed() before using it. The pointer must not be null.
        EXPECT_FALSE(client->Failed()) << client->Failure();
        if (client->Failed()) {
            return client;
        }
        // Without this check the transfers could succeed over a plain connection and the tests
        // would not notice.
        EXPECT_TRUE(client->Backend().GetSocket()->IsCipherOn());
        client->Backend().GetSocket()->SetTempFolder(m_files.Root().c_str());
        return client;
    }

    // Looks straight into the server's folder on this machine, so a test sees what is on disk and
    // not what the server answers.
    static std::string AttachPath(const std::string& name) {
        return Servers().Home().Path("NBServDb/NBDbs/Default/Attach/" + name);
    }

    // Static because SetUpTestSuite sets it before any fixture object exists; it stays false
    // unless the change succeeded.
    static inline bool s_bCipherSet = false;
    NBTempFolder m_files;
};

// The same pseudo-random bytes for the same count.
void WriteBytes(const std::string& path, int64_t count) {
    std::ofstream out(path, std::ios::binary);
    std::vector<uint32_t> block(1 << 16);
    // The seed must not be zero: shifts and exclusive-ors of zero give zero again, and the file
    // would hold nothing but zeros.
    uint32_t state = 2463534242u;
    for (int64_t written = 0; written < count;) {
        // The state runs on from block to block, so blocks that were swapped, repeated or dropped
        // on the way show up in the comparison.
        for (uint32_t& word : block) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            word = state;
        }
        // Cuts the last write to size. A block is 65,536 words or 262,144 bytes, so 100,000,000
        // bytes take 381 full blocks and a last write of 123,136; 4096 bytes take a single short
        // write.
        const int64_t n = std::min<int64_t>(count - written, block.size() * sizeof(uint32_t));
        out.write(reinterpret_cast<const char*>(block.data()), n);
        written += n;
    }
}

// Compares block by block, so large files are not held in memory. A file that cannot be opened
// gives false: the loop is not entered and its stream is not at the end.
bool SameFiles(const std::string& a, const std::string& b) {
    std::ifstream left(a, std::ios::binary);
    std::ifstream right(b, std::ios::binary);
    std::vector<char> x(1 << 20);
    std::vector<char> y(1 << 20);
    while (left && right) {
        left.read(x.data(), x.size());
        right.read(y.data(), y.size());
        // Unequal lengths show as unequal counts. For 100,000,000 bytes the 96th read brings
        // 385,280 from each side and ends both streams; that short block is still compared before
        // the loop stops.
        if (left.gcount() != right.gcount() ||
            std::memcmp(x.data(), y.data(), left.gcount()) != 0) {
            return false;
        }
    }
    return left.eof() && right.eof();
}

// 53 with the file sent as it is; the archive name, empty on failure.
std::string Archive(CClient& client, const std::string& path) {
    CNBRequestArchiveFile upload;
    upload.GetTransfer().SetPath(path.c_str());
    upload.GetTransfer().SetDoNotCompress(true);
    std::unique_ptr<CNBRequest> answer;
    if (!client.Ask(upload, answer, "archive a file")) {
        return {};
    }
    auto* named = dynamic_cast<CNBRequestArchiveFileResp*>(answer.get());
    // An answer of another type also gives the empty name.
    return named != nullptr ? named->GetArchiveName().GetText() : std::string();
}

// 54: the status, and the path of the received file when one came.
int32_t Retrieve(CClient& client, const std::string& name, std::string& received) {
    CNBRequestRetrieveArchivedFile retrieve;
    retrieve.GetArchiveName() = name.c_str();
    std::unique_ptr<CNBRequest> answer;
    // The status is handed back as a value and not treated as a failure here, since one test
    // expects a refusal.
    const int32_t status = client.Send(retrieve, answer);
    auto* file = dynamic_cast<CNBRequestRetrieveArchivedFileResp*>(answer.get());
    // Written on every call, so a path from an earlier call cannot pass for a new file. Only the
    // path outlives the answer; callers open the file by it afterwards.
    received = file != nullptr && file->GetTransfer().GetFile() != nullptr
                   ? file->GetTransfer().GetFile()->GetPathText()
                   : "";
    return status;
}

// An issue with the file attached to its first reported-by entry (8, 50,
// 17); the attachment's archive name, empty on failure.
std::string AttachAndSave(CClient& client, int32_t id, const std::string& path) {
    CNBRequestLoadEditDefect load;
    load.m_nRecordId = id;
    load.m_nMode = kItemWindowEdit;
    CNBRequestAddAttachment add;
    add.GetTransfer().SetPath(path.c_str());
    add.GetTransfer().GetCaption() = "notes.txt";
    add.SetDefectId(id);
    add.SetReportedById(1);
    CNBRequestSaveEditRecord save;
    save.m_nRecordId = id;
    save.m_nRecordType = kItemKindDefect;
    std::unique_ptr<CNBRequest> answer;
    // The order matters: the issue is opened for editing, the file is added to it, and the save
    // makes it stay. The first failure stops the chain.
    if (!client.Ask(load, answer, "load for editing") ||
        !client.Ask(add, answer, "add attachment") || !client.Ask(save, answer, "save")) {
        return {};
    }
    // The name comes from the issue fetched again, not from the answer to the upload, so a name
    // here shows that the save kept the attachment.
    const CNBRequestGetItemToZazizResp* record = client.FetchIssue(id, false, answer);
    const auto* issue =
        record != nullptr ? static_cast<const CDefect*>(record->m_item.Get()) : nullptr;
    // Entry 1 is the one the file was added to above. A missing record, entry or attachment leads
    // to the empty name.
    const CReportedByRecord* entry = issue != nullptr ? issue->GetReportedByRecord(1) : nullptr;
    const CFileAttachment* attachment = entry != nullptr ? entry->GetFileAttachment(1) : nullptr;
    return attachment != nullptr ? attachment->GetArchiveFile().GetText() : std::string();
}

TEST_F(AttachmentTransferTest, HundredMegabytesGoUpAndComeBackByteForByte) {
    std::unique_ptr<CClient> client = Enciphered(LogOnAdmin());
    ASSERT_FALSE(client->Failed()) << client->Failure();
    const std::string sent = m_files.Path("large.bin");
    WriteBytes(sent, kLargeBytes);
    const std::string name = Archive(*client, sent);
    ASSERT_TRUE(IsArchiveFileName(CNBString(name.c_str()))) << client->Failure();
    std::string received;
    ASSERT_EQ(Retrieve(*client, name, received), 0);
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(std::filesystem::file_size(received), static_cast<uintmax_t>(kLargeBytes));
    EXPECT_TRUE(SameFiles(sent, received));
    // Only the client's downloaded copy goes; the connection stays open for the request below.
    std::filesystem::remove(received);
    // The connection keeps its key stream: the next request is understood.
    std::vector<int32_t> ids;
    EXPECT_TRUE(client->ListIssues(ids)) << client->Failure();
    EXPECT_TRUE(client->LogOff()) << client->Failure();
}

TEST_F(AttachmentTransferTest, AttachmentOfAHiddenIssueIsNotRetrieved) {
    std::unique_ptr<CClient> admin = Enciphered(LogOnAdmin());
    ASSERT_FALSE(admin->Failed()) << admin->Failure();
    const std::string tag = Unique("tag");
    std::unique_ptr<CClient> narrowed = AddNarrowedUser(*admin, tag, kStepsField);
    ASSERT_NE(narrowed, nullptr) << admin->Failure();
    // The null check has to come first, as Enciphered uses the pointer at once.
    narrowed = Enciphered(std::move(narrowed));
    std::vector<int32_t> ids;
    ASSERT_TRUE(AddIssues(*admin, {Unique("hidden ") + tag}, ids)) << admin->Failure();
    WriteBytes(m_files.Path("notes.txt"), 4096);
    const std::string name = AttachAndSave(*admin, ids[0], m_files.Path("notes.txt"));
    ASSERT_TRUE(IsArchiveFileName(CNBString(name.c_str()))) << admin->Failure();

    std::string received;
    // The attachment is saved and the same name works for the Administrator below, so the 12 is
    // about this user and not about a missing file.
    EXPECT_EQ(Retrieve(*narrowed, name, received), 12);
    EXPECT_TRUE(received.empty()) << "a file came: " << received;
    // The Administrator may see the issue: its attachment comes.
    EXPECT_EQ(Retrieve(*admin, name, received), 0);
    EXPECT_TRUE(SameFiles(m_files.Path("notes.txt"), received));
    EXPECT_TRUE(narrowed->LogOff()) << narrowed->Failure();
    EXPECT_TRUE(admin->LogOff()) << admin->Failure();
}

TEST_F(AttachmentTransferTest, SessionEndRemovesTheUnsavedUploadAndKeepsTheSavedOne) {
    std::unique_ptr<CClient> client = Enciphered(LogOnAdmin());
    ASSERT_FALSE(client->Failed()) << client->Failure();
    std::vector<int32_t> ids;
    ASSERT_TRUE(AddIssues(*client, {Unique("kept attachment ")}, ids)) << client->Failure();
    WriteBytes(m_files.Path("notes.txt"), 4096);
    const std::string saved = AttachAndSave(*client, ids[0], m_files.Path("notes.txt"));
    ASSERT_TRUE(IsArchiveFileName(CNBString(saved.c_str()))) << client->Failure();
    // The same bytes as the saved attachment, in the same session; only the missing save tells the
    // two apart.
    const std::string unsaved = Archive(*client, m_files.Path("notes.txt"));
    ASSERT_TRUE(IsArchiveFileName(CNBString(unsaved.c_str()))) << client->Failure();
    // Seen on disk before the logoff, as otherwise a wrong path would pass for a removed file.
    ASSERT_TRUE(std::filesystem::exists(AttachPath(unsaved)));
    ASSERT_TRUE(client->LogOff()) << client->Failure();

    // The session is deleted on another thread after the logoff's answer.
    const auto deadline = std::chrono::steady_clock::now() + kRemovalBound;
    // Leaves as soon as the file is gone; the 30 seconds are only spent in full when it stays.
    while (std::filesystem::exists(AttachPath(unsaved)) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_FALSE(std::filesystem::exists(AttachPath(unsaved)));
    // Checked after the wait, so the saved file is looked for once the unsaved one has had its
    // time to go.
    EXPECT_TRUE(std::filesystem::exists(AttachPath(saved)));
}

}  // namespace nb_attachment_transfer_test
