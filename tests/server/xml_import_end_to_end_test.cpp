// The XML import (120) sent over loopback to both servers as make run starts
// them: the request's refusals, hostile files, and global users saved at
// the real account server.

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "common/files/nb_file.h"
#include "common/wire/download_response.h"
#include "messages/lists/record_maintenance_messages.h"
#include "messages/mail/mail_messages.h"
#include "tests/server/session_suite.h"
#include "tests/server/value_list_editing_client.h"
#include "tests/support/hostile_input_probes.h"
#include "tests/support/temp_folder.h"
#include "tests/support/xml_dtd_check.h"

namespace nb_xml_import_end_to_end_test {

using namespace nb_record_road_client;

constexpr char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n";
constexpr char kDoctype[] = "<!DOCTYPE NimbraData SYSTEM \"NimbraData.dtd\">\r\n";

std::string File(const std::string& records) {
    return std::string(kDeclaration) + kDoctype + "<NimbraData>" + records + "</NimbraData>";
}

std::string Issue(const std::string& summary) {
    return "<defect><summary>" + summary + "</summary></defect>";
}

class XmlImportEndToEndTest : public NBSessionSuite {
protected:
    struct SAnswer {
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
        std::ofstream(path, std::ios::binary) << xml;
        CNBRequestImportXMLFile request;
        request.SetValidateOnly(validateOnly);
        request.SetFirstOption(0);
        request.SetSecondOption(1);
        request.GetTransfer().SetPath(path.c_str());
        request.GetTransfer().GetCaption() = "C:\\Exports\\data.xml";
        std::unique_ptr<CNBRequest> answer;
        SAnswer seen;
        seen.status = client.Send(request, answer, [&](CNBRequest* update) {
            auto* status = dynamic_cast<CNBRequestResponse*>(update);
            if (status != nullptr &&
                std::string(status->GetMessageText().GetText()).rfind("Processed ", 0) == 0) {
                seen.progress.push_back(status->GetMessageText().GetText());
            }
        });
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
        if (download == nullptr || download->GetTransfer().GetFile() == nullptr) {
            return "";
        }
        std::ifstream in(download->GetTransfer().GetFile()->GetPathText(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static size_t IssueCount(CClient& client) {
        std::vector<int32_t> ids;
        EXPECT_TRUE(client.ListIssues(ids)) << client.Failure();
        return ids.size();
    }
};

TEST_F(XmlImportEndToEndTest, TheRequestAnswersItsRefusalsAndReleasesItsLocks) {
    std::unique_ptr<CClient> admin = LogOnAdmin();
    ASSERT_FALSE(admin->Failed()) << admin->Failure();
    const int32_t group = AddGroup(*admin, [](CUserGroup& g) {
        auto denied = std::make_unique<CAdvDynamicArray>(4);
        denied->AppendItem(106);
        g.SetDeniedCommands(std::move(denied));
    });
    ASSERT_NE(group, 0) << admin->Failure();
    std::unique_ptr<CClient> withoutRight = AddUserInGroup(*admin, group);
    ASSERT_NE(withoutRight, nullptr) << admin->Failure();
    // A second session that holds a list lock while the import asks for it.
    const int32_t editors = AddGroup(*admin, [](CUserGroup&) {});
    ASSERT_NE(editors, 0) << admin->Failure();
    std::unique_ptr<CClient> editor = AddUserInGroup(*admin, editors);
    ASSERT_NE(editor, nullptr) << admin->Failure();

    const std::string tag = Unique("xml-refusal");
    struct Case {
        const char* name;
        std::function<CClient&()> client;
        std::string file;
        bool validateOnly;
        bool holdPriorities;  // another session edits the priority list meanwhile
        int32_t status;
        std::string text;
        char match;  // 'e' the whole text, 'p' its start, 'x' its end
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CFieldItemNameEditObjList> held;
        if (c.holdPriorities) {
            held = nb_value_list_client::FetchValueListLocked(*editor, NBKindCode("prio"));
            ASSERT_NE(held, nullptr) << editor->Failure();
        }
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
            EXPECT_TRUE(
                answer.text.size() >= c.text.size() &&
                answer.text.compare(answer.text.size() - c.text.size(), c.text.size(), c.text) == 0)
                << answer.text;
        }
        EXPECT_EQ(IssueCount(*admin), before + static_cast<size_t>(c.added));
        if (held) {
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
    std::ofstream(marker) << "MARKER-CONTENT";
    NBLoopbackProbe listener;
    const std::string url = "http://127.0.0.1:" + std::to_string(listener.Port()) + "/x";
    const std::string tag = Unique("hostile");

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
        EXPECT_EQ(answer.status, 0) << answer.text;
        EXPECT_EQ(answer.text.rfind(c.start, 0), 0u) << answer.text;
        const bool imports = c.start.empty();
        EXPECT_EQ(IssueCount(*admin), before + (imports ? 1u : 0u)) << answer.text;
    }
    EXPECT_FALSE(listener.WasContacted());
    const std::string exported = Export(*admin);
    EXPECT_EQ(exported.find("MARKER-CONTENT"), std::string::npos);
    // The entities resolved to nothing, so only the tag stayed.
    EXPECT_NE(exported.find("<summary>" + tag + "</summary>"), std::string::npos);
}

TEST_F(XmlImportEndToEndTest, AHundredMegabyteTextIsRefusedWithBoundedMemory) {
    std::unique_ptr<CClient> admin = LogOnAdmin();
    ASSERT_FALSE(admin->Failed()) << admin->Failure();
    const size_t hostile = size_t{100} << 20;
    std::string file = std::string(kDeclaration) + kDoctype + "<NimbraData><defect><summary>";
    file.append(hostile, 'x');
    file += "</summary></defect></NimbraData>";
    const pid_t server = Servers().GetPid("issue-server");
    ASSERT_GT(server, 0);
    const long before = NBPeakResidentKiB(server);
    const size_t issues = IssueCount(*admin);
    const SAnswer answer = Import(*admin, file);
    file.clear();
    file.shrink_to_fit();
    EXPECT_EQ(answer.status, 0) << answer.text.substr(0, 500);
    EXPECT_EQ(answer.text,
              "Defect 1 in the XML file could not be imported. Error message is "
              "\"A value is longer than 16777216 characters.\"\r\n");
    EXPECT_EQ(IssueCount(*admin), issues);
    const long grown = NBPeakResidentKiB(server) - before;
    EXPECT_LT(grown, static_cast<long>(hostile / 1024 / 2)) << grown << " KiB";
}

TEST_F(XmlImportEndToEndTest, ManyPredefinedEntitiesImportUnderTheEntityLimit) {
    std::unique_ptr<CClient> admin = LogOnAdmin();
    ASSERT_FALSE(admin->Failed()) << admin->Failure();
    const std::string tag = Unique("amp");
    std::string records;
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
        std::unique_ptr<CNBRequest> held;
        const auto* record =
            dynamic_cast<const CUser*>(admin->GetRecord(kItemKindUser, candidate, held));
        if (record != nullptr && record->GetLoginName() == login.c_str()) {
            id = candidate;
        }
    }
    ASSERT_NE(id, 0);
    CNBRequestDeleteRecords remove;
    remove.SetKind(kItemKindUser);
    remove.GetIds().AppendItem(static_cast<uint32_t>(id));
    std::unique_ptr<CNBRequest> removed;
    ASSERT_EQ(admin->Send(remove, removed), 0);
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
        SCOPED_TRACE("validate-only: the file's own earlier records");
        const SAnswer answer =
            Import(*admin,
                   File(user(last, "Ann", login) + user(last, "Ann", login + "b") +
                        user(last, "Ann", "Administrator") + user(last + "x", "Ola", login)),
                   true);
        EXPECT_EQ(answer.status, 0) << answer.text;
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
        ASSERT_EQ(answer.progress.size(), 2u) << answer.text;
        EXPECT_EQ(answer.progress[0], "Processed User #5");
        // The fifth issue: the project's own label, no token left.
        EXPECT_EQ(answer.progress[1].find('%'), std::string::npos) << answer.progress[1];
    }
}

}  // namespace nb_xml_import_end_to_end_test
