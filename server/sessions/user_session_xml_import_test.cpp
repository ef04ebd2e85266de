// The XML import (120) in process on projects of both back ends: the
// request's refusals, the round trip export -> import -> export, the
// validate-only report, and the safe forms of passwords, rights and long
// texts.

#include <gtest/gtest.h>

#include <xercesc/util/PlatformUtils.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/crypto/scramble.h"
#include "common/files/nb_file.h"
#include "messages/mail/mail_messages.h"
#include "model/defects/defect_list.h"
#include "model/events/defect_event.h"
#include "model/fields/field_definition.h"
#include "model/items/custom_value.h"
#include "model/users/display_settings.h"
#include "model/users/user.h"
#include "server/cache/cache_read_lock.h"
#include "server/cache/xml/xml_output_file.h"
#include "server/sessions/audit_session_test_support.h"
#include "serverbase/app/xml_import_support.h"
#include "serverbase/database/server_db_host.h"
#include "tests/support/temp_folder.h"
#include "tests/support/xml_dtd_check.h"

namespace nb_user_session_xml_import_test {

using namespace nb_user_session_test;

// Sends XML texts, from a single record to a generated project of a thousand issues, through
// HandleRequest on sessions built inside the test process. Import writes the text to an upload
// file, wraps it in a request and returns the answer; Export returns the file the server writes,
// which serves as a picture of the project before and after. Many cases compare the complete
// answer text, so a reworded message fails here. The suite starts Xerces and puts the DTD in place
// once, while TMPDIR is redirected for each test and restored after it.
constexpr char kHead[] =
    "<?xml version=\"1.0\" encoding=\"iso-8859-1\" standalone=\"no\"?>\r\n"
    "<!DOCTYPE NimbraData SYSTEM \"NimbraData.dtd\">\r\n<NimbraData>";
constexpr char kTail[] = "</NimbraData>";
// Import, add and view rights of every kind, the export's, and those that
// let it write notify lists and source files.
const std::vector<int32_t> kAllRights = {1, 2, 5, 6, 7, 14, 15, 56, 57, 58, 79, 102, 106, 107};

// The last name comes first, both in the arguments and in the markup. Nothing is escaped, so
// callers pass text that is already valid XML.
std::string Person(const char* element, const std::string& last, const std::string& first) {
    return "<" + std::string(element) + "><last-name>" + last + "</last-name><first-name>" + first +
           "</first-name></" + element + ">";
}

std::string Read(const std::string& path) {
    // Binary mode keeps carriage returns and bytes above 127 as they are. A file that cannot be
    // opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Drops every element of the name (with the white space before it), in one
// pass: erasing each in place made an export of a thousand issues quadratic.
void DropElements(std::string& text, const std::string& name) {
    // The tag is sought without its closing bracket, so an element with attributes is found as
    // well.
    const std::string open = "<" + name;
    const std::string close = "</" + name + ">";
    std::string kept;
    kept.reserve(text.size());
    size_t copied = 0;
    size_t at = 0;
    while ((at = text.find(open, at)) != std::string::npos) {
        // The character after the name must end it: for the name "history" a tag such as
        // "<history-note>" has '-' there and is passed over. At the very end of the text '\0'
        // stands in, which keeps the index in range.
        const char next = at + open.size() < text.size() ? text[at + open.size()] : '\0';
        if (next != '>' && next != ' ' && next != '/') {
            at += open.size();
            continue;
        }
        const size_t tagEnd = text.find('>', at);
        const size_t closeAt = text.find(close, at);
        // An element can end in three ways. A self-closing tag ends at its own '>', another one
        // after the first closing tag that follows, and one with neither takes the rest of the
        // text with it. Taking the first closing tag means that a listed element must not contain
        // one of its own name.
        size_t end = text.size();
        if (tagEnd != std::string::npos && text[tagEnd - 1] == '/') {
            end = tagEnd + 1;
        } else if (closeAt != std::string::npos) {
            end = closeAt + close.size();
        }
        size_t start = at;
        // The bound at copied stops the walk at the end of the element dropped before, so start -
        // copied cannot wrap below zero.
        while (start > copied &&
               (text[start - 1] == '\t' || text[start - 1] == '\n' || text[start - 1] == '\r')) {
            --start;
        }
        // Keeps what lies between the last dropped element and this one. For
        // "a\r\n<password>x</password>b" start moves back from 3 to 1, "a" is kept, copied lands
        // on the b, and the result is "ab".
        kept.append(text, copied, start - copied);
        copied = end;
        at = end;
    }
    kept.append(text, copied);
    text = std::move(kept);
}

// What the import does not carry goes; scrambled source-control passwords
// are compared opened.
std::string Normalized(std::string text) {
    // Both exports pass through this list, so the comparison is blind to the elements named here.
    // A name belongs in it only if the import really does not carry that element.
    for (const char* name :
         {"created-by", "date-created", "creation-method", "last-modified-by", "date-last-modified",
          "historical-event", "attachment", "last-logged-in", "defects-reported",
          "date-last-defect-reported", "history", "defects-currently-assigned", "defects-fixed",
          "defects-verified", "defects-closed", "defects-reopened", "time-spent-fixing-defects",
          "login-name", "password"}) {
        DropElements(text, name);
    }
    // The equals sign and the quote are part of the search text, which keeps
    // scc-password-encrypted from matching.
    const std::string attribute = "scc-password=\"";
    for (size_t at = text.find(attribute); at != std::string::npos;
         at = text.find(attribute, at + 1)) {
        const size_t start = at + attribute.size();
        const size_t end = text.find('"', start);
        CNBString opened;
        UnscrambleText(text.substr(start, end - start).c_str(), opened,
                       CXMLOutputFile::kPasswordStrength);
        // Only text after at changes, so at still marks the attribute's start and the next search
        // can begin one character further on.
        text.replace(start, end - start, opened.GetText());
    }
    return text;
}

// Sessions are made on request and not kept by the fixture, so one test can use several with
// different rights. All of them reach their project through m_db, and exchanging its cache pointer
// moves them to another project or to none.
class XmlImportTest : public NBAuditSessionTest {
protected:
    static void SetUpTestSuite() {
        xercesc::XMLPlatformUtils::Initialize();
        // The import handler asks for this flag before anything else in its checks; with it off,
        // requests are refused with status 16 whatever they contain.
        NBSetXmlPlatformInitialized(true);
        // The server reads its DTD beside its program; the test program is
        // the program here. Renamed into place, so shards never read half a file.
        const std::string target = std::string(GetProgramDirectory().GetText()) + "NimbraData.dtd";
        if (!std::filesystem::exists(target)) {
            // The process id gives each shard a part file of its own. Two shards that both find
            // the target absent simply rename the same content into place one after the other.
            const std::string part = target + "." + std::to_string(getpid());
            std::filesystem::copy_file(NB_INTERCHANGE_DTD, part,
                                       std::filesystem::copy_options::overwrite_existing);
            std::filesystem::rename(part, target);
        }
    }
    static void TearDownTestSuite() {
        // The flag goes down before the library does, so the handler would refuse an import
        // instead of using a parser that has been shut down.
        NBSetXmlPlatformInitialized(false);
        xercesc::XMLPlatformUtils::Terminate();
    }
    void SetUp() override {
        NBAuditSessionTest::SetUp();
        // The environment belongs to the whole process, so the former value is kept for TearDown.
        // A variable that was not set is kept as an empty string, and TearDown then removes it
        // again.
        const char* old = std::getenv("TMPDIR");
        m_strOldTmp = old != nullptr ? old : "";
        ::setenv("TMPDIR", m_temp.Root().c_str(), 1);
    }
    // Imported issues keep their numbers.
    void Seed() override {
        m_project.Seed([](nb_audit_test::NBAuditProject::Seeder& s) {
            // With this option off the handler sets importNumbers to false whatever the request
            // asks for, and the numbers in the files would not be used.
            s.options.SetFlag(kOptNumberTextImport, true);
        });
    }
    void TearDown() override {
        if (m_strOldTmp.empty()) {
            ::unsetenv("TMPDIR");
        } else {
            ::setenv("TMPDIR", m_strOldTmp.c_str(), 1);
        }
        NBAuditSessionTest::TearDown();
    }
    std::unique_ptr<CNBUserSession> Session(CNimbraServerDB& db, int32_t userId,
                                            const std::vector<int32_t>& rights) {
        auto session = std::make_unique<CNBUserSession>();
        // The project id fills the upper half and a counter the lower one. The counter starts at
        // 0x100 and is raised first, so the first session gets 0x101 and none collides with the
        // 0x77 that one test uses for a foreign session.
        session->SetSessionID((kProjectId << 16) | ++m_nSessions);
        session->SetServerDB(&db);
        session->SetLoggedOnUser(kProjectId, userId, "login", "User");
        // The security must be set up before GrantOnly narrows it to the list; in the other order
        // the set-up could replace the list again.
        session->SetUpSecurity();
        GrantOnly(*session, rights);
        // Lets go of a cache read lock the set-up may have taken, since the list locks and the
        // imports need the write side.
        session->UnlockDbCache();
        return session;
    }
    std::unique_ptr<CNBUserSession> LoggedOn(const std::vector<int32_t>& rights = kAllRights) {
        return Session(m_db, m_project.AdaId(), rights);
    }

    // Tests fill this by position, so the order of the fields matters: {true, false, false}
    // validates only, ignores the numbers and adds no new list items. The defaults describe a real
    // import with both options on.
    struct SImport {
        bool validateOnly = false;
        bool numbers = true;
        bool addItems = true;
    };
    // The file sent as a client sends it: received into a file of its own.
    std::unique_ptr<CNBRequestResponse> Import(CNBUserSession& session, const std::string& xml,
                                               const SImport& options) {
        // The name is kept so that UploadGone can look for the file later; it therefore speaks
        // only of the latest Import. The counter gives each upload a name of its own within the
        // test.
        m_strUpload = m_temp.Path("upload" + std::to_string(++m_nUploads) + ".xml");
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before the request refers to it.
        std::ofstream(m_strUpload, std::ios::binary) << xml;
        CNBRequestImportXMLFile request;
        request.SetValidateOnly(options.validateOnly);
        request.SetFirstOption(options.numbers ? 1 : 0);
        request.SetSecondOption(options.addItems ? 1 : 0);
        // A Windows path as a client would send it. The folders must not show up in the answer,
        // and the DTD case expects plain data.xml.
        request.GetTransfer().GetCaption() = "C:\\Exports\\data.xml";
        request.GetTransfer().SetFile(std::make_unique<CNBFile>(m_strUpload.c_str()));
        return session.HandleRequest(request);
    }
    std::unique_ptr<CNBRequestResponse> Import(CNBUserSession& session, const std::string& xml) {
        return Import(session, xml, SImport());
    }
    std::string Export(CNBUserSession& session) {
        CNBRequestExportRecords request;
        auto kinds = std::make_unique<CAdvDynamicArray>(4);
        for (int32_t kind : {kItemKindSystem, kItemKindUser, kItemKindCustomer, kItemKindDefect}) {
            kinds->AppendItem(static_cast<uint32_t>(kind));
        }
        request.SetTables(std::move(kinds));
        // With the id list left empty the export covers whole kinds; the round trip relies on this
        // to get its thousand issues back.
        request.SetIds(std::make_unique<CAdvDynamicArray>(4));
        auto answer = Typed<CNBRequestExportRecordsResp>(session.HandleRequest(request));
        // A failed export becomes an empty string, which the round trip rules out before it goes
        // on.
        if (answer == nullptr || answer->GetStatus() != 0) {
            return "";
        }
        return Read(answer->GetFileToDelete().GetText());
    }
    size_t IssueCount(CNimbraDbCache& cache) {
        // The read lock lasts only for the count, so it does not stand in the way of the next
        // import. The count is 0 if the lock is not granted.
        CNBCacheReadLockInd lock(&cache);
        return lock.ReadLock() ? cache.GetDefectList().GetCount() : 0;
    }
    bool UploadGone() const { return !std::filesystem::exists(m_strUpload); }

    NBTempFolder m_temp;
    std::string m_strOldTmp;
    std::string m_strUpload;
    int32_t m_nUploads = 0;
    int32_t m_nSessions = 0x100;
};

// ---- the request

TEST_P(XmlImportTest, TheRequestsRefusalsAnswerAndTheUploadGoesOnEveryPath) {
    // One valid file serves the refusals and the success case. Since the same text is imported
    // later, a refusal here comes from the condition set up and not from the file.
    const std::string good = std::string(kHead) +
                             "<test-config><name>Bench</name><base-test-config/></test-config>" +
                             kTail;
    auto session = LoggedOn();
    {
        SCOPED_TRACE("parser not initialised");
        NBSetXmlPlatformInitialized(false);
        auto answer = Import(*session, good);
        // The flag belongs to the process, so it is put back before the checks and before the next
        // case sends a file.
        NBSetXmlPlatformInitialized(true);
        EXPECT_EQ(answer->GetStatus(), 16);
        EXPECT_TRUE(answer->HasFlag(kMsgFlagError));
        EXPECT_STREQ(answer->GetMessageText().GetText(),
                     "XML Import library failed initialization. Please contact your "
                     "administrator.");
        EXPECT_TRUE(UploadGone());
    }
    {
        SCOPED_TRACE("no right 106");
        // These rights allow records to be added but lack 106, so the handler stops at its own
        // check before it opens the list locks.
        auto plain = LoggedOn({1, 5, 14, 56});
        auto answer = Import(*plain, good);
        EXPECT_EQ(answer->GetStatus(), 5);
        // The handler refuses a missing right by status alone, without a text.
        EXPECT_STREQ(answer->GetMessageText().GetText(), "");
        EXPECT_TRUE(UploadGone());
    }
    {
        SCOPED_TRACE("a list lock held by another session");
        const int32_t other = (kProjectId << 16) | 0x77;
        // 'comp' stands fourth in the order of taking. Three locks are obtained before the refusal
        // and seven after it, and all ten have to be free again once the answer is back.
        ASSERT_TRUE(Cache().GetRecordLockForUserSession(1, NBKindCode("comp"), m_project.BobId(),
                                                        other, nullptr));
        auto answer = Import(*session, good);
        EXPECT_EQ(answer->GetStatus(), 16);
        EXPECT_STREQ(answer->GetMessageText().GetText(), "General database error.");
        for (const char* code :
             {"sevr", "reso", "fres", "rpro", "usta", "prio", "type", "prod", "fdef", "vrsn"}) {
            // Packs the letters into one number with the first in the highest byte, so "comp"
            // would be 0x636F6D70.
            const int32_t type = (code[0] << 24) | (code[1] << 16) | (code[2] << 8) | code[3];
            EXPECT_TRUE(Cache().IsRecordNotLocked(1, type)) << code;
        }
        // The other session's lock was never in the handler's list of taken locks, so the release
        // at the end must leave it alone.
        EXPECT_TRUE(Cache().IsRecordLockedBy(1, NBKindCode("comp"), other));
        Cache().ReleaseRecordLock(1, NBKindCode("comp"), other);
        EXPECT_TRUE(UploadGone());
    }
    {
        SCOPED_TRACE("a file that breaks the DTD imports nothing");
        const size_t before = IssueCount(Cache());
        // The issue itself fits the DTD; the fault is in the configuration after it, where the
        // name follows base-test-config. The issue must stay out all the same, because the
        // validating pass reads the entire file before anything is imported.
        auto answer = Import(*session, std::string(kHead) +
                                           "<defect><summary>kept out</summary></defect>"
                                           "<test-config><base-test-config/><name>late</name>"
                                           "</test-config>" +
                                           kTail);
        EXPECT_EQ(answer->GetStatus(), 0);
        const std::string text = answer->GetMessageText().GetText();
        EXPECT_EQ(text.rfind("Error in file data.xml, line 3, char ", 0), 0u) << text;
        EXPECT_NE(text.find("\r\n  Message: "), std::string::npos);
        EXPECT_EQ(IssueCount(Cache()), before);
        EXPECT_TRUE(UploadGone());
    }
    {
        SCOPED_TRACE("without an error the client is told to fetch notifications");
        auto answer = Import(*session, good);
        EXPECT_EQ(answer->GetStatus(), 0) << answer->GetMessageText().GetText();
        EXPECT_TRUE(answer->HasFlag(kMsgFlagNotificationsWaiting));
        EXPECT_TRUE(UploadGone());
        int32_t id = 0;
        EXPECT_TRUE(Cache().FindTestConfigIdByName("Bench", id));
        EXPECT_GT(id, 0);
    }
    {
        SCOPED_TRACE("no project cache");
        // Without a cache the handler answers with the same text as for a refused list lock. The
        // pointer goes back before the checks, since the fixture and later code work through m_db.
        m_db.m_pCache = nullptr;
        auto answer = Import(*session, good);
        m_db.m_pCache = &m_project.Cache();
        EXPECT_EQ(answer->GetStatus(), 16);
        EXPECT_STREQ(answer->GetMessageText().GetText(), "General database error.");
        EXPECT_TRUE(UploadGone());
    }
}

// ---- the round trip

// A file as another project would write it: every kind of record, texts
// with bytes 128-255, events with custom values of each type the default
// workflow defines.
std::string GeneratedProject(int32_t issues) {
    // Records come in the order of their dependence: configurations, users, customers, then issues
    // that name the earlier ones. An issue refers to Lab 1 to 3 and to users 1 to 4, so changing
    // either loop's range means changing the remainders used below.
    std::string xml = kHead;
    for (int32_t c = 1; c <= 3; ++c) {
        const std::string n = std::to_string(c);
        xml += "<test-config><name>Lab \xe9 " + n + "</name><base-test-config><model>M" + n +
               "</model><brand>Br\xfc</brand><operating-system>OS</operating-system>"
               "<os-version>10</os-version><cpu-type>x86</cpu-type>"
               "<processor-clock-speed-in-mhz>3000</processor-clock-speed-in-mhz>"
               "<ram-in-mb>16</ram-in-mb><rom-in-mb>1</rom-in-mb>"
               "<video-controller>V</video-controller><hard-disk-type>SSD</hard-disk-type>"
               "<hard-disk-size-in-mb>512</hard-disk-size-in-mb>"
               "<has-multiple-monitors value=\"yes\"/><cdrom present=\"yes\">CD " +
               n +
               "</cdrom><modem present=\"no\"></modem><printer present=\"yes\">P</printer>"
               "<scanner present=\"no\"></scanner>"
               "<other-hardware-and-software>one\r\ntwo \x80</other-hardware-and-software>"
               "</base-test-config></test-config>";
    }
    // Users and customers share everything up to global-user. Only the last name's stem differs,
    // so user 1 and customer 1 do not clash by name, and customers carry the company elements
    // after the shared part.
    auto person = [](int32_t i, bool customer) {
        const std::string n = std::to_string(i);
        const char* element = customer ? "customer" : "user";
        // This string is the lambda's own and hides the outer xml; the caller appends the returned
        // element.
        std::string xml = std::string("<") + element + ">" +
                          Person("full-name", (customer ? "Cust" : "L\xe4st") + n, "F\xeerst" + n) +
                          "<user-group-name>Administration</user-group-name>"
                          "<primary-telephone-number type=\"home\">555-" +
                          n +
                          "</primary-telephone-number>"
                          "<secondary-telephone-number type=\"mobile\">556</"
                          "secondary-telephone-number>"
                          "<email-address type=\"internet\">p" +
                          n +
                          "@example.com</email-address>"
                          "<display-settings when-assigned-play-sound=\"true\" "
                          "when-assigned-display-dialog=\"false\" double-click-edits=\"false\" "
                          "display-names-as=\"last-first\" include-assignment-in-status=\"true\" "
                          "grey-out-closed-defects=\"true\" "
                          "warn-of-change-due-to-fld-relation=\"false\" "
                          "action-after-add-defect=\"close-window\" records-per-page=\"42\" "
                          "scc-username=\"scc" +
                          n +
                          "\" scc-password=\"s3cret\" scc-project-name=\"proj\" "
                          "scc-db-path=\"/srv/scc\" timezone-option=\"use-timezone-offset\" "
                          "timezone-offset=\"-120\"/>"
                          "<notifyrulesmgr><notifyrulelist notifyrulelisttype=\"1\" "
                          "notifyrulelisttypeoption=\"Fixed\"><notifyrule>"
                          "<notifyrulename>On fix " +
                          n +
                          "</notifyrulename><notifyrulefilter notifyrulenotfiltered=\"true\">"
                          "</notifyrulefilter><onlynotifyifassigned value=\"true\"/>"
                          "<notifyofownchanges value=\"false\"/></notifyrule></notifyrulelist>"
                          "</notifyrulesmgr>"
                          "<base-test-config><model>own " +
                          n +
                          "</model><has-multiple-monitors value=\"no\"/></base-test-config>"
                          "<notes>note \xa9\r\nline</notes><global-user value=\"no\"/>";
        if (customer) {
            xml +=
                "<company-name>Acme \xc6</company-name><company-address>1 Road\r\nTown"
                "</company-address><beta-test-site value=\"yes\"/>";
        }
        return xml + "</" + element + ">";
    };
    for (int32_t u = 1; u <= 4; ++u) {
        xml += person(u, false);
    }
    for (int32_t u = 1; u <= 2; ++u) {
        xml += person(u, true);
    }
    // Remainders vary the issues while the list values stay few, so later issues reuse names that
    // earlier ones added. Issue 7 gets number 1007, Type 1, Disp 1, Prio 3, Sev 2, configuration
    // Lab 2 and the resolution "Code change 1".
    for (int32_t i = 1; i <= issues; ++i) {
        const std::string n = std::to_string(i);
        // Runs from 1 to 4 to match the four users: issue 7 gives 1 + 3, so user 4 enters it and
        // is assigned to it.
        const std::string who = std::to_string(1 + i % 4);
        // The product name is split into two literals because 'd' is a hexadecimal digit: written
        // as one, the escape would swallow it. The other escapes here are followed by characters
        // that cannot extend them.
        xml += "<defect><defect-number>" + std::to_string(1000 + i) +
               "</defect-number><summary>Issue " + n + " caf\xe9 \x80\x9f</summary>" +
               Person("entered-by", "L\xe4st" + who, "F\xeerst" + who) +
               "<date-entered>1/2/2026</date-entered><type>Type " + std::to_string(i % 3) +
               "</type><product>Pr\xf6"
               "duct</product><reference>ref-" +
               n + "</reference><disposition>Disp " + std::to_string(i % 2) +
               "</disposition><priority>Prio " + std::to_string(i % 4) +
               "</priority><component>Comp</component><severity>Sev " + std::to_string(i % 5) +
               "</severity><workaround>first\r\nsecond &amp; &lt;third&gt;</workaround>"
               "<scc-file revision-fixed=\"1." +
               n + "\" date-time-fixed=\"2026010210:11:12\">src/a" + n +
               ".c</scc-file>"
               "<reported-by-record>" +
               Person("found-by", "L\xe4st1", "F\xeerst1") +
               "<date-found>1/3/2026</date-found><version-found>1." + std::to_string(i % 4) +
               "</version-found><description>What " + n +
               " \xbd\r\nhappened</description><reproduced>Always</reproduced>"
               "<steps-to-reproduce>1. run</steps-to-reproduce>"
               "<computer-config type=\"standard\">Lab \xe9 " +
               std::to_string(1 + i % 3) +
               "</computer-config><other-hardware-and-software>hw</other-hardware-and-software>"
               "</reported-by-record><reported-by-record>" +
               Person("found-by", "L\xe4st2", "F\xeerst2") +
               "<computer-config type=\"users\"/></reported-by-record>" +
               Person("notify-user", "L\xe4st3", "F\xeerst3") +
               "<defect-event><event-name>Assign</event-name><event-date>1/4/2026</event-date>" +
               Person("event-author", "L\xe4st1", "F\xeerst1") +
               "<notes>assigned</notes><event-assigned-to>" +
               Person("assigned-to-user", "L\xe4st" + who, "F\xeerst" + who) +
               "</event-assigned-to></defect-event>"
               "<defect-event><event-name>Estimate</event-name><event-date>1/5/2026</event-date>" +
               Person("event-author", "L\xe4st2", "F\xeerst2") +
               "<notes>est</notes><time-spent>2.75</time-spent>"
               "<custom-field-value field-name=\"Estimate Version\" field-value=\"2." +
               n +
               "\"/><custom-field-value field-name=\"Estimate Completion Date\" "
               "field-value=\"1/9/2026\"/></defect-event>"
               "<defect-event><event-name>Fix</event-name><event-date>1/6/2026</event-date>" +
               Person("event-author", "L\xe4st2", "F\xeerst2") +
               "<notes>fixed \xe9</notes><time-spent>1.5</time-spent><resulting-state>"
               "<state-name>Fixed</state-name><attribute>Open</attribute></resulting-state>"
               "<custom-field-value field-name=\"Fix Affects Documentation\" "
               "field-value=\"true\"/><custom-field-value field-name=\"Fix Resolution\" "
               "field-value=\"Code change " +
               std::to_string(i % 2) +
               "\"/><custom-field-value field-name=\"Fix Version\" field-value=\"3.0\"/>"
               "</defect-event></defect>";
    }
    return xml + kTail;
}

// Compares two exports with each other and not with the generated file, because the server writes
// defaults and a form of its own. Whatever the first export holds must survive a second import and
// come out alike, apart from what Normalized removes.
TEST_P(XmlImportTest, AnExportReadIntoAnEmptyProjectWritesTheSameFile) {
    constexpr int32_t kIssues = 1000;
    // P: the generated file imported, then written by the server.
    auto p = LoggedOn();
    const std::string source = GeneratedProject(kIssues);
    auto seeded = Import(*p, source);
    ASSERT_EQ(seeded->GetStatus(), 0) << seeded->GetMessageText().GetText();
    // Status 0 does not show that every record went in, since left-out records are only named in
    // the text; it has to be empty. The cut at 3000 characters keeps a failure over a thousand
    // issues readable.
    EXPECT_EQ(std::string(seeded->GetMessageText().GetText()).substr(0, 3000), "");
    const std::string exported = Export(*p);
    ASSERT_FALSE(exported.empty());
    const std::string exportPath = m_temp.Path("p.xml");
    std::ofstream(exportPath, std::ios::binary) << exported;
    std::string errors;
    // The importing side validates against the same DTD, so an export that breaks it could not be
    // read back at all. Checking here puts the blame on the writer.
    EXPECT_TRUE(nb_xml_test::NBValidatesAgainstDtd(exportPath, NB_INTERCHANGE_DTD, errors))
        << errors.substr(0, 2000);
    // What the generated file said is in P's export.
    for (const char* part :
         {"<time-spent>2.75</time-spent>", "<scc-file revision-fixed=\"1.7\"",
          "field-name=\"Fix Affects Documentation\" field-value=\"true\"",
          "field-name=\"Fix Resolution\" field-value=\"Code change 1\"", "<notify-user>",
          "<event-assigned-to>", "records-per-page=\"42\"",
          "timezone-option=\"use-timezone-offset\"", "<notifyrulename>",
          "Issue 7 caf&#233; &#8364;&#376;", "<computer-config type=\"users\"/>",
          "<company-name>Acme &#198;</company-name>", "<cdrom present=\"yes\">CD 2</cdrom>"}) {
        // The summary's bytes E9, 80 and 9F appear as 233, 8364 and 376. The last two are the euro
        // sign and the Y with diaeresis of Windows-1252, so the bytes were not read as the control
        // characters they are in ISO-8859-1.
        EXPECT_NE(exported.find(part), std::string::npos) << part;
    }
    EXPECT_EQ(IssueCount(Cache()), static_cast<size_t>(kIssues));

    // Q: the same configuration and no records.
    nb_audit_test::NBAuditProject qProject(GetParam());
    ASSERT_TRUE(qProject.Ok());
    qProject.Seed([](nb_audit_test::NBAuditProject::Seeder& s) {
        s.options.SetFlag(kOptNumberTextImport, true);
    });
    ASSERT_TRUE(qProject.Load());
    // From here on requests work on Q's cache. Session p stays alive but sends nothing while the
    // pointer is turned away from its project.
    m_db.m_pCache = &qProject.Cache();
    auto q = Session(m_db, qProject.AdaId(), kAllRights);
    auto imported = Import(*q, exported);
    ASSERT_EQ(imported->GetStatus(), 0) << imported->GetMessageText().GetText();
    // Only the three users every new project has are there already.
    std::istringstream lines(imported->GetMessageText().GetText());
    for (std::string line; std::getline(lines, line);) {
        // Searching backwards from position 0 makes this a test of the line's beginning. The comma
        // after the digit keeps "User #1, " from accepting user 10 or later.
        EXPECT_TRUE(line.rfind("User #1, ", 0) == 0 || line.rfind("User #2, ", 0) == 0 ||
                    line.rfind("User #3, ", 0) == 0)
            << line;
    }
    const std::string again = Export(*q);
    EXPECT_EQ(IssueCount(qProject.Cache()), static_cast<size_t>(kIssues));
    const std::string left = Normalized(exported);
    const std::string right = Normalized(again);
    // Reports the first difference itself, since printing two whole exports would bury it. A
    // difference at byte 5000 shows bytes 4700 to 5299 of each side. If one text is merely longer,
    // the loop stops at the end of the shorter, which is still a valid start for substr.
    if (left != right) {
        size_t at = 0;
        while (at < left.size() && at < right.size() && left[at] == right[at]) {
            ++at;
        }
        const size_t from = at > 300 ? at - 300 : 0;
        ADD_FAILURE() << "the exports differ at byte " << at << "\nP: " << left.substr(from, 600)
                      << "\nQ: " << right.substr(from, 600);
    }
    // The session ends while m_db still leads to Q. The pointer must then return to the fixture's
    // project, because qProject and its cache are destroyed when the test leaves.
    q.reset();
    m_db.m_pCache = &m_project.Cache();
}

// ---- validate-only

TEST_P(XmlImportTest, ValidatingReportsWhatAnImportWouldDoAndChangesNothing) {
    // The seeded configuration "Existing" and issue 5 provide the clashes with the project;
    // everything else in the validated file clashes only within itself or with the project's own
    // users.
    auto session = LoggedOn();
    auto seeded = Import(*session, std::string(kHead) +
                                       "<test-config><name>Existing</name><base-test-config/>"
                                       "</test-config><defect><defect-number>5</defect-number>"
                                       "<summary>five</summary></defect>" +
                                       kTail);
    ASSERT_EQ(seeded->GetStatus(), 0) << seeded->GetMessageText().GetText();
    const std::string before = Export(*session);
    // An empty login leaves the element out altogether, so those users can clash by name alone.
    auto user = [](const std::string& last, const std::string& first, const std::string& login,
                   bool customer = false) {
        const char* element = customer ? "customer" : "user";
        return std::string("<") + element + ">" + Person("full-name", last, first) +
               (login.empty() ? "" : "<login-name>" + login + "</login-name>") +
               "<display-settings/></" + element + ">";
    };
    auto config = [](const std::string& name) {
        return "<test-config><name>" + name + "</name><base-test-config/></test-config>";
    };
    auto issue = [](const std::string& number, const std::string& inside) {
        return "<defect><defect-number>" + number + "</defect-number><summary>s</summary>" +
               inside + "</defect>";
    };
    // Each record aims at particular lines of the report. Configuration 1 clashes with the
    // project, 2 with project and file, 4 with 3; users 1 and 2 clash by name and by login, and
    // user 4 repeats 3. Customers are counted separately, so the blank one is Customer #1. Issues
    // 1 and 2 use the taken number 5, 3 and 4 share number 9, and "abc" is no number.
    const std::string file =
        std::string(kHead) + config("Existing") + config("Existing") + config("Twice") +
        config("Twice") + user("Lovelace", "Ada", "") + user("X", "Y", "bob") +
        user("New", "One", "") + user("New", "One", "") + user("", "", "", true) + issue("5", "") +
        issue("5", "") +
        issue("9",
              "<type>Brand New</type><custom-field-value field-name=\"Nope\" "
              "field-value=\"1\"/><reported-by-record><computer-config type=\"standard\">"
              "Rig</computer-config></reported-by-record><defect-event><event-name>Fix"
              "</event-name><resulting-state><state-name>Nowhere</state-name><attribute/>"
              "</resulting-state></defect-event><defect-event><event-name>Comment"
              "</event-name>" +
                  Person("event-author", "", "") + "</defect-event>") +
        issue("9", Person("entered-by", "Zed", "Al") +
                       "<type>Brand New</type><severity>Odd</severity><defect-event>"
                       "<event-name>Dance</event-name></defect-event>") +
        issue("abc", "") + kTail;
    auto answer = Import(*session, file, {true, true, true});
    ASSERT_EQ(answer->GetStatus(), 0);
    // Order counts as well as wording. New list values are gathered over the whole file and come
    // last, so "Brand New" from two issues appears once. An event that is dropped is not counted,
    // which makes the Comment after the refused Fix event 1 again. Issue 4 is itself turned away,
    // yet its author and severity are still reported.
    EXPECT_EQ(std::string(answer->GetMessageText().GetText()),
              "Test Config #1 in the XML file has the same name, \"Existing\", as another Test "
              "Config(s) in the project and will not be imported\r\n"
              "Test Config #2 in the XML file has the same name, \"Existing\", as another Test "
              "Config already in the project and within the XML file and will not be imported.\r\n"
              "Test Config #4 in the XML file has the same name, \"Twice\", as another Test "
              "Config(s) in the XML file and will not be imported\r\n"
              "User #1 in the XML file has a conflicting name \"Lovelace, Ada\" with a user or "
              "customer already in the project.\r\n"
              "User #2 in the XML file has a conflicting username of \"bob\" with a user or "
              "customer already in the project.\r\n"
              "User #4, \"New, One\", in the XML file has already been defined previously within "
              "the XML file and will not be imported.\r\n"
              "Customer #1 in the XML file will not be imported because the name is blank.\r\n"
              "Defect 1 in the XML file with a defect number of 5 already exists in the project "
              "and will not be imported.\r\n"
              "Defect 2 in the XML file with a defect number of 5 already exists in the project "
              "and within the XML file and will not be imported.\r\n"
              "Defect 3 contains a Custom Field named \"Nope\" that does not exist in the project "
              "and will not be imported.\r\n"
              "Test Config Rig will be added to the project.\r\n"
              "On Event 1 in Defect 3, the state with name Nowhere has no matching state is this "
              "project.  This event will not be added to the defect.\r\n"
              "On Event 1 in Defect 3, the Event Author Name is blank.  The System User will be "
              "used instead.\r\n"
              "User \"Zed, Al\" will be added to the project.\r\n"
              "On Event 1 in Defect 4, the event name Dance has no matching event is this "
              "project.  This event will not be added to the defect.\r\n"
              "Defect 4 in the XML file has the same defect number, 9, as another defect(s) in the "
              "XML file and will not be imported.\r\n"
              "Defect 5 in the XML file has either a Defect Number equal to zero or the string "
              "representing the number could not be converted successfully to a number.  The "
              "project will assign a defect number.\r\n"
              "The following type name(s) will be added: Brand New\r\n"
              "The following severity name(s) will be added: Odd\r\n");
    // Without adding items the fields' defaults stand in.
    answer = Import(*session, std::string(kHead) + issue("0", "<type>Brand New</type>") + kTail,
                    {true, false, false});
    // The numbers option is off in this request, so the 0 draws no remark, unlike "abc" in the run
    // before, where the option was on.
    ASSERT_EQ(answer->GetStatus(), 0);
    const std::string text = answer->GetMessageText().GetText();
    EXPECT_EQ(text,
              "Defect 1 in the XML file will use the type of \"<not set>\" instead of "
              "\"Brand New\".\r\n");
    // Taken after both validations, so neither the run that would add items nor the one that would
    // not may have left a trace.
    EXPECT_EQ(Export(*session), before);
}

// ---- safe forms

TEST_P(XmlImportTest, EachRecordNeedsTheRightToAddItsKind) {
    const std::string marker = "right-case";
    // Each case names the right to withhold, the single record sent and the exact line expected.
    // The global user withholds 0, which matches no entry of the list, so that session keeps every
    // listed right and is refused in another way.
    const struct {
        const char* name;
        int32_t withheld;
        bool global;
        std::string record;
        std::string line;
    } cases[] = {
        {"test configuration", 14, false,
         "<test-config><name>NoRight</name><base-test-config/></test-config>",
         "Test Config #1 with name \"NoRight\" could not be imported. Error message is \"You do "
         "not have sufficient security clearance to perform this function.\"\r\n"},
        {"user", 5, false,
         "<user>" + Person("full-name", "Right", "No") + "<display-settings/></user>",
         "User #1, \"Right, No\", in the XML file could not be imported.  Error message is \"You "
         "do not have sufficient security clearance to perform this function.\"\r\n"},
        {"customer", 56, false,
         "<customer>" + Person("full-name", "Right", "Cust") + "<display-settings/></customer>",
         "Customer #1, \"Right, Cust\", in the XML file could not be imported.  Error message is "
         "\"You do not have sufficient security clearance to perform this function.\"\r\n"},
        {"issue", 1, false,
         "<defect><summary>no right</summary>" + Person("entered-by", "Made", "Never") +
             "</defect>",
         "Defect 1 in the XML file could not be imported. Error message is \"You do not have "
         "sufficient security clearance to perform this function.\"\r\n"},
        {"global user", 0, true,
         "<user>" + Person("full-name", "Right", "Global") +
             "<login-name>g</login-name><display-settings/><global-user value=\"yes\"/></user>",
         "User #1, \"Right, Global\", in the XML file could not be imported.  Error message is "
         "\"You do not have sufficient security clearance to perform this function.\"\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int32_t> rights;
        for (int32_t right : kAllRights) {
            if (right != c.withheld) {
                rights.push_back(right);
            }
        }
        auto session = LoggedOn(rights);
        if (c.global) {
            // The session still has the ordinary right to add users. The refusal must come from
            // the denied global rights, which only matter because the record says it is a global
            // user.
            CAdvDynamicArray denied(4);
            denied.AppendItem(1);
            denied.AppendItem(2);
            session->GetSecurity().SetDeniedGlobalUserRights(&denied);
        }
        // Exported by the session under test, so both pictures are written with the same rights
        // and can differ only through the import.
        const std::string before = Export(*session);
        auto answer = Import(*session, std::string(kHead) + c.record + kTail);
        EXPECT_EQ(answer->GetStatus(), 0);
        EXPECT_EQ(std::string(answer->GetMessageText().GetText()), c.line);
        // For the issue this also covers its author: "Made, Never" is unknown to the project and
        // must not be added as a user when the issue is refused.
        EXPECT_EQ(Export(*session), before);
    }
}

TEST_P(XmlImportTest, IssueTextCustomFieldsAreImportedAndReadBack) {
    const int32_t cudf = NBKindCode("cudf");
    // An id of its own for saving the field definitions, apart from the session that imports
    // later. The lock and the save below must both name it.
    constexpr int32_t kFieldSession = 0x7777;
    CNBFieldDefinitionListEditObj definitions;
    {
        // The block ends the read lock before the record lock and the save are asked for, since
        // both change the cache.
        CNBCacheReadLockInd lock(&Cache());
        ASSERT_TRUE(lock.ReadLock());
        Cache().BuildCustomFieldDefsEditObjList(definitions, false);
    }
    // Adds one text field to the definitions already in the project. The 12 among the arguments is
    // the length that the second imported value is cut to.
    definitions.CreateDefinition(kRecordKindDefect, 0, 0, "Z_TREF", 15, "Ticket", "Ticket Ref", "",
                                 kFieldControlEdit, 0, true, false, true, -1, 12, 1, true);
    ASSERT_TRUE(
        Cache().GetRecordLockForUserSession(1, cudf, m_project.AdaId(), kFieldSession, nullptr));
    ASSERT_EQ(Cache().SaveFieldDefinitionList(kRecordKindDefect, &definitions, 1, kFieldSession,
                                              cudf, -1),
              0);
    // Person takes the last name first, so the author is "Ada, Admin" and does not match the
    // project's own "Lovelace, Ada". That is why the answer announces a new user.
    auto issue = [](int32_t number, const std::string& value) {
        return "<defect><defect-number>" + std::to_string(number) +
               "</defect-number><summary>custom " + std::to_string(number) + "</summary>" +
               Person("entered-by", "Ada", "Admin") +
               "<custom-field-value field-name=\"Ticket Ref\" field-value=\"" + value +
               "\"/></defect>";
    };
    auto session = LoggedOn();
    // Trimmed, Windows-1252 from its reference, and cut to the field's 12.
    auto answer = Import(*session, std::string(kHead) + issue(40, "  Caf&#233; &amp; co ") +
                                       issue(41, "ABCDEFGHIJKLMNOP") + kTail);
    ASSERT_EQ(answer->GetStatus(), 0);
    // The author is new to the project; the values say nothing.
    EXPECT_EQ(std::string(answer->GetMessageText().GetText()),
              "Added \"Ada, Admin\" as a user in the project.\r\n");
    // The blanks around the first value are gone and the letter is written as a reference again.
    // Of the sixteen letters in the second value, A to L remain.
    const std::string exported = Export(*session);
    EXPECT_NE(exported.find("field-name=\"Ticket Ref\" field-value=\"Caf&#233; &amp; co\""),
              std::string::npos);
    EXPECT_NE(exported.find("field-name=\"Ticket Ref\" field-value=\"ABCDEFGHIJKL\""),
              std::string::npos);

    // Taken only after the import and the export, which need the cache for themselves. It then
    // covers the raw field and issue pointers to the end of the test.
    CNBCacheReadLockInd lock(&Cache());
    ASSERT_TRUE(lock.ReadLock());
    const CNBFieldDefinition* field =
        Cache().GetFieldDefinitions().FindByLongLabel(kItemKindDefect, 0, "Ticket Ref");
    ASSERT_NE(field, nullptr);
    std::vector<std::string> values;
    const CDefectList& issues = Cache().GetDefectList();
    // The list counts from 1 and includes its last index, so the bound is "up to and including".
    for (ArrayIndexT i = 1; i <= issues.GetCount(); ++i) {
        CDefect* stored = issues.GetDefectAt(i);
        if (stored->GetDefectNum() == 40 || stored->GetDefectNum() == 41) {
            const char* text = stored->GetCustomValueList()->GetValueText(field->GetFieldID());
            // A missing value becomes "(none)", because a string cannot be built from a null
            // pointer; the comparison then fails with something readable.
            values.push_back(text != nullptr ? text : "(none)");
        }
    }
    EXPECT_EQ(values, (std::vector<std::string>{"Caf\xe9 & co", "ABCDEFGHIJKL"}));
}

TEST_P(XmlImportTest, PasswordsAreNeverCutAndLongTextsRefuseTheirRecord) {
    auto session = LoggedOn();
    CNBString scrambled;
    // Thirty-three characters are one more than a password may have. The scrambled form is sent,
    // so the limit has to be applied to the opened text.
    ASSERT_TRUE(ScrambleText(std::string(33, 'p').c_str(), scrambled,
                             CXMLOutputFile::kPasswordLength, CXMLOutputFile::kPasswordStrength));
    // The settings come last so that a case can replace them or, as "Notes" does, put further
    // elements behind them where the order of the file needs it.
    auto user = [](const std::string& last, const std::string& inside,
                   const std::string& settings = "<display-settings/>") {
        return "<user>" + Person("full-name", last, "Pat") + inside + settings + "</user>";
    };
    // Each user fails in one way, and the last name tells which. The notes of 17 << 20, or
    // 17825792, characters exceed the limit of 16777216 named in the message.
    const std::string file =
        std::string(kHead) + user("Plain", "<password>" + std::string(40, 'x') + "</password>") +
        user("Garbled", "<password encrypted=\"yes\">not-scrambled</password>") +
        user("Opened",
             "<password encrypted=\"yes\">" + std::string(scrambled.GetText()) + "</password>") +
        user("Source", "",
             "<display-settings scc-password=\"garbage\" scc-password-encrypted=\"yes\"/>") +
        user("Notes", "",
             "<display-settings/><notes>" + std::string((17u << 20), 'n') + "</notes>") +
        kTail;
    auto answer = Import(*session, file);
    EXPECT_EQ(answer->GetStatus(), 0);
    // Four users are refused whole, since a login password must not be shortened or guessed and an
    // overlong text refuses its record. An unreadable source control password costs user 4 only
    // that one setting.
    EXPECT_EQ(std::string(answer->GetMessageText().GetText()),
              "User #1, \"Plain, Pat\", in the XML file could not be imported.  Error message is "
              "\"Passwords cannot be longer than 32 characters.\"\r\n"
              "User #2, \"Garbled, Pat\", in the XML file could not be imported.  Error message is "
              "\"The encrypted password cannot be read by this server.\"\r\n"
              "User #3, \"Opened, Pat\", in the XML file could not be imported.  Error message is "
              "\"Passwords cannot be longer than 32 characters.\"\r\n"
              "The source control password for User #4 in the XML file cannot be read by this "
              "server and was not imported.\r\n"
              "User #5, \"Notes, Pat\", in the XML file could not be imported.  Error message is "
              "\"A value is longer than 16777216 characters.\"\r\n");
    int32_t id = 0;
    // The first name is passed before the last here. A true result only says that the search ran,
    // so the id has to be checked: it is positive for a user found and stays 0 for the refused
    // ones below.
    ASSERT_TRUE(Cache().AttemptToFindUserIdByNameOrEmail("Pat", "Source", nullptr, id));
    ASSERT_GT(id, 0);
    for (const char* last : {"Plain", "Garbled", "Opened", "Notes"}) {
        int32_t none = 0;
        EXPECT_TRUE(Cache().AttemptToFindUserIdByNameOrEmail("Pat", last, nullptr, none));
        EXPECT_EQ(none, 0) << last;
    }
    // Guards the pointer into the cached user list for the check that follows. The searches above
    // are finished by then.
    CNBCacheReadLockInd lock(&Cache());
    ASSERT_TRUE(lock.ReadLock());
    const auto* stored = static_cast<const CUser*>(Cache().GetUserList().FindItemByRecordID(id));
    ASSERT_NE(stored, nullptr);
    // The user was stored, but with the setting left empty and not with the unreadable text.
    EXPECT_TRUE(stored->GetDisplaySettings().GetSccPassword().IsEmpty());
}

NB_BOTH_BACK_ENDS(XmlImportTest);

}  // namespace nb_user_session_xml_import_test
