/*
 * Sends Fenlark bug files through a logged-on session's request handler and checks what ends up in
 * the cache: the new issue, its reported-by record, the customer made from the sender and the
 * archived attachment. The tests share one pattern. Each builds the file's bytes in memory, notes
 * the issue ids held so far, lets the fixture write the file and send the request, then compares
 * the ids again to find what was added. The received file always sits at the same path, so each
 * import writes it anew, and the handler is expected to delete it whether it accepts or refuses
 * the file.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "common/files/nb_file.h"
#include "messages/numbering/numbering_messages.h"
#include "messages/projects/project_messages.h"
#include "model/defects/defect.h"
#include "model/items/file_attachment.h"
#include "model/items/reported_by.h"
#include "model/options/db_options.h"
#include "model/users/user.h"
#include "server/sessions/user_session_test_support.h"
#include "server/upgrade/fenlark_file_test_support.h"
#include "tests/support/temp_folder.h"

namespace nb_user_session_test {

using nb_fenlark_test::NBBugFileBytes;

// Bug files built by hand, sent as the connection hands a received file to
// the handler.
class BugFileImportTest : public UserSessionTest {
protected:
    // The base class goes first because the type lookup below reads from the cache it prepares.
    // The first type's display name and record id are kept as a pair: tests put the name in the
    // file and expect the id on the issue.
    void SetUp() override {
        UserSessionTest::SetUp();
        ASSERT_TRUE(m_folder.Ok());
        m_strPath = m_folder.Root() + "/received.tmp";
        CNBString name;
        const CItemToZazizList* types = Cache().GetLookup().GetListByCode(NBKindCode("type"));
        ASSERT_NE(types, nullptr);
        // Lists here count from 1, so GetItemAt(1) below is the first entry and needs a count
        // above zero.
        ASSERT_GT(types->GetCount(), 0u);
        types->GetItemAt(1)->GetDisplayName(name);
        m_strType = name.GetText();
        m_nTypeId = types->GetItemAt(1)->GetRecordID();
    }
    // Writes the bytes, wraps the file in an import request and returns the handler's response. A
    // null signature leaves the request unsigned; one that is given is copied, so the caller keeps
    // its own object.
    std::unique_ptr<CNBRequestResponse> Import(CNBUserSession& session, const NBBugFileBytes& bytes,
                                               const CElectronicSignature* signature = nullptr) {
        // EXPECT rather than ASSERT, since gtest's fatal assertions can only be used in functions
        // that return void.
        EXPECT_TRUE(bytes.WriteTo(m_strPath));
        CNBRequestImportFenlarkFile request;
        request.GetTransfer().SetFile(std::make_unique<CNBFile>(m_strPath.c_str()));
        // The caption is the name a user would know the file by; the corrupt-file message quotes
        // it instead of received.tmp.
        request.GetTransfer().GetCaption() = "report.bug";
        if (signature != nullptr) {
            request.m_signature.Own(signature->CreateCopy(false));
        }
        return session.HandleRequest(request);
    }
    // Returns a copy of the ids, so a set taken before an import stays as it was while the cache
    // grows.
    std::set<int32_t> IssueIds() {
        std::set<int32_t> ids;
        for (ArrayIndexT i = 1; i <= Cache().GetDefectList().GetCount(); ++i) {
            ids.insert(Cache().GetDefectList().GetItemAt(i)->GetRecordID());
        }
        return ids;
    }
    // The one issue the import added; null when it added none or more.
    const CDefect* AddedIssue(const std::set<int32_t>& before) {
        const CDefect* added = nullptr;
        // Looks for ids absent from the earlier set. With 1 and 2 before and 1, 2 and 7 now, issue
        // 7 is returned; were 8 there too, the second find would return null and fail the caller's
        // ASSERT_NE.
        for (int32_t id : IssueIds()) {
            if (before.count(id) == 0) {
                if (added != nullptr) {
                    return nullptr;
                }
                added = Issue(id);
            }
        }
        return added;
    }
    const CUser* FindUser(int32_t id) {
        return static_cast<const CUser*>(Cache().GetUserList().FindItemByRecordID(id));
    }

    NBTempFolder m_folder;
    std::string m_strPath;
    std::string m_strType;
    int32_t m_nTypeId = 0;
};

TEST_F(BugFileImportTest, AWholeFileBecomesAnIssueWithANewCustomerAndTheAttachment) {
    auto session = LoggedOn(0);
    const std::set<int32_t> before = IssueIds();
    NBBugFileBytes bytes;
    // A component the project does not know, bare line feeds in the texts and a summary of 255
    // characters, the largest number one byte can hold, are chosen to reach the conversions
    // checked below. The 11 is the length of "trace bytes".
    bytes.Header()
        .Bug(3, std::string(255, 'S'), m_strType, "It fails.\nAlways.", "Open\nSave", "No Such")
        .Computer("Tower 5", "Linux")
        .Personal("Zed", "Quill", "zed@example.org")
        .Attachment("trace.log", "trace bytes", 11)
        .End();
    auto response = Import(*session, bytes);
    ASSERT_EQ(response->GetStatus(), 0) << response->GetMessageText().GetText();
    EXPECT_FALSE(std::filesystem::exists(m_strPath)) << "the received file is deleted";

    const CDefect* issue = AddedIssue(before);
    ASSERT_NE(issue, nullptr);
    EXPECT_EQ(issue->GetSummary().GetLength(), 255) << "the longest a length byte gives";
    EXPECT_EQ(issue->GetCreationMethod(), kDefectAddedByFileImport);
    EXPECT_EQ(issue->GetEnteredByID(), m_project.Users()[0]);
    EXPECT_EQ(issue->GetTypeID(), m_nTypeId);
    const CReportedByRecord* record = issue->GetReportedByRecord(1);
    ASSERT_NE(record, nullptr);
    // The unknown component is not lost: it becomes a line of its own ahead of the description.
    // Each bare line feed from the file is stored as a carriage return and line feed.
    EXPECT_STREQ(record->GetDescription().GetText(), "Component: No Such\r\nIt fails.\r\nAlways.");
    EXPECT_STREQ(record->GetStepsToReproduce().GetText(), "Open\r\nSave");
    EXPECT_STREQ(record->GetOtherHwSw().GetText(),
                 "Computer Model: Tower 5\r\nOperating System: Linux\r\nModem: 56k voice\r\n"
                 "two screens");
    EXPECT_STREQ(record->GetVersionFound().GetText(), "7.0");
    EXPECT_STREQ(record->GetContact().GetText(), "zed@example.org");

    // The reported-by record holds only the customer's record id, so the customer has to be looked
    // up in the user list.
    const CUser* customer = FindUser(record->GetFoundByID());
    ASSERT_NE(customer, nullptr);
    EXPECT_TRUE(customer->IsCustomer());
    EXPECT_STREQ(customer->GetFirstName().GetText(), "Zed");
    EXPECT_STREQ(customer->GetCompany().GetText(), "Acme Ltd");
    CNBString address;
    ASSERT_TRUE(customer->GetEmailAddress(address));
    EXPECT_STREQ(address.GetText(), "zed@example.org");

    ASSERT_EQ(record->GetFileAttachments().GetEntryCount(), 1);
    const CFileAttachment* attachment = record->GetFileAttachments().GetAt(1);
    EXPECT_STREQ(attachment->GetFileName().GetText(), "trace.log");
    CNBString archivePath;
    // The attachment keeps its own name apart from the archive file's name; the full path must be
    // built through the cache before the stored bytes can be read back.
    ASSERT_TRUE(
        Cache().BuildAttachmentArchivePath(archivePath, attachment->GetArchiveFile().GetText()));
    std::ifstream archived(archivePath.GetText(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(archived), {}), "trace bytes");

    // The same sender again is found, not made a second time.
    const size_t users = Cache().GetUserList().GetCount();
    const std::set<int32_t> second = IssueIds();
    // The same bytes can be sent again because Import writes the file afresh after the first
    // import deleted it. Issues are not matched up this way: a second one is expected, with the
    // same found-by id and an unchanged user count.
    ASSERT_EQ(Import(*session, bytes)->GetStatus(), 0);
    const CDefect* again = AddedIssue(second);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetReportedByRecord(1)->GetFoundByID(), record->GetFoundByID());
    EXPECT_EQ(Cache().GetUserList().GetCount(), users);
}

TEST_F(BugFileImportTest, TheSenderDecidesTheFoundByUser) {
    struct Case {
        const char* name;
        const char* first;
        const char* last;
        const char* email;
        bool customer;
        const char* customerFirst;
    };
    // With nothing to identify the sender the issue has no found-by user. An address alone is
    // enough for a customer, and then also serves as the first name.
    const Case cases[] = {
        {"no name and no address", "", "", "", false, ""},
        {"an address alone", "", "", "solo@example.org", true, "solo@example.org"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto session = LoggedOn(0);
        // Taken anew in each round, since the issue and customer of the round before stay in the
        // cache.
        const std::set<int32_t> before = IssueIds();
        const size_t users = Cache().GetUserList().GetCount();
        // A type that differs only in letter case names no type.
        std::string flipped = m_strType;
        for (char& ch : flipped) {
            // The cast to unsigned char matters because isupper is undefined for negative values
            // other than EOF.
            ch = std::isupper(static_cast<unsigned char>(ch)) ? std::tolower(ch) : std::toupper(ch);
        }
        NBBugFileBytes bytes;
        // Here the sender comes before the bug, the reverse of the whole-file test, so the import
        // may not depend on that order.
        bytes.Header().Personal(c.first, c.last, c.email).Bug(1, "", flipped, "D").End();
        ASSERT_EQ(Import(*session, bytes)->GetStatus(), 0);
        const CDefect* issue = AddedIssue(before);
        ASSERT_NE(issue, nullptr);
        EXPECT_TRUE(issue->GetSummary().IsEmpty());
        EXPECT_EQ(issue->GetTypeID(), 0);
        const CReportedByRecord* record = issue->GetReportedByRecord(1);
        // As with an unknown component, a type name that matches nothing is kept as the first line
        // of the description, while the type id stays 0.
        EXPECT_EQ(record->GetDescription().GetText(), "Type: " + flipped + "\r\nD");
        EXPECT_EQ(Cache().GetUserList().GetCount(), users + (c.customer ? 1 : 0));
        if (!c.customer) {
            EXPECT_EQ(record->GetFoundByID(), 0);
            continue;
        }
        const CUser* customer = FindUser(record->GetFoundByID());
        ASSERT_NE(customer, nullptr);
        EXPECT_STREQ(customer->GetFirstName().GetText(), c.customerFirst);
    }
}

TEST_F(BugFileImportTest, RefusalsImportNothingAndDeleteTheReceivedFile) {
    NBBugFileBytes good;
    good.Header().Bug(1, "S", "", "D").End();
    NBBugFileBytes corrupt;
    // A tag the import is expected not to accept, with no end record after it.
    corrupt.Header().Tag("what");
    CElectronicSignature unknown;
    unknown.SetSignatureText("0123456789abcdef0123456789abcdef");
    struct Case {
        const char* name;
        const NBBugFileBytes* bytes;
        bool withoutRight;
        bool signaturesRequired;
        const CElectronicSignature* signature;
        int32_t status;
        const char* text;
    };
    // The good file is used for every refusal but the last, so there the status can only come from
    // the right or the signature. A null text means the message is not compared.
    const Case cases[] = {
        {"without right 1", &good, true, false, nullptr, 5, nullptr},
        {"a signature this session was not issued", &good, false, true, &unknown, 16, nullptr},
        {"no signature where one is required", &good, false, true, nullptr, 16, nullptr},
        {"a corrupt file", &corrupt, false, false, nullptr, 16,
         "Error importing Fenlark file.  Fenlark file report.bug is corrupt."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CNBDbOptions& options = Cache().GetProjectOptions();
        // Both options are set in every round, off as well as on, because they live in the shared
        // cache and would otherwise carry over into the corrupt-file case.
        options.SetFlag(kOptSignaturesRequired, c.signaturesRequired);
        options.SetFlag(kOptAuditTrailEnabled, c.signaturesRequired);
        auto session = LoggedOn(0);
        if (c.withoutRight) {
            GrantOnly(*session, {2, 3});
        }
        const std::set<int32_t> before = IssueIds();
        auto response = Import(*session, *c.bytes, c.signature);
        EXPECT_EQ(response->GetStatus(), c.status);
        if (c.text != nullptr) {
            EXPECT_STREQ(response->GetMessageText().GetText(), c.text);
        }
        // Comparing the whole sets catches an issue that was removed as well as one that was
        // added.
        EXPECT_EQ(IssueIds(), before);
        EXPECT_FALSE(std::filesystem::exists(m_strPath));
    }
}

TEST_F(BugFileImportTest, ASignatureTheSessionWasIssuedSignsTheIssue) {
    CNBDbOptions& options = Cache().GetProjectOptions();
    options.SetFlag(kOptSignaturesRequired, true);
    options.SetFlag(kOptAuditTrailEnabled, true);
    options.SetFlag(kOptSignatureComponentOnly, true);
    // The password is set before the session logs on and must equal the one sent in the signature
    // request below.
    User(0)->SetPassword("Secret7");
    auto session = LoggedOn(0);
    CNBRequestValidateSignature sign;
    sign.m_strPassword = "Secret7";
    // The session has to issue the signature itself; the refusal test shows that one it did not
    // issue ends in status 16. The trailing underscore is there because signed is a keyword.
    auto signed_ = Typed<CNBRequestValidateSignatureResp>(session->HandleRequest(sign));
    ASSERT_NE(signed_, nullptr);
    ASSERT_NE(signed_->m_object.Get(), nullptr);
    const std::set<int32_t> before = IssueIds();
    NBBugFileBytes bytes;
    bytes.Header().Bug(1, "Signed", "", "D").End();
    // Import sends a copy, so the session must recognize the signature by its content and not by
    // the object's address.
    ASSERT_EQ(Import(*session, bytes, signed_->m_object.Get())->GetStatus(), 0);
    const CDefect* issue = AddedIssue(before);
    ASSERT_NE(issue, nullptr);
    // An issued signature serves one import: it is gone from the session's list afterwards and
    // cannot sign a second.
    EXPECT_EQ(session->GetIssuedSignatures().GetEntryCount(), 0) << "the signature was used";
}

}  // namespace nb_user_session_test
