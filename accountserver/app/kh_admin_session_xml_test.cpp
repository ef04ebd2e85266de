// The user file's import (2070) in process on real native account
// databases: the refusals before any parse, the export read back into
// another database record for record, the validate-only report, the import
// run's lines, and the records a DTD-valid file still cannot bring in.

#include <gtest/gtest.h>

#include <xercesc/util/PlatformUtils.hpp>

#include <filesystem>
#include <memory>
#include <string>

#include "accountserver/app/kh_admin_session.h"
#include "accountserver/app/xml/kh_xml_import_handlers.h"
#include "accountserver/app/xml/kh_xml_output_file.h"
#include "accountserver/database/keyholm_db_cache.h"
#include "accountserver/protocol/account_admin_messages.h"
#include "common/files/nb_file.h"
#include "serverbase/app/xml_import_support.h"
#include "serverbase/database/server_db_host.h"
#include "serverbase/tables/connection_types.h"
#include "tests/support/kh_test_db_host.h"
#include "tests/support/temp_folder.h"
#include "tests/support/xml_dtd_check.h"

namespace kh_admin_session_xml_test {

// Ends inside the open root element, so a test file is this head, any number of records and kTail.
// The document type names the DTD that the records are checked against.
constexpr char kHead[] =
    "<?xml version=\"1.0\" encoding=\"iso-8859-1\" standalone=\"no\"?>\r\n"
    "<!DOCTYPE KeyholmData SYSTEM \"KeyholmData.dtd\">\r\n<KeyholmData>";
constexpr char kTail[] = "</KeyholmData>";

// Builds one record with its elements in a fixed order: full name, login name, then the rest. An
// empty login leaves its element out altogether. Values are inserted as they are, so a caller can
// pass markup in rest but must escape special characters itself.
std::string Record(const char* kind, const std::string& last, const std::string& first,
                   const std::string& login, const std::string& rest = "") {
    std::string text = std::string("<") + kind + "><full-name><last-name>" + last +
                       "</last-name><first-name>" + first + "</first-name></full-name>";
    if (!login.empty()) {
        text += "<login-name>" + login + "</login-name>";
    }
    return text + rest + "</" + kind + ">";
}

std::string User(const std::string& last, const std::string& first, const std::string& login,
                 const std::string& rest = "") {
    return Record("user", last, first, login, rest);
}

// An account database of its own with a logged-on administrator.
class CImportSide {
public:
    CImportSide() {
        EXPECT_TRUE(m_cache.Initialize(kConnectionTypeNative, m_folder.Root().c_str(), true));
        AddUser("ann", "");
        AddUser("cat", "1");
        // Taken after both users are saved, so tests can state their results as a difference from
        // Base() and need not know how many users a new database starts with.
        m_nBase = Count();
    }
    // The body of the destructor runs before the members are destroyed, so the database is closed
    // while its folder still exists.
    ~CImportSide() { m_cache.GetDatabase().Close(); }

    // The enabled flag is not set here, yet LogOn expects status 0, so the tests rely on a new
    // CHVUser being enabled.
    int32_t AddUser(const char* login, const char* denied) {
        CHVUser user;
        user.SetLoginName(login);
        user.SetFirstName(login);
        user.SetLastName("Admin");
        user.SetPassword("Harbour7");
        user.SetCommandsDenied(denied);
        int32_t id = -1;
        EXPECT_EQ(m_cache.SaveUser(&user, &id), 0) << login;
        return id;
    }
    // Logs on for real, so the session gets its import right from the user's denied commands:
    // "ann" may import and "cat" may not.
    std::unique_ptr<CKHAdminSession> LogOn(const char* login) {
        auto session = std::make_unique<CKHAdminSession>();
        session->SetKHDbCache(&m_cache);
        session->SetClientAddress("127.0.0.1");
        session->SetFailedLogonDelay(nullptr);
        CKHRequestAdminLogon logon;
        logon.m_strLoginName = login;
        logon.m_strPassword = "Harbour7";
        logon.m_bCheckPasswordExpiry = true;
        EXPECT_EQ(session->HandleRequest(logon)->GetStatus(), 0) << login;
        return session;
    }
    // The answer to an upload of the bytes; the upload must be gone after.
    std::unique_ptr<CNBRequestResponse> Import(CKHAdminSession& session, const std::string& bytes,
                                               bool validateOnly) {
        const std::string upload = m_folder.Path("upload.xml");
        WriteWholeFile(upload, bytes);
        CKHRequestAdminImportXMLFile request;
        request.m_bValidateOnly = validateOnly;
        // A full path with a folder, so the expected messages can show that just "users.xml" is
        // left of it.
        request.GetTransfer().GetCaption() = "C:\\Exports\\users.xml";
        request.GetTransfer().SetFile(std::make_unique<CNBFile>(upload.c_str()));
        auto answer = session.HandleRequest(request);
        // The request is still alive at this point, so the file must have been deleted by the
        // handler and not by the destruction of the request. Refused uploads pass through here as
        // well.
        EXPECT_FALSE(std::filesystem::exists(upload));
        return answer;
    }
    std::unique_ptr<CNBRequestResponse> Import(const std::string& bytes, bool validateOnly) {
        // The temporary session lives until the end of this statement, and the answer is used
        // after it is gone.
        return Import(*LogOn("ann"), bytes, validateOnly);
    }
    ArrayIndexT Count() const { return m_cache.GetUsers().GetCount(); }
    // The built-in administrator and the two above.
    ArrayIndexT Base() const { return m_nBase; }
    CKeyholmDbCache& Cache() { return m_cache; }
    NBTempFolder& Folder() { return m_folder; }

private:
    // The cache is built on the host and works in the folder, so it is declared after both and
    // destroyed before them.
    NBTempFolder m_folder;
    NBKHTestDbHost m_host;
    CKeyholmDbCache m_cache{m_host};
    ArrayIndexT m_nBase = 0;
};

class KHAdminSessionXmlTest : public ::testing::Test {
protected:
    // Xerces is started once for the whole suite. The flag is set separately because it is what
    // the import handler looks at, and it is cleared again before Xerces is terminated.
    static void SetUpTestSuite() {
        xercesc::XMLPlatformUtils::Initialize();
        NBSetXmlPlatformInitialized(true);
    }
    static void TearDownTestSuite() {
        NBSetXmlPlatformInitialized(false);
        xercesc::XMLPlatformUtils::Terminate();
    }
    // The same path that the handler builds, so the DTD has to lie in the directory of the test
    // program.
    static std::string DtdPath() {
        return std::string(GetProgramDirectory().GetText()) + kKeyholmDtdName;
    }
};

// Sets no password, so each caller chooses one, including the empty one.
std::unique_ptr<CHVUser> Person(const char* login, const char* last, const char* first,
                                bool customer) {
    auto user = std::make_unique<CHVUser>();
    user->SetLoginName(login);
    user->SetLastName(last);
    user->SetFirstName(first);
    user->SetCustomer(customer);
    return user;
}

}  // namespace kh_admin_session_xml_test

using namespace kh_admin_session_xml_test;

TEST_F(KHAdminSessionXmlTest, RefusalsComeBeforeAnyParse) {
    CImportSide side;
    // A file with nothing wrong in it, so only the refusals can explain that the number of users
    // is unchanged at the end.
    const std::string clean = std::string(kHead) + User("Lee", "Ann", "alee") + kTail;
    {
        SCOPED_TRACE("an administrator without the import right");
        auto answer = side.Import(*side.LogOn("cat"), clean, false);
        EXPECT_EQ(answer->GetStatus(), 5);
        EXPECT_STREQ(answer->GetMessageText().GetText(), "");
    }
    {
        SCOPED_TRACE("the XML platform did not start");
        // Only the flag changes, and Xerces itself keeps running. It is set back before the checks
        // so that the tests that follow find it on.
        NBSetXmlPlatformInitialized(false);
        auto answer = side.Import(clean, false);
        NBSetXmlPlatformInitialized(true);
        EXPECT_EQ(answer->GetStatus(), 16);
        EXPECT_STREQ(answer->GetMessageText().GetText(),
                     "XML Import library failed initialization. Please contact your "
                     "administrator.");
    }
    {
        SCOPED_TRACE("the database went away after the logon");
        auto session = side.LogOn("ann");
        // The import right was settled at the logon and stays with the session, so the request
        // gets past that check and reaches the one for the database.
        session->SetKHDbCache(nullptr);
        auto answer = side.Import(*session, clean, false);
        EXPECT_EQ(answer->GetStatus(), 16);
        EXPECT_STREQ(answer->GetMessageText().GetText(), "General database error.");
    }
    {
        SCOPED_TRACE("a request that brought no file");
        // No file is set on the transfer, so the handler finds no upload and answers with the same
        // text as for a missing database.
        CKHRequestAdminImportXMLFile request;
        auto answer = side.LogOn("ann")->HandleRequest(request);
        EXPECT_EQ(answer->GetStatus(), 16);
        EXPECT_STREQ(answer->GetMessageText().GetText(), "General database error.");
    }
    EXPECT_EQ(side.Count(), side.Base());
}

// Saves three people in one database, exports it, and imports the file into a second database that
// already has the same administrators.
TEST_F(KHAdminSessionXmlTest, ExportedUsersComeBackEqualInAnotherDatabase) {
    CImportSide from;
    CImportSide into;
    std::vector<std::unique_ptr<CHVUser>> people;
    // The values are chosen to be hard to carry: markup characters that have to be escaped, bytes
    // outside ASCII, and line breaks.
    auto rlee = Person("rlee", "Lee & <Co>", "Ren\xe9\x80", false);
    rlee->SetPassword("p<w\xe9");
    // An XML parser hands on a carriage return and line feed as a single line feed, so the import
    // has to restore the pair for the notes and the address to compare equal.
    rlee->SetNotes("Line one\r\nLine two");
    rlee->SetCompany("Nimbra \x93quoted\x94");
    rlee->SetAddress("1 Quay\r\nHarbour");
    for (const auto& [type, number] : {std::pair{3, "555-1"}, {5, "555-2"}}) {
        auto phone = std::make_unique<CPhoneNumber>();
        phone->SetType(type);
        phone->SetText(number);
        rlee->AddPhone(phone.release());
    }
    auto email = std::make_unique<CEmail>();
    email->SetType(2);
    email->SetText("r@nimbra.test");
    rlee->AddEmail(email.release());
    people.push_back(std::move(rlee));
    auto off = Person("off", "Away", "Otto", false);
    // An empty password and a disabled user must both survive the trip, and must not come back as
    // a default.
    off->SetPassword("");
    off->SetEnabled(false);
    people.push_back(std::move(off));
    auto shop = Person("shop", "Buyer", "Bo", true);
    shop->SetPassword("Buyer9");
    shop->SetCompany("Shop");
    people.push_back(std::move(shop));
    for (auto& person : people) {
        ASSERT_EQ(from.Cache().SaveUser(person.get(), nullptr), 0) << person->GetLoginName();
    }

    const std::string exported = from.Folder().Path("export.xml");
    {
        // The block closes the writer and the file before the export is read again below.
        CNBFile file;
        ASSERT_TRUE(file.OpenPath(exported.c_str(), kNBOpenEmpty));
        // With true the passwords are written encoded, so the comparison at the end also shows
        // that the import can decode them.
        CKHXMLOutputFile out(file, from.Cache().GetUsers(), true);
        ASSERT_TRUE(out.WriteHeader());
        // The three administrators of each side are in the export as well.
        EXPECT_EQ(out.WriteAllUsers(), 6u);
        ASSERT_TRUE(out.WriteFooter());
    }
    std::string errors;
    // Checks the export against the DTD on its own, so a fault in the written file is not mistaken
    // for a fault of the import.
    EXPECT_TRUE(nb_xml_test::NBValidatesAgainstDtd(exported, DtdPath(), errors)) << errors;

    // The administrators are in both: their lines, every other record comes in.
    auto answer = into.Import(ReadWholeFile(exported), false);
    // The status is 255 although three records came in, because any refused record leaves a
    // message and a message sets this status.
    EXPECT_EQ(answer->GetStatus(), 255);
    EXPECT_EQ(std::string(answer->GetMessageText().GetText()),
              "User #1, \"Administrator, System\", in the XML file could not be imported.  Error "
              "message is \"The specified login name is already in use by another user or "
              "customer.\"\r\n"
              "User #2, \"Admin, ann\", in the XML file could not be imported.  Error message is "
              "\"The specified login name is already in use by another user or customer.\"\r\n"
              "User #3, \"Admin, cat\", in the XML file could not be imported.  Error message is "
              "\"The specified login name is already in use by another user or customer.\"\r\n");
    // An ASSERT, since comparing the people one by one makes little sense if the number is already
    // wrong.
    ASSERT_EQ(into.Count(), into.Base() + 3);
    for (const auto& person : people) {
        SCOPED_TRACE(person->GetLoginName().GetText());
        const CHVUser* back = into.Cache().GetUsers().FindUserByLoginName(person->GetLoginName());
        ASSERT_NE(back, nullptr);
        EXPECT_TRUE(back->HasSameData(*person));
        // Password, flags and the number of phones are compared separately too, so a failure names
        // the value that was lost.
        EXPECT_STREQ(back->GetPassword().GetText(), person->GetPassword().GetText());
        EXPECT_EQ(back->IsEnabled(), person->IsEnabled());
        EXPECT_EQ(back->IsCustomer(), person->IsCustomer());
        EXPECT_EQ(back->GetPhones().GetCount(), person->GetPhones().GetCount());
    }
}

// The expected text lists the conflicts in file order, and a record with two conflicts gets two
// lines. The first record has none and so does not appear.
TEST_F(KHAdminSessionXmlTest, ValidateOnlyReportsEveryConflictAndSavesNothing) {
    CImportSide side;
    // 40 characters against the limit of 32 for a password, and below it 70000 against the limit
    // of 65536 for a value.
    const std::string longPassword(40, 'p');
    const std::string longNotes(70000, 'n');
    // The second record repeats the name of the first. The fourth has a name from the database and
    // a login from the file, so it is reported twice. The fifth repeats "Zed, Zoe" from the third,
    // which shows that a name counts as defined in the file even if its own record was reported.
    // The customers are checked against users as well, in the database and in the file.
    const std::string file =
        std::string(kHead) + User("Lee", "Ann", "alee") + User("Lee", "Ann", "alee2") +
        User("Zed", "Zoe", "ann") + User("Admin", "ann", "alee") + User("Zed", "Zoe", "cat") +
        User("", "", "blank") +
        User("Long", "Pat", "pat", "<password>" + longPassword + "</password>") +
        User("Old", "Key", "oldkey", "<password encrypted=\"yes\">not scrambled here</password>") +
        Record("customer", "Admin", "cat", "shop1") + Record("customer", "Shop", "Two", "alee") +
        User("Long", "Lou", "lou", "<notes>" + longNotes + "</notes>") + kTail;
    auto answer = side.Import(file, true);
    EXPECT_EQ(answer->GetStatus(), 255);
    EXPECT_EQ(std::string(answer->GetMessageText().GetText()),
              "User #2, \"Lee, Ann\", in the XML file has already been defined previously within "
              "the XML file and will not be imported.\r\n"
              "User #3 in the XML file has a conflicting Login Name of \"ann\" with a User or "
              "Customer already in the database.\r\n"
              "User #4 in the XML file has a conflicting name \"Admin, ann\" with a User or "
              "Customer already in the database.\r\n"
              "User #4 in the XML file has a conflicting Login Name of \"alee\" with a User "
              "already defined within the XML file.\r\n"
              "User #5 in the XML file has a conflicting Login Name of \"cat\" with a User or "
              "Customer already in the database.\r\n"
              "User #5 has a conflicting name \"Zed, Zoe\" with a User already defined within the "
              "XML file.\r\n"
              "User #6 in the XML file will not be imported because the name is blank.\r\n"
              "User #7, \"Long, Pat\", in the XML file could not be imported.  Error message is "
              "\"Passwords cannot be longer than 32 characters.\"\r\n"
              "User #8, \"Old, Key\", in the XML file could not be imported.  Error message is "
              "\"The encrypted password cannot be read by this server.\"\r\n"
              "Customer #1 in the XML file has a conflicting name \"Admin, cat\" with a User or "
              "Customer already in the database.\r\n"
              "Customer #2, \"Shop, Two\", in the XML file has already been defined previously "
              "within the XML file and will not be imported.\r\n"
              "User #3, \"Long, Lou\", in the XML file could not be imported.  Error message is "
              "\"A value is longer than 65536 characters.\"\r\n");
    // Nothing was saved, not even the first record, which had no conflict.
    EXPECT_EQ(side.Count(), side.Base());
}

// Five records, of which just the first can be saved. The others must not stop the run, and each
// one is named in the answer.
TEST_F(KHAdminSessionXmlTest, ImportRunSavesWhatItCanAndNamesTheRest) {
    CImportSide side;
    // The second record has a login of its own and fails by its name, which the first record has
    // just brought into the database. The fourth password has 33 characters, one more than
    // allowed. The last name of the fifth has 70000 characters.
    const std::string file =
        std::string(kHead) +
        User("  Lee  ", "Ann", "  alee  ",
             "<password encrypted=\"no\">pw</password><active value=\"no\"/>"
             "<notes>one\ntwo</notes>"
             "<primary-telephone-number type=\"pager\">1</primary-telephone-number>"
             "<secondary-telephone-number type=\"Work\">2</secondary-telephone-number>"
             "<email-address type=\"other\">a@b</email-address>") +
        User("Lee", "Ann", "alee2") + User("Zed", "Zoe", "ann") +
        User("Long", "Pat", "pat", "<password>" + std::string(33, 'p') + "</password>") +
        User(std::string(70000, 'l'), "Ned", "ned") + kTail;
    auto answer = side.Import(file, false);
    EXPECT_EQ(answer->GetStatus(), 255);
    EXPECT_EQ(std::string(answer->GetMessageText().GetText()),
              "User #2, \"Lee, Ann\", in the XML file could not be imported.  Error message is "
              "\"A user or customer already exists with the same first and last name.\"\r\n"
              "User #3, \"Zed, Zoe\", in the XML file could not be imported.  Error message is "
              "\"The specified login name is already in use by another user or customer.\"\r\n"
              "User #4, \"Long, Pat\", in the XML file could not be imported.  Error message is "
              "\"Passwords cannot be longer than 32 characters.\"\r\n"
              // A name over the bound refuses its record, not only its text.
              "User #5, \", Ned\", in the XML file could not be imported.  Error message is "
              "\"A value is longer than 65536 characters.\"\r\n");
    // One more user than before: the valid record is kept although four others were refused in the
    // same run.
    ASSERT_EQ(side.Count(), side.Base() + 1);
    const CHVUser* alee = side.Cache().GetUsers().FindUserByLoginName("alee");
    ASSERT_NE(alee, nullptr);
    // The name was written as "  Lee  " and the login as "  alee  ", so finding "alee" and
    // comparing "Lee" shows that the spaces around both are removed.
    EXPECT_STREQ(alee->GetLastName().GetText(), "Lee");
    EXPECT_STREQ(alee->GetPassword().GetText(), "pw");
    EXPECT_FALSE(alee->IsEnabled());
    // The file has a plain line feed between the words, and the stored notes have a carriage
    // return and line feed.
    EXPECT_STREQ(alee->GetNotes().GetText(), "one\r\ntwo");
    // A type word not in the list (case counts) drops its entry.
    ASSERT_EQ(alee->GetPhones().GetCount(), 1);
    // Entries count from 1. The word "pager" is stored as type 4, while the second number, with
    // "Work" in a capital, is the one that was dropped.
    EXPECT_EQ(alee->GetPhones().GetEntry(1)->GetType(), 4);
    ASSERT_EQ(alee->GetEmails().GetCount(), 1);
    EXPECT_EQ(alee->GetEmails().GetEntry(1)->GetType(), 3);

    SCOPED_TRACE("a clean file answers 0 with no text");
    answer = side.Import(std::string(kHead) + User("New", "Nia", "nia") + kTail, false);
    // No record was refused, so there is no message to raise the status to 255.
    EXPECT_EQ(answer->GetStatus(), 0);
    EXPECT_STREQ(answer->GetMessageText().GetText(), "");
    // Two more than at the start, since alee from the first run is still there.
    EXPECT_EQ(side.Count(), side.Base() + 2);
}

TEST_F(KHAdminSessionXmlTest, AFileAgainstTheDtdStopsBeforeTheFirstSave) {
    CImportSide side;
    // The group element is not allowed by the DTD and stands between two valid users. If records
    // were saved as they were read, alee would already be in the database when the error is found.
    const std::string file = std::string(kHead) + User("Lee", "Ann", "alee") +
                             "<group><name>x</name></group>" + User("Zed", "Zoe", "zoe") + kTail;
    {
        SCOPED_TRACE("import: the validation pass ends at the first error");
        auto answer = side.Import(file, false);
        EXPECT_EQ(answer->GetStatus(), 255);
        const std::string text = answer->GetMessageText().GetText();
        // Only the beginning is compared, because the line number and the wording after it come
        // from the parser.
        EXPECT_EQ(text.rfind("Error in file users.xml, line ", 0), 0u) << text;
        // The import stops at the parser's error, so it never gets as far as the message about the
        // invalid element. The validate-only run below goes on and ends with it.
        EXPECT_EQ(text.find("An invalid element"), std::string::npos) << text;
        EXPECT_EQ(side.Count(), side.Base());
    }
    {
        SCOPED_TRACE("validate-only: the parser's lines, then the invalid element");
        auto answer = side.Import(file, true);
        EXPECT_EQ(answer->GetStatus(), 255);
        const std::string text = answer->GetMessageText().GetText();
        EXPECT_EQ(text.rfind("Error in file users.xml, line ", 0), 0u) << text;
        const std::string last = "An invalid element was found in the XML file.\r\n";
        // Guards the subtraction in the next line, which would wrap around to a huge position if
        // the text were shorter than the expected ending.
        ASSERT_GE(text.size(), last.size());
        EXPECT_EQ(text.substr(text.size() - last.size()), last) << text;
        EXPECT_EQ(side.Count(), side.Base());
    }
}
