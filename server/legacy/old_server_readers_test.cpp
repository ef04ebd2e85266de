// The old server tables and their readers on tables written byte by byte
// from the old formats, and the shared helpers of the old-format readers.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/adv_dynamic_array.h"
#include "common/log_test_support.h"
#include "model/fields/column_attribute.h"
#include "model/mail/mail_message.h"
#include "model/reports/report.h"
#include "model/serverdb/server_db_options.h"
#include "model/users/display_settings.h"
#include "server/legacy/old_server_db_readers.h"
#include "server/legacy/old_server_tables.h"
#include "serverbase/database/server_db_host.h"
#include "serverbase/legacy/conversion_tbl_generic.h"
#include "serverbase/legacy/old_table_files.h"
#include "tests/fixtures/legacy/old_server_db_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

using nb_legacy_fixture::OldServerDb;
namespace fs = std::filesystem;

class PasswordHost : public CServerDbHost {
public:
    PasswordHost() { SetServerDbHost(this); }
    ~PasswordHost() override { SetServerDbHost(nullptr); }
    void GetInitialLocalAdminPassword(CNBString& target) override { target.Assign("initial"); }
};

class OldServerReadersTest : public ::testing::Test {
protected:
    std::string Dir() const { return m_folder.Root() + "/"; }

    NBTempFolder m_folder;
    PasswordHost m_host;
    nb_log_test::LogCapture m_log;
};

TEST_F(OldServerReadersTest, OptionsOfBothGenerationsWithTheirDefaults) {
    for (const std::string version : {"6.0", "2.0g"}) {
        SCOPED_TRACE(version);
        OldServerDb db;
        db.version = version;
        db.options = {{6, "y"}, {12, "N"}, {13, " "}, {19, "N"}, {29, "4"}, {30, "x"}};
        fs::remove_all(Dir() + "db");
        fs::create_directories(Dir() + "db");
        nb_legacy_fixture::WriteOldServerDb(Dir() + "db/", db);
        std::unique_ptr<CVerIndependentServerDB> reader;
        if (version == "6.0") {
            reader = std::make_unique<CVer60ServerDB>();
        } else {
            reader = std::make_unique<CVer20gServerDB>();
        }
        ASSERT_TRUE(reader->Initialize((Dir() + "db/").c_str()));
        ASSERT_TRUE(reader->OpenDatabaseTables());
        CServerDbOptions options;
        options.m_nUserCacheRefresh = 7;  // what a new record would keep
        ASSERT_TRUE(reader->ReadAllServerDbOptions(options));
        EXPECT_TRUE(options.m_bSmtpEnabled);
        EXPECT_FALSE(options.m_bSmtpPaused);
        EXPECT_FALSE(options.m_bMapiPaused);
        EXPECT_EQ(std::string(options.m_strWebWelcome.GetText()), "Welcome to Nimbra Pro");
        EXPECT_TRUE(options.m_bWarnIfNotService);
        EXPECT_EQ(options.m_nSoapTimeout, 10);
        EXPECT_EQ(options.m_nUserCacheRefresh, version == "6.0" ? 4 : 7);
        EXPECT_EQ(std::string(options.m_strLocalAdminPassword.GetText()), "initial");
        reader->CloseDatabaseTables();
        reader->UninitializeDatabaseTables();
    }
}

TEST_F(OldServerReadersTest, MailWithRecipientsSkipsDeletedRows) {
    OldServerDb db;
    db.mail = {{{"5", "20240101 08:00:00", "a@x", "A", "One", "text", "Y", "", "1", "T"}},
               {{"6", "20240101 08:00:00", "b@x", "B", "Dead", "", "N", "", "0", "F"}, true},
               {{"8", "", "c@x", "C", "None", "", "N", "", "0", "F"}}};
    db.recipients = {{{"1", "5", "R1", "r1@x", "1", "1", "N"}},
                     {{"2", "5", "R2", "r2@x", "1", "2", "N"}, true},
                     {{"3", "6", "R3", "r3@x", "1", "1", "N"}},
                     {{"4", "5", "R4", "r4@x", "3", "3", "Y"}}};
    nb_legacy_fixture::WriteOldServerDb(Dir(), db);
    CVer60ServerDB reader;
    ASSERT_TRUE(reader.Initialize(Dir().c_str()));
    ASSERT_TRUE(reader.OpenDatabaseTables());
    CNBMailMessageList list;
    list.AddItem(new CNBMailMessage);  // emptied first
    ASSERT_TRUE(reader.ReadAllMailMessagesIntoList(list));
    ASSERT_EQ(list.GetCount(), 2);
    const CNBMailMessage* one = list.GetMessageAt(1);
    EXPECT_EQ(one->GetRecordID(), 5);
    EXPECT_TRUE(one->IsHTML());
    EXPECT_TRUE(one->IsMsgPerRecp());
    EXPECT_EQ(std::string(one->GetBody().GetText()), "text");
    ASSERT_EQ(one->GetRecipientCount(), 2);
    EXPECT_EQ(std::string(one->GetRecipients().GetRecipientAt(1)->GetName().GetText()), "R1");
    const CNBMailRecipient* last = one->GetRecipients().GetRecipientAt(2);
    EXPECT_EQ(last->GetAddrType(), 3);
    EXPECT_TRUE(last->CouldNotSend());
    EXPECT_EQ(list.GetMessageAt(2)->GetRecipientCount(), 0);
}

TEST_F(OldServerReadersTest, TheOldDirectoryIsOnlyReadAndLockedAgainstOthers) {
    OldServerDb db;
    db.lowerCaseNames = true;
    nb_legacy_fixture::WriteOldServerDb(Dir(), db);
    const auto before = fs::directory_iterator(Dir());
    size_t entries = std::distance(fs::begin(before), fs::end(before));
    {
        CVer60ServerDB reader;
        ASSERT_TRUE(reader.Initialize(Dir().c_str()));
        ASSERT_TRUE(reader.OpenDatabaseTables());
        // A second holder is refused while the first one lives.
        CVer60ServerDB second;
        EXPECT_FALSE(second.Initialize(Dir().c_str()));
        EXPECT_EQ(second.GetLockStatus(), CVerIndependentServerDB::kLockRefused);
        CVer20gServerDB wrongVersion;
        EXPECT_FALSE(wrongVersion.Initialize(Dir().c_str()));
        reader.CloseDatabaseTables();
        reader.UninitializeDatabaseTables();
        CVer60ServerDB third;
        EXPECT_TRUE(third.Initialize(Dir().c_str()));
    }
    // No log folder, no rebuilt index, no link left behind.
    const auto after = fs::directory_iterator(Dir());
    EXPECT_EQ(static_cast<size_t>(std::distance(fs::begin(after), fs::end(after))), entries);
    EXPECT_FALSE(fs::exists(Dir() + "Log"));
    std::ifstream index(Dir() + "msglog.nbi", std::ios::binary);
    EXPECT_EQ(index.get(), 'Z');
}

TEST_F(OldServerReadersTest, OldListFieldCodes) {
    const struct {
        int32_t code;
        bool mapped;
        int32_t result;
    } cases[] = {
        {199, false, 199}, {200, true, 54}, {202, true, 56}, {209, true, 63}, {210, false, 210}};
    for (const auto& c : cases) {
        int32_t result = c.code;
        EXPECT_EQ(MapOldListFieldCode(c.code, &result), c.mapped) << c.code;
        EXPECT_EQ(result, c.result) << c.code;
    }
    EXPECT_FALSE(MapOldListFieldCode(200, nullptr));

    // A report of issues maps its shown fields; a report of another kind
    // keeps them.
    for (const int16_t kind : {0, 1}) {
        CListReport report;
        report.SetTypeToShow(kind);
        auto shown = std::make_unique<CAdvDynamicArray>(4);
        for (int32_t code : {200, 5, 209}) {
            shown->InsertItems(1, shown->GetCount() + 1, &code);
        }
        report.SetShowList(std::move(shown));
        MapListReportFieldCodes(report);
        CAdvDynamicArray after(4);
        report.GetShowList(after);
        ASSERT_EQ(after.GetCount(), 3u);
        EXPECT_EQ(after.GetValue(1), kind == 0 ? 54 : 200);
        EXPECT_EQ(after.GetValue(2), 5);
        EXPECT_EQ(after.GetValue(3), kind == 0 ? 63 : 209);
    }
    CListWindowAttribute window;
    window.GetColumnAttributeList().AddColumn(201, 40);
    window.GetColumnAttributeList().AddColumn(210, 30);
    MapListColumnFieldCodes(window);
    int32_t id = 0;
    int16_t width = 0;
    ASSERT_TRUE(window.GetColumnAttributeList().GetColumnAt(1, id, width));
    EXPECT_EQ(id, 55);
    EXPECT_EQ(width, 40);
    ASSERT_TRUE(window.GetColumnAttributeList().GetColumnAt(2, id, width));
    EXPECT_EQ(id, 210);
}

TEST_F(OldServerReadersTest, WindowsProjectPaths) {
    const struct {
        const char* old;
        bool changed;
        const char* mapped;
    } cases[] = {{"Alpha", false, "Alpha"},
                 {"/srv/projects/Alpha", false, "/srv/projects/Alpha"},
                 {"C:\\NB\\Projects\\Alpha", true, "Alpha"},
                 {"d:\\Beta\\", true, "Beta"},
                 {"E:Gamma", true, "Gamma"},
                 {"\\\\server\\share\\Delta", true, "Delta"},
                 {"Sub\\Epsilon", true, "Sub/Epsilon"}};
    for (const auto& c : cases) {
        CNBString mapped;
        EXPECT_EQ(MapOldProjectPath(c.old, mapped), c.changed) << c.old;
        EXPECT_EQ(std::string(mapped.GetText()), c.mapped) << c.old;
    }
}

TEST_F(OldServerReadersTest, OldTablesAreNeverWritten) {
    CCbDb60TblMessageLog table;
    int32_t id = 0;
    EXPECT_FALSE(table.CreateTable());
    EXPECT_FALSE(table.WriteRecordToDatabase(nullptr, id, 0));
    EXPECT_FALSE(table.InsertRecordInDatabase(nullptr, 1, 0));
    EXPECT_FALSE(table.DeleteAllRecords());
    EXPECT_FALSE(table.PackDatabaseTable());
    EXPECT_FALSE(table.IsProjectTable());
}

// The writer's files are read by an independent dBase reader, so that the
// fixtures do not merely agree with the engine that reads them.
TEST_F(OldServerReadersTest, AnIndependentReaderReadsTheWrittenTables) {
    if (std::system("/usr/bin/python3 -c 'import dbfread' 2>/dev/null") != 0) {
        GTEST_SKIP() << "python3 with the dbfread module (Debian python3-dbfread) is missing";
    }
    NBTempFolder folder;
    const std::string dir = folder.Root() + "/";
    nb_legacy_fixture::OldTable mail = nb_legacy_fixture::MailMessageTable("6.0");
    mail.rows = {
        {{"5", "20240229 23:59:58", "a@x", "Ann", "Hello", "Body\nline", "T", "", "3", "F"}},
        {{"6", "", "b@x", "Bob", "Gone", "", "N", "", "0", "Y"}, true}};
    nb_legacy_fixture::WriteOldTable(dir, mail);
    const std::string script = dir + "read.py";
    {
        std::ofstream out(script);
        out << "import sys\nfrom dbfread import DBF\n"
               "t = DBF(sys.argv[1], load=True, ignore_missing_memofile=False)\n"
               "for r in t.records:\n"
               "    print(r['IDRECORD'], r['DATESENT'], r['SENDERNAME'], repr(r['BODYTEXT']),"
               " r['MSGPERRECP'], r['NUMOFTRIES'], r['MSGHTML'])\n"
               "print('deleted', len(t.deleted))\n";
    }
    const std::string command = "/usr/bin/python3 " + script + " " + dir + "MAILMSG.NBT 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr) {
        output += buffer;
    }
    EXPECT_EQ(pclose(pipe), 0) << output;
    EXPECT_EQ(output, "5 2024-02-29 23:59:58 Ann 'Body\\nline' True 3 False\ndeleted 1\n");
}

}  // namespace
