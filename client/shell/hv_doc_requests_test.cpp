/*
 * Drives the document's request methods against a scripted peer on the loopback address and checks
 * both directions: the frames the peer read, and what the document does with the answers. Start
 * brings up the peer, connects and logs on the backend and builds the document on it. The peer
 * notes each later request as hex, and Received turns those lines back into typed messages.
 * Message boxes and desktop events land in recorders, so a test can assert silence as well as
 * text. Downloads go to a folder under the test's temporary root, where leftovers can be counted.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "client/shell/base/app_base.h"
#include "client/shell/base/desktop_seam_recorder.h"
#include "client/shell/client_cache.h"
#include "client/shell/hv_doc.h"
#include "client/shell/manager/window_manager.h"
#include "client/shell/plain_document_test_support.h"
#include "client/widgets/message_box_recorder.h"
#include "common/adv_dynamic_array.h"
#include "common/dropdown_data.h"
#include "common/files/nb_file.h"
#include "common/req_buffer.h"
#include "common/wire/backend.h"
#include "common/wire/message_factory.h"
#include "common/wire/socket.h"
#include "messages/fields/custom_field_messages.h"
#include "messages/fields/field_default_messages.h"
#include "messages/files/archive_file_messages.h"
#include "messages/lists/item_list_messages.h"
#include "messages/lists/record_list_messages.h"
#include "messages/lists/record_maintenance_messages.h"
#include "messages/mail/mail_messages.h"
#include "messages/message_registry.h"
#include "messages/relations/relation_messages.h"
#include "messages/session/logon_messages.h"
#include "messages/session/session_messages.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_display_name.h"
#include "model/fields/field_item_name.h"
#include "model/fields/relational_field_record.h"
#include "model/items/electronic_signature.h"
#include "model/items/file_attachment.h"
#include "model/items/record_lock.h"
#include "model/mail/email_template.h"
#include "model/reports/data/report_data.h"
#include "model/users/display_settings.h"
#include "tests/support/scripted_peer.h"
#include "tests/support/temp_folder.h"

namespace nb_doc_requests_test {

constexpr int32_t kDefects = NBKindCode("dfct");
constexpr int32_t kTasks = NBKindCode("task");
constexpr int32_t kUsers = NBKindCode("user");
// Sent by the peer and looked for in the desktop recorder, so both sides of the check share one
// text.
constexpr char kProgressText[] = "Copying records";

// Built once, on first use, with the server messages registered, because Received decodes frames
// from the peer's side. The backend under test is given the client factory instead.
const CNBMessageFactory& PeerFactory() {
    static const CNBMessageFactory factory = [] {
        CNBMessageFactory f;
        RegisterServerMessages(f);
        return f;
    }();
    return factory;
}

// The peer's answer to one request; null answers a plain response.
using Answer = std::function<std::unique_ptr<CNBRequestResponse>(CNBRequest&)>;

// The request's frame as hex, for the peer's log.
std::string Hex(CNBRequest& request) {
    // The request writes itself into a fresh buffer, so the log holds a re-encoding of what the
    // peer decoded. Each byte gives two digits, high half first: 47 becomes 2 and 15, written
    // "2f".
    std::unique_ptr<CNBReqBuffer> buffer;
    request.GetReqBuffer(&buffer);
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (int32_t i = 0; i < buffer->GetLength(); ++i) {
        text += kDigits[buffer->GetData()[i] >> 4];
        text += kDigits[buffer->GetData()[i] & 15];
    }
    return text;
}

// Inverse of Hex: "2f" gives the byte 47. The bound i + 1 drops a lone last digit, an empty text
// gives no bytes, and std::stoi throws on a pair such as "zz".
std::string Unhex(const std::string& text) {
    std::string bytes;
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        bytes += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
    }
    return bytes;
}

// Answers are made in the peer, from the request they answer.
template <class Response>
std::unique_ptr<Response> Reply(CNBRequest& request) {
    // The caller picks the response type and sets status, text and payload on the returned object,
    // after the header has been taken over from the request.
    auto response = std::make_unique<Response>(request);
    response->CopyHeaderFrom(request);
    return response;
}

using CTestDocument = CNBPlainTestDocument;

// Builds an id list in the given order, duplicates and -1 included. The cast through uint32_t
// keeps -1 as 0xFFFFFFFF instead of sign-extending it should ListValue be wider. In calls written
// Ids({...}).get() the array lives only until the end of that statement, so the pointer must not
// be kept.
std::unique_ptr<CAdvDynamicArray> Ids(std::initializer_list<int32_t> ids) {
    auto array = std::make_unique<CAdvDynamicArray>(4);
    for (const int32_t id : ids) {
        array->AppendItem(static_cast<ListValue>(static_cast<uint32_t>(id)));
    }
    return array;
}

// Array positions run from 1 to GetCount(). A null array gives an empty vector, so a check against
// an empty list can't tell null from empty.
std::vector<int32_t> Values(const CAdvDynamicArray* array) {
    std::vector<int32_t> values;
    for (ArrayIndexT i = 1; array != nullptr && i <= array->GetCount(); ++i) {
        values.push_back(array->GetValue(i));
    }
    return values;
}

// Replaces earlier contents. The stream is a temporary, so the file is flushed and closed before
// the function returns and its size can be read straight away.
void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Binary mode keeps line ends as they are. A file that can't be opened reads as an empty string,
// the same as an empty file.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Counts direct entries, subfolders included, without descending. The folder has to exist, since
// directory_iterator throws otherwise.
size_t FilesIn(const std::string& folder) {
    size_t n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        (void)entry;
        ++n;
    }
    return n;
}

// Gives each test its own folder, peer and recorders. SetUp does not connect: a test first
// prepares its answers and then calls Start, and may call it again once it has taken the previous
// connection down.
class DocRequestsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Made before anything connects, because Start hands this path to the socket and FilesIn
        // needs an existing folder.
        std::filesystem::create_directory(m_folder.Root() + "/received");
        m_strReceived = m_folder.Root() + "/received";
    }
    void TearDown() override {
        // The document was built on a raw pointer to the backend, so it goes first. The backend is
        // null if Start never got that far. The import test has already taken everything down by
        // itself, so after it Disconnect and Stop run a second time, and Stop must still return
        // true.
        m_pDocument.reset();
        if (m_pBackend) {
            m_pBackend->Disconnect();
        }
        EXPECT_TRUE(m_peer.Stop());
    }

    // A peer answering with the function (after a progress message when
    // asked), and the document logged on to it. Each request but the logon
    // is noted whole.
    void Start(Answer answer = {}, bool progressFirst = false) {
        // The handler outlives this call, so it holds copies of the answer function and the flag.
        ASSERT_TRUE(m_peer.Start(
            [answer, progressFirst](CNBRequest& request, const CNBScriptedPeer::Note& note) {
                CNBScriptedPeer::Reply reply;
                // Returns before the note below, which keeps the logon out of the log:
                // Received().size() then counts just what the document sent.
                if (request.GetType() == kMsgTypeLogon) {
                    return reply;
                }
                // Noted before the answer is made, so the request is on record whatever the answer
                // function does.
                note(Hex(request));
                if (progressFirst) {
                    auto progress = std::make_unique<CNBRequestStatusResponse>(request);
                    progress->SetMessageText(kProgressText);
                    reply.m_messages.push_back(std::move(progress));
                }
                std::unique_ptr<CNBRequest> response;
                if (answer) {
                    response = answer(request);
                }
                // Reached both when no function was given and when the function returned null, so
                // a test only has to write the answers it cares about.
                if (!response) {
                    response = NBDefaultReply(request);
                }
                // Sizes a file section from the file on disk.
                response->Validate();
                reply.m_messages.push_back(std::move(response));
                return reply;
            }));
        m_pBackend = std::make_unique<CNBBackendServer>(&GetClientMessageFactory());
        ASSERT_TRUE(m_pBackend->Init(true));
        ASSERT_TRUE(m_pBackend->Connect("127.0.0.1", m_peer.GetPort()));
        // Needs the socket that Connect made, and has to come before the first request that can
        // bring back a file, or downloads would not land where FilesIn looks.
        m_pBackend->GetSocket()->SetTempFolder(m_strReceived.c_str());
        CNBRequestLogon logon;
        std::unique_ptr<CNBRequest> response;
        ASSERT_TRUE(m_pBackend->TransactDefault(&logon, response));
        ASSERT_TRUE(m_pBackend->IsLoggedOn());
        // Built last, on a backend that is already logged on, so the requests the tests count come
        // from their own calls.
        m_pDocument = std::make_unique<CTestDocument>(m_pBackend.get());
    }

    // What the peer read, decoded.
    std::vector<std::unique_ptr<CNBRequest>> Received() const {
        std::vector<std::unique_ptr<CNBRequest>> requests;
        for (const std::string& line : m_peer.Received()) {
            // rfind with position 0 is a starts-with test. Lines with another prefix are skipped,
            // and substr(2) cuts the two prefix characters off the hex.
            if (line.rfind("> ", 0) != 0) {
                continue;
            }
            const std::string bytes = Unhex(line.substr(2));
            CNBReqBuffer buffer;
            buffer.LoadReceived(bytes.data(), static_cast<int32_t>(bytes.size()));
            // The factory picks the concrete class from the frame, which is what lets the tests
            // identify a request with dynamic_cast. The whole log is decoded anew on each call, so
            // the results are independent objects owned by the caller.
            requests.push_back(PeerFactory().CreateServerMessage(buffer));
        }
        return requests;
    }

    // The last request the peer read.
    template <class Request>
    Request& Last() {
        // Kept in the member so that the returned reference outlives this call. It is valid until
        // m_received is next assigned, which another call to Last does.
        m_received = Received();
        if (m_received.empty()) {
            // Throws because the ASSERT macros return without a value and can't be used in a
            // function that returns a reference. GoogleTest reports the exception as a failure of
            // the test.
            throw std::runtime_error("nothing received");
        }
        auto* request = dynamic_cast<Request*>(m_received.back().get());
        EXPECT_NE(request, nullptr) << "type " << m_received.back()->GetType();
        if (request == nullptr) {
            throw std::runtime_error("another type");
        }
        return *request;
    }

    NBTempFolder m_folder;
    std::string m_strReceived;
    CNBScriptedPeer m_peer;
    std::unique_ptr<CNBBackendServer> m_pBackend;
    std::unique_ptr<CTestDocument> m_pDocument;
    // Owns the messages behind the reference returned by Last and behind the upload pointer in the
    // hand-over test.
    std::vector<std::unique_ptr<CNBRequest>> m_received;
    CNBMessageBoxRecorder m_boxes;
    CNBDesktopRecorder m_desktop;
};

// Makes fifteen calls, one request each. The checks find a request by its position, so at(i)
// follows the order of the calls, and adding or moving a call shifts every later index.
TEST_F(DocRequestsTest, EachRequestCarriesWhatItWasGivenAndListsLeaveOutMinusOne) {
    Start();
    CTestDocument& doc = *m_pDocument;
    const CElectronicSignature signature;

    // The -1 stands in the middle here and at the start or end in later calls, so the filter is
    // checked at each position. The ids that remain keep their order: {5, -1, 7} arrives as {5,
    // 7}.
    doc.DeleteRecords(kDefects, Ids({5, -1, 7}).get(), &signature);
    doc.DuplicateRecords(kUsers, Ids({-1, 8}).get(), nullptr);
    doc.ChangeActivation(kUsers, Ids({-1, 3}).get(), 2);
    doc.SendEmail(Ids({4, -1}).get(), "Subject", "Body");
    doc.GetItemList(NBKindCode("prio"), Ids({-1, 2}).get());
    auto reports = Ids({11, -1, 12});
    doc.FilterReportListByHiddenFields(*reports);
    // The second number of a column decides whether its field is sent: 101 and 103 carry 1 and
    // arrive, 102 carries 0 and is left out.
    const CHVDoc::CNBExportColumn columns[] = {{101, 1}, {102, 0}, {103, 1}};
    doc.GetExportRecordList(kDefects, 3, columns, Ids({-1, 9}).get());
    doc.TimeoutSessions(*Ids({1}), *Ids({2, 3}), nullptr, nullptr);
    doc.UnlockItem(kDefects, 17);
    // Null output pointers mean the caller does not want those results. The request must go out
    // all the same.
    doc.GetCustomFieldDefinitions(kDefects, nullptr, nullptr, nullptr);
    doc.GetRequiredFieldDefaults(kDefects, nullptr);
    const CNBFieldDefinitionListEditObj definitions;
    doc.SaveRequiredFieldDefaults(definitions);
    doc.SaveCustomFieldDefinitions(definitions, 4);
    doc.GetListValues(NBKindCode("sevr"), nullptr, nullptr);
    const CFieldItemNameEditObjList values(NBKindCode("sevr"), 0);
    doc.SaveListValues(values);

    const auto received = Received();
    ASSERT_EQ(received.size(), 15u);
    auto at = [&](size_t i) { return received[i].get(); };

    auto* deleted = dynamic_cast<CNBRequestDeleteRecords*>(at(0));
    ASSERT_NE(deleted, nullptr);
    EXPECT_EQ(deleted->GetKind(), kDefects);
    EXPECT_EQ(Values(&deleted->GetIds()), (std::vector<int32_t>{5, 7}));
    // The signature passed to the call travels with the request. The duplicate request below was
    // given null and must arrive with none.
    EXPECT_NE(deleted->GetSignature(), nullptr);

    auto* duplicated = dynamic_cast<CNBRequestDuplicateRecords*>(at(1));
    ASSERT_NE(duplicated, nullptr);
    EXPECT_EQ(Values(&duplicated->GetIds()), std::vector<int32_t>{8});
    EXPECT_EQ(duplicated->GetSignature(), nullptr);

    auto* activation = dynamic_cast<CNBRequestChangeActivation*>(at(2));
    ASSERT_NE(activation, nullptr);
    EXPECT_EQ(activation->m_nKind, kUsers);
    EXPECT_EQ(activation->m_nActivation, 2);
    EXPECT_EQ(Values(&activation->m_ids), std::vector<int32_t>{3});

    auto* mail = dynamic_cast<CNBRequestSendEmail*>(at(3));
    ASSERT_NE(mail, nullptr);
    EXPECT_EQ(Values(&mail->GetUserIds()), std::vector<int32_t>{4});
    EXPECT_STREQ(mail->GetSubject().GetText(), "Subject");
    EXPECT_STREQ(mail->GetBody().GetText(), "Body");

    auto* items = dynamic_cast<CNBRequestGetItemToZazizList*>(at(4));
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(items->GetKind(), NBKindCode("prio"));
    EXPECT_EQ(Values(&items->GetIds()), std::vector<int32_t>{2});

    auto* filter = dynamic_cast<CNBRequestFilterReportListByHiddenFields*>(at(5));
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(Values(filter->m_reportIds.Get()), (std::vector<int32_t>{11, 12}));

    // The export list alone keeps -1.
    auto* exported = dynamic_cast<CNBRequestGetExportRecordList*>(at(6));
    ASSERT_NE(exported, nullptr);
    EXPECT_EQ(exported->GetKind(), kDefects);
    EXPECT_EQ(Values(&exported->GetFieldIds()), (std::vector<int32_t>{101, 103}));
    EXPECT_EQ(Values(&exported->GetIds()), (std::vector<int32_t>{-1, 9}));

    auto* timeout = dynamic_cast<CNBRequestTimeoutSessions*>(at(7));
    ASSERT_NE(timeout, nullptr);
    // The two lists have different lengths and ids, so swapping them on the way would show.
    EXPECT_EQ(Values(&timeout->GetWebSessionIds()), std::vector<int32_t>{1});
    EXPECT_EQ(Values(&timeout->GetOtherSessionIds()), (std::vector<int32_t>{2, 3}));

    auto* unlock = dynamic_cast<CNBRequestUnlockItemToZaziz*>(at(8));
    ASSERT_NE(unlock, nullptr);
    EXPECT_EQ(unlock->GetRecordType(), kDefects);
    EXPECT_EQ(unlock->GetRecordId(), 17);

    auto* customFields = dynamic_cast<CNBRequestGetCustomFieldDefinitionEditObjList*>(at(9));
    ASSERT_NE(customFields, nullptr);
    EXPECT_EQ(customFields->GetRecordType(), kDefects);

    auto* required = dynamic_cast<CNBRequestGetFieldDefListForReqFldsDefValsEdit*>(at(10));
    ASSERT_NE(required, nullptr);
    EXPECT_EQ(required->m_nValue, kDefects);

    auto* saveRequired = dynamic_cast<CNBRequestSaveReqFldsDefValsEdit*>(at(11));
    ASSERT_NE(saveRequired, nullptr);
    // The call takes no flags argument, so the 2 is put in by the document itself.
    EXPECT_EQ(saveRequired->m_nSaveFlags, 2);
    // The definitions were only default-constructed, yet the request must still hold a list
    // object.
    EXPECT_TRUE(saveRequired->m_definitions.IsHeld());

    auto* saveCustom = dynamic_cast<CNBRequestSaveCustomFieldDefinitionEditObjList*>(at(12));
    ASSERT_NE(saveCustom, nullptr);
    // The 4 is the second argument of SaveCustomFieldDefinitions, passed through unchanged.
    EXPECT_EQ(saveCustom->m_nMainWindowCount, 4);
    EXPECT_TRUE(saveCustom->m_definitions.IsHeld());

    auto* listValues = dynamic_cast<CNBRequestGetFieldItemNameEditObjList*>(at(13));
    ASSERT_NE(listValues, nullptr);
    EXPECT_EQ(listValues->GetCode(), NBKindCode("sevr"));

    auto* saveValues = dynamic_cast<CNBRequestSaveFieldItemNameEditObjList*>(at(14));
    ASSERT_NE(saveValues, nullptr);
    EXPECT_EQ(saveValues->GetValues().GetCode(), NBKindCode("sevr"));
    EXPECT_NE(saveValues->GetValues().GetList(), nullptr);
    EXPECT_TRUE(m_boxes.Texts().empty());
}

// Covers the three ways a list can be without ids: nothing but -1, empty, and null. The peer is up
// and logged on throughout, so a request sent by mistake would appear in its log.
TEST_F(DocRequestsTest, ListsWithNoIdLeftSendNothing) {
    Start();
    CTestDocument& doc = *m_pDocument;
    const auto placeholderOnly = Ids({-1});
    const auto none = Ids({});
    const std::vector<const CAdvDynamicArray*> lists = {placeholderOnly.get(), none.get(), nullptr};
    for (const CAdvDynamicArray* ids : lists) {
        EXPECT_EQ(doc.GetItemList(kDefects, ids), nullptr);
        doc.DeleteRecords(kDefects, ids, nullptr);
        doc.DuplicateRecords(kDefects, ids, nullptr);
        doc.ChangeActivation(kUsers, ids, 1);
        doc.SendEmail(ids, "s", "b");
    }
    // Takes a reference, so there is no null or loop variant. With nothing to ask about, the
    // caller's list stays as it was, its -1 included, instead of being emptied.
    auto reports = Ids({-1});
    doc.FilterReportListByHiddenFields(*reports);
    EXPECT_EQ(Values(reports.get()), std::vector<int32_t>{-1});
    EXPECT_TRUE(Received().empty());
    EXPECT_TRUE(m_boxes.Texts().empty());
    EXPECT_TRUE(m_desktop.m_events.empty());
}

// Pins the limit from both sides: ten ids give no progress window, eleven give one. The kind
// selects the wording, and a kind without a wording of its own, here "xprt", falls back to
// "record(s)".
TEST_F(DocRequestsTest, DuplicatingMoreThanTenShowsProgressWithTheKindsText) {
    // The peer reports progress before each answer.
    Start({}, true);
    std::vector<int32_t> eleven;
    CAdvDynamicArray ten(4);
    CAdvDynamicArray elevenIds(4);
    for (int32_t id = 1; id <= 11; ++id) {
        if (id <= 10) {
            ten.AppendItem(static_cast<ListValue>(id));
        }
        elevenIds.AppendItem(static_cast<ListValue>(id));
    }
    struct Case {
        int32_t kind;
        const CAdvDynamicArray* ids;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {kDefects, &ten, {}},
        {kDefects, &elevenIds, {"progress: Duplicating defect(s)...", "progress closed"}},
        {kTasks, &elevenIds, {"progress: Duplicating task(s)...", "progress closed"}},
        {NBKindCode("xprt"), &elevenIds, {"progress: Duplicating record(s)...", "progress closed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.events.empty() ? "ten" : c.events.front());
        // The recorder gathers events across the loop, so each case starts from empty lists.
        m_desktop.m_events.clear();
        m_desktop.m_progressTexts.clear();
        m_pDocument->DuplicateRecords(c.kind, c.ids, nullptr);
        EXPECT_EQ(m_desktop.m_events, c.events);
        // The peer sends its progress text before every answer, the ten-id one included. Without a
        // progress window that text must be dropped and the answer still taken.
        EXPECT_EQ(m_desktop.m_progressTexts, c.events.empty()
                                                 ? std::vector<std::string>{}
                                                 : std::vector<std::string>{kProgressText});
        // The global must be null again after the call, so that later progress messages don't
        // reach a closed window.
        EXPECT_EQ(g_pProgressDialog, nullptr);
    }
    // One request for each of the four cases: eleven ids are not split into batches.
    EXPECT_EQ(Received().size(), 4u);
}

// The peer refuses everything with a nonzero status, using the plain response class and not the
// one each call would get on success. Every call must cope with that, show the text in one box and
// leave its outputs empty.
TEST_F(DocRequestsTest, AFailingAnswerShowsItsTextOnceAndHandsNothingOver) {
    Start([](CNBRequest& request) {
        auto response = Reply<CNBRequestResponse>(request);
        response->SetStatus(7);
        response->SetMessageText("Refused by the peer.");
        return response;
    });
    CTestDocument& doc = *m_pDocument;
    struct Case {
        const char* name;
        std::function<bool()> handsNothing;
    };
    const Case cases[] = {
        {"item list", [&] { return doc.GetItemList(kDefects, Ids({1}).get()) == nullptr; }},
        {"templates",
         [&] {
             std::unique_ptr<CRecordLock> lock;
             // Starts as true so that the check proves the call resets it. The custom fields case
             // does the same with changeable set to true and count set to 9.
             bool mapi = true;
             return doc.GetEmailTemplates(&lock, &mapi) == nullptr && lock == nullptr && !mapi;
         }},
        {"custom fields",
         [&] {
             bool changeable = true;
             int16_t count = 9;
             std::unique_ptr<CRecordLock> lock;
             return doc.GetCustomFieldDefinitions(kDefects, &changeable, &count, &lock) ==
                        nullptr &&
                    !changeable && count == 0 && lock == nullptr;
         }},
        {"sessions",
         [&] {
             std::unique_ptr<CNBDropdownData> web;
             std::unique_ptr<CNBDropdownData> other;
             return !doc.GetActiveSessions(&web, &other) && web == nullptr && other == nullptr;
         }},
        {"report filter",
         [&] {
             // On failure the list must keep both ids. Emptying it would look as if every report
             // had been filtered out.
             auto reports = Ids({3, 4});
             doc.FilterReportListByHiddenFields(*reports);
             return Values(reports.get()) == std::vector<int32_t>{3, 4};
         }},
        {"save", [&] { return !doc.SaveFieldRelationships(CRelationalFieldRecordList()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_boxes.Clear();
        EXPECT_TRUE(c.handsNothing());
        // An ASSERT, since the next lines read element 0. The box text is searched instead of
        // compared, so it may hold more than the peer's words.
        ASSERT_EQ(m_boxes.Boxes().size(), 1u);
        EXPECT_NE(m_boxes.Boxes()[0].text.find("Refused by the peer."), std::string::npos)
            << m_boxes.Boxes()[0].text;
        EXPECT_EQ(m_boxes.Boxes()[0].style, kMbOk | kMbIconExclamation);
    }
}

TEST_F(DocRequestsTest, WhatTheAnswerCarriesIsHandedOver) {
    // The return type is spelled out because the branches return pointers to different response
    // classes, which a deduced type would not allow. Types not listed return null and get the
    // default reply.
    Start([](CNBRequest& request) -> std::unique_ptr<CNBRequestResponse> {
        switch (request.GetType()) {
            case kMsgTypeGetEmailTemplateList: {
                auto response = Reply<CNBRequestGetEmailTemplateListResp>(request);
                response->SetLock(std::make_unique<CRecordLock>(0, kLockTypeEmailTemplates, 5, 77));
                response->SetUsesMAPI(true);
                return response;
            }
            case kMsgTypeGetActiveSessions: {
                auto response = Reply<CNBRequestGetActiveSessionsResp>(request);
                auto web = std::make_unique<CNBDropdownData>();
                // One web session against two others, so the counts below reveal lists handed over
                // the wrong way round.
                web->AddItemSorted(31, "web session");
                response->SetWebSessions(std::move(web));
                auto other = std::make_unique<CNBDropdownData>();
                other->AddItemSorted(32, "desktop session");
                other->AddItemSorted(33, "another");
                response->SetOtherSessions(std::move(other));
                return response;
            }
            case kMsgTypeGetFieldDisplayNameList: {
                auto response = Reply<CNBRequestGetFieldDisplayNameListResp>(request);
                // Carries labels but sets no lock, so the call must return the labels and leave
                // the caller's lock pointer null.
                response->m_labels.Own(std::make_unique<CFieldDisplayNameList>());
                return response;
            }
            case kMsgTypeFilterReportListByHiddenFields: {
                auto response = Reply<CNBRequestFilterReportListByHiddenFieldsResp>(request);
                auto ids = std::make_unique<CAdvDynamicArray>(4);
                ids->AppendItem(12);
                response->m_reportIds.Own(std::move(ids));
                return response;
            }
            case kMsgTypeArchiveFile: {
                auto response = Reply<CNBRequestArchiveFileResp>(request);
                response->GetArchiveName() = "00000042.dat";
                return response;
            }
            default:
                return nullptr;
        }
    });
    CTestDocument& doc = *m_pDocument;

    std::unique_ptr<CRecordLock> lock;
    bool mapi = false;
    std::unique_ptr<CEmailTemplateList> templates = doc.GetEmailTemplates(&lock, &mapi);
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(lock->GetSessionId(), 77);
    EXPECT_TRUE(mapi);

    std::unique_ptr<CNBDropdownData> web;
    std::unique_ptr<CNBDropdownData> other;
    ASSERT_TRUE(doc.GetActiveSessions(&web, &other));
    ASSERT_NE(web, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(web->GetCount(), 1);
    EXPECT_EQ(other->GetCount(), 2);

    std::unique_ptr<CRecordLock> labelsLock;
    EXPECT_NE(doc.GetFieldLabels(&labelsLock), nullptr);
    EXPECT_EQ(labelsLock, nullptr);

    // The answer keeps just 12, and the caller's own array is rewritten in place from {11, 12} to
    // {12}.
    auto reports = Ids({11, 12});
    doc.FilterReportListByHiddenFields(*reports);
    EXPECT_EQ(Values(reports.get()), std::vector<int32_t>{12});

    const std::string local = m_folder.Root() + "/crash.log";
    WriteFile(local, "log lines");
    CFileAttachment attachment(local.c_str());
    attachment.SetLocalPath(local.c_str());
    EXPECT_TRUE(doc.ArchiveFile(attachment));
    // The name chosen by the peer is written back into the attachment that was passed in.
    EXPECT_STREQ(attachment.GetArchiveFile().GetText(), "00000042.dat");
    // Stored in the member because upload points into it. A temporary vector would be gone at the
    // end of the next statement.
    m_received = Received();
    auto* upload = dynamic_cast<CNBRequestArchiveFile*>(m_received.back().get());
    ASSERT_NE(upload, nullptr);
    // Nine is the length of "log lines", so the transfer was sized from the file on disk.
    EXPECT_EQ(upload->GetTransfer().GetByteCount(), 9);
    EXPECT_TRUE(m_boxes.Texts().empty());
}

// The peer answers 54 and 122 with a file, 120 with the message text it is given.
Answer FileAnswers(const std::string& served, const std::string& importMessage, uint8_t status) {
    // Captures by value, since the function is called long after the arguments are gone.
    return [served, importMessage,
            status](CNBRequest& request) -> std::unique_ptr<CNBRequestResponse> {
        std::unique_ptr<CNBRequestFileTransferResponse> response;
        if (request.GetType() == kMsgTypeRetrieveArchivedFile) {
            response = Reply<CNBRequestRetrieveArchivedFileResp>(request);
        } else if (request.GetType() == kMsgTypeExportRecords) {
            response = Reply<CNBRequestExportRecordsResp>(request);
        } else {
            auto plain = Reply<CNBRequestResponse>(request);
            plain->SetMessageText(importMessage.c_str());
            plain->SetStatus(status);
            return plain;
        }
        // The file is attached whatever the status, so a failing answer still delivers bytes that
        // the client has to clear away.
        response->GetTransfer().SetPath(served.c_str());
        response->SetStatus(status);
        return response;
    };
}

TEST_F(DocRequestsTest, AReceivedFileIsCopiedOrHandedOnAndNeverLeftBehind) {
    const std::string served = m_folder.Root() + "/served.xml";
    WriteFile(served, "<export/>");
    Start(FileAnswers(served, "", 0));
    CTestDocument& doc = *m_pDocument;
    const auto kinds = Ids({kDefects});

    const std::string target = m_folder.Root() + "/out.xml";
    // Longer than the nine bytes of "<export/>", so a copy that did not truncate the target would
    // leave a tail of old text.
    WriteFile(target, "old contents, longer than the new");
    doc.ExportRecordsToXML(true, true, target.c_str(), kinds.get(), Ids({4}).get());
    EXPECT_EQ(ReadFile(target), "<export/>");
    EXPECT_TRUE(m_boxes.Texts().empty());
    EXPECT_EQ(FilesIn(m_strReceived), 0u);
    {
        auto& request = Last<CNBRequestExportRecords>();
        EXPECT_TRUE(request.GetSelectedOnly());
        EXPECT_EQ(request.GetExportOption(), 1);
        EXPECT_EQ(Values(request.GetTables()), std::vector<int32_t>{kDefects});
        EXPECT_EQ(Values(request.GetIds()), std::vector<int32_t>{4});
    }

    // The target's folder does not exist, so the request succeeds and the local copy fails. The
    // user is told, and the received file must be removed on this path too.
    doc.ExportRecordsToXML(false, false, (m_folder.Root() + "/missing/out.xml").c_str(),
                           kinds.get(), nullptr);
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{"Failure to save XML file."});
    EXPECT_EQ(FilesIn(m_strReceived), 0u);

    m_boxes.Clear();
    // A blank name is caught before anything is sent, so the count below stays at the two earlier
    // exports.
    doc.ExportRecordsToXML(false, false, "", kinds.get(), nullptr);
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{"XML file name is blank."});
    EXPECT_EQ(Received().size(), 2u);

    // The downloaded archive file is the attachment's from here.
    m_boxes.Clear();
    CFileAttachment attachment;
    attachment.SetArchiveFile("00000042.dat");
    EXPECT_TRUE(doc.RetrieveArchivedFile(attachment));
    const std::string retrieved = attachment.GetRetrievedPath().GetText();
    // The retrieved file stays in the receive folder and its path is handed over without a copy.
    // Nothing else removes it here, so the test does so at the end.
    EXPECT_EQ(retrieved.rfind(m_strReceived, 0), 0u) << retrieved;
    EXPECT_EQ(ReadFile(retrieved), "<export/>");
    EXPECT_TRUE(m_boxes.Texts().empty());
    std::filesystem::remove(retrieved);
}

// Answers with status 6 and a file at once. Retrieving an archived file reports failure by its
// return value alone, while the export below shows one box for the same status. Both must leave
// the receive folder empty.
TEST_F(DocRequestsTest, AFailedDownloadIsQuietAndItsFileRemoved) {
    const std::string served = m_folder.Root() + "/served.dat";
    WriteFile(served, "bytes");
    Start(FileAnswers(served, "", 6));
    CFileAttachment attachment;
    attachment.SetArchiveFile("00000042.dat");
    // An old path is planted to prove that a failed retrieval clears it, so a caller can't open a
    // file from an earlier attempt.
    attachment.SetRetrievedPath("/stale/path");
    EXPECT_FALSE(m_pDocument->RetrieveArchivedFile(attachment));
    EXPECT_TRUE(attachment.GetRetrievedPath().IsEmpty());
    EXPECT_TRUE(m_boxes.Texts().empty());
    EXPECT_EQ(FilesIn(m_strReceived), 0u);
    EXPECT_STREQ(Last<CNBRequestRetrieveArchivedFile>().m_strText.GetText(), "00000042.dat");

    m_pDocument->ExportRecordsToXML(false, false, (m_folder.Root() + "/out.xml").c_str(), nullptr,
                                    nullptr);
    EXPECT_EQ(m_boxes.Texts().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(m_folder.Root() + "/out.xml"));
    EXPECT_EQ(FilesIn(m_strReceived), 0u);
}

// Records import messages instead of showing them. The object is never passed to the document:
// constructing it is enough for the messages to arrive here.
class CImportApp : public CHVWinAppBase {
public:
    using CHVWinAppBase::CHVWinAppBase;
    void ShowImportMessages(const CNBString& text) override { m_shown.push_back(text.GetText()); }
    std::vector<std::string> m_shown;
};

// An empty message from the peer means success and gives an information box. Any text goes to the
// application and gives no box. The validateOnly flag picks the success wording and the progress
// title.
TEST_F(DocRequestsTest, AnImportShowsTheSuccessTextOrHandsTheMessagesToTheApplication) {
    const std::string file = m_folder.Root() + "/issues.xml";
    WriteFile(file, "<issues/>");
    struct Case {
        const char* message;
        bool validateOnly;
        std::vector<std::string> boxes;
        bool shown;
        const char* progress;
    };
    const Case cases[] = {
        {"",
         true,
         {"Validation completed successfully without any warnings or errors."},
         false,
         "progress: Validating XML File..."},
        {"",
         false,
         {"XML Import completed successfully without any warnings or errors."},
         false,
         "progress: Importing XML File..."},
        {"Line 3: unknown %DFLS_L%.", false, {}, true, "progress: Importing XML File..."},
    };
    // Its key store is rooted in the test's folder. One application serves all rounds, so m_shown
    // is cleared in each.
    CImportApp app("Test", CNBKeyStore(NBRegHive::kUser, m_folder.Root()),
                   "SOFTWARE\\Test\\Client");
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // The peer's answer is fixed when it starts, so each message needs a new peer, connection
        // and document.
        Start(FileAnswers(file, c.message, 0));
        m_boxes.Clear();
        m_desktop.m_events.clear();
        app.m_shown.clear();
        const CElectronicSignature signature;
        m_pDocument->ImportXMLFile(file.c_str(), true, false, c.validateOnly,
                                   c.validateOnly ? nullptr : &signature);
        EXPECT_EQ(m_boxes.Texts(), c.boxes);
        if (!c.boxes.empty()) {
            EXPECT_EQ(m_boxes.Boxes()[0].style, kMbOk | kMbIconInformation);
        }
        ASSERT_EQ(app.m_shown.size(), c.shown ? 1u : 0u);
        if (c.shown) {
            // Shown once, through the application, its labels expanded.
            EXPECT_EQ(app.m_shown[0].find('%'), std::string::npos) << app.m_shown[0];
            EXPECT_EQ(app.m_shown[0].rfind("Line 3: unknown ", 0), 0u);
        }
        EXPECT_EQ(m_desktop.m_events, (std::vector<std::string>{c.progress, "progress closed"}));
        auto& request = Last<CNBRequestImportXMLFile>();
        // The caption is the bare file name, without its folder, and the 9 bytes below are the
        // length of "<issues/>".
        EXPECT_STREQ(request.GetTransfer().GetCaption().GetText(), "issues.xml");
        EXPECT_EQ(request.GetTransfer().GetByteCount(), 9);
        EXPECT_EQ(request.GetValidateOnly(), c.validateOnly);
        EXPECT_EQ(request.GetFirstOption(), 1);
        EXPECT_EQ(request.GetSecondOption(), 0);
        EXPECT_EQ(request.GetSignature() != nullptr, !c.validateOnly);
        // Same order as TearDown, document before connection before peer, so the next round can
        // call Start again.
        m_pDocument.reset();
        m_pBackend->Disconnect();
        m_peer.Stop();
        ++n;
    }
    EXPECT_EQ(n, 3);
}

TEST_F(DocRequestsTest, AnImportWhoseFileCannotGoWholeIsNotSent) {
    Start();
    // Sparse: longer than a transfer's int32 count, with no bytes on disk.
    const std::string huge = m_folder.Root() + "/huge.xml";
    // WriteFile goes first because resize_file needs an existing file; the comma then yields the
    // path. The size is 2147483648 + 16 = 2147483664, just past the int32 maximum of 2147483647.
    std::filesystem::resize_file((WriteFile(huge, ""), huge), (int64_t{1} << 31) + 16);
    m_pDocument->ImportXMLFile(huge.c_str(), false, true, false, nullptr);
    m_pDocument->ImportXMLFile("", false, true, false, nullptr);
    // Two calls but one box between them. Neither opens a progress window nor reaches the peer.
    EXPECT_EQ(m_boxes.Texts(),
              std::vector<std::string>{"Couldn't validate server request. Please contact Halvorn "
                                       "Software, Inc."});
    EXPECT_TRUE(m_desktop.m_events.empty());
    EXPECT_TRUE(Received().empty());
}

}  // namespace nb_doc_requests_test
