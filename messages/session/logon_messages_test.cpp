/*
 * Pins the byte layout of the session messages and the ownership of the objects they carry.
 * Expected buffers are built by hand, field by field, and compared with what each message writes;
 * other tests send the bytes back through a reader and check the result. Further cases cover
 * masking of secrets, the text used for logging and the buffer growth step.
 */
#include "messages/session/logon_messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "common/archive_dump.h"
#include "common/archive_test_support.h"
#include "common/req_buffer.h"
#include "common/wire/message_factory.h"
#include "common/wire/message_test_support.h"
#include "common/wire_test_builder.h"
#include "messages/message_bytes_test_support.h"
#include "messages/message_registry.h"
#include "messages/message_samples_test_support.h"

namespace {

TEST(LogonRequest, GoldenBytesDefaultsAndMaskedPassword) {
    CNBRequestLogon logon;
    // The password shows as asterisks even while it is empty, so a dump does not reveal whether
    // one was set.
    EXPECT_EQ(NBDumpMembers(logon, true),
              "int32 0, text \"\", text ***, text \"\", byte 0, byte 0, int16 4");
    logon.SetSequence(9);
    logon.m_nProjectId = 3;
    logon.m_strUserName = "ada";
    logon.m_strPassword = "s3cret";
    logon.m_strClientAddress = "10.0.0.8";
    logon.m_bAutoLogon = true;
    // The head takes the type, the flags, the sequence number and the session id. A request has
    // flags 0, and a session id that was not set goes out as -1.
    NBWireBuilder expected = NBMessageHead(4, 0, 9, -1);
    expected.Long(3).Text("ada").Text("s3cret").Text("10.0.0.8").Byte(0).Byte(1).Short(4);
    EXPECT_EQ(WireBytes(logon), expected.Bytes());
    // Dumps and logs never show the password.
    EXPECT_EQ(NBDumpMembers(logon).find("s3cret"), std::string::npos);

    logon.Init();
    EXPECT_EQ(logon.m_nClientLevel, 4);
    EXPECT_TRUE(logon.m_strPassword.IsEmpty());
}

TEST(LogonRequest, ClientAddressForLogDropsControlBytes) {
    struct Case {
        std::string sent;
        const char* logged;
    };
    // The third case needs its explicit length of ten because the literal contains a NUL. Dropping
    // NUL, tab, escape and delete leaves the six characters "abc[2J": the printable rest of an
    // escape sequence stays.
    const Case cases[] = {
        {"10.0.0.8", "10.0.0.8"},
        {"10.0.0.8\r\n2026-01-01 Admin logged on", "10.0.0.82026-01-01 Admin logged on"},
        {std::string("a\0b\tc\x1b[2J\x7f", 10), "abc[2J"},
        {"\r\n", ""},
        {"", ""},
        // Bytes above 0x7f are code-page letters, not control bytes.
        {"h\xf6st", "h\xf6st"},
    };
    for (const Case& c : cases) {
        CNBRequestLogon logon;
        // Passing the length as well as the pointer keeps the text after an embedded NUL in the
        // test.
        logon.m_strClientAddress = CNBString(c.sent.data(), static_cast<int32_t>(c.sent.size()));
        CNBString logged = logon.GetClientAddressForLog();
        // The text pointer may be null for an empty string, and a std::string must not be built
        // from null, so an empty literal stands in.
        EXPECT_EQ(std::string(logged.GetText() ? logged.GetText() : "", logged.GetLength()),
                  c.logged);
    }
}

TEST(LogonResponse, GoldenBytes) {
    CNBRequestLogonResp response;
    response.SetSequence(9);
    response.SetSessionId(21);
    // The two bits are 0x1 and 0x4, which gives the 5 expected in the body below.
    response.m_nLogonFlags = kLogonFlagLoggedOn | kLogonFlagMayUseTasks;
    response.m_nUserId = 12;
    // The 4 given to Make comes out on the wire ahead of the count: the expected bytes are 4, then
    // 2 entries, then 33 and 34.
    CAdvDynamicArray& denied = response.m_deniedCommands.Make(4);
    denied.ParseCommaList("33,34");
    response.m_strProjectName = "Core";
    response.m_strUserDisplayName = "Ada Lovelace";
    response.m_fieldDisplayNames.Make().Add("%DFUS_L%", "Bug", 1);
    response.m_lexicon.SetOptionBits(5);

    NBWireBuilder expected = NBMessageHead(4, 1, 9, 21);
    // The session id 21 is written twice, once in the head and once in the common response body.
    expected.Byte(0).Long(21).Text("");                  // common response body
    expected.Short(5).Long(12);                          // flags, user id
    // An absent object costs a single zero byte. A present one is a byte 1 followed by its
    // contents, as with the denied commands below.
    expected.Byte(0).Byte(0).Byte(0).Byte(0);            // lookup, options, paths, settings
    expected.Byte(1).Long(4).Long(2).Long(33).Long(34);  // denied commands
    expected.Byte(0).Byte(0);                            // global rights, field security
    expected.Text("Core").Text("Ada Lovelace");
    expected.Byte(1).Long(1).Text("%DFUS_L%").Text("Bug").Long(1);  // display names
    expected.Byte(0).Byte(0);                                       // workflow, events
    // The spelling settings, always present.
    expected.Append(NBRecordBytes(response.m_lexicon));
    EXPECT_EQ(NBHexText(WireBytes(response)), NBHexText(expected.Bytes()));
}

TEST(LogonResponse, ErrorStatusCarriesEveryMemberAndReadsBackEmpty) {
    CNBRequestLogon request;
    CNBRequestLogonResp response(request);
    response.SetStatus(3);
    response.SetMessageText("Invalid user name.");
    // A status other than success sets the error flag next to the response bit, yet the body keeps
    // its full layout, so a reader needs no separate path for failures.
    NBWireBuilder expected = NBMessageHead(4, 1 | kMsgFlagError, 0, -1);
    expected.Byte(3).Long(-1).Text("Invalid user name.").Short(0).Long(0);
    // Seven zero bytes stand for the holders of the shared session data. The three after the two
    // texts are the display names, the workflow and the denied events.
    for (int i = 0; i < 7; ++i) {
        expected.Byte(0);
    }
    expected.Text("").Text("").Byte(0).Byte(0).Byte(0);
    expected.Append(NBRecordBytes(CUserLexiconInfo()));
    const NBBytes bytes = WireBytes(response);
    EXPECT_EQ(NBHexText(bytes), NBHexText(expected.Bytes()));

    int32_t answer = -1;
    std::unique_ptr<CNBRequest> read = NBReadThroughServerFactory(bytes, &answer);
    auto* logon = dynamic_cast<CNBRequestLogonResp*>(read.get());
    ASSERT_NE(logon, nullptr);
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(logon->GetStatus(), 3);
    EXPECT_FALSE(logon->m_lookup || logon->m_options || logon->m_sccPaths ||
                 logon->m_displaySettings || logon->m_deniedCommands ||
                 logon->m_deniedGlobalRights || logon->m_fieldSecurity ||
                 logon->m_fieldDisplayNames || logon->m_workflow || logon->m_deniedEvents);
}

// A response filled as a server fills it: copies owned, the workflow lent.
struct CNBServerFilledLogon {
    // Plays the part of the project cache. It must outlive each response passed to Fill, since the
    // response keeps a pointer to this workflow and not a copy.
    CWorkflowBuilder cachedWorkflow;
    CNBArchivePopulator fill;

    void Fill(CNBRequestLogonResp& response) {
        cachedWorkflow.State(1, "Open");
        cachedWorkflow.Event(1, "Close", {1});
        response.m_nUserId = 1;
        response.m_lookup.Make();
        NBSampleFill(response.m_fieldSecurity.Make(), fill);
        // Lending leaves ownership with the builder, and it is what makes BorrowsObjects true for
        // the filled response.
        response.m_workflow.Lend(&cachedWorkflow.Workflow());
    }
};

TEST(LogonResponse, ServerFilledLendsTheWorkflowAndReadOwnsAll) {
    CNBServerFilledLogon server;
    NBBytes bytes;
    {
        // The inner scope destroys the response before the workflow is looked at again, so a
        // wrongly taken ownership would show up as a use after free.
        CNBRequestLogonResp response;
        server.Fill(response);
        EXPECT_TRUE(response.BorrowsObjects());
        response.PrepareBuffer();
        bytes = WireBytes(response);
    }
    // The lent workflow outlives the response (ASan would catch a free).
    EXPECT_EQ(server.cachedWorkflow.Workflow().GetStateList()->GetCount(), 1u);

    int32_t answer = -1;
    std::unique_ptr<CNBRequest> read = NBReadThroughServerFactory(bytes, &answer);
    auto* logon = dynamic_cast<CNBRequestLogonResp*>(read.get());
    ASSERT_NE(logon, nullptr);
    EXPECT_EQ(answer, 0);
    ASSERT_TRUE(logon->m_workflow);
    EXPECT_TRUE(logon->m_workflow.IsOwned());
    // A different address shows that the reader built its own workflow instead of reaching the
    // cached one.
    EXPECT_NE(logon->m_workflow.Get(), &server.cachedWorkflow.Workflow());
    EXPECT_TRUE(logon->m_lookup.IsOwned());
    EXPECT_TRUE(logon->m_fieldSecurity.IsOwned());
    EXPECT_FALSE(logon->BorrowsObjects());
}

// Every member filled, written, read (LSan checks the read one frees all)
// and written again to the same bytes.
TEST(LogonResponse, PopulatedResponsesReadBackOwningEverything) {
    for (int variant = 0; variant < 4; ++variant) {
        CNBRequestLogonResp sent;
        CNBArchivePopulator fill(variant);
        sent.Members(fill);
        std::unique_ptr<CNBReqBuffer> written = Written(sent);
        CNBReqBuffer received;
        // Reads straight into a known class rather than through the factory, so the holders can be
        // examined without a cast.
        received.LoadReceived(written->GetData(), written->GetLength());
        CNBRequestLogonResp read;
        EXPECT_EQ(read.ReadFromBuffer(received), 0) << variant;
        EXPECT_TRUE(read.m_workflow.IsOwned() && read.m_fieldDisplayNames.IsOwned() &&
                    read.m_lookup.IsOwned() && read.m_deniedEvents.IsOwned())
            << variant;
        EXPECT_TRUE(Written(read)->IsEqual(*written)) << variant;
    }
}

TEST(LogonResponse, SecretsGoInTheClientForm) {
    CNBRequestLogonResp response;
    response.m_displaySettings.Make().SetSccPassword("vault-key");
    response.m_options.Make();
    EXPECT_FALSE(NBHasBytes(WireBytes(response), "vault-key"));

    CNBRequestSoapInfoResp soap;
    soap.m_displaySettings.Make().SetSccPassword("vault-key");
    EXPECT_FALSE(NBHasBytes(WireBytes(soap), "vault-key"));

    // Nor does a dump for a log or a failure show a secret of a nested record.
    EXPECT_EQ(NBDumpMembers(response).find("vault-key"), std::string::npos);
    // The check for the mask keeps the one above from passing merely because no secret member was
    // dumped at all.
    EXPECT_NE(NBDumpMembers(response).find("text ***"), std::string::npos);
}

// The step is raised by the Writing callback at the start of Members, so it takes effect when a
// message is written. The user name response has no such callback and shows the ordinary step of
// 1024.
TEST(LogonResponse, LogonAndSoapRaiseTheGrowthStep) {
    CNBRequestLogonResp logon;
    EXPECT_EQ(Written(logon)->GetGrowthStep(), 4096);
    CNBRequestSoapInfoResp soap;
    EXPECT_EQ(Written(soap)->GetGrowthStep(), 4096);
    CNBRequestGetUsernameResp other;
    EXPECT_EQ(Written(other)->GetGrowthStep(), 1024);
}

TEST(SoapInfoResponse, GoldenBytesWithALentWorkflow) {
    CWorkflowBuilder cached;
    cached.State(1, "Open");
    CNBRequestSoapInfoResp response;
    response.m_nUserId = 2;
    response.m_workflow.Lend(&cached.Workflow());
    EXPECT_TRUE(response.BorrowsObjects());
    response.PrepareBuffer();

    // The workflow is written alone into a second buffer to obtain its expected bytes. That buffer
    // begins with a header of its own, which is skipped below because an embedded object
    // contributes just its members after the presence byte.
    CNBReqBuffer workflowBytes;
    cached.Workflow().WriteMembersToReqBuffer(workflowBytes);
    NBWireBuilder expected = NBMessageHead(180, 1, 0, -1);
    expected.Byte(0).Long(-1).Text("").Long(2);
    for (int i = 0; i < 7; ++i) {
        expected.Byte(0);
    }
    expected.Byte(1).Raw(workflowBytes.GetData() + CNBReqBuffer::kHeaderSize,
                         workflowBytes.GetLength() - CNBReqBuffer::kHeaderSize);
    expected.Text("").Text("");
    EXPECT_EQ(NBHexText(WireBytes(response)), NBHexText(expected.Bytes()));
}

TEST(WorkDefectsResponse, Layout) {
    CNBRequestWorkDefectsResp response;
    response.m_nShort = 7;
    response.m_firstList.InsertItem(-1, 5, "A");
    response.m_anLongs[0] = 1;
    response.m_anLongs[3] = -4;
    response.m_anShorts[1] = 2;
    response.m_bFlag = true;

    NBWireBuilder expected = NBMessageHead(6, 1, 0, -1);
    expected.Byte(0).Long(-1).Text("").Short(7);
    expected.Long(1).Long(-1).Long(5).Text("A");  // first list: count, selection, item
    // The two arrays have a fixed size of four, so they go out without a count and unset entries
    // are written as zeros.
    expected.Long(1).Long(0).Long(0).Long(-4);
    expected.Short(0).Short(2).Short(0).Short(0).Byte(1);
    expected.Long(0).Long(-1);  // second list, empty
    // The record list: no columns, record type, sort order and fields, no rows.
    const CNBRecordList empty;
    // The sort values are asked of an empty list instead of being written as numbers, so this test
    // pins their position and not their defaults.
    expected.Long(0).Long(0).Short(empty.GetSortOrder()).Long(empty.GetPrimarySortField());
    expected.Long(empty.GetSecondarySortField()).Long(0);
    const NBBytes bytes = WireBytes(response);
    EXPECT_EQ(NBHexText(bytes), NBHexText(expected.Bytes()));

    // The embedded lists are replaced, not appended to, on a read.
    CNBReqBuffer buffer;
    // The bytes are read into the same response, which still holds item "A". The list readers
    // append, so without the clearing step in Members the count would be 2 instead of 1.
    Load(buffer, bytes);
    EXPECT_EQ(response.ReadFromBuffer(buffer), 0);
    EXPECT_EQ(response.m_firstList.GetCount(), 1);
    EXPECT_EQ(WireBytes(response), bytes);

    CNBRequestWorkDefects request;
    request.m_nValue = 3;
    EXPECT_EQ(WireBytes(request), NBMessageHead(6, 0, 0, -1).Long(3).Bytes());
}

TEST(GetUsernameResponse, SharesTheAboutTextLayout) {
    CNBRequestGetUsernameResp name;
    name.GetUsername() = "ada";
    CNBRequestGetAboutTextResp about;
    about.GetAboutText() = "ada";
    NBBytes nameBytes = WireBytes(name);
    NBBytes aboutBytes = WireBytes(about);
    EXPECT_EQ(nameBytes,
              NBMessageHead(292, 1, 0, -1).Byte(0).Long(-1).Text("").Text("ada").Bytes());
    // Only the type id differs.
    aboutBytes[5] = nameBytes[5];
    aboutBytes[6] = nameBytes[6];
    EXPECT_EQ(aboutBytes, nameBytes);
    EXPECT_EQ(NBMessageSignature(name), NBMessageSignature(about));
}

}  // namespace
