// The 2.0 reader on a 2.0 project written from the format's layouts, its
// operations called directly (no new project, so no workflow is loaded).

#include "server/legacy/ver20_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/log_test_support.h"
#include "model/fields/column_attribute.h"
#include "model/fields/pre7_custom_field.h"
#include "model/rules/conversion_assign_rule.h"
#include "model/users/display_settings.h"
#include "model/users/system.h"
#include "model/users/user.h"
#include "server/legacy/pro_db_reader_factory.h"
#include "tests/fixtures/legacy/opened_reader.h"
#include "tests/fixtures/legacy/ver20_project_fixture.h"
#include "tests/support/temp_folder.h"

namespace nb_ver20_reader_test {

using namespace nb_legacy_fixture;

bool Contains(const std::vector<std::string>& lines, const std::string& text) {
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

using OpenedReader = OpenedReaderOf<CVer20NimbraProDB, Ver20Project, WriteVer20Project>;

// The project written and the reader open on it.
class NBVer20Reader : public ::testing::Test {
protected:
    void Open() { ASSERT_TRUE(m_reader.Open(m_temp.Root() + "/", m_project)); }

    NBTempFolder m_temp;
    Ver20Project m_project;
    OpenedReader m_reader;
};

TEST_F(NBVer20Reader, TheFactoryMakesItForItsVersionText) {
    std::unique_ptr<CVerIndependentNimbraProDB> reader = CreateNimbraProDbReader("2.0u");
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->GetGeneration(), 2);
    EXPECT_STREQ(reader->GetVersionString(), "2.0u");
    EXPECT_EQ(CreateNimbraProDbReader("2.0"), nullptr);
}

TEST_F(NBVer20Reader, UsersAreGlobalByLogonNameAndTakeOnlyTheirOwnComputer) {
    m_project.Add("USERS", {{"idRecord", "1"},
                            {"Active", "T"},
                            {"LoginName", Ver20LoginName("ann")},
                            {"Password", Ver20Password("pw1")},
                            {"idTestConf", "5"}});
    m_project.Add("USERS", {{"idRecord", "2"}, {"Active", "T"}, {"idTestConf", "6"}});
    m_project.Add("USERS", {{"idRecord", "3"},
                            {"Active", "F"},
                            {"LoginName", Ver20LoginName("cy")},
                            {"idTestConf", "99"}});
    m_project.Add("USERS", {{"idRecord", "4"}}, true);
    m_project.Add("SYSCONF", {{"idRecord", "5"}, {"ConfType", "1"}, {"SysName", "Ann PC"}});
    m_project.Add("SYSCONF", {{"idRecord", "6"}, {"ConfType", "0"}, {"SysName", "Lab"}});
    Open();
    CUserList users;
    ASSERT_TRUE(m_reader.ReadAllUsersIntoList(users));
    ASSERT_EQ(users.GetCount(), 3u);
    const auto user = [&](int32_t id) { return static_cast<CUser*>(users.FindItemByRecordID(id)); };
    struct Case {
        int32_t id;
        bool global;
        bool enabled;
        const char* login;
        const char* system;
    };
    const CUser fresh;
    const Case cases[] = {
        {1, true, true, "ann", "Ann PC"},
        // Without a logon name: not global, the enabled flag of a new user.
        {2, false, fresh.IsEnabled(), "", ""},
        // A missing SYSCONF row is no failure.
        {3, true, false, "cy", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_NE(user(c.id), nullptr);
        EXPECT_EQ(user(c.id)->IsGlobal(), c.global);
        EXPECT_EQ(user(c.id)->IsEnabled(), c.enabled);
        EXPECT_STREQ(user(c.id)->GetLoginName().GetText(), c.login);
        EXPECT_STREQ(user(c.id)->GetSystem()->GetFieldText(1)->GetText(), c.system);
    }
    EXPECT_STREQ(user(1)->GetPassword().GetText(), "pw1");
}

TEST_F(NBVer20Reader, ListWindowColumnsComeInTheirOrderWithTheOldListCodesMapped) {
    const std::string issues = std::to_string(NBKindCode("dfct"));
    m_project.Add("WININFO", {{"idRecord", "1"},
                              {"idUser", "7"},
                              {"idList", issues},
                              {"PriSort", "3"},
                              {"SecSort", "4"},
                              {"SortOrder", "1"},
                              {"Filter", "12"}});
    m_project.Add("WININFO",
                  {{"idRecord", "2"}, {"idUser", "8"}, {"idList", issues}, {"PriSort", "9"}});
    const auto column = [&](const char* id, const char* user, const char* order, const char* item,
                            bool deleted = false) {
        m_project.Add("COLINFO",
                      {{"idRecord", id},
                       {"idUser", user},
                       {"idList", issues},
                       {"ColOrder", order},
                       {"idItem", item},
                       {"Width", "30"}},
                      deleted);
    };
    column("1", "7", "3", "209");
    column("2", "7", "1", "201");
    column("3", "7", "2", "199");
    column("4", "7", "4", "5", true);
    column("5", "8", "1", "2");
    Open();
    CConversionUserDisplaySettings settings;
    ASSERT_TRUE(m_reader.ReadListWindowSettings(7, settings));
    EXPECT_EQ(settings.GetPrimarySortField(NBKindCode("dfct")), 3);
    EXPECT_EQ(settings.GetSecondarySortField(NBKindCode("dfct")), 4);
    EXPECT_EQ(settings.GetFilterID(NBKindCode("dfct")), 12);
    const CColumnAttributeList* columns = settings.GetColumnAttributeList(NBKindCode("dfct"));
    ASSERT_NE(columns, nullptr);
    std::vector<int32_t> ids;
    for (ArrayIndexT i = 1; i <= columns->GetCount(); ++i) {
        ids.push_back(columns->GetAt(i)->GetColumnId());
    }
    EXPECT_EQ(ids, (std::vector<int32_t>{55, 199, 63}));
    EXPECT_EQ(columns->GetAt(1)->GetWidth(), 30);
}

TEST_F(NBVer20Reader, AColumnOfAnUnknownListWindowIsRefused) {
    m_project.Add(
        "COLINFO",
        {{"idRecord", "1"}, {"idUser", "7"}, {"idList", "3"}, {"ColOrder", "1"}, {"idItem", "2"}});
    Open();
    CConversionUserDisplaySettings settings;
    EXPECT_FALSE(m_reader.ReadListWindowSettings(7, settings));
}

TEST_F(NBVer20Reader, AssignmentRulesComeFromTheOldOptions) {
    struct Case {
        const char* newIssueKind;
        const char* eventKind;
        int32_t newIssueMode;
        int32_t eventMode;
    };
    const Case cases[] = {
        {"1", "1", kConversionModeEnteredBy, kConversionModeKeepAssignment},
        {"2", "2", kConversionModeListedUser, kConversionModeEnteredBy},
        {"3", "3", kConversionModeUnassign, kConversionModeListedUser},
        {"0", "4", kConversionModeUnassign, kConversionModeUnassign},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.newIssueKind);
        NBTempFolder temp;
        const std::string dir = temp.Root() + "/";
        Ver20Project project;
        project.options = {{6, c.newIssueKind}, {7, "12"}, {8, c.eventKind}};
        OpenedReader reader;
        ASSERT_TRUE(reader.Open(dir, project));
        CConversionDefectActionRules rules;
        ASSERT_TRUE(reader.ReadDefectActionRules(rules, reader.GetOldOptionsTable()));
        const CConversionAssignRule* newIssues = rules.GetList(0)->GetDefaultRule();
        ASSERT_NE(newIssues, nullptr);
        EXPECT_STREQ(newIssues->GetName().GetText(), "Default");
        EXPECT_EQ(newIssues->GetAssignMode(), c.newIssueMode);
        EXPECT_EQ(newIssues->GetUserId(), 12);
        EXPECT_EQ(newIssues->GetFilterId(), -1);
        for (int32_t position = 1; position <= 7; ++position) {
            const CConversionAssignRule* rule = rules.GetList(position)->GetDefaultRule();
            ASSERT_NE(rule, nullptr);
            EXPECT_EQ(rule->GetActionKind(), position);
            EXPECT_EQ(rule->GetAssignMode(), c.eventMode);
            // Option 9 is missing: its default.
            EXPECT_EQ(rule->GetUserId(), -1);
        }
    }
}

TEST_F(NBVer20Reader, CustomFieldDefinitionsTakeTheValuesOfListFieldsInOrder) {
    CPre7CustomFieldDefinitionEditObjList list;
    {
        nb_log_test::LogCapture log;
        EXPECT_FALSE(m_reader.ReadCustomFieldDefinitionsIntoList(list));
        EXPECT_TRUE(Contains(log.Lines(),
                             "2 Unable to read the list of custom field definitions from the "
                             "database because CVer20NimbraProDB is not initialized."));
    }
    m_project.Add("CUSTMDEF", {{"idRecord", "1"},
                               {"Position", "2"},
                               {"FieldName", "Platform"},
                               {"ContrType", "1"},
                               {"MaxSize", "20"}});
    m_project.Add("CUSTMDEF", {{"idRecord", "2"},
                               {"Position", "1"},
                               {"FieldName", "Seen"},
                               {"ContrType", "2"},
                               {"ContrOpts", "4"}});
    m_project.Add("CUSTMDEF",
                  {{"idRecord", "3"}, {"Position", "3"}, {"FieldName", "Gone"}, {"ContrType", "1"}},
                  true);
    const auto value = [&](const char* id, const char* field, const char* order, const char* text,
                           bool deleted = false) {
        m_project.Add(
            "FLDCUSTM",
            {{"idRecord", id}, {"idCustRec", field}, {"FieldOrder", order}, {"Descriptor", text}},
            deleted);
    };
    value("1", "1", "2", "Linux");
    value("2", "1", "1", "BSD");
    value("3", "2", "1", "not a list field");
    value("4", "1", "3", "deleted", true);
    Open();
    ASSERT_TRUE(m_reader.ReadCustomFieldDefinitionsIntoList(list));
    ASSERT_EQ(list.GetCount(), 2u);
    CPre7CustomFieldDefinitionEditObj* platform = list.FindByRecordId(1);
    ASSERT_NE(platform, nullptr);
    EXPECT_STREQ(platform->GetName().GetText(), "Platform");
    EXPECT_EQ(platform->GetMaxLength(), 20);
    ASSERT_EQ(platform->GetItems().GetCount(), 2u);
    EXPECT_STREQ(platform->GetItems().GetItemNameAt(1)->GetName().GetText(), "BSD");
    EXPECT_STREQ(platform->GetItems().GetItemNameAt(2)->GetName().GetText(), "Linux");
    // A 2.0 date field becomes kind 4, options 6, and gets no values.
    CPre7CustomFieldDefinitionEditObj* seen = list.FindByRecordId(2);
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->GetControlKind(), 4);
    EXPECT_EQ(seen->GetValueKind(), 6);
    EXPECT_EQ(seen->GetItems().GetCount(), 0u);
}

TEST_F(NBVer20Reader, FieldCodesOfEventsNeedTheNewWorkflow) {
    struct Case {
        int32_t code;
        int32_t id;
        bool mapped;
    };
    // No workflow is loaded: an event field answers false, its id unset.
    const Case cases[] = {{1, 1, true},     {9, 54, true},  {12, 1, false}, {13, 101, false},
                          {34, 105, false}, {38, 45, true}, {43, 1, false}, {14, -7, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        int32_t id = -7;
        EXPECT_EQ(m_reader.ConvertOldFieldCode(c.code, &id), c.mapped);
        EXPECT_EQ(id, c.id);
    }
}

TEST(NBVer20Tables, MailFlagBitsBecomeTheNotificationWord) {
    struct Case {
        int32_t old;
        int32_t flags;
    };
    const Case cases[] = {{0, 32768},
                          {1, 32769},
                          {2, 32768 + 50335744},
                          {4, 32768 + 16},
                          {8, 32768 + 8226},
                          {16, 32768 + 16448},
                          {31, 32768 + 1 + 50335744 + 16 + 8226 + 16448},
                          // Other bits are ignored.
                          {32 | 64 | 1024, 32768}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.old);
        EXPECT_EQ(CCbDb2TblUserSettings::ConvertMailFlags(c.old), c.flags);
    }
}

}  // namespace nb_ver20_reader_test
