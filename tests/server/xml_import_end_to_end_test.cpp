// The XML import (120) sent over loopback to both servers as make run starts
// them: the request's refusals, hostile files, and global users saved at
// the real account server, also when a PostgreSQL project then refuses one;
// and an issue server without its DTD.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/files/nb_file.h"
#include "common/wire/download_response.h"
#include "messages/admin/upgrade_messages.h"
#include "messages/lists/record_maintenance_messages.h"
#include "messages/mail/mail_messages.h"
#include "messages/session/logon_messages.h"
#include "tests/server/admin_client.h"
#include "tests/server/message_log_reader.h"
#include "tests/server/session_suite.h"
#include "tests/server/value_list_editing_client.h"
#include "tests/support/hostile_input_probes.h"
#include "tests/support/run_helper_servers.h"
#include "tests/support/server_process.h"
#include "tests/support/temp_folder.h"
#include "tests/support/xml_dtd_check.h"

namespace nb_xml_import_end_to_end_test {

using namespace nb_record_road_client;

constexpr char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n";
constexpr char kDoctype[] = "<!DOCTYPE NimbraData SYSTEM \"NimbraData.dtd\">\r\n";

std::string File(const std::string& records) {
    return std::string(kDeclaration) + kDoctype + "<NimbraData>" + records + "</NimbraData>";
}

// The summary goes in as raw markup. That lets tests pass entity references such as &amp; or
// broken bytes, but a plain text with < or & must be escaped by the caller.
std::string Issue(const std::string& summary) {
    return "<defect><summary>" + summary + "</summary></defect>";
}

// Holds what the import suites share. Each fixture derived from it is a test suite of its own for
// GoogleTest, so one can replace the suite set-up without touching the others.
class XmlImportClientSuite : public NBSessionSuite {
protected:
    struct SAnswer {
        // The flags and the text keep these defaults when no response arrives. The status comes
        // from Send in either case.
        int32_t status = -1;
        bool error = false;
        bool notifications = false;
        std::string text;
        // The import's progress texts, in order.
        std::vector<std::string> progress;
    };
    static SAnswer Import(CClient& client, const std::string& xml, bool validateOnly = false) {
        NBTempFolder folder;
        const std::string path = folder.Path("data.xml");
        // The unnamed stream is closed at the end of this statement, so the file is complete
        // before it is sent. Binary mode keeps line ends and invalid bytes as the test wrote them.
        std::ofstream(path, std::ios::binary) << xml;
        CNBRequestImportXMLFile request;
        request.SetValidateOnly(validateOnly);
        request.SetFirstOption(0);
        request.SetSecondOption(1);
        // The path says where the bytes are read from, the caption what the user's file is called.
        // The server's messages are expected to name only data.xml, the last part of the Windows
        // caption.
        request.GetTransfer().SetPath(path.c_str());
        request.GetTransfer().GetCaption() = "C:\\Exports\\data.xml";
        std::unique_ptr<CNBRequest> answer;
        SAnswer seen;
        // Called for the updates that arrive before the final answer. Only texts starting with
        // "Processed " are kept as progress; other updates are passed over.
        seen.status = client.Send(request, answer, [&](CNBRequest* update) {
            auto* status = dynamic_cast<CNBRequestResponse*>(update);
            if (status != nullptr &&
                std::string(status->GetMessageText().GetText()).rfind("Processed ", 0) == 0) {
                seen.progress.push_back(status->GetMessageText().GetText());
            }
        });
        // A missing answer is a null pointer here, for which dynamic_cast also gives null, so that
        // case needs no test of its own.
        if (auto* response = dynamic_cast<CNBRequestResponse*>(answer.get())) {
            seen.error = response->HasFlag(kMsgFlagError);
            seen.notifications = response->HasFlag(kMsgFlagNotificationsWaiting);
            seen.text = response->GetMessageText().GetText();
        }
        return seen;
    }
    // The whole project as the server writes it.
    static std::string Export(CClient& client) {
        CNBRequestExportRecords request;
        auto kinds = std::make_unique<CAdvDynamicArray>(4);
        for (int32_t kind : {kItemKindSystem, kItemKindUser, kItemKindCustomer, kItemKindDefect}) {
            kinds->AppendItem(static_cast<uint32_t>(kind));
        }
        request.SetTables(std::move(kinds));
        std::unique_ptr<CNBRequest> answer;
        client.Send(request, answer);
        auto* download = dynamic_cast<CNBDownloadFileResponse*>(answer.get());
        // An empty result means that no file came. A test that only looks for the absence of some
        // text would pass on it, so it should also look for something that must be present.
        if (download == nullptr || download->GetTransfer().GetFile() == nullptr) {
            return "";
        }
        // Read while the answer, which holds the transfer's file, is still alive.
        return ReadWholeFile(download->GetTransfer().GetFile()->GetPathText());
    }
    // A new user in a group that denies the import's right, logged on;
    // null with the failure noted.
    static std::unique_ptr<CClient> WithoutImportRight(CClient& admin) {
        // AddGroup gives 0 when it fails; no user is added then and the caller gets null.
        const int32_t group = AddGroup(admin, [](CUserGroup& g) {
            auto denied = std::make_unique<CAdvDynamicArray>(4);
            // 106 is the command whose denial the table below expects to be answered with status
            // 5.
            denied->AppendItem(106);
            g.SetDeniedCommands(std::move(denied));
        });
        return group != 0 ? AddUserInGroup(admin, group) : nullptr;
    }
    static size_t IssueCount(CClient& client) {
        std::vector<int32_t> ids;
        // An EXPECT, because GoogleTest's ASSERT macros can't be used in a function that returns a
        // value. After a failed listing the test goes on, already marked as failed.
        EXPECT_TRUE(client.ListIssues(ids)) << client.Failure();
        return ids.size();
    }
};

class XmlImportEndToEndTest : public XmlImportClientSuite {};

TEST_F(XmlImportEndToEndTest, TheRequestAnswersItsRefusalsAndReleasesItsLocks) {
    std::unique_ptr<CClient> admin = LogOnAdmin();
    ASSERT_FALSE(admin->Failed()) << admin->Failure();
    std::unique_ptr<CClient> withoutRight = WithoutImportRight(*admin);
    ASSERT_NE(withoutRight, nullptr) << admin->Failure();
    // A second session that holds a list lock while the import asks for it.
    const int32_t editors = AddGroup(*admin, [](CUserGroup&) {});
    ASSERT_NE(editors, 0) << admin->Failure();
    std::unique_ptr<CClient> editor = AddUserInGroup(*admin, editors);
    ASSERT_NE(editor, nullptr) << admin->Failure();

    const std::string tag = Unique("xml-refusal");
    struct Case {
        const char* name;
        // Called when the row runs. The lambdas name CClient& as their return type, because a
        // deduced one would be a copy of the client.
        std::function<CClient&()> client;
        std::string file;
        bool validateOnly;
        bool holdPriorities;  // another session edits the priority list meanwhile
        // Nonzero only when the request itself is turned down. Trouble inside the file is answered
        // with status 0 and described in the text.
        int32_t status;
        std::string text;
        char match;  // 'e' the whole text, 'p' its start, 'x' its end
        // How many issues the project gains. The file with the DTD violation begins with a sound
        // issue and still expects 0: one violation keeps the whole file out. The row that declares
        // an extra element only validates, so it adds nothing either.
        int32_t added;
    } cases[] = {
        {"no right 106", [&]() -> CClient& { return *withoutRight; }, File(Issue(tag)), false,
         false, 5, "", 'e', 0},
        {"a list lock refused", [&]() -> CClient& { return *admin; }, File(Issue(tag)), false, true,
         16, "General database error.", 'e', 0},
        {"a DTD violation imports nothing", [&]() -> CClient& { return *admin; },
         File(Issue(tag) + "<defect><summary>x</summary><defect-number>1</defect-number>"
                           "</defect>"),
         false, false, 0, "Error in file data.xml, line 3, char ", 'p', 0},
        {"an element the root may not hold", [&]() -> CClient& { return *admin; },
         std::string(kDeclaration) +
             "<!DOCTYPE NimbraData SYSTEM \"NimbraData.dtd\" [<!ELEMENT extra (#PCDATA)>]>\r\n"
             "<NimbraData>" +
             Issue(tag) + "<extra>no</extra>" + Issue(tag) + "</NimbraData>",
         true, false, 0, "An invalid element was found in the XML file.\r\n", 'x', 0},
        {"a good file", [&]() -> CClient& { return *admin; }, File(Issue(tag)), false, false, 0, "",
         'e', 1},
    };
    // The order matters: the good file comes last, so its import also shows that the refused ones
    // before it left no lock behind.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CFieldItemNameEditObjList> held;
        if (c.holdPriorities) {
            // The editor's session now holds the priority list, and the import of this row is
            // answered with 16 because it can't get that lock.
            held = nb_value_list_client::FetchValueListLocked(*editor, NBKindCode("prio"));
            ASSERT_NE(held, nullptr) << editor->Failure();
        }
        // Counted for each row anew, since the project keeps what earlier rows imported.
        const size_t before = IssueCount(*admin);
        const SAnswer answer = Import(c.client(), c.file, c.validateOnly);
        EXPECT_EQ(answer.status, c.status) << answer.text;
        EXPECT_EQ(answer.error, c.status != 0);
        // Other changes may have asked for it before; a good answer always does.
        if (c.status == 0) {
            EXPECT_TRUE(answer.notifications);
        }
        if (c.match == 'e') {
            EXPECT_EQ(answer.text, c.text);
        } else if (c.match == 'p') {
            EXPECT_EQ(answer.text.rfind(c.text, 0), 0u) << answer.text;
        } else {
            // The length is compared first: for a text shorter than the expected end, the unsigned
            // subtraction would wrap around.
            EXPECT_TRUE(
                answer.text.size() >= c.text.size() &&
                answer.text.compare(answer.text.size() - c.text.size(), c.text.size(), c.text) == 0)
                << answer.text;
        }
        EXPECT_EQ(IssueCount(*admin), before + static_cast<size_t>(c.added));
        if (held) {
            // Saving the unchanged list gives it back. Without this the following rows would run
            // into the same refused lock.
            ASSERT_TRUE(
                nb_value_list_client::SaveValueList(*editor, NBKindCode("prio"), std::move(held)))
                << editor->Failure();
        }
    }
}

TEST_F(XmlImportEndToEndTest, HostileFilesAnswerWithALineAndReadNothingElse) {
    std::unique_ptr<CClient> admin = LogOnAdmin();
    ASSERT_FALSE(admin->Failed()) << admin->Failure();
    NBTempFolder folder;
    const std::string marker = folder.Path("marker.txt");
    // The external entity row points at this file. Its content must not turn up in the project.
    std::ofstream(marker) << "MARKER-CONTENT";
    // Notes whether anything connects to its port. The rows use its address for an entity, a
    // parameter entity and a document type, so a fetch of one of them would show.
    NBLoopbackProbe listener;
    const std::string url = "http://127.0.0.1:" + std::to_string(listener.Port()) + "/x";
    const std::string tag = Unique("hostile");

    // Nested entity declarations; the row refers only to &l10;, whose expansion pulls in the
    // others.
    const std::string laughs = NBBillionLaughsEntities();
    struct Case {
        const char* name;
        std::string file;
        std::string start;  // how the answer's text begins
    } cases[] = {
        {"billion laughs",
         std::string(kDeclaration) + "<!DOCTYPE NimbraData SYSTEM \"NimbraData.dtd\" [" + laughs +
             "]>\r\n<NimbraData>" + Issue(tag + "&l10;") + "</NimbraData>",
         "Fatal Error in file data.xml, line "},
        {"external entities",
         std::string(kDeclaration) + "<!DOCTYPE NimbraData SYSTEM \"NimbraData.dtd\" [" +
             "<!ENTITY file SYSTEM \"file://" + marker + "\"><!ENTITY net SYSTEM \"" + url +
             "\"><!ENTITY % remote SYSTEM \"" + url + "\">%remote;]>\r\n<NimbraData>" +
             Issue(tag + "&file;&net;") + "</NimbraData>",
         ""},
        {"another DTD",
         std::string(kDeclaration) + "<!DOCTYPE NimbraData SYSTEM \"" + url + "\">\r\n" +
             "<NimbraData>" + Issue(tag) + "</NimbraData>",
         "File \"data.xml\" has an invalid XML or DOCTYPE declaration. Please see "
         "documentation.\r\n"},
        {"broken UTF-8",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n" + std::string(kDoctype) + "<NimbraData>" +
             Issue(tag + "\xe9\xff") + "</NimbraData>",
         "Fatal Error in file data.xml, line "},
        {"a truncated file",
         std::string(kDeclaration) + kDoctype + "<NimbraData><defect><summary>cut o",
         "Fatal Error in file data.xml, line "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = IssueCount(*admin);
        const SAnswer answer = Import(*admin, c.file);
        // Even a file that can't be parsed is an import that ran, so the status stays 0 and the
        // text tells what happened.
        EXPECT_EQ(answer.status, 0) << answer.text;
        EXPECT_EQ(answer.text.rfind(c.start, 0), 0u) << answer.text;
        // The row without a message to expect is the one that imports. With the external entities
        // the count goes from, say, 7 to 8; for the other rows it has to stay at 7.
        const bool imports = c.start.empty();
        EXPECT_EQ(IssueCount(*admin), before + (imports ? 1u : 0u)) << answer.text;
    }
    // Checked after the loop, so one test covers the entity addresses and the foreign document
    // type alike.
    EXPECT_FALSE(listener.WasContacted());
    const std::string exported = Export(*admin);
    EXPECT_EQ(exported.find("MARKER-CONTENT"), std::string::npos);
    // The entities resolved to nothing, so only the tag stayed.
    EXPECT_NE(exported.find("<summary>" + tag + "</summary>"), std::string::npos);
}

// Under the address checker, freed memory waits in a quarantine and stays
// resident, so a peak would count every buffer the import ever freed: this
// suite's servers run without it, and the peak shows what the import holds.
class XmlImportMemoryTest : public XmlImportClientSuite {
protected:
    static void SetUpTestSuite() {
        const char* kept = std::getenv("ASAN_OPTIONS");
        // Copied before setenv runs, since that may invalidate the pointer getenv returned. From
        // then on the pointer is only compared with null.
        const std::string before = kept != nullptr ? kept : "";
        // Added to options already set, with a colon between: "a=1" becomes
        // "a=1:quarantine_size_mb=0", and an unset variable becomes just the new option.
        setenv("ASAN_OPTIONS",
               (before.empty() ? "" : before + ":").append("quarantine_size_mb=0").c_str(), 1);
        // The servers inherit the environment as they are started, so the variable must be set
        // before this call. It is put back right after, so the change doesn't reach what this test
        // program starts later.
        XmlImportClientSuite::SetUpTestSuite();
        if (kept != nullptr) {
            setenv("ASAN_OPTIONS", before.c_str(), 1);
        } else {
            unsetenv("ASAN_OPTIONS");
        }
    }
};

TEST_F(XmlImportMemoryTest, AHundredMegabyteTextIsRefusedWithBoundedMemory) {
    std::unique_ptr<CClient> admin = LogOnAdmin();
    ASSERT_FALSE(admin->Failed()) << admin->Failure();
    // 100 << 20 is 104857600 bytes, more than six times the 16777216 characters that the expected
    // message gives as the limit for one value.
    const size_t hostile = size_t{100} << 20;
    std::string file = std::string(kDeclaration) + kDoctype + "<NimbraData><defect><summary>";
    file.append(hostile, 'x');
    file += "</summary></defect></NimbraData>";
    const pid_t server = Servers().GetPid("issue-server");
    ASSERT_GT(server, 0);
    // A peak never falls, so the difference to this first reading is what was added from here on.
    const long before = NBPeakResidentKiB(server);
    const size_t issues = IssueCount(*admin);
    const SAnswer answer = Import(*admin, file);
    // clear alone would keep the capacity; shrink_to_fit asks for the hundred megabytes to be
    // given back to the allocator.
    file.clear();
    file.shrink_to_fit();
    // Only the start of the text goes into the failure message, in case the answer repeats the
    // huge value.
    EXPECT_EQ(answer.status, 0) << answer.text.substr(0, 500);
    EXPECT_EQ(answer.text,
              "Defect 1 in the XML file could not be imported. Error message is "
              "\"A value is longer than 16777216 characters.\"\r\n");
    EXPECT_EQ(IssueCount(*admin), issues);
    const long grown = NBPeakResidentKiB(server) - before;
    // 104857600 / 1024 / 2 is 51200 KiB. A server that held even one complete copy of the text
    // would add about twice that.
    EXPECT_LT(grown, static_cast<long>(hostile / 1024 / 2)) << grown << " KiB";
}

TEST_F(XmlImportEndToEndTest, ManyPredefinedEntitiesImportUnderTheEntityLimit) {
    std::unique_ptr<CClient> admin = LogOnAdmin();
    ASSERT_FALSE(admin->Failed()) << admin->Failure();
    const std::string tag = Unique("amp");
    std::string records;
    // Each summary has four predefined references, so the file holds 4000 of them. They expand to
    // one character each and must not be stopped like the nested entities of the hostile file.
    for (int i = 0; i < 1000; ++i) {
        records += Issue(tag + " &amp; &amp; &lt;" + std::to_string(i) + "&gt;");
    }
    const size_t before = IssueCount(*admin);
    const SAnswer answer = Import(*admin, File(records));
    EXPECT_EQ(answer.status, 0) << answer.text.substr(0, 500);
    EXPECT_EQ(answer.text, "");
    EXPECT_EQ(IssueCount(*admin), before + 1000);
}

TEST_F(XmlImportEndToEndTest, GlobalUsersAreMadeAtTheAccountServer) {
    std::unique_ptr<CClient> admin = LogOnAdmin();
    ASSERT_FALSE(admin->Failed()) << admin->Failure();
    const std::string login = Unique("xmlglobal");
    const std::string password = "pw-" + login;
    // Login and password stay the same from call to call and only the last name changes, so the
    // later imports clash over the login and not over the name.
    auto user = [&](const std::string& last) {
        return File("<user><full-name><last-name>" + last +
                    "</last-name><first-name>Glob</first-name></full-name><login-name>" + login +
                    "</login-name><password>" + password +
                    "</password><user-group-name>Administration</user-group-name>"
                    "<display-settings/><global-user value=\"yes\"/></user>");
    };
    // A free login: made at the account server and in the project.
    SAnswer answer = Import(*admin, user("First"));
    ASSERT_EQ(answer.status, 0);
    EXPECT_EQ(answer.text, "");
    // The import's empty text only says that nothing was reported; the logon shows that the user
    // exists with the password from the file.
    std::unique_ptr<CClient> made = LogOn(login, password);
    EXPECT_FALSE(made->Failed()) << made->Failure();
    made.reset();

    // Validating again: the account server reports the login taken.
    answer = Import(*admin, user("Second"), true);
    EXPECT_EQ(answer.status, 0);
    EXPECT_EQ(answer.text, "User #1 in the XML file has a conflicting username (\"" + login +
                               "\") with a user or customer already on the keyholm.\r\n");

    // Gone from the project but kept at the account server: the import's
    // save there is refused.
    std::vector<int32_t> users;
    ASSERT_TRUE(admin->ListRecords(kItemKindUser, users)) << admin->Failure();
    int32_t id = 0;
    for (int32_t candidate : users) {
        // Owns the answer that the record points into, so it has to live as long as the record is
        // used.
        std::unique_ptr<CNBRequest> held;
        const auto* record =
            dynamic_cast<const CUser*>(admin->GetRecord(kItemKindUser, candidate, held));
        if (record != nullptr && record->GetLoginName() == login.c_str()) {
            id = candidate;
        }
    }
    // Still 0 when no user carries the login name, so a failed search stops here and doesn't send
    // a delete for record 0.
    ASSERT_NE(id, 0);
    CNBRequestDeleteRecords remove;
    remove.SetKind(kItemKindUser);
    remove.GetIds().AppendItem(static_cast<uint32_t>(id));
    std::unique_ptr<CNBRequest> removed;
    ASSERT_EQ(admin->Send(remove, removed), 0);
    // This time the import really saves. The project no longer knows the login, so the refusal can
    // only come from the account server; its message is quoted with its own line break, hence the
    // one before the closing quote.
    answer = Import(*admin, user("Third"));
    EXPECT_EQ(answer.status, 0);
    EXPECT_EQ(answer.text,
              "User #1, \"Third, Glob\", in the XML file could not be imported.  Error message is "
              "\"The specified username is already in use by another user or customer on the "
              "keyholm.\r\n\"\r\n");
}

TEST_F(XmlImportEndToEndTest, ConflictsWithinOneFileAndProgressEveryFifthRecord) {
    std::unique_ptr<CClient> admin = LogOnAdmin();
    ASSERT_FALSE(admin->Failed()) << admin->Failure();
    const std::string last = Unique("Lee");
    const std::string login = Unique("xmllist");
    auto user = [](const std::string& family, const std::string& given, const std::string& name) {
        return "<user><full-name><last-name>" + family + "</last-name><first-name>" + given +
               "</first-name></full-name><login-name>" + name +
               "</login-name><user-group-name>Administration</user-group-name>"
               "<display-settings/></user>";
    };
    {
        // Nothing is saved while validating, so conflicts between records of the file show only if
        // the import remembers the ones it has read.
        SCOPED_TRACE("validate-only: the file's own earlier records");
        const SAnswer answer =
            Import(*admin,
                   File(user(last, "Ann", login) + user(last, "Ann", login + "b") +
                        user(last, "Ann", "Administrator") + user(last + "x", "Ola", login)),
                   true);
        EXPECT_EQ(answer.status, 0) << answer.text;
        // Record 1 sets the name and the login. Record 2 repeats the name under another login.
        // Record 3 draws two lines: its login is taken in the project and its name in the file.
        // Record 4 has a new name but the login of record 1.
        EXPECT_EQ(answer.text,
                  "User #2, \"" + last +
                      ", Ann\", in the XML file has already been defined previously within the "
                      "XML file and will not be imported.\r\n"
                      "User #3 in the XML file has a conflicting username of \"Administrator\" "
                      "with a user or customer already in the project.\r\n"
                      "User #3 has a conflicting name \"" +
                      last +
                      ", Ann\" with a User already defined within the XML file.\r\n"
                      "User #4, \"" +
                      last +
                      "x, Ola\", in the XML file has already been defined previously within the "
                      "XML file and will not be imported.\r\n");
    }
    {
        SCOPED_TRACE("progress after every fifth record of any kind");
        // Five users and six issues make eleven records, so updates are due after the 5th and the
        // 10th. The 10th is the fifth issue, and the last record gives none.
        std::string records;
        for (int i = 1; i <= 5; ++i) {
            records += user(last + "p" + std::to_string(i), "Pat", login + "p" + std::to_string(i));
        }
        const std::string tag = Unique("progress");
        for (int i = 1; i <= 6; ++i) {
            records += Issue(tag);
        }
        const SAnswer answer = Import(*admin, File(records), true);
        EXPECT_EQ(answer.status, 0) << answer.text;
        // An ASSERT, because the lines below index both entries.
        ASSERT_EQ(answer.progress.size(), 2u) << answer.text;
        EXPECT_EQ(answer.progress[0], "Processed User #5");
        // The fifth issue: the project's own label, no token left.
        EXPECT_EQ(answer.progress[1].find('%'), std::string::npos) << answer.progress[1];
    }
}

// A PostgreSQL project made over the administration session, on servers
// started after its database so that they reach its data source.
class XmlImportRdbmsProjectTest : public nb_admin_client::NBWithPgDatabase<XmlImportClientSuite> {
protected:
    // The connection saved, the tables made and the project created with
    // 86; its id once it loaded, or 0 with the failure noted.
    static int32_t MakeProject(const char* name) {
        nb_admin_client::SetAdministrators(Servers(), "Administrator");
        nb_admin_client::CAdminClient admin(Servers().GetIssueServerPort());
        std::unique_ptr<CNBRequest> answer =
            admin.LogOn("Administrator", Servers().GetAdminPassword());
        // The steps report with EXPECT, as a function with a result can't use ASSERT. Callers go
        // by the returned id, where 0 means that there is no project to use.
        EXPECT_EQ(nb_admin_client::CAdminClient::Status(answer), 0)
            << nb_admin_client::CAdminClient::Text(answer);
        CNBDbRDBMSConnection reach;
        reach.m_strDataSource = s_pDatabase->DataSource().c_str();
        reach.m_strUserName = s_pDatabase->User().c_str();
        reach.m_strPassword = s_pDatabase->Password().c_str();
        EXPECT_EQ(nb_admin_client::SaveConnection(admin, reach), 0);
        // Read back after the save, because the project refers to the connection by the record id
        // of the stored one, which the local object was not given here.
        std::unique_ptr<CNBDbRDBMSConnection> stored =
            nb_admin_client::StoredConnection(admin, s_pDatabase->DataSource());
        if (stored == nullptr) {
            ADD_FAILURE() << "no stored connection";
            return 0;
        }
        CNBAdminCreateTablesForProjectDBRequest tables;
        tables.m_connection.CopyFrom(*stored);
        tables.m_nVendor = 3;
        answer = admin.Ask(tables);
        EXPECT_EQ(nb_admin_client::CAdminClient::Status(answer), 0)
            << nb_admin_client::CAdminClient::Text(answer);
        CNBRequestCreateDataBase create;
        create.m_project.m_strDescription = name;
        create.m_project.m_strDirectory = name;
        create.m_project.m_nProjectType = CNBDbProject::kRDBMSProject;
        create.m_project.m_strProjectName = name;
        create.m_project.m_nConnectionId = stored->GetRecordID();
        create.m_project.m_connection.CopyFrom(*stored);
        answer = admin.Ask(create);
        EXPECT_EQ(nb_admin_client::CAdminClient::Status(answer), 0)
            << nb_admin_client::CAdminClient::Text(answer);
        // A status of 0 for the create request isn't enough: the project's own load status is
        // examined below once it has settled.
        std::unique_ptr<CNBDbProject> project = nb_admin_client::SettledProject(admin, name);
        // Comes before the checks, so the administration session ends on the failing path too.
        admin.LogOff();
        if (project == nullptr || project->m_nLoadStatus != kLoadStatusLoaded) {
            ADD_FAILURE() << "the project did not load" << Servers().Log();
            return 0;
        }
        return project->GetRecordID();
    }
    // The Administrator's client logged on to the project.
    static std::unique_ptr<CClient> LogOnAdminTo(int32_t projectId) {
        // Never returns null. A failure is kept in the client, so the caller has to ask Failed()
        // before using it.
        auto client = std::make_unique<CClient>();
        CNBBackendServer& backend = client->Backend();
        CNBRequestConnect connect;
        connect.SetClientKind(kWindowsClient);
        CNBRequestLogon logon;
        logon.m_nProjectId = projectId;
        logon.m_strUserName = "Administrator";
        logon.m_strPassword = Servers().GetAdminPassword().c_str();
        std::unique_ptr<CNBRequest> answer;
        // The order is fixed by the short circuit: the connection first, then the connect request,
        // then the logon. The first step that fails keeps the later ones from being sent.
        if (!backend.Connect("127.0.0.1", Servers().GetIssueServerPort()) ||
            !client->Ask(connect, answer, "connect request") ||
            !client->Ask(logon, answer, "logon")) {
            // A failed Ask has noted its own reason, which must not be overwritten. Only a failed
            // Connect arrives here with nothing noted.
            if (!client->Failed()) {
                client->Fail("connect", nullptr);
            }
            return client;
        }
        // The answer is now that of the logon. The session id is taken from it for the requests
        // that follow.
        backend.SetSessionId(answer->GetSessionId());
        return client;
    }
    // The project's users as "last, first".
    static std::set<std::string> UserNames(CClient& client) {
        std::vector<int32_t> ids;
        EXPECT_TRUE(client.ListRecords(kItemKindUser, ids)) << client.Failure();
        // A set, so two users with the same name count once. The tests ask only whether a name is
        // there.
        std::set<std::string> names;
        for (int32_t id : ids) {
            std::unique_ptr<CNBRequest> held;
            if (const auto* user =
                    dynamic_cast<const CUser*>(client.GetRecord(kItemKindUser, id, held))) {
                names.insert(std::string(user->GetLastName().GetText()) + ", " +
                             user->GetFirstName().GetText());
            }
        }
        return names;
    }
};

TEST_F(XmlImportRdbmsProjectTest, AGlobalUserTheProjectRefusesStaysAtTheAccountServer) {
    const int32_t projectId = MakeProject("XmlRemote");
    ASSERT_NE(projectId, 0);
    std::unique_ptr<CClient> admin = LogOnAdminTo(projectId);
    ASSERT_FALSE(admin->Failed()) << admin->Failure();
    // The login name is stored sealed, so the refusal matches the name.
    const std::string refused = Unique("Refused");
    // The trigger raises an error for this one last name and lets other rows through unchanged.
    // rtrim makes the comparison hold when the stored name is padded with spaces. It is created
    // after the logon, so the project's tables already exist and the refusal touches only what
    // comes later.
    ASSERT_TRUE(
        s_pDatabase->Exec("CREATE FUNCTION nb_refuse_user() RETURNS trigger LANGUAGE plpgsql AS "
                          "$$ BEGIN IF rtrim(NEW.LastName) = '" +
                          refused +
                          "' THEN RAISE EXCEPTION 'user refused'; END IF; RETURN NEW; END $$; "
                          "CREATE TRIGGER nb_refuse_user BEFORE INSERT ON USERS FOR EACH ROW "
                          "EXECUTE FUNCTION nb_refuse_user()"));

    const std::string login = Unique("xmlhalf");
    const std::string kept = Unique("Kept");
    // Leaves the user element open, so that the caller can add the global-user element at its end
    // before closing it.
    auto user = [](const std::string& last, const std::string& extra) {
        return "<user><full-name><last-name>" + last +
               "</last-name><first-name>Glob</first-name></full-name>" + extra +
               "<user-group-name>Administration</user-group-name><display-settings/>";
    };
    const std::string global = user(refused, "<login-name>" + login + "</login-name><password>pw-" +
                                                 login + "</password>") +
                               "<global-user value=\"yes\"/></user>";
    // No login name and no global mark: this user concerns the project alone.
    const std::string local = user(kept, "") + "</user>";

    // The refused user comes first on purpose of the check below: the one after it must still be
    // imported.
    SAnswer answer = Import(*admin, File(global + local));
    EXPECT_EQ(answer.status, 0) << answer.text;
    // The trigger's own words, "user refused", don't reach the client; it gets a general message
    // in their place.
    EXPECT_EQ(answer.text, "User #1, \"" + refused +
                               ", Glob\", in the XML file could not be imported.  Error message "
                               "is \"Contact your Nimbra Pro administrator.\"\r\n");
    const std::set<std::string> names = UserNames(*admin);
    EXPECT_EQ(names.count(refused + ", Glob"), 0u);
    EXPECT_EQ(names.count(kept + ", Glob"), 1u);
    // Nothing was rolled back: the account server holds the login.
    answer = Import(*admin, File(global), true);
    EXPECT_EQ(answer.status, 0);
    EXPECT_EQ(answer.text, "User #1 in the XML file has a conflicting username (\"" + login +
                               "\") with a user or customer already on the keyholm.\r\n");

    // The log is read while the servers are stopped. The rows are captured by reference and so
    // outlive the callback, which returns true to report success.
    std::vector<std::string> rows;
    ASSERT_TRUE(ChangeFilesOfStoppedServers([&] {
        rows = NBReadMessageLog(Servers().Home().Path("NBServDb"));
        return true;
    }));
    // Exactly one row, although the same user was sent twice: the second import only validated and
    // saved nothing.
    EXPECT_EQ(NBCountRowsWith(rows, "The global user \"" + login +
                                        "\" was saved on the keyholm but could not be saved in "
                                        "the project."),
              1u);
}

// The run helper started on a build folder of links: the issue server a
// hard link to the built one (its program folder comes from /proc/self/exe,
// which names the link; a copy where the temporary folder is on another file
// system, as in memory), every other entry beside it a symbolic link to the
// built one except NimbraData.dtd; the account server's folder a link too.
class XmlImportWithoutDtdTest : public XmlImportClientSuite {
protected:
    static void SetUpTestSuite() {
        // Plain pointers in static members, because the suite's set-up and tear-down are static
        // functions and the objects must last from one to the other. TearDownTestSuite deletes
        // them.
        s_pBuild = new NBTempFolder();
        // Through env with every signal at its default, so that the helper's
        // interrupt trap works in a test run started in the background too.
        s_pHelper = new NBServerProcess("/usr/bin/env");
        s_pHome = new NBTempFolder();
        s_pIssuePort = new NBLoopbackPortHold();
        s_pAccountPort = new NBLoopbackPortHold();
        namespace fs = std::filesystem;
        const fs::path program = NIMBRA_SERVER_PROGRAM;
        // The program lies in server/app below the build folder, so three steps up lead there:
        // /b/server/app/p gives app, then server, then /b.
        const fs::path built = program.parent_path().parent_path().parent_path();
        const fs::path app = fs::path(s_pBuild->Root()) / "server" / "app";
        std::error_code failed;
        fs::create_directories(app, failed);
        for (const fs::directory_entry& entry : fs::directory_iterator(program.parent_path())) {
            const fs::path name = entry.path().filename();
            // Leaving out this one file is the point of the suite. After a failure the remaining
            // entries are skipped too, since a later call that succeeds would clear the error.
            if (name == "NimbraData.dtd" || failed) {
                continue;
            }
            if (name == program.filename()) {
                fs::create_hard_link(entry.path(), app / name, failed);
                // A hard link can't cross file systems. Only that error leads to a copy, and it is
                // cleared first so that the result of the copy counts.
                if (failed == std::errc::cross_device_link) {
                    failed.clear();
                    fs::copy_file(entry.path(), app / name, failed);
                }
            } else {
                fs::create_symlink(entry.path(), app / name, failed);
            }
        }
        if (!failed) {
            fs::create_directory_symlink(built / "accountserver",
                                         fs::path(s_pBuild->Root()) / "accountserver", failed);
        }
        // The server builds the path from its resolved program folder, while the temporary folder
        // may be reached through a link. The canonical form makes the expected message match.
        s_strDtd = fs::canonical(app, failed).string() + "/NimbraData.dtd";
        const int32_t port = s_pIssuePort->GetPort();
        std::optional<std::string> password;
        if (!failed &&
            s_pHelper->Start(
                s_pHome->Root(), {"--default-signal", NIMBRA_RUN_HELPER, s_pBuild->Root()},
                {{"SERVER_PORT", std::to_string(port)},
                 {"KEYHOLM_PORT", std::to_string(s_pAccountPort->GetPort())},
                 {"KEYHOLM_DISCOVERY_PORT", std::to_string(NBFreeLoopbackPort(SOCK_DGRAM))}},
                s_pHome->Path("helper.out"))) {
            // Stays without a value when the folder, the start or the wait failed. The two
            // variables below are then unset and the wait for the project is skipped.
            password = WaitForHelper();
        }
        // Servers() then only names these servers: nothing is started or
        // stopped through it.
        NBScopedEnv portEnv(
            "NIMBRA_TEST_SERVER_PORT",
            password ? std::optional<std::string>(std::to_string(port)) : std::nullopt);
        // Both variables last until the end of this function, so the base set-up that follows sees
        // them, and they are restored afterwards.
        NBScopedEnv passwordEnv("NIMBRA_TEST_ADMIN_PASSWORD", password);
        XmlImportClientSuite::SetUpTestSuite();
        // The default project loads after the helper's last line.
        const auto deadline = std::chrono::steady_clock::now() + kRunHelperStartBound;
        // Each pass tries a complete logon, every 200 milliseconds, until one succeeds or the time
        // is up. Running out of time isn't reported here; the test's own first logon then fails
        // and prints the helper's output.
        while (password && LogOnAdmin()->Failed() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    }
    static void TearDownTestSuite() {
        XmlImportClientSuite::TearDownTestSuite();
        // The pid files go as the helper stops the servers.
        std::vector<pid_t> servers;
        for (const char* server : {"issue-server", "account-server"}) {
            // Read before the interrupt is sent, because the files are gone once the helper has
            // stopped the servers. An empty text means that there is no process to remember.
            const std::string pid =
                ReadWholeFile(s_pHome->Path(std::string("run/") + server + ".pid"));
            if (!pid.empty()) {
                servers.push_back(std::stoi(pid));
            }
        }
        s_pHelper->Signal(SIGINT);
        // -1 means that the helper didn't end within the bound. The servers are processes of their
        // own, so they are killed by the remembered ids.
        if (s_pHelper->Wait(kRunHelperStopBound) == -1) {
            for (const pid_t pid : servers) {
                kill(pid, SIGKILL);
            }
        }
        // The helper goes first and the ports and folders after it, since the servers use them for
        // as long as they run.
        delete s_pHelper;
        delete s_pAccountPort;
        delete s_pIssuePort;
        delete s_pHome;
        delete s_pBuild;
    }
    // The Administrator's first password once the helper says both servers
    // run (bounded).
    static std::optional<std::string> WaitForHelper() {
        const auto deadline = std::chrono::steady_clock::now() + kRunHelperStartBound;
        std::string said;
        // The helper's output goes to a file, which is read afresh on each pass until the closing
        // line appears or the time is up.
        while ((said = ReadWholeFile(s_pHome->Path("helper.out"))).find("Stop with Ctrl-C here") ==
                   std::string::npos &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        const std::string line = "Its built-in Administrator's first password is: ";
        const size_t at = said.find(line);
        // The loop may also have ended at the deadline, so the closing line is looked for again. A
        // password without it would belong to servers that are not both running.
        if (said.find("Stop with Ctrl-C here") == std::string::npos || at == std::string::npos) {
            return std::nullopt;
        }
        const size_t from = at + line.size();
        // Takes the rest of that line without its line break: "... password is: abc" followed by a
        // new line gives "abc".
        return said.substr(from, said.find('\n', from) - from);
    }

    static inline NBTempFolder* s_pBuild = nullptr;
    static inline NBTempFolder* s_pHome = nullptr;
    static inline NBServerProcess* s_pHelper = nullptr;
    // Held while the servers run, so the ports stay theirs.
    static inline NBLoopbackPortHold* s_pIssuePort = nullptr;
    static inline NBLoopbackPortHold* s_pAccountPort = nullptr;
    // The full path at which the server looks for the file, as its message is expected to name it.
    static inline std::string s_strDtd;
};

TEST_F(XmlImportWithoutDtdTest, TheMissingDtdIsAnsweredBeforeTheRightsCheck) {
    std::unique_ptr<CClient> admin = LogOnAdmin();
    ASSERT_FALSE(admin->Failed()) << admin->Failure() << ReadWholeFile(s_pHome->Path("helper.out"));
    std::unique_ptr<CClient> withoutRight = WithoutImportRight(*admin);
    ASSERT_NE(withoutRight, nullptr) << admin->Failure();
    const std::string text = "The Nimbra Pro DTD definition file, " + s_strDtd +
                             " was not found.  Please contact your Nimbra Pro Administrator.";
    const size_t before = IssueCount(*admin);
    // Both clients must get the same answer. The user without the right would get status 5 from a
    // server that has its DTD, so 16 here shows that the file is looked for first.
    for (CClient* client : {admin.get(), withoutRight.get()}) {
        const SAnswer answer = Import(*client, File(Issue(Unique("no-dtd"))));
        EXPECT_EQ(answer.status, 16);
        EXPECT_TRUE(answer.error);
        EXPECT_EQ(answer.text, text);
    }
    EXPECT_EQ(IssueCount(*admin), before);
}

}  // namespace nb_xml_import_end_to_end_test
