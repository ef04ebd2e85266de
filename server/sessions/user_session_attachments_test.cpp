/*
 * Sends requests through a real session against a project on disk, then checks three things
 * together: the response status, the record in edit and the files in the archive folder. The
 * fixture plays the connection's part by writing a temporary file and handing it to the transfer.
 * Most tests go from refusals to success or change the rights midway, so the order of their steps
 * matters. Entries and attachments are counted from 1 throughout. The size limit is global to the
 * process and has to be put back after each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "common/files/nb_file.h"
#include "common/wire/message_test_support.h"
#include "messages/files/archive_file_messages.h"
#include "messages/files/attachment_messages.h"
#include "messages/message_bytes_test_support.h"
#include "model/defects/defect.h"
#include "model/events/defect_event.h"
#include "model/items/file_attachment.h"
#include "model/items/reported_by.h"
#include "server/sessions/user_session_support.h"
#include "server/sessions/user_session_test_support.h"
#include "tests/support/temp_folder.h"

namespace nb_user_session_test {
namespace {

namespace fs = std::filesystem;

class AttachmentsTest : public UserSessionTest {
protected:
    void SetUp() override {
        UserSessionTest::SetUp();
        // The archive folder must exist before the first upload is moved into it, and the check
        // that it is empty needs it too.
        fs::create_directories(ArchiveFolder());
    }
    void TearDown() override {
        // The limit outlives the fixture. Without this, the 1 MB set by the refusal test would
        // still apply to tests that run later in the same process.
        nb_user_session::SetMaxAttachmentBytes(kDefaultMaxAttachmentBytes);
        UserSessionTest::TearDown();
    }
    // A received upload as the connection hands it on; its temporary path.
    std::string Upload(CNBFileTransferData& transfer, const char* clientName,
                       const std::string& content) {
        // The counter gives each upload of a test its own file, NBf1.tmp, NBf2.tmp and so on, so a
        // check that one is gone cannot be upset by another.
        const std::string path = m_folder.Path("NBf" + std::to_string(++m_nUploads) + ".tmp");
        WriteWholeFile(path, content);
        // SetFile marks the file as received on this side. Setting only a path and sending it over
        // the wire gives a peer's path instead, as the refusal test does.
        transfer.SetFile(std::make_unique<CNBFile>(path.c_str()));
        transfer.GetCaption() = clientName;
        // The stated count matches the content here; a test may overwrite it afterwards to claim
        // another size.
        transfer.SetByteCount(static_cast<int32_t>(content.size()));
        return path;
    }
    std::string ArchiveFolder() { return m_project.Path("Attach"); }
    std::string Archived(const CNBString& name) { return ArchiveFolder() + "/" + name.GetText(); }
    // The issue opened for editing, with two reported-by entries.
    CDefect* EditIssue(CNBUserSession& session, int32_t id) {
        // A failed load is reported but does not stop the helper, so callers must check the result
        // for null.
        EXPECT_EQ(LoadIssue(session, id, kItemWindowEdit)->GetStatus(), 0);
        auto* issue = dynamic_cast<CDefect*>(session.GetEditingRecord());
        // Tops the issue up to two entries, so that tests can rely on entry 1 whatever the seeded
        // issue holds. An issue that already has more keeps them all.
        while (issue != nullptr && issue->GetReportedByCount() < 2) {
            issue->AddReportedByRecord(std::make_unique<CReportedByRecord>(), true);
        }
        return issue;
    }
    std::unique_ptr<CNBRequestResponse> Add(CNBUserSession& session, int32_t issue, int32_t entry,
                                            const char* name, const std::string& content,
                                            std::string* received) {
        CNBRequestAddAttachment add;
        add.SetDefectId(issue);
        add.SetReportedById(entry);
        const std::string path = Upload(add.GetTransfer(), name, content);
        // Pass null when the temporary path is of no interest.
        if (received != nullptr) {
            *received = path;
        }
        return session.HandleRequest(add);
    }
    std::unique_ptr<CNBRequestArchiveFileResp> Archive(CNBUserSession& session,
                                                       const std::string& content) {
        CNBRequestArchiveFile archive;
        // The client name is left empty, since a bare archive file has no attachment record to
        // carry it.
        Upload(archive.GetTransfer(), "", content);
        return Typed<CNBRequestArchiveFileResp>(session.HandleRequest(archive));
    }
    std::unique_ptr<CNBRequestRetrieveArchivedFileResp> Retrieve(CNBUserSession& session,
                                                                 const char* name) {
        CNBRequestRetrieveArchivedFile retrieve;
        retrieve.GetArchiveName() = name;
        return Typed<CNBRequestRetrieveArchivedFileResp>(session.HandleRequest(retrieve));
    }

    NBTempFolder m_folder;
    int32_t m_nUploads = 0;
};

// Every refusal deletes the received file and attaches nothing; a peer's
// path is never opened.
TEST_F(AttachmentsTest, ARefusedAddDeletesTheUploadAndAttachesNothing) {
    const int32_t id = m_project.Issues()[0];
    const int32_t other = m_project.Issues()[1];
    auto session = LoggedOn(0);
    {
        std::string received;
        // Nothing has been loaded for editing yet, so even a valid issue number gets 7. The guard
        // has run by the time the response is back, so the file must already be gone.
        EXPECT_EQ(Add(*session, id, 1, "a.txt", "x", &received)->GetStatus(), 7)
            << "nothing edited";
        EXPECT_FALSE(fs::exists(received));
    }
    CDefect* issue = EditIssue(*session, id);
    ASSERT_NE(issue, nullptr);
    const int32_t entries = issue->GetReportedByCount();
    // The row for an entry past the last asks for entries + 1, here 3.
    ASSERT_EQ(entries, 2);
    // Sets the limit to 1048576 bytes, so the last row, at 1048577, is a single byte over and the
    // text reports 1 MB.
    nb_user_session::SetMaxAttachmentBytes(int64_t{1} << 20);
    struct Case {
        const char* name;
        int32_t issue;
        int32_t entry;
        bool mayAttach;
        int32_t size;
        uint8_t status;
        const char* text;
    } const cases[] = {
        {"another issue than the edited one", other, 1, true, 1, 7, ""},
        {"without right 94", id, 1, false, 1, 5,
         "You have insufficient security access to perform this action."},
        {"an entry past the last", id, entries + 1, true, 1, 6, ""},
        {"over the limit", id, 1, true, (1 << 20) + 1, 16,
         "The file is too large to attach. The server accepts files up to 1 MB."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row breaks one check and passes those before it, which ties every status to its
        // cause. The row without right 94 is given 95 and 96, to show that the neighbouring rights
        // do not stand in for it.
        GrantOnly(*session, c.mayAttach ? std::initializer_list<int32_t>{1, 2, 3, 94}
                                        : std::initializer_list<int32_t>{1, 2, 3, 95, 96});
        CNBRequestAddAttachment add;
        add.SetDefectId(c.issue);
        add.SetReportedById(c.entry);
        const std::string received = Upload(add.GetTransfer(), "a.txt", "x");
        // Only the stated size grows while the file keeps its one byte. The refusal therefore
        // rests on the count in the transfer, and no large file has to be written.
        add.GetTransfer().SetByteCount(c.size);
        auto refused = session->HandleRequest(add);
        EXPECT_EQ(refused->GetStatus(), c.status);
        EXPECT_STREQ(refused->GetMessageText().GetText(), c.text);
        EXPECT_FALSE(fs::exists(received));
    }
    GrantOnly(*session, {1, 2, 3, 94});
    // A path the peer named is no received file: nothing is archived or touched.
    const std::string foreign = m_folder.Path("peer.txt");
    WriteWholeFile(foreign, "theirs");
    CNBRequestAddAttachment sent;
    sent.SetDefectId(id);
    sent.SetReportedById(1);
    sent.GetTransfer().SetPath(foreign.c_str());
    sent.GetTransfer().SetByteCount(6);
    // The trip through the wire format is what turns the path into one named by the peer. Handing
    // over sent directly would not test that.
    auto named = NBReadAs<CNBRequestAddAttachment>(WireBytes(sent));
    ASSERT_NE(named, nullptr);
    auto unarchived = session->HandleRequest(*named);
    // Issue, right, entry and size are all in order, so the request gets as far as the archiving.
    // There ReceivedFile gives null, and the answer is 12.
    EXPECT_EQ(unarchived->GetStatus(), 12);
    EXPECT_STREQ(unarchived->GetMessageText().GetText(), "Error generating archive filename.");
    // The guard asks ReceivedFile too, so the peer's file is neither moved nor deleted.
    EXPECT_EQ(ReadWholeFile(foreign), "theirs");
    for (int32_t n = 1; n <= entries; ++n) {
        EXPECT_EQ(issue->GetReportedByRecord(n)->GetFileAttachmentCount(), 0);
    }
    // Covers every refusal above at once: none of them left a file in the archive.
    EXPECT_TRUE(fs::is_empty(ArchiveFolder()));
}

TEST_F(AttachmentsTest, AnAddedFileIsArchivedOnTheEntryAndCanBeMarkedAndFetched) {
    const int32_t id = m_project.Issues()[0];
    auto session = LoggedOn(0);
    CDefect* issue = EditIssue(*session, id);
    ASSERT_NE(issue, nullptr);
    std::string received;
    auto added = Add(*session, id, 1, "C:\\Docs\\Spec_final.doc", "the spec", &received);
    ASSERT_EQ(added->GetStatus(), 0) << added->GetMessageText().GetText();
    // The upload was moved, not copied, so nothing remains at its temporary path.
    EXPECT_FALSE(fs::exists(received));
    CReportedByRecord* entry = issue->GetReportedByRecord(1);
    ASSERT_EQ(entry->GetFileAttachmentCount(), 1);
    const CFileAttachment* attachment = entry->GetFileAttachment(1);
    // The folders of the client's path are dropped, and the size of 8 is the length of "the spec".
    EXPECT_STREQ(attachment->GetFileName().GetText(), "Spec_final.doc");
    EXPECT_EQ(attachment->GetFileSize(), 8u);
    EXPECT_TRUE(attachment->IsNew());
    const std::string archived = Archived(attachment->GetArchiveFile());
    EXPECT_EQ(ReadWholeFile(archived), "the spec");

    CNBRequestDownloadAttachment download;
    download.SetDefectId(id);
    download.SetReportedById(1);
    download.SetAttachmentId(1);
    auto sent = Typed<CNBRequestDownloadAttachmentResp>(session->HandleRequest(download));
    ASSERT_EQ(sent->GetStatus(), 0) << sent->GetMessageText().GetText();
    // The response points at the archive file itself and not at a copy, so destroying the response
    // must not delete it. The reset below puts that to the test.
    EXPECT_EQ(std::string(sent->GetTransfer().GetPath().GetText()), archived);
    EXPECT_STREQ(sent->GetTransfer().GetCaption().GetText(), "Spec_final.doc");
    EXPECT_EQ(sent->GetTransfer().GetByteCount(), 8);
    EXPECT_FALSE(sent->DeletesFileOnDestroy());
    sent.reset();
    EXPECT_TRUE(fs::exists(archived)) << "the archive itself is never deleted by sending";

    // Removing marks the attachment; it stays in the list for the save.
    struct Case {
        const char* name;
        int32_t issue;
        int32_t entry;
        int32_t position;
        bool mayRemove;
        uint8_t status;
    } const removals[] = {
        {"another issue", m_project.Issues()[1], 1, 1, true, 7},
        {"without right 95", id, 1, 1, false, 5},
        {"an entry past the last", id, issue->GetReportedByCount() + 1, 1, true, 6},
        {"an attachment past the last", id, 1, 2, true, 6},
        {"the attachment", id, 1, 1, true, 0},
    };
    // The successful row has to come last, because the mark stays once it is set. Until then each
    // refused row also shows that the attachment is still unmarked.
    for (const Case& c : removals) {
        SCOPED_TRACE(c.name);
        GrantOnly(*session, c.mayRemove ? std::initializer_list<int32_t>{1, 2, 3, 95}
                                        : std::initializer_list<int32_t>{1, 2, 3, 94, 96});
        CNBRequestRemoveAttachment remove;
        remove.SetDefectId(c.issue);
        remove.SetReportedById(c.entry);
        remove.SetAttachmentId(c.position);
        EXPECT_EQ(session->HandleRequest(remove)->GetStatus(), c.status);
        EXPECT_EQ(attachment->IsDeleted(), c.status == 0);
    }
    // The marked attachment still counts, which also keeps the attachment pointer used in the loop
    // valid.
    EXPECT_EQ(entry->GetFileAttachmentCount(), 1);

    GrantOnly(*session, {1, 2, 3, 94, 95});
    // The rights to add and to remove are both granted here, and fetching is still refused.
    EXPECT_EQ(session->HandleRequest(download)->GetStatus(), 5) << "fetching needs right 96";
}

// The event in edit: its attachments are marked and fetched by position.
TEST_F(AttachmentsTest, AnEventsAttachmentsAreMarkedAndFetchedByPosition) {
    auto session = LoggedOn(0);
    CNBRequestRemoveEventAttachment remove;
    remove.SetPosition(1);
    CNBRequestDownloadEventAttachment download;
    download.SetPosition(1);
    EXPECT_EQ(session->HandleRequest(remove)->GetStatus(), 6) << "no event in edit";
    EXPECT_EQ(session->HandleRequest(download)->GetStatus(), 6) << "no event in edit";

    auto event = std::make_unique<CDefectEvent>();
    // The first name has the plain form of an archive name, but its file is not there yet. The
    // second climbs out of the archive folder and must not be followed.
    for (const char* archive : {"00000007.dat", "../../victim"}) {
        auto attachment = std::make_unique<CFileAttachment>();
        attachment->SetArchiveFile(archive);
        attachment->SetFileName("notes.txt");
        attachment->SetFileSize(5);
        event->AddFileAttachment(std::move(attachment));
    }
    session->SetEditingEvent(std::move(event));
    // The event now belongs to the session; this pointer only looks at it and is used for the
    // marks at the end.
    const CDefectEvent* edited = session->GetEditingEvent();

    auto missing = Typed<CNBRequestDownloadEventAttachmentResp>(session->HandleRequest(download));
    EXPECT_EQ(missing->GetStatus(), 16);
    // The wording between the two ends comes from the system, so only the start and the last four
    // characters are compared. Searching backwards from position 0 matches only at the very start.
    const std::string text = missing->GetMessageText().GetText();
    // Its archive file missing, the probe of no path fails.
    EXPECT_EQ(text.rfind("Archive file error: ", 0), 0u) << text;
    EXPECT_EQ(text.substr(text.size() - 4), " [ ]") << text;

    WriteWholeFile(ArchiveFolder() + "/00000007.dat", "notes");
    // The same request now succeeds, so the missing file was all that stood in its way.
    auto sent = Typed<CNBRequestDownloadEventAttachmentResp>(session->HandleRequest(download));
    ASSERT_EQ(sent->GetStatus(), 0) << sent->GetMessageText().GetText();
    EXPECT_EQ(std::string(sent->GetTransfer().GetPath().GetText()),
              ArchiveFolder() + "/00000007.dat");
    EXPECT_STREQ(sent->GetTransfer().GetCaption().GetText(), "notes.txt");
    EXPECT_EQ(sent->GetTransfer().GetByteCount(), 5);

    CNBRequestDownloadEventAttachment climbing;
    climbing.SetPosition(2);
    // Position 2 exists, yet it answers 6 just as the absent position 3 does.
    EXPECT_EQ(session->HandleRequest(climbing)->GetStatus(), 6) << "a name that is not plain";
    download.SetPosition(3);
    EXPECT_EQ(session->HandleRequest(download)->GetStatus(), 6);

    // Only the right to fetch is left, and it does not allow removing.
    GrantOnly(*session, {1, 2, 3, 96});
    EXPECT_EQ(session->HandleRequest(remove)->GetStatus(), 5) << "removing needs right 95";
    GrantOnly(*session, {1, 2, 3, 95});
    remove.SetPosition(3);
    EXPECT_EQ(session->HandleRequest(remove)->GetStatus(), 6);
    remove.SetPosition(1);
    EXPECT_EQ(session->HandleRequest(remove)->GetStatus(), 0);
    EXPECT_TRUE(edited->GetFileAttachment(1)->IsDeleted());
    // The mark hits the attachment at the given position alone, and both stay in the list.
    EXPECT_FALSE(edited->GetFileAttachment(2)->IsDeleted());
    EXPECT_EQ(edited->GetFileAttachmentCount(), 2);
}

// 54 hands out a session's own uploads and the attachments of the issues
// its user may see; any other name answers as invalid.
TEST_F(AttachmentsTest, AnArchiveFileIsRetrievedOnlyByItsUploaderOrForAVisibleIssue) {
    auto session = LoggedOn(0);
    auto archived = Archive(*session, "bare bytes");
    ASSERT_EQ(archived->GetStatus(), 0) << archived->GetMessageText().GetText();
    const CNBString name = archived->GetArchiveName();
    ASSERT_TRUE(IsArchiveFileName(name)) << name.GetText();
    EXPECT_EQ(ReadWholeFile(Archived(name)), "bare bytes");
    auto second = Archive(*session, "more");
    ASSERT_EQ(second->GetStatus(), 0);
    // Each upload draws a fresh name, so the second cannot replace the first.
    EXPECT_NE(std::string(second->GetArchiveName().GetText()), name.GetText());

    auto own = Retrieve(*session, name.GetText());
    ASSERT_EQ(own->GetStatus(), 0) << own->GetMessageText().GetText();
    EXPECT_EQ(std::string(own->GetTransfer().GetPath().GetText()), Archived(name));
    EXPECT_STREQ(own->GetTransfer().GetCaption().GetText(), "");
    EXPECT_EQ(own->GetTransfer().GetByteCount(), 0) << "the whole file";

    // The seeded issue's event names 00000007.dat.
    WriteWholeFile(ArchiveFolder() + "/00000007.dat", "notes");
    // This file was never uploaded by the session; it may be fetched because an issue visible to
    // the user names it.
    EXPECT_EQ(Retrieve(*session, "00000007.dat")->GetStatus(), 0);

    // Uploads are registered in the session object, so a second session does not own them. The
    // first name in the list below is a real file in the archive and is refused all the same.
    auto other = LoggedOn(0, 0, 0x2222);
    for (const char* refused :
         {name.GetText(), "", "..\\x.dat", "../00000007.dat", "00000099.dat", "7.dat"}) {
        SCOPED_TRACE(refused);
        auto answer = Retrieve(*other, refused);
        EXPECT_EQ(answer->GetStatus(), 12);
        // Every row gets the same status and text, so the answer does not tell an existing upload
        // from a name that was never drawn.
        EXPECT_STREQ(answer->GetMessageText().GetText(), "Invalid/empty filename.");
        EXPECT_TRUE(answer->GetTransfer().GetPath().IsEmpty());
    }
    // The same session does get the issue's file, so the refusals above depend on the names and
    // not on the session.
    EXPECT_EQ(Retrieve(*other, "00000007.dat")->GetStatus(), 0);
    // The limit is set before the next logon, and the file that was just handed out is now refused
    // with 12.
    LimitAdminToOwnIssues();
    auto limited = LoggedOn(0, 0, 0x3333);
    EXPECT_EQ(Retrieve(*limited, "00000007.dat")->GetStatus(), 12) << "a hidden issue's";
    GrantOnly(*session, {1, 2, 3, 94});
    // Owning an upload does not replace the right to fetch it.
    EXPECT_EQ(Retrieve(*session, name.GetText())->GetStatus(), 5) << "fetching needs right 96";
    GrantOnly(*session, {1, 2, 3, 96});
    EXPECT_EQ(Archive(*session, "x")->GetStatus(), 5) << "archiving needs right 94";
}

// At the session's end its uploads go unless a save took them.
TEST_F(AttachmentsTest, ASessionsUnsavedUploadsGoAtItsEndAndSavedOnesStay) {
    auto session = LoggedOn(0);
    // The name is copied out because the response holding it is gone at the end of this statement.
    const CNBString kept = Archive(*session, "saved")->GetArchiveName();
    const CNBString dropped = Archive(*session, "never saved")->GetArchiveName();
    const int32_t id = m_project.Issues()[1];
    CDefect* edited = EditIssue(*session, id);
    ASSERT_NE(edited, nullptr);
    ASSERT_EQ(Add(*session, id, 1, "draft.txt", "draft", nullptr)->GetStatus(), 0);
    // Copied while the edit is still open, so the check after the logout does not depend on the
    // edited issue.
    const CNBString draft = edited->GetReportedByRecord(1)->GetFileAttachment(1)->GetArchiveFile();

    // A new issue's save names the first upload.
    std::unique_ptr<CItemToZaziz> copy = Issue(m_project.Issues()[2])->Clone();
    auto& issue = static_cast<CDefect&>(*copy);
    // With the ID set to -1, the copy is saved as a new issue and does not overwrite the one it
    // came from.
    issue.SetRecordID(-1);
    // Makes sure there is an entry 1 to attach to, even if the cloned issue had none.
    issue.AddReportedByRecord(std::make_unique<CReportedByRecord>(), true);
    auto attachment = std::make_unique<CFileAttachment>();
    attachment->SetRecordID(-1);
    attachment->SetArchiveFile(kept.GetText());
    attachment->SetFileName("saved.txt");
    issue.GetReportedByRecord(1)->AddFileAttachment(std::move(attachment));
    int32_t savedId = 0;
    // The save goes straight to the cache and not through a request of the session. The session
    // must still leave the file alone when it ends.
    ASSERT_EQ(Cache().SaveDefectRecord(issue, m_project.Users()[0], 0, &savedId), 0);

    session->HandleNonWebLogout();
    EXPECT_TRUE(fs::exists(Archived(kept)));
    EXPECT_FALSE(fs::exists(Archived(dropped)));
    // Being attached to an issue in edit is not enough to keep a file; only a save does that.
    EXPECT_FALSE(fs::exists(Archived(draft))) << "the edit was never saved";
}

}  // namespace
}  // namespace nb_user_session_test
