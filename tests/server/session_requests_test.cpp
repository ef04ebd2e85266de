// The issue-editing extras, attachments and archive files, filters and
// finds, list settings and bulk changes answered over loopback by the issue
// server as make run starts it: one table of cases, each a fresh logon of
// the Administrator that sets up what it needs (an issue loaded for editing,
// a filter opened, a selection), sends one request and looks at the status
// and the body of the answer.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/adv_dynamic_array.h"
#include "common/files/fs_helpers.h"
#include "common/files/nb_file.h"
#include "messages/bulk/bulk_messages.h"
#include "messages/edit/issue_edit_messages.h"
#include "messages/events/event_entry_messages.h"
#include "messages/fields/custom_field_messages.h"
#include "messages/fields/field_default_messages.h"
#include "messages/files/archive_file_messages.h"
#include "messages/files/attachment_messages.h"
#include "messages/files/report_file_messages.h"
#include "messages/find/filter_messages.h"
#include "messages/hyperlinks/hyperlink_messages.h"
#include "messages/items/item_messages.h"
#include "messages/links/link_messages.h"
#include "messages/lists/item_list_messages.h"
#include "messages/lists/record_list_messages.h"
#include "messages/lists/record_maintenance_messages.h"
#include "messages/lookup/lookup_messages.h"
#include "messages/mail/mail_messages.h"
#include "messages/message_texts.h"
#include "messages/numbering/numbering_messages.h"
#include "messages/options/option_messages.h"
#include "messages/relations/relation_messages.h"
#include "messages/reports/report_messages.h"
#include "messages/session/logon_messages.h"
#include "messages/session/session_messages.h"
#include "messages/settings/preference_messages.h"
#include "messages/users/user_messages.h"
#include "messages/workflow/workflow_messages.h"
#include "model/bulk/bulk_field_change.h"
#include "model/items/record_lock.h"
#include "model/links/link_definition.h"
#include "model/lookup/nb_lookup.h"
#include "model/reports/data/list_report_data.h"
#include "model/reports/report.h"
#include "model/users/display_settings.h"
#include "tests/server/request_table.h"
#include "tests/server/session_suite.h"
#include "tests/support/temp_folder.h"

namespace nb_session_requests_test {

using namespace nb_record_road_client;

// The ids the table must send, every one.
const std::set<int16_t> kServedHere = {10,  13,  16,  20,  22,  23,  25,  30,  36,  37,
                                       38,  50,  51,  52,  53,  54,  57,  64,  107, 111,
                                       112, 113, 114, 115, 116, 117, 118, 124, 160, 181,
                                       182, 199, 200, 201, 210, 245, 247, 248, 259};
// Diagrams, links and issue hyperlinks.
const std::set<int16_t> kServedByLinks = {260, 273, 275, 276, 340, 341, 342, 343,
                                          344, 345, 346, 347, 348, 349, 352};
// Custom field definitions.
const std::set<int16_t> kServedByCustomFields = {99,  100, 163, 164, 165, 166,
                                                 167, 168, 239, 240, 241};
// Required fields, defaults and field relationships.
const std::set<int16_t> kServedByRelationships = {127, 128, 133, 134, 135, 136, 137, 138, 139,
                                                  140, 141, 142, 143, 159, 161, 215, 216};
// Value lists, pop-up list editing and labels.
const std::set<int16_t> kServedByValueLists = {65,  66,  151, 152, 153, 154, 155,
                                               156, 157, 158, 176, 177, 178, 179};
// Session administration, mail to users, import and export.
const std::set<int16_t> kServedByAdministration = {93, 94, 95, 102, 104, 105, 122, 292};
// Running reports and handing out their files.
const std::set<int16_t> kServedByReportRuns = {42, 71, 108, 195, 196, 198};
// Report definitions, release notes and the help-desk report.
const std::set<int16_t> kServedByReportEdits = {39, 40, 41, 125, 162, 169};
constexpr int32_t kDescriptionField = 54;
// The text holds a CR LF pair and a zero byte in its middle, so a transfer that rewrites line ends
// or stops at a zero changes it. Its length has to come from sizeof less 1 for the closing zero:
// 31 - 1 = 30 bytes. A length taken with strlen would end before the inner zero, at 18.
constexpr char kUploadBytes[] = "attachment bytes\r\n\0 and a zero";

// The issues and the upload file are made once and shared by the whole table, while each case logs
// on afresh. The cases run in one process against one project, so whatever a case stores stays
// there for the later ones; checks that count issues or links have to allow for that.
class SessionRequestsTest : public NBSessionSuite {
protected:
    // gtest runs this static hook once before the first test of the suite. It hides the hook of
    // the same name in the base class, so the base has to be called by hand, and first, since the
    // state of the servers is asked right after it.
    static void SetUpTestSuite() {
        NBSessionSuite::SetUpTestSuite();
        // With no servers nothing can be set up: s_bReady keeps its false and the assertion in
        // SetUp then fails the tests one by one, instead of a logon being tried here.
        if (!Servers().IsRunning()) {
            return;
        }
        std::unique_ptr<CClient> admin = LogOnAdmin();
        s_summaries = {Unique("table first "), Unique("table second "), Unique("table third ")};
        // The chain runs from left to right and stops at the first failure: issues are added only
        // after a good logon, and the log-off happens only once they are in. s_bReady is therefore
        // true only when all three steps went well, and s_ids can then be relied on.
        s_bReady = !admin->Failed() && AddIssues(*admin, s_summaries, s_ids) && admin->LogOff();
        // Read after the chain, while the client still exists, so that SetUp can print the reason
        // with every test that fails for it.
        s_strSetUpFailure = admin->Failure();
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete on disk before a case uploads it. Binary mode keeps the CR LF and the zero as
        // they are, and the count leaves out the terminating zero.
        std::ofstream(s_files.Path("upload.txt"), std::ios::binary)
            .write(kUploadBytes, sizeof kUploadBytes - 1);
    }
    // A fatal failure in SetUp keeps gtest from running the test body, so no case runs with an
    // empty s_ids and indexes past its end.
    void SetUp() override {
        NBSessionSuite::SetUp();
        ASSERT_TRUE(s_bReady) << s_strSetUpFailure;
    }

public:
    // These members are public and static because the free helpers and the lambdas of the table,
    // which have no fixture object, read them. The two vectors run in parallel: the issue with
    // summary s_summaries[i] has the record id s_ids[i], and cases look for one by searching for
    // the other.
    static inline std::vector<std::string> s_summaries;
    static inline std::vector<int32_t> s_ids;
    // False until the set-up has gone through to its end, so leaving SetUpTestSuite early counts
    // as a failed set-up without further code.
    static inline bool s_bReady = false;
    static inline std::string s_strSetUpFailure;
    // Holds upload.txt and is also the folder that the table's test gives to the client's socket
    // for files it receives. As a static it outlives the single tests, so the paths stay valid for
    // the whole run.
    static inline NBTempFolder s_files;
};

// ---------------------------------------------------------------- set-ups

// The issue of the suite, loaded for editing (8).
bool LoadIssue(CClient& client, int32_t id) {
    // The answer itself is dropped. What callers need is the edit it leaves in the server's
    // session: the later requests of the same client for attachments, events and the notify list
    // work on that edited issue and are refused with 7 when it is not there.
    CNBRequestLoadEditDefect load;
    load.m_nRecordId = id;
    load.m_nMode = kItemWindowEdit;
    std::unique_ptr<CNBRequest> answer;
    return client.Ask(load, answer, "load issue for editing");
}

// The user's own record loaded for editing with its display settings (11).
bool LoadOwnUser(CClient& client) {
    CNBRequestLoadEditUser load;
    // The id comes from the client's own logon, so the case edits the record of the user it is
    // logged on as. Both preference requests, 259 and 36, need this edit first and answer 7
    // without it.
    load.m_nRecordId = client.GetUserId();
    load.m_nMode = kLoadEditEdit;
    load.m_bIncludeDisplayInfo = true;
    std::unique_ptr<CNBRequest> answer;
    return client.Ask(load, answer, "load own user for editing");
}

// The user's own security group loaded for editing (12).
bool LoadOwnGroup(CClient& client) {
    std::unique_ptr<CNBRequest> answer;
    // The group is not known to the client, so the user's record is fetched first and its group id
    // taken from it. A record of another class and no record both end up as null here.
    const auto* me =
        dynamic_cast<const CUser*>(client.GetRecord(kItemKindUser, client.GetUserId(), answer));
    if (me == nullptr) {
        return false;
    }
    CNBRequestLoadEditUserGroup load;
    // The group id is copied into the request before the Ask below reuses answer, through which
    // the user record was fetched. With the order reversed, me could point to a record that is
    // gone.
    load.m_nRecordId = me->GetGroupId();
    load.m_nMode = kLoadEditEdit;
    return client.Ask(load, answer, "load own group for editing");
}

// A new filter opened in the editing slot (38, add mode): record id -1.
bool OpenNewFilter(CClient& client) {
    // The filter stays open in the session, and the requests that follow (112, 113, 114) name it
    // by the same -1. A case that leaves this call out has no such filter to name.
    CNBRequestLoadEditFilter load;
    load.m_nFilterId = -1;
    load.m_nMode = kFilterModeAdd;
    std::unique_ptr<CNBRequest> answer;
    return client.Ask(load, answer, "open a new filter");
}

// A quick find (37) on the summary: the find filter exists afterwards.
bool FindSummary(CClient& client, const std::string& text) {
    // The find filter stays with the session after the answer. Cases call this first when their
    // request works on that filter: without it 115 is answered with 16 and 117 with 7, as the
    // cases next to them show.
    CNBRequestFindDefects find;
    find.m_nFindKind = 1;
    find.m_strText = text.c_str();
    std::unique_ptr<CNBRequest> answer;
    return client.Ask(find, answer, "quick find");
}

// The file uploaded to the archive (53); its archive name, empty on failure.
std::string Archive(CClient& client, const std::string& path) {
    CNBRequestArchiveFile upload;
    upload.GetTransfer().SetPath(path.c_str());
    std::unique_ptr<CNBRequest> answer;
    if (!client.Ask(upload, answer, "archive a file")) {
        return {};
    }
    // An answer of another class gives the same empty name as a refused upload, so callers have a
    // single failure value to deal with.
    auto* named = dynamic_cast<CNBRequestArchiveFileResp*>(answer.get());
    return named != nullptr ? named->GetArchiveName().GetText() : std::string();
}

// The bytes of the file a download answer brought.
std::string ReceivedBytes(CNBRequest& answer) {
    // The bytes are read back from the file on disk that the answer names, not from memory, so
    // what is compared has gone through the whole transfer, including the writing of the received
    // file.
    auto* download = dynamic_cast<CNBDownloadFileResponse*>(&answer);
    if (download == nullptr || download->GetTransfer().GetFile() == nullptr) {
        // A text of its own instead of an empty string keeps "no file came" apart from "an empty
        // file came". The cases for refused exports and downloads compare with exactly this text.
        return "<no file>";
    }
    return ReadWholeFile(download->GetTransfer().GetFile()->GetPathText());
}

// The length is given because a string built from the pointer alone would stop at the inner zero
// and hold 18 bytes instead of 30. A comparison with it would then miss a file cut off at the
// zero.
const std::string kUpload(kUploadBytes, sizeof kUploadBytes - 1);

// Gives null when the answer is of another class, which is why the checks assert on the pointer
// before they use it. The result points into the answer and owns nothing: it is good only as long
// as the answer is kept and not refilled by another request.
template <class T>
T* As(CNBRequest& answer) {
    return dynamic_cast<T*>(&answer);
}

// Null gives an empty vector, so a missing array and an empty one look alike to the caller. The
// order of the array is kept, which lets a comparison with a vector check the order as well as the
// ids.
std::vector<int32_t> IdsOf(const CAdvDynamicArray* ids) {
    std::vector<int32_t> out;
    // These arrays count from 1 up to and including GetCount(): with two entries, 1 and 2 are
    // read. The null test stands first in the condition, so the count is not asked of a null
    // pointer.
    for (ArrayIndexT i = 1; ids != nullptr && i <= ids->GetCount(); ++i) {
        out.push_back(ids->GetValue(i));
    }
    return out;
}

// A new link of the suite's issues opened (343); with related, the link
// takes the project's "Related Defects" definition (344).
bool OpenNewLink(CClient& client, std::vector<int32_t> ids, bool related) {
    // The link is put together in the session in steps and is not stored by this function: 343
    // opens it with its issues, 344 gives it a definition. It is for the caller to store it with
    // 345, drop it with 346 or change it further.
    CNBRequestLoadEditLink load;
    load.m_nMode = kLinkEditNew;
    for (int32_t id : ids) {
        // The order of the ids is the order of the issues in the open link. The case that moves an
        // issue down counts on the first id given being the upper one.
        load.m_issueIds.AppendItem(id);
    }
    std::unique_ptr<CNBRequest> answer;
    if (!client.Ask(load, answer, "open a new link")) {
        return false;
    }
    // Cases that only move, add or cancel stop here and save themselves the lookup. The callers
    // that go on to store the link ask for the definition.
    if (!related) {
        return true;
    }
    // The definitions come with the project's lookup (56).
    CNBRequestGetLookupObject get;
    if (!client.Ask(get, answer, "the lookup")) {
        return false;
    }
    // The lookup and its definitions are reached through answer, so answer has to stay untouched
    // until the wanted id has been copied out in the loop below. The next Ask, which reuses it,
    // comes after that.
    auto* lookup = As<CNBRequestGetLookupObjectResp>(*answer);
    const CLinkDefinitionList* definitions = lookup != nullptr && lookup->GetLookup()
                                                 ? lookup->GetLookup()->GetLinkDefinitions()
                                                 : nullptr;
    // -1 stands for "not found" and is tested after the loop. A missing lookup or a missing
    // definition list skips the loop and ends in the same failure, so the three reasons share one
    // exit.
    int32_t definition = -1;
    // The definitions are numbered from 1. The loop does not stop at a match, so if two
    // definitions had this name the later one would be taken.
    for (ArrayIndexT i = 1; definitions != nullptr && i <= definitions->GetCount(); ++i) {
        // Wrapping the text in a std::string makes == compare the characters; between two plain
        // char pointers it would compare addresses.
        if (std::string(definitions->GetDefinitionAt(i)->GetName().GetText()) ==
            "Related Defects") {
            definition = definitions->GetDefinitionAt(i)->GetRecordID();
        }
    }
    if (definition == -1) {
        // Without the id there is nothing to send in 344, so the failure is noted in the client
        // under a text of its own instead of showing up later as a puzzling refusal of the save.
        return client.Fail("no Related Defects definition", answer.get());
    }
    CNBRequestUpdateEditLink update;
    // The id is looked up by name in each call and not written into the test, since a record id
    // belongs to the project it was created in.
    update.m_nDefinitionId = definition;
    return client.Ask(update, answer, "set the link's definition");
}

// A link of the suite's first two issues stored (343, 344, 345).
bool SaveNewLink(CClient& client) {
    // Needs the first two ids of the suite, so it may be called only from code that runs after
    // SetUpTestSuite. Every call stores one more link between the same two issues, so a case that
    // uses it can expect at least one link but not exactly one.
    const std::vector<int32_t>& ids = SessionRequestsTest::s_ids;
    if (!OpenNewLink(client, {ids[0], ids[1]}, true)) {
        return false;
    }
    CNBRequestSaveEditLink save;
    std::unique_ptr<CNBRequest> answer;
    if (!client.Ask(save, answer, "save the link")) {
        return false;
    }
    // A refused link names its fault in the answer's text.
    const auto* saved = As<CNBRequestResponse>(*answer);
    // A good status alone is not enough here: the link counts as stored only if the answer has the
    // expected class and an empty text. Otherwise the text, or the word "save" when the class was
    // wrong, goes into the client's failure.
    return saved != nullptr && saved->GetMessageText().IsEmpty()
               ? true
               : client.Fail(saved != nullptr ? saved->GetMessageText().GetText() : "save",
                             answer.get());
}

// A picture the answer names is a JPEG file on the server's list.
void ExpectJpegFile(const CNBString& path) {
    // The function returns void because ASSERT_GT leaves it with a plain return. That return ends
    // this helper only; the failure is recorded, but the calling check would go on.
    const std::string named = path.GetText();
    // Guards the subtraction in the next line: size() is unsigned, so 3 - 4 would wrap round to a
    // huge start position and substr would throw. A name that is nothing but ".jpg", four
    // characters long, is refused too.
    ASSERT_GT(named.size(), 4u);
    EXPECT_EQ(named.substr(named.size() - 4), ".jpg");
    // The path in the answer is opened directly, which works because server and test share one
    // machine. The answer carries the name of the picture, not its bytes.
    const std::string bytes = ReadWholeFile(named);
    // JPEG data begins with the marker FF D8, and the FF of the next marker follows. This tells a
    // real picture from an error page or an empty file saved under a .jpg name, for which substr
    // gives other or fewer bytes.
    EXPECT_EQ(bytes.substr(0, 3), "\xFF\xD8\xFF") << named;
}

// The entries' record ids.
std::vector<int32_t> EntryIdsOf(const CLinkedItemInfoList* index) {
    std::vector<int32_t> ids;
    // Entries are numbered from 1 here too. A null index gives no ids, so a check that expects an
    // issue fails on the comparison and needs no null test of its own.
    for (int32_t i = 1; index != nullptr && i <= index->GetEntryCount(); ++i) {
        ids.push_back(index->GetEntryAt(i)->GetItemID());
    }
    return ids;
}

// ---------------------------------------------------------------- the table

// 182 for editing of the suite's issue by its summary.
std::unique_ptr<CNBRequest> FindForEditing(size_t issue) {
    // The argument is a position in the suite's vectors, counted from 0, not a record id:
    // FindForEditing(1) searches for s_summaries[1], and its check expects Ids()[1].
    auto find = std::make_unique<CNBRequestFindDefectBySummaryOrID>();
    find->GetSummary() = SessionRequestsTest::s_summaries[issue].c_str();
    // Asks for the edit lock along with the issue. If the session gets it, the answer carries no
    // lock; if another session has it, that session's lock comes back. One case covers each of the
    // two.
    find->SetForEditing(true);
    return find;
}

::testing::AssertionResult FoundIssue(const CNBRequestFindDefectBySummaryOrIDResp* found,
                                      int32_t id) {
    // Takes a null answer as well, so a case can pass the result of its cast straight in. Once
    // ASSERT_TRUE on this has passed, found and its issue are known to be there and the case may
    // use them without further tests.
    if (found == nullptr || found->GetDefect() == nullptr) {
        return ::testing::AssertionFailure() << "no issue found";
    }
    if (found->GetDefect()->GetRecordID() != id) {
        // Puts the id that was found into the message, so a failure shows whether the server
        // picked another of the suite's issues.
        return ::testing::AssertionFailure() << "found " << found->GetDefect()->GetRecordID();
    }
    return ::testing::AssertionSuccess();
}

// A second client that holds a lock while a case looks at it; the check
// logs it off.
std::unique_ptr<CClient> g_holder;

// A new user logged on as the holder takes what he holds; a failure is noted
// in the case's client.
void Hold(CClient& client, const std::function<bool(CClient&)>& take) {
    // The login is made unique so that several cases can each create a holder in the same project.
    // The password is built from it and has to be the same text in both calls below.
    const std::string login = NBSessionSuite::Unique("holder");
    client.AddUserLikeMe(login, "pass-" + login);
    // Kept in the global and not in a local, because the lock must still be held when the case's
    // request is sent and its answer checked, long after this function has returned. Assigning
    // here also destroys a client that an earlier case left behind.
    g_holder = NBSessionSuite::LogOn(login, "pass-" + login);
    if (!take(*g_holder)) {
        // Without the lock the case would be looking at the wrong situation. The holder's failure
        // is therefore handed to the case's own client instead of staying unseen in the holder.
        client.Fail(g_holder->Failure().c_str(), nullptr);
    }
}

// Returns a reference to the live vector, so it has to be called when a case runs. At the time the
// table is built the vector is still empty.
const auto& Ids() {
    return SessionRequestsTest::s_ids;
}

// The issue custom fields opened on the web page (163).
bool OpenCustomFields(CClient& client) {
    // Opens the edit that the requests 164 to 168, 240 and 241 then work on; the case without it
    // shows 167 being answered with 7. The fields added under it sit in the edited list and are
    // stored only by 165.
    CNBRequestLoadEditCustomFields load;
    load.m_nOwnerKind = kCustomFieldOwnerDefect;
    std::unique_ptr<CNBRequest> answer;
    return client.Ask(load, answer, "open the custom fields");
}

// Only builds the request; sending it is left to the caller, since one case has the table send it
// while AddCustomField sends it itself during a set-up.
std::unique_ptr<CNBRequestAddCustomField> CustomFieldAdd(const std::string& name,
                                                         const std::string& code) {
    return Make<CNBRequestAddCustomField>([&](auto& r) {
        r.m_strName = name.c_str();
        r.m_strLongLabel = (name + " label").c_str();
        // With no code given, one is derived from the name: "C" and the last five decimal digits
        // of the hash. A hash of 1234567 gives C34567, one of 42 gives C42. Within a run the same
        // name leads to the same code. The joined string is a temporary that lives until the end
        // of this statement, long enough for c_str().
        r.m_strCode =
            (code.empty() ? "C" + std::to_string(std::hash<std::string>{}(name) % 100000) : code)
                .c_str();
        r.m_nFieldType = kFieldControlEdit;
        r.m_nMaxLength = 40;
        r.m_nOwnerKind = kCustomFieldOwnerDefect;
    });
}

// The name 165 saves a field under.
const std::string& SavedCustomFieldName() {
    // A local static is set on the first call and kept, so the set-up that adds the field and the
    // check that looks for it in the stored list get the same name. Calling Unique in both places
    // would not give them a common one.
    static const std::string name = NBSessionSuite::Unique("Saved");
    return name;
}

// A field added to the opened custom fields (167); its position, 0 on failure.
int32_t AddCustomField(CClient& client, const std::string& name) {
    // Must follow OpenCustomFields on the same client, because the field goes into the list that
    // is being edited. The position returned is what the move, delete and edit requests take to
    // name a field that has no stored record yet.
    std::unique_ptr<CNBRequestAddCustomField> add = CustomFieldAdd(name, "");
    std::unique_ptr<CNBRequest> answer;
    if (!client.Ask(*add, answer, "add a custom field")) {
        return 0;
    }
    auto* added = dynamic_cast<CNBResponseAddCustomField*>(answer.get());
    // Real positions start at 1, so 0 can stand for failure. A request built with 0 then names no
    // field, and the case shows the trouble in its status.
    return added != nullptr ? added->m_nPosition : 0;
}

// The relationship form of the web gateway opened (137).
void OpenRelationshipForm(CClient& client) {
    // The result is not passed on. If the form does not open, the request that needs it is
    // refused: 138 and 142 are answered with 7 when no form is there.
    CNBRequestLoadFormFieldRelationships form;
    std::unique_ptr<CNBRequest> answer;
    client.Ask(form, answer, "relationship form");
}

// Used both as the request under test in the 161 case and as a step of the set-up for 138 to 141,
// so those cases work on the same pair of fields. The keys travel as text, not as numbers.
std::unique_ptr<CNBRequestAddFieldRelationships> AddProductToComponent() {
    auto add = std::make_unique<CNBRequestAddFieldRelationships>();
    add->m_strParentFieldKey = "3";
    add->m_strChildFieldKey = "24";
    return add;
}

// The form opened with a new relationship added (161); its index, "0" on
// failure.
std::string OpenWithAddedRelationship(CClient& client) {
    // The form has to be open before the relationship is added, since the new one goes into the
    // form's edited list and gets its index there.
    OpenRelationshipForm(client);
    std::unique_ptr<CNBRequest> answer;
    if (!client.Ask(*AddProductToComponent(), answer, "add a relationship")) {
        return "0";
    }
    auto* added = dynamic_cast<CNBRequestAddFieldRelationshipsResp*>(answer.get());
    // The index is turned into text because the requests 138 to 141 carry it as a string: an index
    // of 1 becomes "1". The 161 case expects 1 or more, so "0" cannot be mistaken for a real one.
    return std::to_string(added != nullptr ? added->m_nRelationshipIndex : 0);
}

// 140 shares 141's class, which a client makes with the type of 141.
class CNBRemoveRelationshipRequest : public CNBRequestUpdateFieldValueRelationships {
public:
    // Runs after the base class has set its own type and replaces it, so the request goes out as a
    // 140 while its fields and the way they are written stay those of the base class.
    CNBRemoveRelationshipRequest() { SetType(kMsgTypeDeleteFieldRelationship); }
};

// A value list loaded into the web editor (151); its answer, null on failure.
std::unique_ptr<CNBResponseLoadEditPopupList> LoadPopupList(CClient& client, int32_t code) {
    // The loaded list is a copy in the session that 152 to 157 then change; it reaches the project
    // only through 153. Set-ups call this for that effect and let the returned answer go, checks
    // call it to read the list.
    CNBRequestLoadEditPopupList load;
    load.m_nListCode = code;
    std::unique_ptr<CNBRequest> answer;
    if (!client.Ask(load, answer, "load a value list")) {
        return nullptr;
    }
    auto* loaded = dynamic_cast<CNBResponseLoadEditPopupList*>(answer.get());
    if (loaded == nullptr) {
        return nullptr;
    }
    // Ownership moves from the general pointer to the typed one. The release comes only after the
    // cast has worked, so on failure answer still deletes the object; without the release both
    // pointers would delete it.
    answer.release();
    return std::unique_ptr<CNBResponseLoadEditPopupList>(loaded);
}

// 195 of a list report of the issues' numbers and summaries with its default sheet.
std::unique_ptr<CNBRequestRunReportHTMLFiles> IssueListRun(CClient& c) {
    // The report is never stored: it is built here and travels whole inside the request, which is
    // why its record id is -1. It is made private and owned by the client's user, so that the
    // requester is the one entitled to run it.
    auto report = std::make_unique<CListReport>();
    report->SetRecordID(-1);
    report->SetName("issues");
    report->SetOwnerId(c.GetUserId());
    report->SetAccessStat(kReportPrivate);
    report->SetTypeToShow(kReportShowDefects);
    // The list of columns is handed over to the report, and the report to the request two steps
    // later. After each std::move the local pointer is empty and must not be used again.
    auto columns = std::make_unique<CAdvDynamicArray>(4);
    columns->AppendItem(1);
    columns->AppendItem(2);
    report->SetShowList(std::move(columns));
    report->ApplyDefaultStyleSheet();
    auto run = std::make_unique<CNBRequestRunReportHTMLFiles>();
    run->m_data.Make<CNBItemListReportData>(std::move(report));
    return run;
}

// The page a 195 of the issues made; empty, the failure noted, when none.
std::string RunIssueList(CClient& c) {
    std::unique_ptr<CNBRequest> answer;
    // The request is a temporary that lives until the end of the whole condition, so it is still
    // there while Ask sends it and waits for the answer.
    if (!c.Ask(*IssueListRun(c), answer, "run a report")) {
        return {};
    }
    auto* files = dynamic_cast<CNBRequestRunReportHTMLFilesResp*>(answer.get());
    // Exactly one page is required, which also makes the read of entry 1 below valid, as the files
    // are counted from 1. An answer of the right status but without a page is noted as a failure
    // in the client.
    if (files == nullptr || files->m_htmlFiles.GetCount() != 1) {
        c.Fail("run a report: no page", answer.get());
        return {};
    }
    return files->m_htmlFiles.GetAt(1)->GetText();
}

// A form code as the gateway sends it: its four bytes reversed.
int32_t FormCode(int32_t code) {
    // The swap works on an unsigned value, so no sign bit gets in the way. As an example,
    // 0x01020304 goes out as 0x04030201. Applying the function twice gives the first value again.
    auto value = static_cast<uint32_t>(code);
    SwapBytes32(value);
    return static_cast<int32_t>(value);
}

// A new report of the kind opened in the editing slot (39, add mode).
void OpenNewReport(CClient& c, int16_t kind) {
    // The new report has no record yet, so the requests 40 and 41 name it by -1; 40 with another
    // id is answered with 7. The report lives in the session's editing slot until it is saved or
    // replaced.
    CNBRequestLoadEditReport load;
    load.m_nMode = kReportOpenAdd;
    load.m_nReportKind = kind;
    std::unique_ptr<CNBRequest> answer;
    c.Ask(load, answer, "new report");
}

// A row holds the name of the case, the id of the request, a function that sets up and returns the
// request, the status expected and a check of the answer; {} as the last part means that the
// status is all that is checked. The name ends up in the gtest name and so has to be unique and
// made of letters, digits and underscores. The id is also compared with the served sets by the
// coverage test.
std::vector<SRequestCase> Cases() {
    // gtest calls this while it registers the tests, before any server or issue exists, and the
    // coverage test calls it without any of them. Ids(), the summaries and the file paths may
    // therefore be read only inside the lambdas, which run with the case. Read directly in a row,
    // they would still be empty.
    return {
        // ---- issue editing extras
        {"CancelIssueEditEndsTheEdit", 10,
         [](CClient& c) {
             // Gives the cancel an edit to end; the check then shows that the edit is really gone
             // and not merely that the cancel was answered.
             LoadIssue(c, Ids()[0]);
             return Make<CNBRequestCancelEditDefect>();
         },
         0,
         [](CNBRequest&, CClient& c) {
             // Nothing is edited any more: the notify list cannot be changed.
             CNBRequestAddRemoveNotifyUser add;
             // Request 25 on the same client serves as a probe. It is answered with 0 while an
             // issue is being edited and with 7 when none is, as its own two cases show.
             add.m_strUserIds = std::to_string(c.GetUserId()).c_str();
             std::unique_ptr<CNBRequest> answer;
             EXPECT_EQ(c.Send(add, answer), 7);
         }},
        {"GroupMembersOfTheEditedGroup",
         13,
         [](CClient& c) {
             LoadOwnGroup(c);
             return Make<CNBRequestAddRemoveUsers>([&](auto& r) {
                 // The user ids travel as one comma separated text. For user 2 it reads "2,0,,":
                 // the zero and the two empty entries have to be passed over without the whole
                 // request being refused.
                 r.m_strUserIds = (std::to_string(c.GetUserId()) + ",0,,").c_str();
             });
         },
         0,
         {}},
        {"GroupMembersWithoutAGroupEdit",
         13,
         [](CClient&) {
             // The same request without LoadOwnGroup. The session has no edited group whose
             // members could be changed, which is answered with 7 before the ids matter.
             return Make<CNBRequestAddRemoveUsers>([](auto& r) { r.m_strUserIds = "1"; });
         },
         7,
         {}},
        {"CancelRecordEditOfAnyKindEndsTheUserEdit", 16,
         [](CClient& c) {
             LoadOwnUser(c);
             return Make<CNBRequestCancelEditRecord>([](auto& r) {
                 // The id and the type name a filter that is not being edited, on purpose. The
                 // user edit has to end all the same, so the cancel does not depend on what the
                 // request names.
                 r.m_nRecordId = 1;
                 r.m_nRecordType = kItemKindDefectFilter;
             });
         },
         0,
         [](CNBRequest&, CClient& c) {
             CNBRequestUpdateEditPrefs update;
             // The row of stars is the form in which a set password is handed to clients, as the
             // user list case shows, so sending it back stands for a password that was not
             // changed.
             update.m_strPassword = "********";
             update.m_nRecordsPerPage = 20;
             std::unique_ptr<CNBRequest> answer;
             EXPECT_EQ(c.Send(update, answer), 7) << "the user edit outlived the cancel";
         }},
        {"NotifyListOfTheEditedIssue",
         25,
         [](CClient& c) {
             LoadIssue(c, Ids()[0]);
             return Make<CNBRequestAddRemoveNotifyUser>([&](auto& r) {
                 // Here the zero and the empty entry stand before the id ("0,,2" for user 2),
                 // whereas the group case has them after it. Stopping at the first unusable entry
                 // would pass there and fail to add anybody here.
                 r.m_strUserIds = ("0,," + std::to_string(c.GetUserId())).c_str();
             });
         },
         0,
         {}},
        {"NotifyListWithoutAnIssueEdit",
         25,
         [](CClient& c) {
             return Make<CNBRequestAddRemoveNotifyUser>(
                 [&](auto& r) { r.m_strUserIds = std::to_string(c.GetUserId()).c_str(); });
         },
         7,
         {}},
        {"DeleteEventPastTheEnd",
         30,
         [](CClient& c) {
             LoadIssue(c, Ids()[0]);
             return Make<CNBRequestDeleteDefectAction>([](auto& r) {
                 r.SetRecordId(Ids()[0]);
                 // The issue is the edited one, but it has no event with this number, which gives
                 // 6. The next case has a usable number and the wrong issue and gets 7, so the two
                 // faults can be told apart.
                 r.SetEventNumber(99);
             });
         },
         6,
         {}},
        {"DeleteEventOfAnotherIssue",
         30,
         [](CClient& c) {
             LoadIssue(c, Ids()[0]);
             return Make<CNBRequestDeleteDefectAction>([](auto& r) {
                 // Ids()[0] is loaded and Ids()[1] is named. A request for an issue other than the
                 // edited one is treated as if nothing were being edited.
                 r.SetRecordId(Ids()[1]);
                 r.SetEventNumber(1);
             });
         },
         7,
         {}},
        {"CancelEventEditWithoutOne",
         245,
         [](CClient&) { return Make<CNBRequestCancelAddEditDefectAction>(); },
         0,
         {}},

        // ---- attachments and archive files
        {"AddAttachmentToTheEditedIssue", 50,
         [](CClient& c) {
             // The attachment goes to the edited copy of the issue in the session, so the issue
             // has to be loaded first. No save follows, and the stored issue stays without it.
             LoadIssue(c, Ids()[0]);
             return Make<CNBRequestAddAttachment>([](auto& r) {
                 r.GetTransfer().SetPath(SessionRequestsTest::s_files.Path("upload.txt").c_str());
                 // The caption is a full Windows path. The check expects "Spec_final.doc", so the
                 // folders in front of the last backslash have to be cut off, although the server
                 // runs on Linux, where a backslash does not separate folders.
                 r.GetTransfer().GetCaption() = "C:\\Docs\\Spec_final.doc";
                 r.SetDefectId(Ids()[0]);
                 r.SetReportedById(1);
             });
         },
         0,
         [](CNBRequest&, CClient& c) {
             // The new attachment comes back from the edited issue as sent.
             CNBRequestDownloadAttachment download;
             // The issue came without attachments, so the one just added is number 1 of the
             // reported-by entry 1. The download runs on the client that made the edit, since
             // another session would not see an attachment that has not been saved.
             download.SetDefectId(Ids()[0]);
             download.SetReportedById(1);
             download.SetAttachmentId(1);
             std::unique_ptr<CNBRequest> answer;
             ASSERT_EQ(c.Send(download, answer), 0);
             auto* file = As<CNBRequestDownloadAttachmentResp>(*answer);
             ASSERT_NE(file, nullptr);
             EXPECT_STREQ(file->GetTransfer().GetCaption().GetText(), "Spec_final.doc");
             // Compares all 30 bytes, so a file cut off at its inner zero or with changed line
             // ends fails here.
             EXPECT_EQ(ReceivedBytes(*answer), kUpload);
         }},
        {"AddAttachmentToAMissingReportedByEntry",
         50,
         [](CClient& c) {
             LoadIssue(c, Ids()[0]);
             return Make<CNBRequestAddAttachment>([](auto& r) {
                 r.GetTransfer().SetPath(SessionRequestsTest::s_files.Path("upload.txt").c_str());
                 r.SetDefectId(Ids()[0]);
                 // The issue is being edited and the file exists, but there is no third
                 // reported-by entry to hang it on. That is answered with 6, as other missing
                 // positions are.
                 r.SetReportedById(3);
             });
         },
         6,
         {}},
        {"RemoveAttachmentThatIsNotThere",
         51,
         [](CClient& c) {
             LoadIssue(c, Ids()[1]);
             return Make<CNBRequestRemoveAttachment>([](auto& r) {
                 r.SetDefectId(Ids()[1]);
                 r.SetReportedById(1);
                 r.SetAttachmentId(1);
             });
         },
         6,
         {}},
        {"RemoveAttachmentOfAnIssueNotEdited",
         51,
         [](CClient&) {
             // The same numbers as in the case before, but without LoadIssue: now the answer is 7
             // instead of 6. The missing edit is found before the attachment is looked for.
             return Make<CNBRequestRemoveAttachment>([](auto& r) {
                 r.SetDefectId(Ids()[1]);
                 r.SetReportedById(1);
                 r.SetAttachmentId(1);
             });
         },
         7,
         {}},
        {"DownloadAttachmentThatIsNotThere",
         52,
         [](CClient& c) {
             LoadIssue(c, Ids()[1]);
             return Make<CNBRequestDownloadAttachment>([](auto& r) {
                 r.SetDefectId(Ids()[1]);
                 r.SetReportedById(1);
                 r.SetAttachmentId(1);
             });
         },
         6,
         {}},
        {"ArchiveFileAnswersItsName", 53,
         [](CClient&) {
             return Make<CNBRequestArchiveFile>([](auto& r) {
                 r.GetTransfer().SetPath(SessionRequestsTest::s_files.Path("upload.txt").c_str());
             });
         },
         0,
         [](CNBRequest& answer, CClient&) {
             // The server chooses the name, so only its form can be checked here. That the name
             // leads back to the same bytes is shown by the 54 case that follows.
             auto* named = As<CNBRequestArchiveFileResp>(answer);
             ASSERT_NE(named, nullptr);
             EXPECT_TRUE(IsArchiveFileName(named->GetArchiveName()))
                 << named->GetArchiveName().GetText();
         }},
        {"RetrieveTheSessionsOwnArchiveFile", 54,
         [](CClient& c) {
             // The upload has to come from the same session: the archive hands a file back by its
             // name only to a session that was shown that name, as the refusals further down show.
             const std::string name = Archive(c, SessionRequestsTest::s_files.Path("upload.txt"));
             return Make<CNBRequestRetrieveArchivedFile>(
                 [&](auto& r) { r.GetArchiveName() = name.c_str(); });
         },
         0, [](CNBRequest& answer, CClient&) { EXPECT_EQ(ReceivedBytes(answer), kUpload); }},
        {"RetrieveANameThatClimbsOut", 54,
         [](CClient&) {
             // A name with a step to the parent folder, written with the Windows separator. It is
             // refused for its form, with a text that speaks of the file name and not of a missing
             // file.
             return Make<CNBRequestRetrieveArchivedFile>(
                 [](auto& r) { r.GetArchiveName() = "..\\x.dat"; });
         },
         12,
         [](CNBRequest& answer, CClient&) {
             EXPECT_STREQ(As<CNBRequestResponse>(answer)->GetMessageText().GetText(),
                          "Invalid/empty filename.");
         }},
        {"RetrieveAnArchiveNoOneShowedThisSession",
         54,
         [](CClient&) {
             // This name has no folder part, yet the answer is 12 as well, because nothing in this
             // session led to it. The cases share the status and differ in the reason, so the name
             // alone does not open an archive file.
             return Make<CNBRequestRetrieveArchivedFile>(
                 [](auto& r) { r.GetArchiveName() = "00000001.dat"; });
         },
         12,
         {}},
        {"RemoveEventAttachmentWithoutAnEventInEdit",
         247,
         [](CClient&) {
             return Make<CNBRequestRemoveEventAttachment>([](auto& r) { r.SetPosition(1); });
         },
         6,
         {}},
        {"DownloadEventAttachmentWithoutAnEventInEdit",
         248,
         [](CClient&) {
             return Make<CNBRequestDownloadEventAttachment>([](auto& r) { r.SetPosition(1); });
         },
         6,
         {}},

        // ---- filters and finds
        {"UseFilterNone",
         20,
         [](CClient&) { return Make<CNBRequestUseFilter>([](auto& r) { r.m_nValue = 0; }); },
         0,
         {}},
        {"QuickFindOnTheSummary", 37,
         [](CClient&) {
             return Make<CNBRequestFindDefects>([](auto& r) {
                 r.m_nFindKind = 1;
                 r.m_strText = SessionRequestsTest::s_summaries[1].c_str();
             });
         },
         0,
         [](CNBRequest&, CClient& c) {
             // The find leaves its filter active for the session, so the plain issue list that
             // follows is narrowed by it. The summary is unique to this run, which is why exactly
             // one id is expected and not merely one among others.
             std::vector<int32_t> listed;
             ASSERT_TRUE(c.ListIssues(listed)) << c.Failure();
             EXPECT_EQ(listed, std::vector<int32_t>{Ids()[1]});
         }},
        {"QuickFindOfAnUnknownKind",
         37,
         [](CClient&) {
             return Make<CNBRequestFindDefects>([](auto& r) {
                 r.m_nFindKind = 4;
                 r.m_strText = "x";
             });
         },
         5,
         {}},
        {"OpenANewFilter", 38,
         [](CClient&) {
             return Make<CNBRequestLoadEditFilter>([](auto& r) {
                 r.m_nFilterId = -1;
                 r.m_nMode = kFilterModeAdd;
             });
         },
         0,
         [](CNBRequest& answer, CClient&) {
             // A new filter is answered as an unsaved one with the id -1, which is what the
             // requests that edit it have to send back.
             auto* loaded = As<CNBRequestLoadEditFilterResp>(answer);
             ASSERT_NE(loaded, nullptr);
             EXPECT_EQ(loaded->m_nFilterId, -1);
             EXPECT_EQ(loaded->m_nLockState, 0);
             // Sharing may change for an own filter: all four kinds offered.
             EXPECT_TRUE(loaded->m_bMayChangeSharing);
             EXPECT_EQ(loaded->m_sharingChoices.GetCount(), 4);
         }},
        {"OpenAFilterThatDoesNotExist",
         38,
         [](CClient&) {
             return Make<CNBRequestLoadEditFilter>([](auto& r) {
                 r.m_nFilterId = 999999;
                 r.m_nMode = kFilterModeEdit;
             });
         },
         6,
         {}},
        {"FilterViewInViewModeChangesNothing",
         111,
         [](CClient&) {
             return Make<CNBRequestUpdateMainFilterView>(
                 [](auto& r) { r.m_nMode = kFilterModeView; });
         },
         0,
         {}},
        {"FilterViewOfAFindFilterNotMade", 111,
         [](CClient&) {
             return Make<CNBRequestUpdateMainFilterView>([](auto& r) {
                 r.m_nMode = kFilterModeEdit;
                 // Asks for the view of the find filter although this fresh session has made no
                 // find. The answer is 16 with a text of its own, not the 7 that other requests
                 // give for a filter that is not open.
                 r.m_bAdvancedFind = true;
             });
         },
         16,
         [](CNBRequest& answer, CClient&) {
             EXPECT_STREQ(As<CNBRequestResponse>(answer)->GetMessageText().GetText(),
                          "Advanced find defects not found.");
         }},
        {"RestrictionEditorOfTheNewFilter", 112,
         [](CClient& c) {
             OpenNewFilter(c);
             // Nothing but the field is given. The check then shows which kind of restriction the
             // editor proposes for a text field such as the summary: one that looks for a
             // contained string.
             return Make<CNBRequestAddEditInsertFilterRestriction>([](auto& r) {
                 r.m_nMode = 0;
                 r.m_nFieldKey = kSummaryField;
                 r.m_nFilterId = -1;
             });
         },
         0,
         [](CNBRequest& answer, CClient&) {
             auto* editor = As<CNBRequestAddEditInsertFilterRestrictionResp>(answer);
             ASSERT_NE(editor, nullptr);
             EXPECT_EQ(editor->m_nRestrictionKind, kRestrictionStringContains);
         }},
        {"RestrictionEditorWithAnUnknownAction",
         112,
         [](CClient& c) {
             OpenNewFilter(c);
             return Make<CNBRequestAddEditInsertFilterRestriction>([](auto& r) {
                 // The only difference from the case before is the mode, 2 instead of 0, so the
                 // refusal with 11 can be put down to it and not to the field or the filter.
                 r.m_nMode = 2;
                 r.m_nFieldKey = kSummaryField;
                 r.m_nFilterId = -1;
             });
         },
         11,
         {}},
        {"RestrictionEditorWithoutAFilter",
         112,
         [](CClient&) {
             // No filter has been opened, and the id names none either. The answer is 7, while a
             // filter that is open but gets a bad mode leads to 11.
             return Make<CNBRequestAddEditInsertFilterRestriction>(
                 [](auto& r) { r.m_nFilterId = 77; });
         },
         7,
         {}},
        {"SaveRestrictionWhoseFirstCodeIsNotTheField",
         113,
         [](CClient& c) {
             OpenNewFilter(c);
             return Make<CNBRequestSaveFilterRestriction>([](auto& r) {
                 r.m_nFilterId = -1;
                 r.m_nFieldKey = kSummaryField;
                 // The attributes are a list of codes with their values, in which the field is
                 // expected to come first. Here the list starts with the text to look for, so the
                 // row is refused with 11 and the filter stays as it was opened.
                 r.m_attributes.InsertItem(-1, NBWireOrderCode("CONT"), "x");
             });
         },
         11,
         {}},
        {"ValidateTheNewFilterWithoutAName", 114,
         [](CClient& c) {
             OpenNewFilter(c);
             return Make<CNBRequestValidateEditingFilter>([](auto& r) { r.m_nFilterId = -1; });
         },
         0,
         [](CNBRequest& answer, CClient&) {
             auto* result = As<CNBRequestValidateEditingFilterResp>(answer);
             ASSERT_NE(result, nullptr);
             // The verdict is in the body: the request itself succeeds with status 0 even when the
             // filter has a fault, and m_nValue says which. A caller that looks only at the status
             // would take the unnamed filter for a good one.
             EXPECT_EQ(result->m_nValue, 6) << "a blank name";
         }},
        {"ExecuteAdvancedSearchWithoutOne", 115,
         [](CClient&) { return Make<CNBRequestExecuteAdvancedSearch>(); }, 16,
         [](CNBRequest& answer, CClient&) {
             EXPECT_STREQ(As<CNBRequestResponse>(answer)->GetMessageText().GetText(),
                          "Search filter does not exist.");
         }},
        {"ExecuteTheAdvancedSearchOfAQuickFind", 115,
         [](CClient& c) {
             // The quick find leaves a find filter in the session, and 115 runs that filter again.
             // The case before this one shows the refusal when there is none.
             FindSummary(c, SessionRequestsTest::s_summaries[2]);
             return Make<CNBRequestExecuteAdvancedSearch>();
         },
         0,
         [](CNBRequest&, CClient& c) {
             std::vector<int32_t> listed;
             ASSERT_TRUE(c.ListIssues(listed)) << c.Failure();
             EXPECT_EQ(listed, std::vector<int32_t>{Ids()[2]});
         }},
        {"ClearTheFindFiltersRows", 116,
         [](CClient& c) {
             FindSummary(c, SessionRequestsTest::s_summaries[2]);
             // The flag picks the session's find filter, so no filter id is needed. The next case
             // leaves the flag out and names an id that is not open, and is answered with 7.
             return Make<CNBRequestClearFilterRestrictions>(
                 [](auto& r) { r.m_bAdvancedSearch = true; });
         },
         0,
         [](CNBRequest&, CClient& c) {
             // Without rows the find shows every issue again.
             std::vector<int32_t> listed;
             ASSERT_TRUE(c.ListIssues(listed)) << c.Failure();
             // Only a lower bound can be given: other cases and suites add issues to the same
             // project, for example by import, so their number depends on what ran before.
             EXPECT_GE(listed.size(), Ids().size());
         }},
        {"ClearRowsOfNoFilter",
         116,
         [](CClient&) {
             return Make<CNBRequestClearFilterRestrictions>([](auto& r) { r.m_nFilterId = 77; });
         },
         7,
         {}},
        {"ConvertAQuickFindToANewFilter", 117,
         [](CClient& c) {
             // The find filter is copied into the editing slot as a new filter, the state that
             // OpenNewFilter leaves. That is why the check can address it with -1 and gets 6, the
             // verdict on a blank name.
             FindSummary(c, SessionRequestsTest::s_summaries[0]);
             return Make<CNBRequestConvertAdvancedSearchToFilter>();
         },
         0,
         [](CNBRequest&, CClient& c) {
             // The copy is the edited new filter, still without a name.
             CNBRequestValidateEditingFilter validate;
             validate.m_nFilterId = -1;
             std::unique_ptr<CNBRequest> answer;
             ASSERT_EQ(c.Send(validate, answer), 0);
             EXPECT_EQ(As<CNBRequestValidateEditingFilterResp>(*answer)->m_nValue, 6);
         }},
        {"ConvertWithoutAFind",
         117,
         [](CClient&) { return Make<CNBRequestConvertAdvancedSearchToFilter>(); },
         7,
         {}},
        {"AdvancedFindWithTheClientsFilter", 118,
         [](CClient&) {
             return Make<CNBRequestAdvancedFindDefects>([](auto& r) {
                 // The filter is built by the client and handed over to the request, which sends
                 // it whole. Nothing has to be opened or stored on the server beforehand, unlike
                 // with the filter requests above.
                 r.m_filter.Own(NBSessionSuite::ContainsFilter(
                     kSummaryField, SessionRequestsTest::s_summaries[0].c_str()));
             });
         },
         0,
         [](CNBRequest&, CClient& c) {
             std::vector<int32_t> listed;
             ASSERT_TRUE(c.ListIssues(listed)) << c.Failure();
             EXPECT_EQ(listed, std::vector<int32_t>{Ids()[0]});
         }},
        {"ReportsOfNoIds", 160,
         [](CClient&) { return Make<CNBRequestFilterReportListByHiddenFields>(); }, 0,
         [](CNBRequest& answer, CClient&) {
             auto* reports = As<CNBRequestFilterReportListByHiddenFieldsResp>(answer);
             ASSERT_NE(reports, nullptr);
             EXPECT_TRUE(IdsOf(reports->m_reportIds.Get()).empty());
         }},
        {"ReportsNotInTheProjectDoNotComeBack", 160,
         [](CClient&) {
             return Make<CNBRequestFilterReportListByHiddenFields>([](auto& r) {
                 auto ids = std::make_unique<CAdvDynamicArray>(4);
                 // No report has this id. The answer is expected to be 0 with an empty list:
                 // unknown ids are left out of the result and do not make the request fail.
                 ids->AppendItem(999999u);
                 r.m_reportIds.Own(std::move(ids));
             });
         },
         0,
         [](CNBRequest& answer, CClient&) {
             auto* reports = As<CNBRequestFilterReportListByHiddenFieldsResp>(answer);
             ASSERT_NE(reports, nullptr);
             EXPECT_TRUE(IdsOf(reports->m_reportIds.Get()).empty());
         }},

        // ---- preferences
        {"UpdatePrefsOfTheOwnUser",
         259,
         [](CClient& c) {
             // Both preference requests write into the user record being edited, so it is loaded
             // first; the case after this one shows the 7 that follows without it.
             LoadOwnUser(c);
             return Make<CNBRequestUpdateEditPrefs>([](auto& r) {
                 r.m_strPassword = "********";
                 r.m_nRecordsPerPage = 5000;
             });
         },
         0,
         {}},
        {"UpdatePrefsWithoutAUserEdit",
         259,
         [](CClient&) {
             return Make<CNBRequestUpdateEditPrefs>([](auto& r) { r.m_nRecordsPerPage = 20; });
         },
         7,
         {}},
        {"SavePrefsClampsRecordsPerPage", 36,
         [](CClient& c) {
             LoadOwnUser(c);
             return Make<CNBRequestSaveEditPrefs>([](auto& r) {
                 r.m_strPassword = "********";
                 // A page cannot hold zero records. The value is raised to 1 instead of being
                 // refused, which only shows when the settings are read back, since the save
                 // itself answers 0 either way.
                 r.m_nRecordsPerPage = 0;
             });
         },
         0,
         [](CNBRequest&, CClient& c) {
             // Reads the settings with a request of its own after the save, so the value compared
             // is the one the server now keeps and not an echo of what was sent.
             CNBRequestGetDisplaySettings get;
             std::unique_ptr<CNBRequest> answer;
             ASSERT_EQ(c.Send(get, answer), 0);
             auto* settings = As<CNBRequestGetDisplaySettingsResp>(*answer);
             ASSERT_NE(settings, nullptr);
             ASSERT_NE(settings->m_displaySettings.Get(), nullptr);
             EXPECT_EQ(settings->m_displaySettings.Get()->GetRecordsPerPage(), 1);
         }},
        {"SavePrefsWithoutAUserEdit",
         36,
         [](CClient&) { return Make<CNBRequestSaveEditPrefs>(); },
         7,
         {}},

        // ---- list settings and session data
        {"SaveColumnHeadingsOfTheIssueList", 22,
         [](CClient&) {
             return Make<CNBRequestSaveColumnHeadings>([](auto& r) {
                 r.m_nListKind = kItemKindDefect;
                 // Two different fields are sent, so a server that mixed up the first and the
                 // second sort field, or stored one of them twice, would fail in the check.
                 r.m_nPrimarySortField = kSummaryField;
                 r.m_nSecondarySortField = kTypeField;
             });
         },
         0,
         [](CNBRequest&, CClient& c) {
             CNBRequestGetDisplaySettings get;
             std::unique_ptr<CNBRequest> answer;
             ASSERT_EQ(c.Send(get, answer), 0);
             const CUserDisplaySettings* settings =
                 As<CNBRequestGetDisplaySettingsResp>(*answer)->m_displaySettings.Get();
             ASSERT_NE(settings, nullptr);
             EXPECT_EQ(settings->GetPrimarySortField(kItemKindDefect), kSummaryField);
             EXPECT_EQ(settings->GetSecondarySortField(kItemKindDefect), kTypeField);
         }},
        {"SortTwiceOnTheSameColumnToggles", 23,
         [](CClient& c) {
             // Another column first, so the next is new whatever was stored.
             for (int16_t column : {kSummaryField, kTypeField}) {
                 CNBRequestSortOnColumn sort;
                 sort.m_nListKind = kItemKindDefect;
                 sort.m_nColumn = column;
                 std::unique_ptr<CNBRequest> answer;
                 c.Ask(sort, answer, "earlier sort");
             }
             // This is the second sort in a row on kTypeField. The set-up ended on that column, so
             // the column stays and the direction turns, which the check sees as sort order 2.
             // After a sort on another column the order would start anew.
             return Make<CNBRequestSortOnColumn>([](auto& r) {
                 r.m_nListKind = kItemKindDefect;
                 r.m_nColumn = kTypeField;
             });
         },
         0,
         [](CNBRequest&, CClient& c) {
             CNBRequestGetDisplaySettings get;
             std::unique_ptr<CNBRequest> answer;
             ASSERT_EQ(c.Send(get, answer), 0);
             const CUserDisplaySettings* settings =
                 As<CNBRequestGetDisplaySettingsResp>(*answer)->m_displaySettings.Get();
             ASSERT_NE(settings, nullptr);
             const CListWindowAttribute* window = settings->GetListWindowAttribute(kItemKindDefect);
             ASSERT_NE(window, nullptr);
             EXPECT_EQ(window->GetPrimarySortField(), kTypeField);
             EXPECT_EQ(window->GetSortOrder(), 2);
         }},
        {"SortAListWithoutAWindow",
         23,
         [](CClient&) {
             return Make<CNBRequestSortOnColumn>([](auto& r) {
                 // A kind code for which the user has no list window. With no window there is
                 // nowhere to keep a sort column, and the answer is 11.
                 r.m_nListKind = NBKindCode("wste");
                 r.m_nColumn = 1;
             });
         },
         11,
         {}},
        {"OwnDisplaySettingsWithoutALock", 57,
         [](CClient&) { return Make<CNBRequestGetDisplaySettings>(); }, 0,
         [](CNBRequest& answer, CClient&) {
             auto* settings = As<CNBRequestGetDisplaySettingsResp>(answer);
             ASSERT_NE(settings, nullptr);
             EXPECT_NE(settings->m_displaySettings.Get(), nullptr);
             // No lock was asked for, so none may come back. The next case asks for one that
             // another session holds and gets that session's lock.
             EXPECT_EQ(settings->m_recordLock.Get(), nullptr);
         }},
        {"DisplaySettingsOfAUserAnotherClientEdits", 57,
         [](CClient& c) {
             const int32_t user = c.GetUserId();
             // The holder is a different user, but edits the record of the user of this case,
             // whose id is captured by value. From then on the Administrator cannot get the lock
             // on his own record.
             Hold(c, [user](CClient& holder) {
                 CNBRequestLoadEditUser load;
                 load.m_nRecordId = user;
                 load.m_nMode = kLoadEditEdit;
                 std::unique_ptr<CNBRequest> answer;
                 return holder.Ask(load, answer, "holder loads the user");
             });
             return Make<CNBRequestGetDisplaySettings>([](auto& r) { r.m_bLock = true; });
         },
         0,
         [](CNBRequest& answer, CClient&) {
             // A refused lock is no error: the holder's lock comes with them.
             auto* settings = As<CNBRequestGetDisplaySettingsResp>(answer);
             ASSERT_NE(settings, nullptr);
             EXPECT_NE(settings->m_displaySettings.Get(), nullptr);
             ASSERT_NE(settings->m_recordLock.Get(), nullptr);
             // Comparing the session ids shows that it is the holder's lock that came back and not
             // one newly given to this client.
             EXPECT_EQ(settings->m_recordLock.Get()->GetSessionId(),
                       g_holder->Backend().GetSessionId());
             // The holder has to let go here, or the user record would stay locked for the later
             // cases that edit it. The log-off comes before the reset, because its failure text is
             // read from the same client.
             EXPECT_TRUE(g_holder->LogOff()) << g_holder->Failure();
             g_holder.reset();
         }},
        {"ItemListWithoutUnknownIds", 64,
         [](CClient&) {
             return Make<CNBRequestGetItemToZazizList>([](auto& r) {
                 r.SetKind(kItemKindDefect);
                 r.GetIds().AppendItem(static_cast<uint32_t>(Ids()[2]));
                 // The unknown id stands between two good ones, so a server that stops at the
                 // first id it cannot find would return one issue instead of two.
                 r.GetIds().AppendItem(static_cast<uint32_t>(999999));
                 r.GetIds().AppendItem(static_cast<uint32_t>(Ids()[0]));
             });
         },
         0,
         [](CNBRequest& answer, CClient&) {
             auto* items = As<CNBRequestGetItemToZazizListResp>(answer);
             ASSERT_NE(items, nullptr);
             const CItemToZazizList* list = items->GetList();
             ASSERT_NE(list, nullptr);
             // The receiving list sorts what it reads, so only the records
             // themselves show here, not their order on the wire.
             std::set<int32_t> received;
             for (ArrayIndexT i = 1; i <= list->GetCount(); ++i) {
                 received.insert(list->GetPtrAt<CItemToZaziz>(i)->GetRecordID());
             }
             // The count goes with the set comparison: a set would swallow an issue that was sent
             // twice, while the count of 2 would then be wrong.
             EXPECT_EQ(list->GetCount(), 2);
             EXPECT_EQ(received, (std::set<int32_t>{Ids()[0], Ids()[2]}));
         }},
        {"UserListCarriesNoStoredPassword", 64,
         [](CClient& c) {
             // Makes sure that the list holds at least one user with a password that was set, so
             // the check has something to find if a stored password were sent out.
             c.AddUserLikeMe(NBSessionSuite::Unique("listed"), "Secret-Listed-7");
             return Make<CNBRequestGetItemToZazizList>([](auto& r) { r.SetKind(kItemKindUser); });
         },
         0,
         [](CNBRequest& answer, CClient&) {
             auto* items = As<CNBRequestGetItemToZazizListResp>(answer);
             ASSERT_NE(items, nullptr);
             const CItemToZazizList* list = items->GetList();
             ASSERT_NE(list, nullptr);
             // The loop below proves nothing for an empty list, so the list has to hold somebody
             // first.
             ASSERT_GT(list->GetCount(), 0);
             for (ArrayIndexT i = 1; i <= list->GetCount(); ++i) {
                 // The client form: a placeholder for a set password.
                 const std::string password = list->GetPtrAt<CUser>(i)->GetPassword().GetText();
                 EXPECT_TRUE(password.empty() || password == "********") << password;
             }
         }},
        {"NextSelectedStopsAtTheLast", 107,
         [](CClient& c) {
             CNBRequestSaveSelectedList select;
             select.SetKind(kItemKindDefect);
             // The selection is stored in the order of the suite's ids, and next and previous
             // follow that order. Ids()[2] is therefore the last one and has nothing after it.
             for (int32_t id : Ids()) {
                 select.GetIds().AppendItem(static_cast<uint32_t>(id));
             }
             std::unique_ptr<CNBRequest> answer;
             c.Ask(select, answer, "select issues");
             return Make<CNBRequestGetNextPrevSelected>([](auto& r) {
                 r.SetKind(kItemKindDefect);
                 r.SetCurrentId(Ids()[2]);
                 r.SetForward(true);
             });
         },
         0,
         [](CNBRequest& answer, CClient& c) {
             // At the end of the selection the current id comes back unchanged, instead of a
             // failure or a jump to the first issue. The step back that follows, from Ids()[1] to
             // Ids()[0], shows that the other direction moves as well.
             EXPECT_EQ(As<CNBRequestGetNextPrevSelectedResp>(answer)->m_nValue, Ids()[2]);
             CNBRequestGetNextPrevSelected back;
             back.SetKind(kItemKindDefect);
             back.SetCurrentId(Ids()[1]);
             back.SetForward(false);
             std::unique_ptr<CNBRequest> previous;
             ASSERT_EQ(c.Send(back, previous), 0);
             EXPECT_EQ(As<CNBRequestGetNextPrevSelectedResp>(*previous)->m_nValue, Ids()[0]);
         }},
        {"NextSelectedWithoutASelection",
         107,
         [](CClient&) {
             return Make<CNBRequestGetNextPrevSelected>([](auto& r) {
                 r.SetKind(kItemKindTask);
                 r.SetCurrentId(-1);
             });
         },
         6,
         {}},
        {"HistorySortOnAColumn",
         124,
         [](CClient&) {
             return Make<CNBRequestSetDefectHistorySortColumn>([](auto& r) { r.m_nColumn = 2; });
         },
         0,
         {}},
        {"HistorySortOnColumnFour",
         124,
         [](CClient&) {
             // Together with the column 0 of the next case this tries a value on either side of
             // the columns that are allowed; both get 11, and neither is quietly replaced by a
             // default column.
             return Make<CNBRequestSetDefectHistorySortColumn>([](auto& r) { r.m_nColumn = 4; });
         },
         11,
         {}},
        {"HistorySortOnColumnZero",
         124,
         [](CClient&) {
             return Make<CNBRequestSetDefectHistorySortColumn>([](auto& r) { r.m_nColumn = 0; });
         },
         11,
         {}},

        // ---- finds and the global user list
        {"FindTaskThatNoOneHas", 181,
         [](CClient&) {
             return Make<CNBRequestFindTaskBySummary>(
                 [](auto& r) { r.m_strText = "no task has this summary"; });
         },
         0,
         [](CNBRequest& answer, CClient&) {
             auto* found = As<CNBRequestFindTaskBySummaryResp>(answer);
             ASSERT_NE(found, nullptr);
             // A search without a result is not an error: the status is 0 and the answer simply
             // carries no task. Callers have to look at the task, not at the status.
             EXPECT_EQ(found->GetTask(), nullptr);
             EXPECT_FALSE(found->GetSeveralMatch());
         }},
        {"FindIssueBySummaryForEditing", 182, [](CClient&) { return FindForEditing(1); }, 0,
         [](CNBRequest& answer, CClient&) {
             auto* found = As<CNBRequestFindDefectBySummaryOrIDResp>(answer);
             ASSERT_TRUE(FoundIssue(found, Ids()[1]));
             // Null means that this session got the lock it asked for. A lock is sent only when
             // someone else has it, as the next case shows.
             EXPECT_EQ(found->GetLock(), nullptr) << "the lock is this session's";
         }},
        {"FindIssueForEditingThatAnotherClientEdits", 182,
         [](CClient& c) {
             // The holder loads the third issue for editing, the one that FindForEditing(2) then
             // searches for. The find still succeeds and brings the issue, together with the
             // holder's lock.
             Hold(c, [](CClient& holder) { return LoadIssue(holder, Ids()[2]); });
             return FindForEditing(2);
         },
         0,
         [](CNBRequest& answer, CClient&) {
             auto* found = As<CNBRequestFindDefectBySummaryOrIDResp>(answer);
             ASSERT_TRUE(FoundIssue(found, Ids()[2]));
             ASSERT_NE(found->GetLock(), nullptr);
             EXPECT_EQ(found->GetLock()->GetSessionId(), g_holder->Backend().GetSessionId());
             EXPECT_TRUE(g_holder->LogOff()) << g_holder->Failure();
             g_holder.reset();
         }},
        {"FindIssueByNeitherNumberNorSummary", 182,
         [](CClient&) { return Make<CNBRequestFindDefectBySummaryOrID>(); }, 0,
         [](CNBRequest& answer, CClient&) {
             auto* found = As<CNBRequestFindDefectBySummaryOrIDResp>(answer);
             ASSERT_NE(found, nullptr);
             // An empty search matches nothing. It must not fall back to the first issue or to one
             // without a summary, and it takes no lock either.
             EXPECT_EQ(found->GetDefect(), nullptr);
             EXPECT_EQ(found->GetLock(), nullptr);
         }},
        {"GlobalUserList", 210, [](CClient&) { return Make<CNBRequestKHUserList>(); }, 0, {}},

        // ---- bulk changes
        {"BulkLoadWithoutIssues", 199,
         [](CClient&) { return Make<CNBRequestLoadEditBulkFieldChanges>(); }, 107,
         [](CNBRequest& answer, CClient&) {
             const std::string text = As<CNBRequestResponse>(answer)->GetMessageText().GetText();
             // rfind with the position 0 looks only at the start of the text, so this is a test
             // for a prefix. The rest of the sentence depends on the project's word for an issue
             // and is left open.
             EXPECT_EQ(text.rfind("You must select one or more ", 0), 0u) << text;
             // A per cent sign left in the text would mean that a placeholder of the message was
             // sent without being filled in.
             EXPECT_EQ(text.find('%'), std::string::npos) << text;
         }},
        {"BulkLoadOfTwoIssues", 199,
         [](CClient&) {
             return Make<CNBRequestLoadEditBulkFieldChanges>([](auto& r) {
                 // The two values come back unchanged in the answer. They are different from each
                 // other so that a mix-up would show.
                 r.SetValues(3, 4);
                 r.GetIdText() =
                     (std::to_string(Ids()[0]) + "," + std::to_string(Ids()[1])).c_str();
             });
         },
         0,
         [](CNBRequest& answer, CClient&) {
             auto* loaded = As<CNBRequestLoadEditBulkFieldChangesResp>(answer);
             ASSERT_NE(loaded, nullptr);
             EXPECT_EQ(loaded->GetFirstValue(), 3);
             EXPECT_EQ(loaded->GetSecondValue(), 4);
             ASSERT_NE(loaded->GetBulkChange().Get(), nullptr);
             // The ids sent as "first,second" in one text come back as an array in the same order,
             // which shows that the text was split correctly and that both issues are in the
             // selection.
             EXPECT_EQ(IdsOf(&loaded->GetBulkChange().Get()->GetSelectedIssues()),
                       (std::vector<int32_t>{Ids()[0], Ids()[1]}));
         }},
        {"BulkUpdateAfterALoad",
         200,
         [](CClient& c) {
             // The bulk change lives in the session between the requests: 199 creates it and 200
             // changes it. Without the load the same request is answered with 7, as the next case
             // shows.
             CNBRequestLoadEditBulkFieldChanges load;
             load.GetIdText() = std::to_string(Ids()[0]).c_str();
             std::unique_ptr<CNBRequest> answer;
             c.Ask(load, answer, "bulk load");
             return Make<CNBRequestUpdateEditBulkFieldChanges>([](auto& r) { r.SetFieldGroup(2); });
         },
         0,
         {}},
        {"BulkUpdateWithoutAChange",
         200,
         [](CClient&) {
             return Make<CNBRequestUpdateEditBulkFieldChanges>([](auto& r) { r.SetFieldGroup(2); });
         },
         7,
         {}},
        {"BulkSaveOfNoIssues",
         201,
         [](CClient&) {
             // The change is present but selects no issues, which is answered with 11. No earlier
             // load is needed here, since the request brings the whole change with it.
             return Make<CNBRequestSaveEditBulkFieldChanges>(
                 [](auto& r) { r.SetBulkChange(std::make_unique<CBulkFieldChange>()); });
         },
         11,
         {}},
        // ---- diagrams, links and issue hyperlinks
        // The desktop client reads the web gateway's answers (342 to 346,
        // 348, 349, 276) as plain responses: their status shows here, their
        // bodies in the session's own tests; 347 and 352 show the link saved.
        {"WorkflowGraphIsAListedJpeg", 260,
         [](CClient&) { return Make<CNBRequestRunWorkflowGraph>(); }, 0,
         [](CNBRequest& answer, CClient&) {
             auto* drawn = As<CNBRequestRunWorkflowGraphResp>(answer);
             ASSERT_NE(drawn, nullptr);
             ExpectJpegFile(drawn->GetImageFile());
         }},
        {"LinkDiagramOfALinkedIssueIsAListedJpeg", 347,
         [](CClient& c) {
             // The diagram needs an issue that has a link, and the suite's issues have none at the
             // start, so the case stores one itself instead of counting on an earlier case.
             SaveNewLink(c);
             return Make<CNBRequestGenerateLinkDiagram>([](auto& r) {
                 r.m_nRecordKind = kItemKindDefect;
                 r.m_nRecordId = Ids()[0];
             });
         },
         0,
         [](CNBRequest& answer, CClient&) {
             auto* drawn = As<CNBRequestGenerateLinkDiagramResp>(answer);
             ASSERT_NE(drawn, nullptr);
             ExpectJpegFile(drawn->GetImageFile());
         }},
        {"LinksOfALinkedIssue", 352,
         [](CClient& c) {
             SaveNewLink(c);
             return Make<CNBRequestRetrieveLinkManager>(
                 [](auto& r) { r.m_item = CHalvornRecordIdentifier(kItemKindDefect, Ids()[1]); });
         },
         0,
         [](CNBRequest& answer, CClient&) {
             auto* links = As<CNBRequestRetrieveLinkManagerResp>(answer);
             ASSERT_NE(links, nullptr);
             ASSERT_TRUE(links->m_object.IsHeld());
             // More than one link is possible, since each call of SaveNewLink stores another one
             // and the cases share the project.
             EXPECT_GE(links->m_object->GetLinkCount(), 1);
             // The links are asked for from the side of the second issue and must name the first,
             // so a stored link can be followed from either end.
             EXPECT_NE(links->m_object->FindItemInfo(kItemKindDefect, Ids()[0]), nullptr);
         }},
        {"LinkedItemInfoOfAnIssue", 340,
         [](CClient&) {
             return Make<CNBRequestRetrieveLinkedItemInfo>([](auto& r) {
                 r.m_identifiers.AddIdentifier(
                     new CHalvornRecordIdentifier(kItemKindDefect, Ids()[2]));
             });
         },
         0,
         [](CNBRequest& answer, CClient&) {
             auto* info = As<CNBRequestRetrieveLinkedItemInfoResp>(answer);
             ASSERT_NE(info, nullptr);
             EXPECT_EQ(EntryIdsOf(info->m_object.Get()), std::vector<int32_t>{Ids()[2]});
         }},
        {"LinkSearchWithTheFindFilter", 341,
         [](CClient& c) {
             // The quick find becomes the session's default filter. The search then names that
             // filter by a constant instead of an id, and a single issue is expected from it.
             FindSummary(c, SessionRequestsTest::s_summaries[1]);
             return Make<CNBRequestRetrieveLinkedItemInfoForFilter>(
                 [](auto& r) { r.m_nFilterId = kLinkFilterSessionDefault; });
         },
         0,
         [](CNBRequest& answer, CClient&) {
             auto* found = As<CNBRequestRetrieveLinkedItemInfoForFilterResponse>(answer);
             ASSERT_NE(found, nullptr);
             // The find has no stored filter record, so the answer calls it ad hoc and carries the
             // filter itself, which the next check asks for.
             EXPECT_EQ(found->m_nFilterId, kLinkFilterAdHoc);
             EXPECT_TRUE(found->m_filter.IsHeld());
             EXPECT_EQ(EntryIdsOf(found->m_items.Get()), std::vector<int32_t>{Ids()[1]});
         }},
        {"WebLinkSearchBySummary",
         342,
         [](CClient&) {
             return Make<CNBRequestWebRetrieveLinkedItemInfoForFilter>([](auto& r) {
                 r.m_nAction = kLinkSearchText;
                 r.m_nSearchField = 1;
                 r.m_strSearchText = SessionRequestsTest::s_summaries[2].c_str();
             });
         },
         0,
         {}},
        {"OpenANewLinkOfTwoIssues",
         343,
         [](CClient&) {
             return Make<CNBRequestLoadEditLink>([](auto& r) {
                 r.m_nMode = kLinkEditNew;
                 r.m_issueIds.AppendItem(Ids()[0]);
                 r.m_issueIds.AppendItem(Ids()[1]);
             });
         },
         0,
         {}},
        {"MoveAnIssueOfTheOpenLinkDown",
         344,
         [](CClient& c) {
             // Ids()[0] is given first and is thus the upper of the two issues; it can be moved
             // down only because a second one is below it.
             OpenNewLink(c, {Ids()[0], Ids()[1]}, false);
             return Make<CNBRequestUpdateEditLink>([](auto& r) {
                 r.m_nDefinitionId = 1;
                 r.m_nCommand = kLinkItemDown;
                 r.m_nIssueId = Ids()[0];
             });
         },
         0,
         {}},
        {"UpdateWithoutAnOpenLink",
         344,
         [](CClient&) {
             return Make<CNBRequestUpdateEditLink>([](auto& r) { r.m_nDefinitionId = 1; });
         },
         16,
         {}},
        {"SaveTheOpenLink",
         345,
         [](CClient& c) {
             // Uses the second and third issue, and with true the link also gets its definition,
             // as in SaveNewLink. What is under test is the storing alone.
             OpenNewLink(c, {Ids()[1], Ids()[2]}, true);
             return Make<CNBRequestSaveEditLink>();
         },
         0,
         {}},
        {"CancelTheOpenLink",
         346,
         [](CClient& c) {
             OpenNewLink(c, {Ids()[0]}, false);
             return Make<CNBRequestCancelEditLink>();
         },
         0,
         {}},
        {"CandidatesForALink",
         348,
         [](CClient&) { return Make<CNBRequestLoadAddDefects>(); },
         0,
         {}},
        {"AddAnIssueToTheOpenLink",
         349,
         [](CClient& c) {
             // The link starts with one issue and gets another one added, so the request has an
             // open link to work on and an id that is not yet in it.
             OpenNewLink(c, {Ids()[0]}, false);
             return Make<CNBRequestAddItemListToLink>(
                 [](auto& r) { r.m_issueIds.AppendItem(Ids()[2]); });
         },
         0,
         {}},
        {"HyperlinkListForEditingHasNoKeys", 273,
         [](CClient&) { return Make<CNBReqGetDefectHyperlinkList>(); }, 0,
         [](CNBRequest& answer, CClient&) {
             auto* listed = As<CNBReqGetDefectHyperlinkListResp>(answer);
             ASSERT_NE(listed, nullptr);
             ASSERT_NE(listed->GetList(), nullptr);
             // With no hyperlinks in the project the loop does not run and the case passes on the
             // presence of the list alone; if there are some, each has to come with an empty key.
             for (ArrayIndexT i = 1; i <= listed->GetList()->GetCount(); ++i) {
                 EXPECT_STREQ(listed->GetList()->GetHyperlinkAt(i)->GetKeyTail().GetText(), "");
             }
         }},
        {"DeleteNoHyperlinksAnswersTheList", 275,
         [](CClient&) {
             return Make<CNBReqDeleteDefectHyperlink>([](auto& r) { r.m_bReturnList = true; });
         },
         0,
         [](CNBRequest& answer, CClient&) {
             auto* left = As<CNBReqDeleteDefectHyperlinkResp>(answer);
             ASSERT_NE(left, nullptr);
             EXPECT_NE(left->GetList(), nullptr);
         }},
        {"WebHyperlinkRows",
         276,
         [](CClient&) { return Make<CNBReqWebGetEditHyperlinkList>(); },
         0,
         {}},
        // ---- custom field definitions
        {"CustomFieldListComesWithItsLock", 99,
         [](CClient&) { return Make<CNBRequestGetCustomFieldDefinitionEditObjList>(); }, 0,
         [](CNBRequest& answer, CClient&) {
             auto* list = As<CNBRequestGetCustomFieldDefinitionEditObjListResp>(answer);
             ASSERT_NE(list, nullptr);
             EXPECT_TRUE(list->m_definitions);
             // No lock in the answer means that this session now has it. The same convention holds
             // for the other lists that are fetched for editing.
             EXPECT_FALSE(list->m_lock);
         }},
        {"CustomFieldListSavedWithItsLock", 100,
         [](CClient& c) {
             // The load is needed for its lock as much as for its data: the save stores the whole
             // list and goes with the lock that the session took here.
             CNBRequestGetCustomFieldDefinitionEditObjList load;
             std::unique_ptr<CNBRequest> answer;
             c.Ask(load, answer, "load the custom fields");
             auto* loaded = As<CNBRequestGetCustomFieldDefinitionEditObjListResp>(*answer);
             return Make<CNBRequestSaveCustomFieldDefinitionEditObjList>([&](auto& r) {
                 auto list = std::make_unique<CNBFieldDefinitionListEditObj>();
                 if (loaded != nullptr && loaded->m_definitions) {
                     // The definitions are copied out of the answer, which ends with this set-up
                     // function, into a list that the request owns. If the load failed, an empty
                     // list goes out.
                     list->CopyAllDefinitions(*loaded->m_definitions.Get());
                 }
                 r.m_definitions.Own(std::move(list));
                 r.m_nMainWindowCount = -1;
             });
         },
         0,
         [](CNBRequest&, CClient& c) {
             // The save gave the lock back.
             CNBRequestGetCustomFieldDefinitionEditObjList load;
             std::unique_ptr<CNBRequest> answer;
             ASSERT_TRUE(c.Ask(load, answer, "load again"));
             auto* again = As<CNBRequestGetCustomFieldDefinitionEditObjListResp>(*answer);
             ASSERT_NE(again, nullptr);
             // The second load shows the lock as free for this session again. It is a new fetch,
             // so the result does not rest on what the first answer said.
             EXPECT_FALSE(again->m_lock);
         }},
        {"CustomFieldPageOfTheIssues", 163,
         [](CClient&) {
             return Make<CNBRequestLoadEditCustomFields>(
                 [](auto& r) { r.m_nOwnerKind = kCustomFieldOwnerDefect; });
         },
         0,
         [](CNBRequest& answer, CClient&) {
             auto* page = As<CNBResponseLoadEditCustomFields>(answer);
             ASSERT_NE(page, nullptr);
             EXPECT_GT(page->m_fields.GetCount(), 0);
             EXPECT_EQ(page->m_nEditMode, kConfigEditModeChange);
         }},
        {"CustomFieldPageOfAnotherKind",
         163,
         [](CClient&) {
             return Make<CNBRequestLoadEditCustomFields>(
                 [](auto& r) { r.m_nOwnerKind = NBKindCode("zzzz"); });
         },
         11,
         {}},
        {"CustomFieldCancelEndsTheEdit", 164,
         [](CClient& c) {
             OpenCustomFields(c);
             return Make<CNBRequestCancelEditCustomFields>(
                 [](auto& r) { r.m_nValue = kCustomFieldOwnerDefect; });
         },
         0,
         [](CNBRequest&, CClient& c) {
             CNBRequestAddCustomField add;
             // Adding a field works only while the list is being edited, so the 7 shows that the
             // cancel ended the edit.
             add.m_nOwnerKind = kCustomFieldOwnerDefect;
             std::unique_ptr<CNBRequest> answer;
             EXPECT_EQ(c.Send(add, answer), 7) << "nothing is edited any more";
         }},
        {"CustomFieldSaveStoresTheAddedField", 165,
         [](CClient& c) {
             OpenCustomFields(c);
             // The name comes from the function with the static, because the check has to search
             // for the very same one after the save.
             AddCustomField(c, SavedCustomFieldName());
             return Make<CNBRequestSaveEditCustomFields>([](auto& r) {
                 r.m_nMainWindowCount = -1;
                 r.m_nOwnerKind = kCustomFieldOwnerDefect;
             });
         },
         0,
         [](CNBRequest&, CClient& c) {
             CNBRequestGetCustomFieldDefinitionEditObjList load;
             std::unique_ptr<CNBRequest> answer;
             ASSERT_TRUE(c.Ask(load, answer, "load the stored fields"));
             auto* loaded = As<CNBRequestGetCustomFieldDefinitionEditObjListResp>(*answer);
             ASSERT_TRUE(loaded != nullptr && loaded->m_definitions);
             EXPECT_NE(loaded->m_definitions->FindByShortLabel(kRecordKindDefect,
                                                               SavedCustomFieldName().c_str()),
                       nullptr);
         }},
        {"CustomFieldMovedUpFromTheTop", 166,
         [](CClient& c) {
             OpenCustomFields(c);
             // A field is added first so that position 1 exists even in a project that has no
             // custom fields.
             AddCustomField(c, NBSessionSuite::Unique("Moved"));
             return Make<CNBRequestMoveEditCustomFields>([](auto& r) {
                 r.m_nOwnerKind = kCustomFieldOwnerDefect;
                 // The first position, moved further towards the front, has nowhere to go. The
                 // request is still answered with 0, and the text of the answer gives the
                 // resulting position, which is again 1.
                 r.m_nPosition = 1;
                 r.m_bTowardsFirst = true;
             });
         },
         0,
         [](CNBRequest& answer, CClient&) {
             EXPECT_STREQ(As<CNBRequestResponse>(answer)->GetMessageText().GetText(), "1");
         }},
        {"CustomFieldAddedLast", 167,
         [](CClient& c) {
             OpenCustomFields(c);
             return CustomFieldAdd(NBSessionSuite::Unique("Added"), "");
         },
         0,
         [](CNBRequest& answer, CClient&) {
             auto* added = As<CNBResponseAddCustomField>(answer);
             ASSERT_NE(added, nullptr);
             EXPECT_GT(added->m_nPosition, 0);
             // The field exists only in the edited list, so it has no record id yet; until 165 has
             // stored it, the position is what names it.
             EXPECT_EQ(added->m_nOwnerRecordId, 0);
         }},
        {"CustomFieldAddWithoutTheEdit",
         167,
         [](CClient&) { return CustomFieldAdd("Lost", "lost"); },
         7,
         {}},
        {"CustomFieldDeletedBeforeItWasStored",
         168,
         [](CClient& c) {
             OpenCustomFields(c);
             // The position the server gave the new field is passed straight to the delete. A
             // fixed number might hit a field that another case has stored.
             const int32_t position = AddCustomField(c, NBSessionSuite::Unique("Gone"));
             return Make<CNBRequestDeleteEditCustomFields>([&](auto& r) {
                 r.m_nPosition = position;
                 r.m_nOwnerKind = kCustomFieldOwnerDefect;
             });
         },
         0,
         {}},
        {"CustomFieldCountOfTheMainWindow",
         239,
         [](CClient&) {
             return Make<CNBRequestUpdateCustomFieldsOptions>(
                 [](auto& r) { r.m_nMainWindowCount = 2; });
         },
         0,
         {}},
        {"CustomFieldOpenedForItsPage", 240,
         [](CClient& c) {
             OpenCustomFields(c);
             // A fixed name is enough here, since no 165 follows and the field never gets into the
             // project.
             const int32_t position = AddCustomField(c, "Opened field");
             return Make<CNBReqEditCustomField>([&](auto& r) {
                 r.SetPosition(position);
                 r.SetOwnerKind(kCustomFieldOwnerDefect);
             });
         },
         0,
         [](CNBRequest& answer, CClient&) {
             auto* opened = As<CNBReqEditCustomFieldResp>(answer);
             ASSERT_TRUE(opened != nullptr && opened->m_definition);
             EXPECT_STREQ(opened->m_definition->GetShortName().GetText(), "Opened field");
             EXPECT_GT(opened->m_fieldDisplayNames.GetCount(), 0);
         }},
        {"CustomFieldChangedOnItsPage", 241,
         [](CClient& c) {
             OpenCustomFields(c);
             const int32_t position = AddCustomField(c, "Before change");
             return Make<CNBReqEndCustomFieldEdit>([&](auto& r) {
                 r.m_strName = "After change";
                 r.m_strLongLabel = "After change label";
                 r.m_strCode = "AFTERCHANGE";
                 r.m_nOwnerKind = kCustomFieldOwnerDefect;
                 // The position names the field to change; the name, the label and the code above
                 // replace what it had.
                 r.m_nCurrentPosition = position;
             });
         },
         0,
         [](CNBRequest&, CClient& c) {
             // Opening the page again in the same session shows the edited list with the change in
             // it, although nothing has been stored.
             CNBRequestLoadEditCustomFields load;
             load.m_nOwnerKind = kCustomFieldOwnerDefect;
             std::unique_ptr<CNBRequest> answer;
             ASSERT_TRUE(c.Ask(load, answer, "the page again"));
             auto* page = As<CNBResponseLoadEditCustomFields>(*answer);
             ASSERT_NE(page, nullptr);
             bool listed = false;
             for (int32_t i = 1; i <= page->m_fields.GetCount(); ++i) {
                 // An entry shows the name, the type and the code, the last with a prefix and
                 // between per cent signs: the code AFTERCHANGE appears as %Z_AFTERCHANGE%. The
                 // text is searched for and not compared whole, so an entry may hold more than
                 // that.
                 listed = listed || std::string(page->m_fields.GetItemTextPtr(i)->GetText())
                                            .find("After change [String] [%Z_AFTERCHANGE%]") !=
                                        std::string::npos;
             }
             EXPECT_TRUE(listed);
         }},
        // ---- required fields, defaults and field relationships
        {"FieldDefaultsForTheWindowsClient", 215,
         [](CClient&) {
             return Make<CNBRequestGetFieldDefListForReqFldsDefValsEdit>(
                 [](auto& r) { r.m_nValue = kItemKindDefect; });
         },
         0,
         [](CNBRequest& answer, CClient&) {
             auto* got = As<CNBRequestGetFieldDefListForReqFldsDefValsEditResp>(answer);
             ASSERT_NE(got, nullptr);
             ASSERT_TRUE(got->m_definitions);
             EXPECT_GT(got->m_definitions->GetCount(), 0u);
             EXPECT_FALSE(got->m_lock);
         }},
        {"FieldDefaultsSavedWholeWithoutTheLock", 216,
         [](CClient&) {
             return Make<CNBRequestSaveReqFldsDefValsEdit>([](auto& r) {
                 // A list is sent along, so that the refusal can only come from the missing lock.
                 // The status is 12 and the text names the lock.
                 r.m_definitions.Own(std::make_unique<CNBFieldDefinitionListEditObj>());
             });
         },
         12,
         [](CNBRequest& answer, CClient&) {
             EXPECT_STREQ(As<CNBRequestResponse>(answer)->GetMessageText().GetText(),
                          "Record not locked error.");
         }},
        {"FieldDefaultsSavedWholeAfterTheirLoad",
         216,
         [](CClient& c) {
             CNBRequestGetFieldDefListForReqFldsDefValsEdit get;
             get.m_nValue = kItemKindDefect;
             std::unique_ptr<CNBRequest> answer;
             c.Ask(get, answer, "field definitions with the lock");
             auto* got = answer != nullptr
                             ? As<CNBRequestGetFieldDefListForReqFldsDefValsEditResp>(*answer)
                             : nullptr;
             auto save = std::make_unique<CNBRequestSaveReqFldsDefValsEdit>();
             if (got != nullptr) {
                 // The definitions are moved from the answer into the request rather than copied,
                 // so what is saved is what was loaded. The answer no longer has them afterwards.
                 save->m_definitions.Own(got->m_definitions.Release());
             }
             save->m_nSaveFlags = 2;
             return save;
         },
         0,
         {}},
        {"FieldDefaultsPageOfTheGeneralFields", 133,
         [](CClient&) {
             return Make<CNBRequestLoadEditFieldDefaultList>(
                 [](auto& r) { r.m_nFieldGroup = kFieldGroupGeneral; });
         },
         0,
         [](CNBRequest& answer, CClient&) {
             auto* page = As<CNBResponseLoadEditFieldDefaultList>(answer);
             ASSERT_NE(page, nullptr);
             ASSERT_TRUE(page->m_fieldGroups);
             EXPECT_EQ(page->m_fieldGroups->GetItemId(1), kFieldGroupGeneral);
             ASSERT_TRUE(page->m_definitions);
             EXPECT_GT(page->m_definitions->GetCount(), 0u);
             EXPECT_EQ(page->m_nLocked, 0);
         }},
        {"FieldDefaultsUpdateWithoutTheirPage",
         134,
         [](CClient&) { return Make<CNBRequestUpdateFieldDefaultList>(); },
         12,
         {}},
        {"FieldDefaultsUpdateAfterTheirPage",
         134,
         [](CClient& c) {
             // Opening the page starts the editing and takes the lock. The case before sends the
             // same update without it and is refused with 12.
             CNBRequestLoadEditFieldDefaultList load;
             std::unique_ptr<CNBRequest> answer;
             c.Ask(load, answer, "field defaults page");
             return Make<CNBRequestUpdateFieldDefaultList>();
         },
         0,
         {}},
        {"FieldDefaultsSaveAfterTheirPage", 135,
         [](CClient& c) {
             CNBRequestLoadEditFieldDefaultList load;
             std::unique_ptr<CNBRequest> answer;
             c.Ask(load, answer, "field defaults page");
             return Make<CNBRequestSaveEditFieldDefaultList>();
         },
         0,
         [](CNBRequest&, CClient& c) {
             CNBRequestUpdateFieldDefaultList update;
             std::unique_ptr<CNBRequest> answer;
             // After the save the session is back where it was without the page: the same update
             // is answered with 12. A further change therefore needs the page to be opened again.
             EXPECT_EQ(c.Send(update, answer), 12) << "the save ends the editing";
         }},
        {"FieldDefaultsCancelEndsTheEditing", 136,
         [](CClient& c) {
             CNBRequestLoadEditFieldDefaultList load;
             std::unique_ptr<CNBRequest> answer;
             c.Ask(load, answer, "field defaults page");
             return Make<CNBRequestCancelEditFieldDefaultList>();
         },
         0,
         [](CNBRequest&, CClient& c) {
             CNBRequestUpdateFieldDefaultList update;
             std::unique_ptr<CNBRequest> answer;
             EXPECT_EQ(c.Send(update, answer), 12);
         }},
        {"RelationshipsForTheWindowsClient", 127,
         [](CClient&) { return Make<CNBRequestGetFieldRelationships>(); }, 0,
         [](CNBRequest& answer, CClient&) {
             auto* got = As<CNBRequestGetFieldRelationshipsResp>(answer);
             ASSERT_NE(got, nullptr);
             EXPECT_TRUE(got->m_relationships);
             EXPECT_FALSE(got->m_recordLock);
         }},
        {"RelationshipsSavedWholeWithoutAList",
         128,
         [](CClient&) { return Make<CNBRequestSaveFieldRelationships>(); },
         11,
         {}},
        {"RelationshipFormPage", 137,
         [](CClient&) { return Make<CNBRequestLoadFormFieldRelationships>(); }, 0,
         [](CNBRequest& answer, CClient&) {
             auto* page = As<CNBRequestLoadFormFieldRelationshipsResp>(answer);
             ASSERT_NE(page, nullptr);
             ASSERT_TRUE(page->m_relationships && page->m_parentFields && page->m_childFields);
             EXPECT_GT(page->m_parentFields->GetCount(), 0);
             // The first parent field is chosen from the start, and since the choices are counted
             // from 1 this is 1 and not 0.
             EXPECT_EQ(page->m_parentFields->GetSelection(), 1);
             EXPECT_GT(page->m_childFields->GetCount(), 0);
         }},
        {"RelationshipAddedToTheForm", 161,
         [](CClient& c) {
             OpenRelationshipForm(c);
             return AddProductToComponent();
         },
         0,
         [](CNBRequest& answer, CClient&) {
             auto* added = As<CNBRequestAddFieldRelationshipsResp>(answer);
             ASSERT_NE(added, nullptr);
             EXPECT_GE(added->m_nRelationshipIndex, 1);
         }},
        {"RelationshipRulesWithoutTheForm",
         138,
         [](CClient&) { return Make<CNBRequestLoadEditFieldRelationships>(); },
         7,
         {}},
        {"RelationshipRulesOfAnAddedOne", 138,
         [](CClient& c) {
             const std::string index = OpenWithAddedRelationship(c);
             // The index is the text that OpenWithAddedRelationship got back; a relationship that
             // failed to be added would be asked for as "0".
             return Make<CNBRequestLoadEditFieldRelationships>([&](auto& r) {
                 r.m_bWithTable = true;
                 r.m_strRelationshipIndex = index.c_str();
             });
         },
         0,
         [](CNBRequest& answer, CClient&) {
             auto* page = As<CNBRequestLoadEditFieldRelationshipsResp>(answer);
             ASSERT_NE(page, nullptr);
             // The title joins the two field names with an arrow that is already written as HTML,
             // so it can go into the page unchanged.
             EXPECT_NE(std::string(page->m_strTitle.GetText()).find("&nbsp;-&gt;&nbsp;"),
                       std::string::npos);
             // No rules have been set for the relationship yet, so every child value is allowed
             // for every parent value.
             EXPECT_TRUE(page->m_bAllAllowed);
             EXPECT_EQ(std::string(page->m_strRulesTable.GetText()).rfind("<table ", 0), 0u);
         }},
        {"RelationshipReportOfAnAddedOne", 139,
         [](CClient& c) {
             const std::string index = OpenWithAddedRelationship(c);
             return Make<CNBRequestReportFieldRelationships>(
                 [&](auto& r) { r.m_strText = index.c_str(); });
         },
         0,
         [](CNBRequest& answer, CClient&) {
             auto* report = As<CNBRequestReportFieldRelationshipsResp>(answer);
             ASSERT_NE(report, nullptr);
             const std::string rows = report->m_strRows.GetText();
             EXPECT_EQ(rows.rfind("<tr><td>'", 0), 0u) << rows;
             EXPECT_NE(rows.find("<td>All Fields</td></tr>\n"), std::string::npos) << rows;
         }},
        {"RelationshipDeletedFromTheForm",
         140,
         [](CClient& c) {
             const std::string index = OpenWithAddedRelationship(c);
             // Has to be the derived class: the base class would go out as a 141, which stores a
             // relationship, instead of a 140.
             auto remove = std::make_unique<CNBRemoveRelationshipRequest>();
             remove->m_strRelationshipIndex = index.c_str();
             return remove;
         },
         0,
         {}},
        {"RelationshipStoredWithoutAnOpenOne",
         141,
         [](CClient& c) {
             // The relationship is in the form but was not opened with 138, and 141 stores the one
             // that is open. That gives 6, whereas a missing form gives 7 in the cases around.
             const std::string index = OpenWithAddedRelationship(c);
             return Make<CNBRequestUpdateFieldValueRelationships>(
                 [&](auto& r) { r.m_strRelationshipIndex = index.c_str(); });
         },
         6,
         {}},
        {"RelationshipsSavedWithoutTheForm",
         142,
         [](CClient&) { return Make<CNBRequestSaveEditFieldRelationships>(); },
         7,
         {}},
        {"RelationshipFormCancelled", 143,
         [](CClient& c) {
             OpenRelationshipForm(c);
             return Make<CNBRequestCancelEditFieldRelationships>();
         },
         0,
         [](CNBRequest&, CClient& c) {
             CNBRequestReportFieldRelationships report;
             std::unique_ptr<CNBRequest> answer;
             // The report works on the open form, so its refusal with 7 shows that the cancel has
             // dropped the form together with its relationships.
             EXPECT_EQ(c.Send(report, answer), 7) << "nothing is edited any more";
         }},
        {"RelationshipOpenOneDropped",
         159,
         [](CClient&) { return Make<CNBRequestCancelTempFieldRelationships>(); },
         0,
         {}},
        // ---- value lists, pop-up list editing and labels
        {"ValueListFetchedWithItsLock", 65,
         [](CClient&) {
             return Make<CNBRequestGetFieldItemNameEditObjList>(
                 [](auto& r) { r.SetCode(NBKindCode("rpro")); });
         },
         0,
         [](CNBRequest& answer, CClient&) {
             auto* got = As<CNBRequestGetFieldItemNameEditObjListResp>(answer);
             ASSERT_NE(got, nullptr);
             EXPECT_EQ(got->GetLock(), nullptr);
             ASSERT_NE(got->GetValues().GetList(), nullptr);
             EXPECT_GT(got->GetValues().GetList()->GetCount(), 0u);
         }},
        {"ValueListOfAnotherKindIsRefused",
         65,
         [](CClient&) {
             return Make<CNBRequestGetFieldItemNameEditObjList>(
                 [](auto& r) { r.SetCode(NBKindCode("dfct")); });
         },
         11,
         {}},
        {"ValueListSavedAfterItsFetch", 66,
         [](CClient& c) {
             // The fetch takes the lock without which the save is refused with 12; the check shows
             // that refusal by saving a second time.
             CNBRequestGetFieldItemNameEditObjList get;
             get.SetCode(NBKindCode("rpro"));
             std::unique_ptr<CNBRequest> answer;
             c.Ask(get, answer, "fetch the value list");
             auto* got = answer != nullptr ? As<CNBRequestGetFieldItemNameEditObjListResp>(*answer)
                                           : nullptr;
             return Make<CNBRequestSaveFieldItemNameEditObjList>([&](auto& r) {
                 if (got != nullptr) {
                     // The list is taken out of the answer and handed to the request, so the
                     // values go back unchanged and nothing is copied.
                     r.GetValues().SetList(NBKindCode("rpro"), got->GetValues().ReleaseList());
                 }
             });
         },
         0,
         [](CNBRequest&, CClient& c) {
             // The save gave the lock back: a second save is refused.
             CNBRequestSaveFieldItemNameEditObjList again;
             // A valid list of the same kind is sent again, so the 12 comes from the lock and not
             // from a missing or foreign list.
             again.GetValues().SetList(
                 NBKindCode("rpro"),
                 std::make_unique<CFieldItemNameEditObjList>(NBKindCode("rpro"), 0));
             std::unique_ptr<CNBRequest> answer;
             EXPECT_EQ(c.Send(again, answer), 12);
         }},
        {"PopupListLoadedForEditing", 151,
         [](CClient&) {
             return Make<CNBRequestLoadEditPopupList>(
                 [](auto& r) { r.m_nListCode = NBKindCode("rpro"); });
         },
         0,
         [](CNBRequest& answer, CClient&) {
             auto* loaded = As<CNBResponseLoadEditPopupList>(answer);
             ASSERT_NE(loaded, nullptr);
             EXPECT_EQ(loaded->m_nListCode, NBKindCode("rpro"));
             EXPECT_EQ(loaded->m_nEditMode, kConfigEditModeChange);
             EXPECT_EQ(std::string(loaded->m_strTitle.GetText()).find('%'), std::string::npos);
             ASSERT_TRUE(loaded->m_items);
             EXPECT_GT(loaded->m_items->GetCount(), 0u);
         }},
        {"PopupListCancelDropsTheCopy", 152,
         [](CClient& c) {
             LoadPopupList(c, NBKindCode("rpro"));
             return Make<CNBRequestCancelEditPopupList>(
                 [](auto& r) { r.m_nValue = NBKindCode("rpro"); });
         },
         0,
         [](CNBRequest&, CClient& c) {
             CNBRequestSortEditPopupList sort;
             sort.m_nListCode = NBKindCode("rpro");
             std::unique_ptr<CNBRequest> answer;
             // Sorting needs the loaded copy. The 16 means that the copy is gone, the same answer
             // that a delete without a loaded list gets.
             EXPECT_EQ(c.Send(sort, answer), 16);
         }},
        {"PopupListSavedWithAnAddedValue", 153,
         [](CClient& c) {
             LoadPopupList(c, NBKindCode("rpro"));
             CNBRequestAddEditPopupList add;
             add.m_nListCode = NBKindCode("rpro");
             // The new value is to be placed first, and the check reads position 1 of the list
             // after the save.
             add.m_nItem = 1;
             add.m_strName = "Loopback level";
             std::unique_ptr<CNBRequest> answer;
             c.Ask(add, answer, "add a value");
             return Make<CNBRequestSaveEditPopupList>(
                 [](auto& r) { r.m_nListCode = NBKindCode("rpro"); });
         },
         0,
         [](CNBRequest&, CClient& c) {
             // Loading the list anew after the save replaces the session's copy, so the value
             // found there has come from the stored list.
             auto loaded = LoadPopupList(c, NBKindCode("rpro"));
             ASSERT_NE(loaded, nullptr);
             ASSERT_TRUE(loaded->m_items);
             EXPECT_STREQ(loaded->m_items->GetEditObjAt(1)->GetName().GetText(), "Loopback level");
         }},
        {"PopupListValueMovedAndRenamed",
         154,
         [](CClient& c) {
             LoadPopupList(c, NBKindCode("rpro"));
             // One request both moves the value from the first to the second place and gives it a
             // new name. No 153 follows, so the stored list keeps its old order and names.
             return Make<CNBRequestMoveEditPopupList>([](auto& r) {
                 r.m_nListCode = NBKindCode("rpro");
                 r.m_nItem = 1;
                 r.m_nNewIndex = 2;
                 r.m_strNewName = "Moved level";
             });
         },
         0,
         {}},
        {"PopupListSorted",
         155,
         [](CClient& c) {
             LoadPopupList(c, NBKindCode("rpro"));
             return Make<CNBRequestSortEditPopupList>([](auto& r) {
                 r.m_nListCode = NBKindCode("rpro");
                 r.m_nItem = 1;
             });
         },
         0,
         {}},
        {"PopupListAddOfALiveNameIsRefused",
         156,
         [](CClient& c) {
             auto loaded = LoadPopupList(c, NBKindCode("rpro"));
             // The name is taken from the list as it is now, because earlier cases may have
             // changed which value comes first. Adding a name that is already in use has to be
             // refused with 86.
             std::string name = loaded != nullptr && loaded->m_items
                                    ? loaded->m_items->GetEditObjAt(1)->GetName().GetText()
                                    : "";
             return Make<CNBRequestAddEditPopupList>([name](auto& r) {
                 r.m_nListCode = NBKindCode("rpro");
                 r.m_strName = name.c_str();
             });
         },
         86,
         {}},
        {"PopupListDeleteWithoutALoadedList", 157,
         [](CClient&) {
             return Make<CNBRequestDeleteEditPopupList>([](auto& r) {
                 r.m_nListCode = NBKindCode("rpro");
                 r.m_nItem = 1;
             });
         },
         16,
         [](CNBRequest& answer, CClient&) {
             EXPECT_STREQ(As<CNBRequestResponse>(answer)->GetMessageText().GetText(),
                          kObjectNotFoundText);
         }},
        {"PopupListDeleteCheckOfAnUnknownList",
         158,
         [](CClient&) {
             return Make<CNBRequestDeleteCheckPopupList>(
                 [](auto& r) { r.m_nListCode = NBKindCode("xxxx"); });
         },
         16,
         {}},
        {"FieldLabelsFetchedWithTheirLock", 176,
         [](CClient&) { return Make<CNBRequestGetFieldDisplayNameList>(); }, 0,
         [](CNBRequest& answer, CClient&) {
             auto* got = As<CNBRequestGetFieldDisplayNameListResp>(answer);
             ASSERT_NE(got, nullptr);
             ASSERT_TRUE(got->m_labels);
             EXPECT_GT(got->m_labels->GetCount(), 0u);
             EXPECT_FALSE(got->m_recordLock);
         }},
        {"FieldLabelsSaveWithoutAList",
         177,
         [](CClient&) { return Make<CNBRequestSaveFieldDisplayNameList>(); },
         11,
         {}},
        {"FieldLabelsLoadedForTheWebPage", 178,
         [](CClient&) { return Make<CNBRequestLoadEditFieldDisplayNameList>(); }, 0,
         [](CNBRequest& answer, CClient&) {
             auto* loaded = As<CNBRequestLoadEditFieldDisplayNameListResp>(answer);
             ASSERT_NE(loaded, nullptr);
             EXPECT_TRUE(loaded->m_labels);
             EXPECT_EQ(loaded->m_nLocked, 0);
         }},
        {"SecurityAndRenamableFieldsOfTheGroup", 179,
         [](CClient&) { return Make<CNBRequestGetSessionSecurityAndRenamableFields>(); }, 0,
         [](CNBRequest& answer, CClient&) {
             auto* got = As<CNBRequestGetSessionSecurityAndRenamableFieldsResp>(answer);
             ASSERT_NE(got, nullptr);
             EXPECT_GT(got->m_fieldDisplayNames.GetCount(), 0u);
         }},
        // ---- session administration, mail to users, import and export
        {"ActiveSessionsListTheRequester", 93,
         [](CClient&) { return Make<CNBRequestGetActiveSessions>(); }, 0,
         [](CNBRequest& answer, CClient& c) {
             auto* listed = As<CNBRequestGetActiveSessionsResp>(answer);
             ASSERT_NE(listed, nullptr);
             ASSERT_NE(listed->GetOtherSessions(), nullptr);
             // Positions are counted from 1, so a result above 0 means that the requester is in
             // the list.
             EXPECT_GT(listed->GetOtherSessions()->FindIndexById(c.Backend().GetSessionId()), 0);
         }},
        {"EndingTheRequestersOwnSessionLeavesItLoggedOn", 94,
         [](CClient& c) {
             return Make<CNBRequestTimeoutSessions>([&](auto& r) {
                 const auto self = static_cast<uint32_t>(c.Backend().GetSessionId());
                 // The requester's own id is put into both lists, so it must be left out whichever
                 // of the two the server goes through.
                 r.GetWebSessionIds().AppendItem(self);
                 r.GetOtherSessionIds().AppendItem(self);
             });
         },
         0,
         [](CNBRequest& answer, CClient& c) {
             auto* listed = As<CNBRequestTimeoutSessionsResp>(answer);
             ASSERT_NE(listed, nullptr);
             ASSERT_NE(listed->GetOtherSessions(), nullptr);
             EXPECT_GT(listed->GetOtherSessions()->FindIndexById(c.Backend().GetSessionId()), 0);
             // A further request on the same connection is the real proof: a session that had been
             // ended might still appear in the list that was just sent.
             CNBRequestGetUsername name;
             name.m_nValue = c.GetUserId();
             std::unique_ptr<CNBRequest> named;
             EXPECT_EQ(c.Send(name, named), 0) << "the requester was logged off";
         }},
        {"MailWhileTheServerSendsNoMail",
         95,
         [](CClient& c) {
             return Make<CNBRequestSendEmail>([&](auto& r) {
                 r.GetUserIds().AppendItem(static_cast<uint32_t>(c.GetUserId()));
                 r.GetSubject() = "Subject";
                 r.GetBody() = "Body";
             });
         },
         30,
         {}},
        {"UserNameOfTheRequester", 292,
         [](CClient& c) {
             return Make<CNBRequestGetUsername>([&](auto& r) { r.m_nValue = c.GetUserId(); });
         },
         0,
         [](CNBRequest& answer, CClient&) {
             auto* named = As<CNBRequestGetUsernameResp>(answer);
             ASSERT_NE(named, nullptr);
             EXPECT_FALSE(named->GetUsername().IsEmpty());
         }},
        {"UserNameOfAnUnknownId", 292,
         [](CClient&) { return Make<CNBRequestGetUsername>([](auto& r) { r.m_nValue = 987654; }); },
         0,
         [](CNBRequest& answer, CClient&) {
             auto* named = As<CNBRequestGetUsernameResp>(answer);
             ASSERT_NE(named, nullptr);
             // An id without a user is not an error: the status is 0 and the name is empty, so
             // callers have to test the name.
             EXPECT_STREQ(named->GetUsername().GetText(), "");
         }},
        {"IssueImportOfOneLine",
         102,
         [](CClient&) {
             return Make<CNBRequestImportDefect>([](auto& r) {
                 // The ids name the columns of the line in order, and the line is split at its
                 // tabs: what stands before the tab goes to field 2, what follows it to field 3.
                 r.m_fieldIds.AppendItem(2);
                 r.m_fieldIds.AppendItem(3);
                 r.m_strLine = NBSessionSuite::Unique("table import\tImported product ").c_str();
             });
         },
         0,
         {}},
        {"IssueImportNamingAMissingCustomField", 102,
         [](CClient&) {
             return Make<CNBRequestImportDefect>([](auto& r) {
                 r.m_fieldIds.AppendItem(2);
                 // The first column is a usable one, the second names a custom field that the
                 // project does not have. The answer names the reason, and the line is not
                 // imported under its first column alone.
                 r.m_fieldIds.AppendItem(399);
                 r.m_strLine = "never saved\tvalue";
             });
         },
         16,
         [](CNBRequest& answer, CClient&) {
             EXPECT_STREQ(As<CNBRequestResponse>(answer)->GetMessageText().GetText(),
                          "Custom field doesn't exist.");
         }},
        {"ServerImportsRunNow",
         104,
         [](CClient&) { return Make<CNBRequestPerformServerImport>(); },
         0,
         {}},
        {"UserImportWithACompany", 105,
         [](CClient&) {
             return Make<CNBRequestImportUserOrCustomer>([](auto& r) {
                 r.m_fieldIds.AppendItem(1);
                 // The second column, field 5, is the company, which users do not have. The next
                 // case sends the same two columns with the customer flag set and is accepted, so
                 // the flag decides.
                 r.m_fieldIds.AppendItem(5);
                 r.m_strLine = "Table, Una\tAcme";
             });
         },
         16,
         [](CNBRequest& answer, CClient&) {
             EXPECT_STREQ(As<CNBRequestResponse>(answer)->GetMessageText().GetText(),
                          "Attempt to set Company name for user.");
         }},
        {"CustomerImportWithACompany",
         105,
         [](CClient&) {
             return Make<CNBRequestImportUserOrCustomer>([](auto& r) {
                 r.m_bCustomer = true;
                 r.m_fieldIds.AppendItem(1);
                 r.m_fieldIds.AppendItem(5);
                 r.m_strLine = NBSessionSuite::Unique("Table, Cai\tAcme ").c_str();
             });
         },
         0,
         {}},
        {"ExportOfTheSuitesFirstIssue", 122,
         [](CClient&) {
             return Make<CNBRequestExportRecords>([](auto& r) {
                 r.SetSelectedOnly(true);
                 auto kinds = std::make_unique<CAdvDynamicArray>(4);
                 kinds->AppendItem(static_cast<uint32_t>(kItemKindDefect));
                 auto ids = std::make_unique<CAdvDynamicArray>(4);
                 ids->AppendItem(static_cast<uint32_t>(Ids()[0]));
                 r.SetTables(std::move(kinds));
                 r.SetIds(std::move(ids));
             });
         },
         0,
         [](CNBRequest& answer, CClient&) {
             const std::string file = ReceivedBytes(answer);
             EXPECT_EQ(file.rfind("<?xml version=\"1.0\"", 0), 0u) << file.substr(0, 80);
             // The closing tag is part of the search, so the summary has to be there in full and
             // with nothing after it.
             EXPECT_NE(file.find("<summary>" + SessionRequestsTest::s_summaries[0] + "</summary>"),
                       std::string::npos);
             // The second issue belongs to the same table but was not selected, so its summary
             // must not appear. The search leaves the closing tag out and would find a longer text
             // as well.
             EXPECT_EQ(file.find("<summary>" + SessionRequestsTest::s_summaries[1]),
                       std::string::npos);
         }},
        {"ExportOfSelectedRecordsOfTwoTables", 122,
         [](CClient&) {
             return Make<CNBRequestExportRecords>([](auto& r) {
                 r.SetSelectedOnly(true);
                 auto kinds = std::make_unique<CAdvDynamicArray>(4);
                 kinds->AppendItem(static_cast<uint32_t>(kItemKindDefect));
                 // The ids come in one array and do not say which table they belong to, so a
                 // choice of records is accepted for a single table only. Two tables are refused
                 // with 16, and no file is sent.
                 kinds->AppendItem(static_cast<uint32_t>(kItemKindUser));
                 auto ids = std::make_unique<CAdvDynamicArray>(4);
                 ids->AppendItem(static_cast<uint32_t>(Ids()[0]));
                 r.SetTables(std::move(kinds));
                 r.SetIds(std::move(ids));
             });
         },
         16,
         [](CNBRequest& answer, CClient&) {
             EXPECT_STREQ(As<CNBRequestResponse>(answer)->GetMessageText().GetText(),
                          "More than one table was selected for exporting selected records.");
             EXPECT_EQ(ReceivedBytes(answer), "<no file>");
         }},

        // ---- running reports and handing out their files
        {"RunReportOfTheIssues", 195, [](CClient& c) { return IssueListRun(c); }, 0,
         [](CNBRequest& answer, CClient&) {
             auto* files = As<CNBRequestRunReportHTMLFilesResp>(answer);
             ASSERT_NE(files, nullptr);
             ASSERT_EQ(files->m_htmlFiles.GetCount(), 1);
             EXPECT_EQ(files->m_imageFiles.GetCount(), 0);
         }},
        {"RunReportWithoutData",
         195,
         [](CClient&) { return Make<CNBRequestRunReportHTMLFiles>(); },
         16,
         {}},
        {"ResultFileOfARun", 196,
         [](CClient& c) {
             // The run comes first, in the same session, because the server hands out only result
             // files it knows of; the next case shows another path being refused.
             const std::string page = RunIssueList(c);
             return Make<CNBRequestReportResultFile>([&](auto& r) {
                 r.GetPath() = page.c_str();
                 // The prefix is put in front of the file's own name to form the caption, so a
                 // client can say where the file is to go. The check looks for it directly
                 // followed by the start of the name, and leaves the rest open.
                 r.GetNamePrefix() = "C:\\Reports\\";
             });
         },
         0,
         [](CNBRequest& answer, CClient&) {
             EXPECT_NE(ReceivedBytes(answer).find(SessionRequestsTest::s_summaries[0]),
                       std::string::npos);
             auto* sent = As<CNBRequestReportResultFileResp>(answer);
             ASSERT_NE(sent, nullptr);
             EXPECT_EQ(std::string(sent->GetTransfer().GetCaption().GetText())
                           .rfind("C:\\Reports\\NBf", 0),
                       0u);
         }},
        {"ResultFileOfAnotherPath", 196,
         [](CClient&) {
             // A file that exists and can be read but that no report run has made. Neither its
             // bytes nor a hint that it exists may come back; the text is the general one about
             // images that cannot be found.
             return Make<CNBRequestReportResultFile>([](auto& r) { r.GetPath() = "/etc/passwd"; });
         },
         16,
         [](CNBRequest& answer, CClient&) {
             EXPECT_EQ(ReceivedBytes(answer), "<no file>");
             EXPECT_STREQ(As<CNBRequestResponse>(answer)->GetMessageText().GetText(),
                          "Nimbra was unable to locate one or more images included in this "
                          "report's XSLT file.");
         }},
        {"GraphicFileOutsideItsFolders", 198,
         [](CClient&) {
             // Here a name that leads out of the folders gives status 0 and no file, unlike 196,
             // which refuses with 16. The check therefore has to look at the file and not at the
             // status.
             return Make<CNBRequestGetGraphicFile>([](auto& r) { r.GetName() = "../passwd"; });
         },
         0, [](CNBRequest& answer, CClient&) { EXPECT_EQ(ReceivedBytes(answer), "<no file>"); }},
        {"ReportDataOfNoReport", 71,
         [](CClient&) {
             return Make<CNBRequestGetReportData>([](auto& r) { r.SetReportId(999999); });
         },
         6,
         [](CNBRequest& answer, CClient&) {
             auto* data = As<CNBRequestGetReportDataResp>(answer);
             // The refusal still comes as the usual answer class, only without data, so a client
             // can read it in the same way as a good one.
             ASSERT_NE(data, nullptr);
             EXPECT_FALSE(data->GetReportData());
         }},
        {"ReportPageOfNoReport",
         42,
         [](CClient&) {
             return Make<CNBRequestRunReportHTML>(
                 [](auto& r) { r.m_reportIds.AppendItem(999999); });
         },
         6,
         {}},
        {"PageOfChosenIssues", 108,
         [](CClient&) {
             return Make<CNBRequestDynamicReportHTML>([](auto& r) {
                 r.SetKind(kItemKindDefect);
                 r.SetReportKind(kDynamicReportDetail);
                 r.GetIds().AppendItem(static_cast<uint32_t>(Ids()[1]));
             });
         },
         0,
         [](CNBRequest& answer, CClient&) {
             auto* page = As<CNBRequestDynamicReportHTMLResp>(answer);
             ASSERT_NE(page, nullptr);
             // The page is made directly from the chosen ids, without a stored report, and its
             // text is in the answer itself. It is enough to find the summary of the chosen issue
             // in it.
             EXPECT_NE(
                 std::string(page->GetPage().GetText()).find(SessionRequestsTest::s_summaries[1]),
                 std::string::npos);
         }},
        {"PageOfADistribution", 108,
         [](CClient&) {
             return Make<CNBRequestDynamicReportHTML>([](auto& r) {
                 r.SetKind(kItemKindDefect);
                 // Pages of this request come in fewer kinds than reports do: the detail page is
                 // made, this one is refused with 16 and a text of its own.
                 r.SetReportKind(2);
             });
         },
         16,
         [](CNBRequest& answer, CClient&) {
             EXPECT_STREQ(As<CNBRequestResponse>(answer)->GetMessageText().GetText(),
                          "Invalid Report Type");
         }},
        // ---- report definitions, release notes and the help-desk report
        {"LoadEditReportMakesAPrivateNewReport", 39,
         [](CClient&) {
             return Make<CNBRequestLoadEditReport>([](auto& r) {
                 r.m_nMode = kReportOpenAdd;
                 r.m_nReportKind = kReportKindList;
             });
         },
         0,
         [](CNBRequest& answer, CClient& c) {
             auto* loaded = As<CNBRequestLoadEditReportResp>(answer);
             ASSERT_NE(loaded, nullptr);
             ASSERT_NE(loaded->m_report.Get(), nullptr);
             EXPECT_EQ(loaded->m_report.Get()->GetReportKind(), kReportKindList);
             // The new report belongs to the requester and is private until its sharing is
             // changed. The choices offered for sharing are four, as for a new filter.
             EXPECT_EQ(loaded->m_report.Get()->GetAccessStat(), kReportPrivate);
             EXPECT_EQ(loaded->m_report.Get()->GetOwnerId(), c.GetUserId());
             EXPECT_EQ(loaded->m_choices[kChoiceSharing].GetCount(), 4);
         }},
        {"ModifyReportFieldAddsColumns",
         40,
         [](CClient& c) {
             OpenNewReport(c, kReportKindList);
             return Make<CNBRequestModifyReportField>([](auto& r) {
                 r.m_nAction = kReportColumnsAdd;
                 r.m_nRecordId = -1;
                 // The columns to add travel as text with commas between the field keys. The
                 // report is named by -1, the id of the one opened in the line above.
                 r.m_strFieldKeys = "2,5";
             });
         },
         0,
         {}},
        {"ModifyReportFieldOfAnotherReport",
         40,
         [](CClient& c) {
             OpenNewReport(c, kReportKindList);
             return Make<CNBRequestModifyReportField>([](auto& r) {
                 r.m_nAction = kReportColumnsAdd;
                 // The session has a report open, but not this one. The id has to match the open
                 // report, and the answer is 7, as if none were open.
                 r.m_nRecordId = 4711;
             });
         },
         7,
         {}},
        {"UpdateReportRefusesAChartOutOfBounds", 41,
         [](CClient& c) {
             OpenNewReport(c, kReportKindDistrib);
             CNBRequestUpdateReport add;
             // The first update adds a chart to the new report, so that the second one has a chart
             // to work on. Both name the report by -1, and both send their codes with the bytes
             // reversed.
             add.m_nRecordId = -1;
             add.m_nFieldGroup = 1;
             add.m_values.InsertItem(-1, FormCode(NBKindCode("NEWG")), "1");
             std::unique_ptr<CNBRequest> answer;
             c.Ask(add, answer, "new chart");
             return Make<CNBRequestUpdateReport>([](auto& r) {
                 r.m_nRecordId = -1;
                 r.m_nFieldGroup = 4;
                 r.m_values.InsertItem(-1, FormCode(NBKindCode("HGHT")), "174");
             });
         },
         105,
         [](CNBRequest& answer, CClient&) {
             const std::string text = As<CNBRequestResponse>(answer)->GetMessageText().GetText();
             // The text is written for a web page, with spaces and line breaks as HTML. It is
             // searched for one line, since an update with several faults may list more of them.
             EXPECT_NE(text.find("&nbsp;&nbsp;&nbsp;You must select a value for the Data to Chart "
                                 "field.<br/>"),
                       std::string::npos)
                 << text;
         }},
        {"AllowedReportTypesForTheAdministrator", 125,
         [](CClient&) { return Make<CNBRequestGetAllowedReportTypes>(); }, 0,
         [](CNBRequest& answer, CClient&) {
             auto* kinds = As<CNBRequestGetAllowedReportTypesResp>(answer);
             ASSERT_NE(kinds, nullptr);
             EXPECT_EQ(kinds->m_reportKinds.GetCount(), 4);
         }},
        {"GenerateReleaseNotesOfNoSelection", 162,
         [](CClient&) {
             return Make<CNBRequestGenerateReleaseNotes>([](auto& r) { r.m_bSelectedOnly = true; });
         },
         11,
         [](CNBRequest& answer, CClient&) {
             const std::string text = As<CNBRequestResponse>(answer)->GetMessageText().GetText();
             // The word after "No " is the project's own for its issues, so only the beginning is
             // fixed. That no per cent sign is left shows that the word was filled in.
             EXPECT_EQ(text.rfind("No ", 0), 0u) << text;
             EXPECT_EQ(text.find('%'), std::string::npos) << text;
         }},
        {"LoadReleaseNotesOffersFiltersAndProducts", 169,
         [](CClient&) { return Make<CNBRequestLoadReleaseNotes>(); }, 0,
         [](CNBRequest& answer, CClient&) {
             auto* page = As<CNBRequestLoadReleaseNotesResp>(answer);
             ASSERT_NE(page, nullptr);
             EXPECT_TRUE(page->m_filters);
             EXPECT_TRUE(page->m_products);
             EXPECT_GT(page->m_fieldDisplayNames.GetCount(), 0u);
         }},
    };
}

// Adds the parameter to the fixture: gtest gives a test of this class one row of the table through
// GetParam(), while the shared issues and the SetUp check come from the base.
class SessionRequestTable : public SessionRequestsTest,
                            public ::testing::WithParamInterface<SRequestCase> {};

TEST_P(SessionRequestTable, AnswersWithTheStatusAndBodyOfTheRequest) {
    // The function passed in gets the case's client and sets the folder for files it receives.
    // Downloads then land in the suite's own folder, where ReceivedBytes reads them, and go away
    // with it.
    RunRequestCase(GetParam(), [](CClient& client) {
        client.Backend().GetSocket()->SetTempFolder(s_files.Root().c_str());
    });
}

// The rows are copied when the tests are registered, each becoming a test of its own that can be
// run alone by its name, such as
// Requests/SessionRequestTable.AnswersWithTheStatusAndBodyOfTheRequest/OpenANewFilter.
INSTANTIATE_TEST_SUITE_P(Requests, SessionRequestTable, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<SRequestCase>& info) {
                             return std::string(info.param.m_pName);
                         });

// ---------------------------------------------------------------- visibility

// Finds by a user whose group shows him only the issues he found that hold
// its tag, and hides the steps to reproduce from him.
class SessionVisibilityTest : public NBSessionSuite {
protected:
    void SetUp() override {
        NBSessionSuite::SetUp();
        // The Administrator has to be logged on first, because he creates the narrowed user and
        // his group. Both clients stay logged on during the test, so it can switch between the two
        // views.
        m_admin = LogOnAdmin();
        ASSERT_FALSE(m_admin->Failed()) << m_admin->Failure();
        // A new tag for each test keeps issues from an earlier one out of the user's view, so the
        // lists can be compared exactly.
        m_strTag = Unique("tag");
        m_narrowed = AddNarrowedUser(*m_admin, m_strTag, kStepsField);
        ASSERT_NE(m_narrowed, nullptr) << m_admin->Failure();
        ASSERT_FALSE(m_narrowed->Failed()) << m_narrowed->Failure();
    }
    void TearDown() override {
        // gtest calls TearDown even when SetUp stopped at an assertion, so either client may still
        // be null or may have failed to log on. Only those that are in order are logged off.
        if (m_narrowed != nullptr && !m_narrowed->Failed()) {
            EXPECT_TRUE(m_narrowed->LogOff()) << m_narrowed->Failure();
        }
        if (m_admin != nullptr && !m_admin->Failed()) {
            EXPECT_TRUE(m_admin->LogOff()) << m_admin->Failure();
        }
        NBSessionSuite::TearDown();
    }

    // The field hidden from the user's group. It is passed to the set-up of the group and then
    // used by the advanced find, so both sides have to use the same number.
    static constexpr int32_t kStepsField = 58;
    std::unique_ptr<CClient> m_admin;
    std::unique_ptr<CClient> m_narrowed;
    std::string m_strTag;
};

TEST_F(SessionVisibilityTest, QuickFindThenListShowsOnlyVisibleMatches) {
    const std::string word = Unique("word");
    std::vector<int32_t> byAdmin;
    // This issue has the word and the tag but was found by the Administrator, so it fails only one
    // of the two conditions of the group: that the user found it himself.
    ASSERT_TRUE(AddIssues(*m_admin, {word + " " + m_strTag + " by admin"}, byAdmin))
        << m_admin->Failure();
    std::vector<int32_t> mine;
    ASSERT_TRUE(AddIssues(*m_narrowed, {word + " " + m_strTag + " mine"}, mine))
        << m_narrowed->Failure();
    // Found by him but without the tag: his own list does not show it.
    ASSERT_TRUE(m_narrowed->AddIssue(word + " untagged mine")) << m_narrowed->Failure();
    std::vector<int32_t> listed;
    ASSERT_TRUE(m_narrowed->ListIssues(listed)) << m_narrowed->Failure();
    // Checked before the find: if the group let more through, the comparison at the end would
    // blame the find for it.
    ASSERT_EQ(listed, mine) << "the group shows him more than his tagged issue";

    CNBRequestFindDefects find;
    find.m_nFindKind = 1;
    // The word is in all three issues, so the find alone would match three. The list after it must
    // show one, which means that the find narrows the group's view and does not replace it.
    find.m_strText = word.c_str();
    std::unique_ptr<CNBRequest> answer;
    ASSERT_EQ(m_narrowed->Send(find, answer), 0);
    ASSERT_TRUE(m_narrowed->ListIssues(listed)) << m_narrowed->Failure();
    EXPECT_EQ(listed, mine);
}

TEST_F(SessionVisibilityTest, FindBySummarySkipsAHiddenEarlierMatch) {
    const std::string summary = Unique("same ") + " " + m_strTag;
    std::vector<int32_t> hidden;
    // The Administrator's issue is stored first and has the same summary, so a search that takes
    // the first match without asking what the user may see would return this one.
    ASSERT_TRUE(AddIssues(*m_admin, {summary}, hidden)) << m_admin->Failure();
    std::vector<int32_t> mine;
    ASSERT_TRUE(AddIssues(*m_narrowed, {summary}, mine)) << m_narrowed->Failure();

    CNBRequestFindDefectBySummaryOrID find;
    find.GetSummary() = summary.c_str();
    std::unique_ptr<CNBRequest> answer;
    EXPECT_EQ(m_narrowed->Send(find, answer), 5);
    auto* found = dynamic_cast<CNBRequestFindDefectBySummaryOrIDResp*>(answer.get());
    ASSERT_NE(found, nullptr);
    ASSERT_NE(found->GetDefect(), nullptr);
    EXPECT_EQ(found->GetDefect()->GetRecordID(), mine[0]);
    // Two issues have the summary, but he can see one of them. The hidden one must not count, or
    // the flag would tell him that it exists.
    EXPECT_FALSE(found->GetSeveralMatch());
}

TEST_F(SessionVisibilityTest, AdvancedFindOnAHiddenFieldIsRefused) {
    // The second row is the control: the same search on a field he may see is accepted with 0 and
    // an empty text. The refusal in the first row is thus due to the field and not to the way the
    // filter is built.
    const struct {
        int32_t field;
        int32_t status;
        const char* text;
    } cases[] = {{kStepsField, 5, "Active filter contained restricted fields."},
                 {kSummaryField, 0, ""}};
    for (const auto& c : cases) {
        // Names the field in the output of a failure, since both rows pass through the same lines.
        SCOPED_TRACE("field " + std::to_string(c.field));
        CNBRequestAdvancedFindDefects find;
        find.m_filter.Own(ContainsFilter(c.field, "x"));
        std::unique_ptr<CNBRequest> answer;
        EXPECT_EQ(m_narrowed->Send(find, answer), c.status);
        auto* response = dynamic_cast<CNBRequestResponse*>(answer.get());
        ASSERT_NE(response, nullptr);
        EXPECT_STREQ(response->GetMessageText().GetText(), c.text);
    }
}

// The table leaves out no id the sessions answer here.
TEST(SessionRequestTableCoverage, SendsEveryRequestOfTheEditingExtras) {
    std::set<int16_t> sent;
    // The rows are only listed and their lambdas not called, so this test needs neither servers
    // nor issues. As sent is a set, several cases for one id count once.
    for (const SRequestCase& c : Cases()) {
        sent.insert(c.m_nType);
    }
    std::set<int16_t> served = kServedHere;
    for (const std::set<int16_t>* slice :
         {&kServedByLinks, &kServedByCustomFields, &kServedByRelationships, &kServedByValueLists,
          &kServedByAdministration, &kServedByReportRuns, &kServedByReportEdits}) {
        served.insert(slice->begin(), slice->end());
    }
    // The comparison works in both directions. An id that is listed as served but has no case
    // fails, and so does a case whose id is in none of the sets, so a new case for a new request
    // needs an entry in both places.
    EXPECT_EQ(sent, served);
}

}  // namespace nb_session_requests_test
