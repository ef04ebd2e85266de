/*
 * Drives a user session's import of issue, user and customer lines and its XML export, checking
 * both the answers and the state they leave. A test logs on, builds a request through a fixture
 * helper, hands it to the session's request handler and reads the answer's status and text. It
 * then looks the result up in the shared cache, and where storage matters it calls Reload and
 * looks again, so cached and stored data must agree. TMPDIR points into a private folder for the
 * length of a test, which lets export files be counted and traced.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/wire/download_response.h"
#include "messages/mail/mail_messages.h"
#include "messages/numbering/numbering_messages.h"
#include "model/defects/defect_list.h"
#include "model/events/defect_event.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_item_name.h"
#include "model/items/reported_by.h"
#include "model/users/user.h"
#include "server/cache/cache_read_lock.h"
#include "server/sessions/audit_session_test_support.h"
#include "tests/support/import_round_trip.h"
#include "tests/support/temp_folder.h"
#include "tests/support/xml_dtd_check.h"

namespace nb_user_session_test {

// Imports and exports on a project of either back end holding one issue;
// what an import stores comes back after a reload.
class ImportExportTest : public NBAuditSessionTest {
protected:
    // The base fixture is set up before TMPDIR changes and torn down after TMPDIR is put back, so
    // both of its steps see the process's own value.
    void SetUp() override {
        NBAuditSessionTest::SetUp();
        // Every export file is made here, so a left-over one shows.
        const char* old = std::getenv("TMPDIR");
        // The value is copied into a string before setenv runs, because the pointer from getenv
        // may no longer be valid once the environment changes.
        m_strOldTmp = old != nullptr ? old : "";
        ::setenv("TMPDIR", m_temp.Root().c_str(), 1);
    }
    // The environment belongs to the whole process, so the old value must come back or later tests
    // would write into a folder that is gone.
    void TearDown() override {
        // An empty string stands for a TMPDIR that was not set, so the variable is removed instead
        // of being set to nothing.
        if (m_strOldTmp.empty()) {
            ::unsetenv("TMPDIR");
        } else {
            ::setenv("TMPDIR", m_strOldTmp.c_str(), 1);
        }
        NBAuditSessionTest::TearDown();
    }
    // The id is kept because tests use it to find a number that is already taken, to name a record
    // for export and to leave this issue out of the round trip.
    void Seed() override { m_nSeededIssue = m_project.AddIssue("seeded 1", 1); }
    // A Windows client's session of the user with the import and export
    // rights and the add, view and edit rights of each kind.
    std::unique_ptr<CNBUserSession> LoggedOn(int32_t low16 = 0x1234) {
        // The base name is qualified because this overload hides it. Tests that need fewer rights
        // start from this session and narrow it with GrantOnly.
        return NBAuditSessionTest::LoggedOn(m_project.AdaId(), low16, false,
                                            {1, 2, 5, 6, 7, 15, 56, 57, 58, 71, 107});
    }
    // The pointer is not const, so a test can change the cached user directly, as the password
    // test does.
    CUser* CachedUser(int32_t id) {
        return static_cast<CUser*>(Cache().GetUserList().FindItemByRecordID(id));
    }
    // Counts under a read lock and gives 0 if the lock is not obtained, so a 0 does not by itself
    // prove an empty list.
    size_t IssueCount() {
        CNBCacheReadLockInd lock(&Cache());
        return lock.ReadLock() ? Cache().GetDefectList().GetCount() : 0;
    }
    // Column codes and the line's fields pair up by position: columns {2, 24} with "locked
    // out\tCore" make the first field column 2 and the second column 24. The answer is returned
    // unchecked, so refusals can be tested as well as successes.
    static std::unique_ptr<CNBRequestResponse> ImportIssue(CNBUserSession& session,
                                                           const std::vector<int32_t>& columns,
                                                           const std::string& line,
                                                           char delimiter = '\t') {
        CNBRequestImportDefect request;
        for (const int32_t code : columns) {
            request.m_fieldIds.AppendItem(static_cast<uint32_t>(code));
        }
        // The size is passed along with the bytes, so the text goes over exactly as built, with
        // its line breaks, high bytes or no content at all.
        request.m_strLine.AssignBytes(line.data(), static_cast<int32_t>(line.size()));
        request.m_nDelimiter = static_cast<uint8_t>(delimiter);
        return session.HandleRequest(request);
    }
    // Works like ImportIssue but leaves the request's delimiter as it is, so lines given here are
    // separated by tabs. The customer flag decides which column rules apply.
    static std::unique_ptr<CNBRequestResponse> ImportUser(CNBUserSession& session, bool customer,
                                                          const std::vector<int32_t>& columns,
                                                          const std::string& line) {
        CNBRequestImportUserOrCustomer request;
        request.m_bCustomer = customer;
        for (const int32_t code : columns) {
            request.m_fieldIds.AppendItem(static_cast<uint32_t>(code));
        }
        request.m_strLine.AssignBytes(line.data(), static_cast<int32_t>(line.size()));
        return session.HandleRequest(request);
    }
    // Keep the returned response for as long as the file is needed, since destroying it deletes
    // the file. Kinds or ids left empty are sent as empty arrays, which lets the checks on missing
    // tables and records be reached.
    std::unique_ptr<CNBRequestExportRecordsResp> Export(CNBUserSession& session, bool selected,
                                                        const std::vector<int32_t>& kinds,
                                                        const std::vector<int32_t>& ids = {}) {
        CNBRequestExportRecords request;
        request.SetSelectedOnly(selected);
        // Builds a fresh array for each call, and the temporary pointer passes ownership on to the
        // request.
        auto list = [](const std::vector<int32_t>& values) {
            auto array = std::make_unique<CAdvDynamicArray>(4);
            for (const int32_t value : values) {
                array->AppendItem(static_cast<uint32_t>(value));
            }
            return array;
        };
        request.SetTables(list(kinds));
        request.SetIds(list(ids));
        return Typed<CNBRequestExportRecordsResp>(session.HandleRequest(request));
    }
    // The list counts from 1. The first issue whose summary compares equal is returned, or null if
    // there is none. The pointer leads into the cache, so look it up again after a Reload, as the
    // loops in the tests do.
    const CDefect* IssueBySummary(const char* summary) {
        CDefectList& issues = Cache().GetDefectList();
        for (ArrayIndexT i = 1; i <= issues.GetCount(); ++i) {
            if (issues.GetDefectAt(i)->GetSummary().Compare(summary) == 0) {
                return issues.GetDefectAt(i);
            }
        }
        return nullptr;
    }
    // Takes the first name first, while import lines carry "Last, First": the line "Imported, Una"
    // is found by ("Una", "Imported"). Null comes back if the search fails or yields an id that is
    // not positive.
    const CUser* UserByName(const char* first, const char* last) {
        int32_t id = 0;
        return Cache().AttemptToFindUserIdByNameOrEmail(first, last, nullptr, id) && id > 0
                   ? static_cast<const CUser*>(Cache().GetUserList().FindItemByRecordID(id))
                   : nullptr;
    }
    // Counts the entries directly in the private folder, so 0 means no export left a file there.
    size_t TempFileCount() const {
        return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(m_temp.Root()),
                                                 std::filesystem::directory_iterator()));
    }
    // Binary mode keeps the bytes as written, which matters where a test compares \r\n line ends.
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // As a member it outlives TearDown, so the folder still exists while TMPDIR is being restored.
    NBTempFolder m_temp;
    std::string m_strOldTmp;
    int32_t m_nSeededIssue = 0;
};

// ---------------------------------------------------------------- 105

TEST_P(ImportExportTest, AUserOrCustomerLineFollowsTheColumnRules) {
    // Each row is one import line. The refused rows show that a column can be wrong for its kind,
    // as an address is for a user, or unreadable in its value, as "maybe" is for the beta site.
    // The 32768 characters of the last row are one more than the limit its message names.
    const struct {
        const char* name;
        bool customer;
        std::vector<int32_t> columns;
        std::string line;
        const char* failure;  // null: saved
    } cases[] = {
        {"active yes", false, {1, 12}, "Imported, Una\tyes", nullptr},
        {"active true",
         false,
         {1, 12},
         "Imported, Ute\ttrue",
         "Cannot determine if active state is set."},
        {"company for a user",
         false,
         {1, 5},
         "Imported, Udo\tAcme",
         "Attempt to set Company name for user."},
        {"company for a customer", true, {1, 5, 7}, "Imported, Cai\t\"Acme\"\tN", nullptr},
        {"address for a user",
         false,
         {1, 6},
         "Imported, Uwe\tMain St",
         "Attempt to set Address for user."},
        {"beta site for a user",
         false,
         {1, 7},
         "Imported, Uma\t1",
         "Attempt to set BetaSite flag for a user."},
        {"beta site unreadable",
         true,
         {1, 7},
         "Imported, Cid\tmaybe",
         "Cannot determine if customer is a beta-site."},
        {"no name", false, {1, 12}, "  \tY", "No username specified."},
        {"empty record", false, {1}, "", "Empty record."},
        {"too long",
         false,
         {1},
         std::string(32768, 'x'),
         "Unable to import the record because it is longer than 32767 characters."},
    };
    auto session = LoggedOn();
    // All rows share one session, so a refused line must also leave the session able to import the
    // next one.
    for (const auto& c : cases) {
        auto answer = ImportUser(*session, c.customer, c.columns, c.line);
        if (c.failure == nullptr) {
            EXPECT_EQ(answer->GetStatus(), 0)
                << c.name << ": " << answer->GetMessageText().GetText();
        } else {
            // A line refused for its content answers 16 with a text, while a missing right answers
            // 5.
            EXPECT_EQ(answer->GetStatus(), 16) << c.name;
            EXPECT_STREQ(answer->GetMessageText().GetText(), c.failure) << c.name;
        }
    }
    session.reset();
    // Round 0 reads what the import left in the cache. The Reload at its end makes round 1 read
    // what was stored, so a value that was cached but not saved fails only under "reloaded".
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "cached" : "reloaded");
        const CUser* una = UserByName("Una", "Imported");
        ASSERT_NE(una, nullptr);
        EXPECT_TRUE(una->IsActive());
        EXPECT_FALSE(una->IsCustomer());
        const CUser* cai = UserByName("Cai", "Imported");
        ASSERT_NE(cai, nullptr);
        EXPECT_TRUE(cai->IsCustomer());
        EXPECT_STREQ(cai->GetCompany().GetText(), "Acme");
        // Both lines began with a good name and failed on their second column, so this shows that
        // a refusal leaves no half-made user behind.
        EXPECT_EQ(UserByName("Ute", "Imported"), nullptr);
        EXPECT_EQ(UserByName("Udo", "Imported"), nullptr);
        Reload();
    }
}

TEST_P(ImportExportTest, PhoneAndMailColumnsSetTypesByName) {
    auto session = LoggedOn();
    // "Fax 555-1" is split into a type word and the number "555-1", while "555-2222" has no type
    // word and is kept whole. Column 8 names the mail type and column 9 holds the address.
    auto answer = ImportUser(*session, false, {1, 3, 4, 8, 9},
                             "Phoned, Pia\tFax 555-1\t555-2222\tsmtp\tpia@example.org");
    ASSERT_EQ(answer->GetStatus(), 0) << answer->GetMessageText().GetText();
    session.reset();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "cached" : "reloaded");
        const CUser* pia = UserByName("Pia", "Phoned");
        ASSERT_NE(pia, nullptr);
        CNBString text;
        // Phone slots count from 0 here: column 3 fills slot 0 and column 4 fills slot 1. The word
        // "Fax" became type 2, as "smtp" became mail type 1 below.
        EXPECT_EQ(pia->GetPhoneType(0), 2);
        ASSERT_TRUE(pia->GetPhoneNumber(0, text));
        EXPECT_STREQ(text.GetText(), "555-1");
        ASSERT_TRUE(pia->GetPhoneNumber(1, text));
        EXPECT_STREQ(text.GetText(), "555-2222");
        EXPECT_EQ(pia->GetEmailType(), 1);
        ASSERT_TRUE(pia->GetEmailAddress(text));
        EXPECT_STREQ(text.GetText(), "pia@example.org");
        Reload();
    }
}

TEST_P(ImportExportTest, ImportsNeedTheImportRightAndTheAddRightOfTheKind) {
    auto session = LoggedOn();
    // GrantOnly narrows the session that is already open, so no new logon is needed between
    // checks. The three grants in turn leave out 1, 5 and 71, and each is matched with the import
    // that needs the right left out.
    GrantOnly(*session, {71, 56, 5});
    EXPECT_EQ(ImportIssue(*session, {2}, "rights")->GetStatus(), 5);
    GrantOnly(*session, {71, 1, 56});
    EXPECT_EQ(ImportUser(*session, false, {1}, "Rights, Ray")->GetStatus(), 5);
    GrantOnly(*session, {1, 5, 56});
    EXPECT_EQ(ImportUser(*session, true, {1}, "Rights, Rex")->GetStatus(), 5);
    // The status alone would not show whether the user was made before the refusal, so the cache
    // is searched too.
    EXPECT_EQ(UserByName("Ray", "Rights"), nullptr);
}

// ---------------------------------------------------------------- 102

TEST_P(ImportExportTest, AnIssueLineCreatesTheIssueWithNewValuesAndUsers) {
    auto session = LoggedOn();
    // Neither the product nor the person exists yet, so the import has to create both before the
    // issue can refer to them. The line break inside the fourth field is data and does not end the
    // record.
    auto answer =
        ImportIssue(*session, {2, 3, 9, 54, 25},
                    "Imported crash\tBrand New Product\tFinder, Fay\tfirst\r\nsecond\tREF-1");
    ASSERT_EQ(answer->GetStatus(), 0) << answer->GetMessageText().GetText();
    // The import's own table locks are gone.
    EXPECT_FALSE(Cache().IsRecordLockedBy(1, NBKindCode("prod"), session->GetSessionID()));
    // The lock check above needs the session's id, so the session can be dropped only after it.
    session.reset();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "cached" : "reloaded");
        const CDefect* issue = IssueBySummary("Imported crash");
        ASSERT_NE(issue, nullptr);
        EXPECT_EQ(issue->GetCreationMethod(), 5);
        EXPECT_STREQ(issue->GetReference().GetText(), "REF-1");
        // The product was made by the import, so its id is not known beforehand and is looked up
        // by name.
        EXPECT_EQ(issue->GetProductID(),
                  Cache().GetLookup().FindItemIdByName(NBKindCode("prod"), "Brand New Product"));
        // Without this check a product missing on both sides could still compare equal.
        EXPECT_GT(issue->GetProductID(), 0);
        const CUser* fay = UserByName("Fay", "Finder");
        ASSERT_NE(fay, nullptr);
        // The finder and the description columns belong to one report, so they must share a single
        // record and not make two.
        ASSERT_EQ(issue->GetReportedByCount(), 1);
        EXPECT_EQ(issue->GetReportedByRecord(1)->GetFoundByID(), fay->GetRecordID());
        EXPECT_STREQ(issue->GetReportedByRecord(1)->GetDescription().GetText(), "first\r\nsecond");
        Reload();
    }
}

// A column of an event's custom pop-up (the project's Fix Resolution) fills
// the event's value under the field definition's record id, on the cached
// issue and after a reload.
TEST_P(ImportExportTest, AnEventCustomColumnFillsTheValueUnderTheDefinitionsRecordId) {
    const CNBFieldDefinition* resolution = nullptr;
    const CNBFieldDefinitionList& fields = Cache().GetFieldDefinitions();
    // Takes the first pop-up field that belongs to another entity, has a number above 300 and
    // offers at least one item. The item is needed because its name becomes the imported value.
    for (ArrayIndexT i = 1; i <= fields.GetCount() && resolution == nullptr; ++i) {
        const CNBFieldDefinition* field = fields.GetDefinitionAt(i);
        if (field->GetEntityRID() != 0 && field->GetFieldID() > 300 &&
            field->GetFieldType() == kFieldControlPopup && field->GetItemList() != nullptr &&
            field->GetItemList()->GetCount() > 0) {
            resolution = field;
        }
    }
    ASSERT_NE(resolution, nullptr);
    // The test can tell the two ids apart only if they differ. If they were equal, the closing
    // checks would ask for one key to be both present and absent.
    ASSERT_NE(resolution->GetRecordID(), resolution->GetFieldID());
    // The ids are copied into plain integers because the loop below reloads the cache, after which
    // the definition's pointer should not be relied on.
    const int32_t owner = resolution->GetEntityRID();
    const int32_t recordId = resolution->GetRecordID();
    const int32_t number = resolution->GetFieldID();
    const CFieldItemName* item = resolution->GetItemList()->GetItemNameAt(1);
    const int32_t itemId = item->GetRecordID();
    const std::string line = std::string("With a resolution\t") + item->GetName().GetText();
    auto session = LoggedOn();
    // The column is named by the field key, a third value beside the record id and the field
    // number. The line carries the item's name, and the import has to turn it into the item's id.
    auto answer = ImportIssue(*session, {2, resolution->GetFieldKey()}, line);
    ASSERT_EQ(answer->GetStatus(), 0) << answer->GetMessageText().GetText();
    session.reset();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "cached" : "reloaded");
        const CDefect* issue = IssueBySummary("With a resolution");
        ASSERT_NE(issue, nullptr);
        const CDefectEvent* event = nullptr;
        // Events are matched by the definition that owns the field, and the last match is used if
        // there are several.
        for (int32_t e = 1; e <= issue->GetEventCount(); ++e) {
            if (issue->GetEvent(e)->GetEventDefinitionID() == owner) {
                event = issue->GetEvent(e);
            }
        }
        ASSERT_NE(event, nullptr);
        // The list is reached through a non-const accessor, so the cast is needed even though the
        // values are only read.
        CCustomValueList& values = const_cast<CDefectEvent*>(event)->GetCustomValueList();
        ASSERT_NE(values.FindValue(recordId), nullptr);
        EXPECT_EQ(values.GetValueAsInt(recordId), itemId);
        // A value filed under the field number would be missed by readers that ask by record id,
        // so that key must be absent.
        EXPECT_EQ(values.FindValue(number), nullptr);
        Reload();
    }
}

TEST_P(ImportExportTest, LinesWithoutDataOrWithBadColumnsSaveNothing) {
    auto session = LoggedOn();
    const size_t before = IssueCount();
    // The first row is not an error: product and type alone answer 0 with no text and still create
    // no issue. A status of 0 therefore does not prove that something was saved.
    const struct {
        const char* name;
        std::vector<int32_t> columns;
        std::string line;
        uint8_t status;
        const char* text;
    } cases[] = {
        {"product and type only", {3, 4}, "Prod A\tType A", 0, ""},
        {"missing custom field", {2, 399}, "has summary\tvalue", 16, "Custom field doesn't exist."},
        {"too long",
         {2},
         std::string(32768, 's'),
         16,
         "Unable to import the record because it is longer than 32767 characters."},
    };
    for (const auto& c : cases) {
        auto answer = ImportIssue(*session, c.columns, c.line);
        EXPECT_EQ(answer->GetStatus(), c.status) << c.name;
        EXPECT_STREQ(answer->GetMessageText().GetText(), c.text) << c.name;
    }
    // The count also catches an issue saved without a summary, which a search by summary would
    // miss.
    EXPECT_EQ(IssueCount(), before);
    EXPECT_EQ(IssueBySummary("has summary"), nullptr);
}

TEST_P(ImportExportTest, SplittingKeepsQuotedDelimitersAndBuildsTheSummaryFromTheDescription) {
    auto session = LoggedOn();
    // The comma inside the first pair of quotes is part of the summary, and the space before the
    // second opening quote does not stop that field from being read as quoted.
    ASSERT_EQ(ImportIssue(*session, {2, 25}, "\"Quoted, with comma\", \"say \"\"hi\"\"\"", ',')
                  ->GetStatus(),
              0);
    ASSERT_NE(IssueBySummary("Quoted, with comma"), nullptr);
    // With one column the text after the tab has no place to go and is dropped. No summary is
    // given, so "two\r\nlines" supplies it as "two lines", the line break turned into a single
    // space.
    ASSERT_EQ(ImportIssue(*session, {54}, "two\r\nlines\tignored")->GetStatus(), 0);

    // The number the project already has, its label expanded.
    const int32_t taken = m_project.CachedCopy(m_nSeededIssue)->GetDefectNum();
    ASSERT_GT(taken, 0);
    auto answer = ImportIssue(*session, {1, 2}, std::to_string(taken) + "\tduplicate number");
    EXPECT_EQ(answer->GetStatus(), 16);
    const std::string text = answer->GetMessageText().GetText();
    EXPECT_NE(text.find(" number is already in project."), std::string::npos) << text;
    // A percent sign left in the text would mean that a placeholder of the message had not been
    // filled in.
    EXPECT_EQ(text.find('%'), std::string::npos) << text;
    session.reset();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "cached" : "reloaded");
        const CDefect* quoted = IssueBySummary("Quoted, with comma");
        ASSERT_NE(quoted, nullptr);
        // The outer quotes are removed but the doubled inner ones stay doubled, so the stored
        // reference is not reduced to single quotes.
        EXPECT_STREQ(quoted->GetReference().GetText(), "say \"\"hi\"\"");
        EXPECT_NE(IssueBySummary("two lines"), nullptr);
        EXPECT_EQ(IssueBySummary("duplicate number"), nullptr);
        Reload();
    }
}

// A list another session edits refuses the import; a list this session
// already held stays held after it, and the locks it took go.
TEST_P(ImportExportTest, TableLocksAreTakenForTheLineAndOnlyTheImportsOwnAreGivenBack) {
    auto session = LoggedOn();
    // The second session has no rights and a different low half of its id. It is there only to
    // hold a lock under another owner.
    auto editor = NBAuditSessionTest::LoggedOn(m_project.BobId(), 0x5555, false, {});
    const int32_t comp = NBKindCode("comp");
    // A whole list is locked as record 1 of its kind, which is why the checks in this test pass 1
    // with different kind codes.
    ASSERT_TRUE(Cache().GetRecordLockForUserSession(1, comp, m_project.BobId(),
                                                    editor->GetSessionID(), nullptr));
    auto refused = ImportIssue(*session, {2, 24}, "locked out\tCore");
    EXPECT_EQ(refused->GetStatus(), 16);
    EXPECT_STREQ(refused->GetMessageText().GetText(), "Could not obtain record lock.");
    EXPECT_EQ(IssueBySummary("locked out"), nullptr);
    // The locks taken before the refusal are given back.
    EXPECT_FALSE(Cache().IsRecordLockedBy(1, NBKindCode("sevr"), session->GetSessionID()));
    // The list has to be free again before the importing session can take it for the second half.
    ASSERT_TRUE(Cache().ReleaseRecordLock(1, comp, editor->GetSessionID()));

    // The lock is taken under the importing session's own id, so the import meets a lock it
    // already owns and must go ahead.
    ASSERT_TRUE(Cache().GetRecordLockForUserSession(1, comp, m_project.AdaId(),
                                                    session->GetSessionID(), nullptr));
    auto answer = ImportIssue(*session, {2, 24, 3}, "own lock\tCore\tProd B");
    EXPECT_EQ(answer->GetStatus(), 0) << answer->GetMessageText().GetText();
    EXPECT_NE(IssueBySummary("own lock"), nullptr);
    // The component list was held before the import and stays held, while the product list was
    // locked for this line alone and is released. Giving back every lock of the session would
    // break the first of these checks.
    EXPECT_TRUE(Cache().IsRecordLockedBy(1, comp, session->GetSessionID()));
    EXPECT_FALSE(Cache().IsRecordLockedBy(1, NBKindCode("prod"), session->GetSessionID()));
}

// ---------------------------------------------------------------- 122

TEST_P(ImportExportTest, ExportRequestsAreCheckedBeforeAnythingIsWritten) {
    auto session = LoggedOn();
    const int32_t issue = m_nSeededIssue;
    // The first four rows fail on the shape of the request: no table, two tables with selected
    // records, no ids, and no table for a full export. The last is well formed, but its id matches
    // no issue, so it fails for want of records.
    const struct {
        bool selected;
        std::vector<int32_t> kinds;
        std::vector<int32_t> ids;
        const char* text;
    } cases[] = {
        {true, {}, {issue}, "At least one table must be specified for export."},
        {true,
         {kItemKindDefect, kItemKindUser},
         {issue},
         "More than one table was selected for exporting selected records."},
        {true, {kItemKindDefect}, {}, "No records were selected for export."},
        {false, {}, {}, "No tables were selected to export."},
        {true, {kItemKindDefect}, {987654}, "There were no records to export."},
    };
    for (const auto& c : cases) {
        auto answer = Export(*session, c.selected, c.kinds, c.ids);
        EXPECT_EQ(answer->GetStatus(), 16) << c.text;
        EXPECT_STREQ(answer->GetMessageText().GetText(), c.text);
        // A refused answer must not claim a file, or destroying it would try to delete one that
        // was not made.
        EXPECT_FALSE(answer->DeletesFileOnDestroy()) << c.text;
    }
    EXPECT_EQ(TempFileCount(), 0u);

    // This grant lacks 107, so the export is refused although the issue kind is otherwise open to
    // the session.
    GrantOnly(*session, {2, 6});
    EXPECT_EQ(Export(*session, false, {kItemKindDefect})->GetStatus(), 5);
    // One kind the session may not read refuses the whole request. The issues it may read are not
    // exported on their own.
    GrantOnly(*session, {107, 2});
    EXPECT_EQ(Export(*session, false, {kItemKindDefect, kItemKindUser})->GetStatus(), 5);
    EXPECT_EQ(TempFileCount(), 0u);
}

// The file goes with the response and is gone with it; passwords are
// written only for a reader who may edit users.
TEST_P(ImportExportTest, AnExportSendsItsFileOnceAndKeepsPasswordsFromOtherReaders) {
    // The password is set so that the export has one to write or leave out.
    CachedUser(m_project.BobId())->SetPassword("bob-secret");
    auto session = LoggedOn();
    auto answer = Export(*session, false, {kItemKindUser, kItemKindDefect});
    ASSERT_EQ(answer->GetStatus(), 0) << answer->GetMessageText().GetText();
    ASSERT_TRUE(answer->DeletesFileOnDestroy());
    // The path is copied because it is needed after the response, which owns the original text,
    // has been destroyed.
    const std::string path = answer->GetFileToDelete().GetText();
    EXPECT_EQ(std::filesystem::path(path).parent_path(), std::filesystem::path(m_temp.Root()));
    const std::string file = Read(path);
    // Searching backwards from position 0 can match only at the start, so this tests that the file
    // begins with these exact bytes.
    EXPECT_EQ(file.rfind("<?xml version=\"1.0\" encoding=\"iso-8859-1\" standalone=\"no\"?>\r\n"
                         "<!DOCTYPE NimbraData SYSTEM \"NimbraData.dtd\">\r\n<NimbraData>",
                         0),
              0u);
    EXPECT_NE(file.find("<summary>seeded 1</summary>"), std::string::npos);
    // The tag is left open in the search so that it matches with or without attributes.
    EXPECT_NE(file.find("<password"), std::string::npos);
    answer.reset();
    EXPECT_FALSE(std::filesystem::exists(path));

    GrantOnly(*session, {107, 2, 6});
    answer = Export(*session, true, {kItemKindUser}, {m_project.BobId()});
    ASSERT_EQ(answer->GetStatus(), 0);
    // The file is read while the answer still lives, because it goes when the answer does.
    const std::string withoutRight = Read(answer->GetFileToDelete().GetText());
    // Finding the login name proves that the user was written, so the missing password below is
    // not due to a missing record.
    EXPECT_NE(withoutRight.find("<login-name>bob</login-name>"), std::string::npos);
    EXPECT_EQ(withoutRight.find("<password"), std::string::npos);
}

// Every kind of record the project holds, exported and read back by
// libxml2 against the DTD that ships with the server.
TEST_P(ImportExportTest, AnExportOfEveryKindIsValidByTheShippedDtd) {
    auto session = LoggedOn();
    // The customer is imported first so that the issue below can name her as its finder. The
    // ampersand in the company must be escaped in the export, or the file would not parse.
    ASSERT_EQ(
        ImportUser(*session, true, {1, 5, 6, 7, 3}, "Valid, Cora\tAcme & Co\tMain St\tY\tHome 1")
            ->GetStatus(),
        0);
    ASSERT_EQ(ImportIssue(*session, {2, 3, 9, 54, 12},
                          "Valid \xe9 issue\tProd V\tValid, Cora\tline 1\r\nline 2\t1.0")
                  ->GetStatus(),
              0);
    auto answer = Export(*session, false,
                         {kItemKindSystem, kItemKindUser, kItemKindCustomer, kItemKindDefect});
    ASSERT_EQ(answer->GetStatus(), 0) << answer->GetMessageText().GetText();
    const std::string path = answer->GetFileToDelete().GetText();
    const std::string file = Read(path);
    EXPECT_NE(file.find("<customer>"), std::string::npos);
    // The byte E9 in the summary is 14 * 16 + 9 = 233, so it has to appear as the character
    // reference 233.
    EXPECT_NE(file.find("Valid &#233; issue"), std::string::npos);
    std::string errors;
    EXPECT_TRUE(nb_xml_test::NBValidatesAgainstDtd(path, NB_INTERCHANGE_DTD, errors)) << errors;
}

// The round trip of generated lines: each imported through 102, the lot
// exported by 122, valid, equal to its line field by field, and the same
// file after a reload.
TEST_P(ImportExportTest, ImportedLinesComeBackFieldByFieldAndTheSameAfterAReload) {
    using namespace nb_round_trip_test;
    auto session = LoggedOn();
    std::map<std::string, SSourceLine> lines;
    // The map is keyed by the reference, so generated references must differ. A repeated one would
    // overwrite an earlier line and leave fewer than were imported.
    for (int32_t n = 1; n <= kRoundTripLines; ++n) {
        const SSourceLine line = Generated(n);
        auto answer = ImportIssue(*session, kRoundTripColumns, line.Line());
        ASSERT_EQ(answer->GetStatus(), 0) << n << ": " << answer->GetMessageText().GetText();
        lines[line.reference] = line;
    }
    std::vector<int32_t> imported;
    {
        // The lock covers just the walk over the list and ends with this block, before the export
        // is requested.
        CNBCacheReadLockInd lock(&Cache());
        ASSERT_TRUE(lock.ReadLock());
        const CDefectList& issues = Cache().GetDefectList();
        for (ArrayIndexT i = 1; i <= issues.GetCount(); ++i) {
            // The seeded issue came from no generated line, so it would have nothing to be
            // compared with.
            if (issues.GetDefectAt(i)->GetRecordID() != m_nSeededIssue) {
                imported.push_back(issues.GetDefectAt(i)->GetRecordID());
            }
        }
    }
    auto answer = Export(*session, true, {kItemKindDefect}, imported);
    ASSERT_EQ(answer->GetStatus(), 0) << answer->GetMessageText().GetText();
    const std::string path = answer->GetFileToDelete().GetText();
    std::string errors;
    EXPECT_TRUE(nb_xml_test::NBValidatesAgainstDtd(path, NB_INTERCHANGE_DTD, errors)) << errors;
    EXPECT_EQ(NBCompareExportWithLines(path, lines), kRoundTripLines);
    // The text must be read before the answer is reset, because that deletes the file.
    const std::string exported = Read(path);

    // The response and the session are dropped before the reload, and a new logon follows it, so
    // the second export works from stored data.
    answer.reset();
    session.reset();
    Reload();
    session = LoggedOn();
    // The same record ids are asked for again, so the test also relies on ids staying the same
    // across a reload.
    answer = Export(*session, true, {kItemKindDefect}, imported);
    ASSERT_EQ(answer->GetStatus(), 0) << answer->GetMessageText().GetText();
    // Comparing inside EXPECT_TRUE keeps a failure short, where EXPECT_EQ would print both files.
    EXPECT_TRUE(Read(answer->GetFileToDelete().GetText()) == exported)
        << "the export changed with the reload";
}

// The DTD takes the optional parts the seeded project lacks, written by
// hand in the order its content models give.
TEST_P(ImportExportTest, TheDtdAcceptsEveryOptionalPartOfAnIssueAndAPerson) {
    const std::string fixture = m_temp.Root() + "/fixture.xml";
    // The stream is a temporary that closes at the end of the statement, so the whole text is on
    // disk before the validator opens it.
    std::ofstream(fixture, std::ios::binary)
        << "<?xml version=\"1.0\" encoding=\"iso-8859-1\" standalone=\"no\"?>\r\n"
           "<!DOCTYPE NimbraData SYSTEM \"NimbraData.dtd\">\r\n<NimbraData>"
           "<test-config><name>Lab</name><base-test-config><model>M</model>"
           "<has-multiple-monitors value=\"no\"/><cdrom present=\"yes\">CD</cdrom>"
           "<modem present=\"no\"/><printer present=\"no\"/><scanner present=\"no\"/>"
           "</base-test-config></test-config>"
           "<customer><full-name><last-name>L</last-name><first-name>F</first-name></full-name>"
           "<login-name>l</login-name><password encrypted=\"yes\">x</password>"
           "<primary-telephone-number type=\"fax\">1</primary-telephone-number>"
           "<email-address type=\"internet\">a@b</email-address>"
           "<display-settings when-assigned-play-sound=\"true\" scc-password=\"p\" "
           "scc-password-encrypted=\"yes\" timezone-offset=\"0\"/>"
           "<notifyrulesmgr><notifyrulelist notifyrulelisttype=\"1\" "
           "notifyrulelisttypeoption=\"Open\">"
           "<notifyrule><notifyrulename>r</notifyrulename>"
           "<notifyrulefilter notifyrulenotfiltered=\"true\"></notifyrulefilter>"
           "<emailtemplate>t</emailtemplate><onlynotifyifassigned value=\"false\"/>"
           "<notifyofownchanges value=\"true\"/></notifyrule></notifyrulelist></notifyrulesmgr>"
           "<global-user value=\"no\"/><company-name>C</company-name>"
           "<beta-test-site value=\"yes\"/><last-logged-in>Never</last-logged-in>"
           "<history defect-number=\"3\" date=\"1/2/2026\" summary=\"s\" status=\"Open\"/>"
           "</customer>"
           "<defect><defect-number>7</defect-number><summary>S</summary>"
           "<custom-field-value field-name=\"Due\" field-value=\"\"/>"
           "<scc-file revision-fixed=\"1.2\" date-time-fixed=\"2026010210:11:12\">a.c</scc-file>"
           "<reported-by-record><found-by><last-name/><first-name/></found-by>"
           "<computer-config type=\"users\"/>"
           "<attachment name=\"n.txt\" last-modified=\"Never\" creator=\"abcd\" type=\"TEXT\" "
           "size=\"97K\"/>"
           "</reported-by-record>"
           "<notify-user><last-name>L</last-name><first-name>F</first-name></notify-user>"
           "<defect-event><event-name>Fix</event-name><event-date>1/2/2026</event-date>"
           "<time-spent>1.5</time-spent><resulting-state><state-name>Closed</state-name>"
           "<attribute>Closed</attribute></resulting-state>"
           "<release-notes-version>2</release-notes-version><event-assigned-to/>"
           "<attachment name=\"e.txt\"/><custom-field-value field-name=\"Box\" "
           "field-value=\"true\"/>"
           "</defect-event><defect-status>Closed</defect-status>"
           "<historical-event date=\"1/2/2026\" information=\"made\"/></defect>"
           "</NimbraData>";
    std::string errors;
    EXPECT_TRUE(nb_xml_test::NBValidatesAgainstDtd(fixture, NB_INTERCHANGE_DTD, errors)) << errors;
    // An element out of its place is refused.
    std::ofstream(fixture, std::ios::binary)
        << "<NimbraData><defect><summary>S</summary><defect-number>7</defect-number></defect>"
           "</NimbraData>";
    // Reopening the file replaced its earlier text, and the old messages are cleared to match. The
    // new text puts the summary before the defect number, the reverse of the accepted document,
    // which shows that the DTD checks order as well as names.
    errors.clear();
    EXPECT_FALSE(nb_xml_test::NBValidatesAgainstDtd(fixture, NB_INTERCHANGE_DTD, errors));
}

// Parameterised tests run only when their suite is instantiated, so a new TEST_P in this suite is
// picked up here for both back ends without further registration.
NB_BOTH_BACK_ENDS(ImportExportTest);

}  // namespace nb_user_session_test
