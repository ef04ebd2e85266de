/*
 * Runs whole upgrades of small made-up old projects and checks the files, rows, log lines and
 * reader calls they leave behind. Project writes the old directory into a temp folder, installs a
 * test reader whose tables a fill callback loads, and drives CProDbConverter. Upgraded then opens
 * the result, so the checks compare stored records and not the converter's memory. The reader
 * maker and the connection pool are shared by the whole process, so a test that changes one of
 * them puts it back before it ends. A log capture has to exist before the converter runs, and an
 * opened result has to be closed before its directory is upgraded again or its connection leaves
 * the pool.
 */
#include "server/upgrade/pro_db_converter.h"

#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/log_test_support.h"
#include "model/fields/column_attribute.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_security.h"
#include "model/mail/email_template.h"
#include "model/reports/report.h"
#include "model/rules/auto_assign_rule.h"
#include "model/rules/notify_rule.h"
#include "model/serverdb/project_info.h"
#include "model/users/display_settings.h"
#include "model/users/hv_user.h"
#include "model/users/system.h"
#include "model/users/user.h"
#include "model/users/user_group.h"
#include "model/workflow/defect_workflow_edit.h"
#include "serverbase/database/connection_pool.h"
#include "serverbase/database/db_builder.h"
#include "serverbase/database/db_builder_test_support.h"
#include "serverbase/database/nimbra_database.h"
#include "serverbase/tables/connection_types.h"
#include "tests/fixtures/legacy/old_project_upgrade.h"
#include "tests/fixtures/legacy/test_reader.h"
#include "tests/support/temp_folder.h"

namespace nb_pro_db_converter_test {

namespace fs = std::filesystem;
using namespace nb_legacy_fixture;

// The path must not be empty, because back() on an empty string is undefined. A path that already
// ends in a slash comes back as it is, so calling this twice does no harm.
std::string Dir(const std::string& path) {
    return path.back() == '/' ? path : path + "/";
}

// Compares whole lines, not parts of them. A captured log line begins with a number, so the
// expected text has to carry it too, as in "2 Unable to create ...".
bool Contains(const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line == text; });
}

// For the tests where the number of occurrences matters, such as a warning that must come once for
// two records or a reader call that must stop after the second row.
int Count(const std::vector<std::string>& lines, const std::string& text) {
    return static_cast<int>(std::count(lines.begin(), lines.end(), text));
}

// The old project: OWNERLCK, NBDBOPTN and one stray old file, with a reader
// of the generation that the test fills.
class Project {
public:
    // The project lives in P below the temp root and not in the root itself, so that Out and New
    // can be its neighbours and the checks can tell the two directories apart.
    Project(int32_t generation, std::string version)
        : m_nGeneration(generation), m_strVersion(std::move(version)) {
        m_strDir = Dir(m_temp.Root() + "/P");
        fs::create_directories(m_strDir);
        // The last argument holds the old project's options. Option 1 is its name, which the first
        // backup test reads back from the upgraded project.
        WriteTestReaderDirectory(m_strDir, m_strVersion, {{1, "Old project"}});
        // An old project's folders stay where they are.
        for (const char* folder : {"Attach", "Fenlark_In", "Fenlark_Out", "Archive"}) {
            fs::create_directories(m_strDir + folder);
        }
        // The stream is a temporary and closes at the end of this statement, so the file is
        // complete on disk before an upgrade starts. It shows that the backup takes old table
        // files along, not just the two that detection needs.
        std::ofstream(m_strDir + "ASSIGN.NBT") << "old";
    }

    const std::string& Directory() const { return m_strDir; }
    std::string Root() const { return m_temp.Root(); }

    // The target points at the local info, which works because Run finishes the upgrade before
    // this returns. The destination may be given without its closing slash.
    bool Upgrade(const std::string& destination,
                 std::function<void(CTestProDbReader&)> fill = nullptr) {
        CNBProjectInfo info;
        CNBProjCreateParam target(kConnectionTypeNative, Dir(destination).c_str(), nullptr, &info);
        return Run(target, false, std::move(fill));
    }
    // In place means no more than that the source and target directories are the same; the
    // converter has to notice this by itself.
    bool UpgradeInPlace(std::function<void(CTestProDbReader&)> fill = nullptr) {
        return Upgrade(m_strDir, std::move(fill));
    }
    // In place into a relational project of the given database, attachments
    // asked for in the database.
    bool UpgradeIntoDatabase(CNBDbRDBMSConnection* definition, CNBProjectInfo* info,
                             std::function<void(CTestProDbReader&)> fill = nullptr) {
        // The definition and info stay with the caller and must outlive the call. The directory is
        // still the old project's, since the backup and the project folders belong there even when
        // the tables go to a database.
        CNBProjCreateParam target(kConnectionTypeODBC, m_strDir.c_str(), definition, info);
        return Run(target, true, std::move(fill));
    }
    // Empty until a reader has been made. The next upgrade's reader brings its own list and the
    // old one is let go, so don't keep this reference across upgrades.
    const std::vector<std::string>& Calls() const { return *m_pCalls; }
    // The run's resolved project users; not owned.
    CHVUserList* m_pResolvedUsers = nullptr;

private:
    // Each upgrade gets a reader prepared by fill; Calls() gathers its calls.
    bool Run(CNBProjCreateParam& target, bool attachmentsInDatabase,
             std::function<void(CTestProDbReader&)> fill) {
        // The maker refers to fill and to this object, so it must not be used after Run returns.
        // It has to be installed before PerformUpgrade, which asks for the reader once it has
        // recognised the version.
        CTestReaderInstall install([&] {
            auto reader = std::make_unique<CTestProDbReader>(m_nGeneration, m_strVersion);
            // The reader is handed over and is gone with the converter when Run ends. Sharing its
            // list keeps the calls readable for the test afterwards.
            m_pCalls = reader->GetCalls();
            // Without a fill the reader's tables stay empty, which gives the upgrade of a project
            // that has a version and options but no records.
            if (fill) {
                fill(*reader);
            }
            return reader;
        });
        CNBProjectInfo info;
        // The source is a native directory even when the target is relational, and it has an info
        // of its own so that nothing written to one side shows up in the other.
        CNBProjCreateParam source(kConnectionTypeNative, m_strDir.c_str(), nullptr, &info);
        CProDbConverter converter;
        return converter.PerformUpgrade(&source, &target, m_pResolvedUsers, attachmentsInDatabase,
                                        5);
    }

    NBTempFolder m_temp;
    int32_t m_nGeneration;
    std::string m_strVersion;
    std::string m_strDir;
    // Starts as an empty list and not as null, so Calls() also works after an upgrade that was
    // refused before a reader was made.
    std::shared_ptr<std::vector<std::string>> m_pCalls =
        std::make_shared<std::vector<std::string>>();
};

// The upgraded project, opened for reading back.
class Upgraded : public UpgradedProject {
public:
    // Opening can fail, so callers assert Ok() before they use Db().
    explicit Upgraded(const std::string& directory) : UpgradedProject(Dir(directory)) {}
    // A relational project, its connection still in the pool.
    Upgraded(const std::string& directory, const CNBDbRDBMSConnection& definition,
             const CNBProjectInfo& info) {
        Open(Dir(directory), definition, info);
    }
};

// ---- Detection ----

TEST(NBProDbConverter, DetectionAcceptsOnlyTheReadableVersionTexts) {
    // The accepted flag is checked twice: against the return value and against whether a reader
    // exists afterwards. A null line means that the log is not looked at for that case.
    struct Case {
        const char* version;
        bool accepted;
        const char* line;
    };
    // The refused texts fall into three kinds: unknown ones, the current format, and an older one
    // that is recognised but has no reader. "4.0x" shows that the whole text has to match: it
    // begins with the readable "4.0" and is still refused.
    const Case cases[] = {
        {"2.0u", true, nullptr},
        {"3.0e", true, nullptr},
        {"4.0", true, nullptr},  // the column keeps trailing blanks
        {"5.0", true, nullptr},
        {"6.0", true, nullptr},
        {"4.0x", false,
         "2 The input database is not in a known format.  The database has a version of "
         "\"4.0x\""},
        {"7.0", false,
         "3 The input database is already in the current format and does not need to be "
         "converted."},
        {"2.0g", false,
         "3 The input database is a Nimbra Pro server database.\r\n\tThe database is in an older "
         "format and needs to be converted."},
        {"9.9", false,
         "2 The input database is not in a known format.  The database has a version of "
         "\"9.9\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        NBTempFolder temp;
        WriteTestReaderDirectory(Dir(temp.Root()), c.version, {});
        // Made before the converter so that the lines written during detection are caught. Both
        // are new for each case, so a line from an earlier version text can't satisfy a later one.
        nb_log_test::LogCapture log;
        CProDbConverter converter;
        EXPECT_EQ(converter.DetermineVersionOfDatabaseFormat(Dir(temp.Root()).c_str()), c.accepted);
        // Every readable generation has its reader, answering the same text.
        ASSERT_EQ(converter.GetReader() != nullptr, c.accepted);
        if (c.accepted) {
            EXPECT_EQ(std::string(converter.GetReader()->GetVersionString()),
                      std::string(c.version));
        }
        if (c.line != nullptr) {
            EXPECT_TRUE(Contains(log.Lines(), c.line)) << log.Lines().size();
        }
    }
}

// The version text is recognised here, yet the maker returns null. The upgrade must then stop
// before it touches the directory, which is why the old lock file is expected in place and no
// backup folder may exist.
TEST(NBProDbConverter, ReadableVersionWithoutReaderFailsWithItsLine) {
    Project project(4, "4.0");
    // A reader that cannot be made.
    const NBProDbReaderMaker previous = SetNimbraProDbReaderMaker(
        [](const char*) { return std::unique_ptr<CVerIndependentNimbraProDB>(); });
    // From here to the end of the test the checks are expectations and not assertions. An
    // assertion would return early and skip the line that puts the previous maker back, and later
    // tests would get no reader.
    nb_log_test::LogCapture log;
    CNBProjectInfo info;
    const std::string dir = project.Directory();
    CNBProjCreateParam source(kConnectionTypeNative, dir.c_str(), nullptr, &info);
    CNBProjCreateParam target(kConnectionTypeNative, dir.c_str(), nullptr, &info);
    CProDbConverter converter;
    EXPECT_FALSE(converter.PerformUpgrade(&source, &target, nullptr, false, 0));
    EXPECT_TRUE(Contains(log.Lines(), "2 Unable to create the input Nimbra Pro database object"));
    EXPECT_TRUE(fs::exists(dir + "OWNERLCK.NBT"));
    EXPECT_FALSE(fs::exists(dir + "old"));
    SetNimbraProDbReaderMaker(previous);
}

// ---- Backup and moves ----

TEST(NBProDbConverter, InPlaceUpgradeMovesOldFilesToOldThenOld1) {
    // Upgrades the same directory twice, to show that a backup folder already there is kept and
    // the next free name is taken: first old, then old1.
    Project project(3, "3.0e");
    ASSERT_TRUE(project.UpgradeInPlace());
    const std::string dir = project.Directory();
    EXPECT_TRUE(fs::exists(dir + "old/OWNERLCK.NBT"));
    EXPECT_TRUE(fs::exists(dir + "old/NBDBOPTN.NBT"));
    EXPECT_TRUE(fs::exists(dir + "old/ASSIGN.NBT"));
    // The new tables are built in temp and then moved up into the project directory, so after a
    // success DEFECTS.NBT is here and temp is gone.
    EXPECT_TRUE(fs::exists(dir + "DEFECTS.NBT"));
    EXPECT_FALSE(fs::exists(dir + "temp"));
    // The old directory had no such folder, so the upgrade must have made it.
    EXPECT_TRUE(fs::is_directory(dir + "StyleSheets/Trend"));
    {
        // The inner scope closes the opened project before its files are removed and the directory
        // is upgraded again.
        Upgraded db(dir);
        ASSERT_TRUE(db.Ok());
        CNBDbOptions options;
        ASSERT_TRUE(db.Db().ReadNBDbOptions(&options));
        EXPECT_STREQ(options.GetText(kOptProjectName).GetText(), "Old project");
    }
    // The directory now holds a current project: make it old again.
    fs::remove(dir + "OWNERLCK.NBT");
    // The index files go together with their tables, so that no index of the current format is
    // left beside the old-style tables written next.
    fs::remove(dir + "OWNERLCK.NBI");
    fs::remove(dir + "NBDBOPTN.NBT");
    fs::remove(dir + "NBDBOPTN.NBI");
    WriteTestReaderDirectory(dir, "3.0e", {});
    ASSERT_TRUE(project.UpgradeInPlace());
    EXPECT_TRUE(fs::exists(dir + "old1/OWNERLCK.NBT"));
    // DEFECTS.NBT was made by the first upgrade and is a current table. The backup therefore has
    // to move files with current names as well as old ones, or they would be in the way of the new
    // build.
    EXPECT_TRUE(fs::exists(dir + "old1/DEFECTS.NBT"));
}

TEST(NBProDbConverter, FailedInPlaceUpgradeLeavesTheDirectoryAsItWas) {
    Project project(3, "3.0e");
    const std::string dir = project.Directory();
    // One unreadable defect is enough to fail the upgrade, and it does so after the new tables
    // have been created. That makes it possible to check what a half-finished build leaves behind.
    const auto breakDefects = [](CTestProDbReader& reader) {
        reader.Table(kTestDefects).AddRow(1).bUnreadable = true;
    };
    EXPECT_FALSE(project.UpgradeInPlace(breakDefects));
    // The move to the backup comes after the conversion has succeeded, so a failure leaves the old
    // files where they were and there is nothing to undo.
    EXPECT_TRUE(fs::exists(dir + "OWNERLCK.NBT"));
    EXPECT_TRUE(fs::exists(dir + "ASSIGN.NBT"));
    EXPECT_FALSE(fs::exists(dir + "old"));
    EXPECT_FALSE(fs::exists(dir + "DEFECTS.NBT"));
    // The partly built project stays in temp; the next try builds in temp1.
    EXPECT_TRUE(fs::exists(dir + "temp/DEFECTS.NBT"));
    // Runs with no fill, so the bad row is gone and the same directory can now be converted.
    ASSERT_TRUE(project.UpgradeInPlace());
    EXPECT_TRUE(fs::exists(dir + "old/OWNERLCK.NBT"));
    EXPECT_FALSE(fs::exists(dir + "temp1"));
    // A success clears away the folder it built in itself, here temp1. The remains of the failed
    // try are not its own and stay.
    EXPECT_TRUE(fs::exists(dir + "temp"));
}

// With a separate destination there is no need to make room, so the source gets neither a backup
// nor a temp folder. The attachment has to be copied, because the new project can't use the old
// one's folder.
TEST(NBProDbConverter, UpgradeIntoAnotherDirectoryLeavesTheOldOneAlone) {
    Project project(3, "3.0e");
    const std::string destination = project.Root() + "/New/";
    const auto attach = [](CTestProDbReader& reader) {
        // For an attachment row the text is the name of the archive file. It must match the file
        // written into Attach below, or there would be nothing to copy.
        reader.Table(kTestAttachments).AddRow(5).strText = "A0005.arc";
    };
    fs::create_directories(project.Directory() + "Attach");
    std::ofstream(project.Directory() + "Attach/A0005.arc") << "bytes";
    ASSERT_TRUE(project.Upgrade(destination, attach));
    EXPECT_TRUE(fs::exists(destination + "DEFECTS.NBT"));
    EXPECT_TRUE(fs::exists(destination + "Attach/A0005.arc"));
    EXPECT_TRUE(fs::exists(project.Directory() + "OWNERLCK.NBT"));
    EXPECT_FALSE(fs::exists(project.Directory() + "old"));
    EXPECT_FALSE(fs::exists(project.Directory() + "temp"));
}

// Runs the same upgrade twice, once to succeed and once with an unreadable defect, each against
// its own database and project. Here the tables don't land in the directory, so the files in it
// move for the backup alone.
TEST(NBProDbConverter, InPlaceUpgradeIntoPostgresMovesFilesOnlyToTheBackup) {
    for (const bool breakIt : {false, true}) {
        SCOPED_TRACE(breakIt ? "failed" : "upgraded");
        nb_builder_test::NBPgBuildTarget pg;
        ASSERT_TRUE(pg.Ok()) << pg.Error();
        // The converter finds the connection through the pool, so the definition has to be
        // registered before the upgrade starts. It is taken out again by record ID while pg still
        // exists.
        ASSERT_TRUE(GetDBConnectionPool().AddRDBMSConnection(*pg.Definition()));
        std::unique_ptr<CNBProjectInfo> info = nb_builder_test::MakeProjectInfo("Upgraded");
        Project project(3, "3.0e");
        const std::string dir = project.Directory();
        // Makes Attach the one folder with something in it, so it must survive the clearing of
        // empty folders that removes Archive.
        std::ofstream(dir + "Attach/A0001.arc") << "kept";
        const auto fill = [&](CTestProDbReader& reader) {
            // The task row gives the count below something to tell the outcomes apart: 1 after a
            // success, and 0 after a failure once the saved rows have been taken back.
            reader.Table(kTestTasks).AddRow(4);
            reader.Table(kTestDefects).AddRow(1).bUnreadable = breakIt;
        };
        // An expectation, so that the pool entry is removed even when the result is wrong.
        EXPECT_EQ(project.UpgradeIntoDatabase(pg.Definition(), info.get(), fill), !breakIt);
        GetDBConnectionPool().RemoveRDBMSConnection(pg.Definition()->GetRecordID());
        // The rows of a failed upgrade are removed again.
        EXPECT_EQ(pg.Value("SELECT COUNT(*) FROM TASK"), breakIt ? "0" : "1");
        // Holds for both outcomes, since tables that go to a database need no folder to be built
        // in.
        EXPECT_FALSE(fs::exists(dir + "temp"));
        if (breakIt) {
            EXPECT_TRUE(fs::exists(dir + "OWNERLCK.NBT"));
            EXPECT_FALSE(fs::exists(dir + "old"));
            // What follows describes a finished upgrade and would not hold for the failed one.
            continue;
        }
        EXPECT_EQ(pg.Value("SELECT OptValue FROM NBDBOPTN WHERE idRecord = 117"), "Y");
        EXPECT_TRUE(fs::exists(dir + "old/OWNERLCK.NBT"));
        EXPECT_TRUE(fs::exists(dir + "old/ASSIGN.NBT"));
        EXPECT_FALSE(fs::exists(dir + "OWNERLCK.NBT"));
        EXPECT_FALSE(fs::exists(dir + "DEFECTS.NBT"));
        // The old project's folders stay unless empty; those the project
        // opens with are there.
        EXPECT_TRUE(fs::exists(dir + "Attach/A0001.arc"));
        EXPECT_FALSE(fs::exists(dir + "Archive"));
        // These two were just as empty as Archive, yet they have to be there afterwards because
        // the project opens with them.
        EXPECT_TRUE(fs::is_directory(dir + "Fenlark_In"));
        EXPECT_TRUE(fs::is_directory(dir + "Fenlark_Out"));
    }
}

// Pins a few positions in the lists, so that an entry added or dropped before one of them shifts
// the rest and is noticed here.
TEST(NBProDbConverter, TheFileListsHoldTheProjectFilesInOrder) {
    EXPECT_STREQ(kProjectTableFiles[0], "AASGNRULE.NBI");
    EXPECT_STREQ(kProjectTableFiles[72], "OWNERLCK.NBI");
    EXPECT_STREQ(kProjectTableFiles[129], "WININFO.NBT");
    EXPECT_STREQ(kOldProjectTableFiles[0], "filter.fpt");
    EXPECT_STREQ(kOldProjectTableFiles[37], "FLDRESOL.NBT");
    // Sorts a copy, because the lists keep an order of their own. Sorting puts equal names side by
    // side, so adjacent_find would meet a file that is listed twice.
    std::vector<std::string> names(kProjectTableFiles, kProjectTableFiles + kProjectTableFileCount);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
}

// ---- The driver's order and its policies ----

TEST(NBProDbConverter, ConvertAllRunsTheStepsInOrder) {
    Project project(3, "3.0e");
    const auto fill = [](CTestProDbReader& reader) {
        // A row in each of these tables makes its read leave a call in the record. The IDs are 100
        // plus the kind, so rows of different tables are told apart.
        for (CTestTableKind kind :
             {kTestType, kTestPriority, kTestSeverity, kTestProduct, kTestComponent,
              kTestDisposition, kTestReproduced, kTestVersion, kTestUserGroups, kTestTestConfigs,
              kTestUsers, kTestEmailTemplates, kTestTasks, kTestFilters, kTestDetailReports,
              kTestDistribReports, kTestListReports, kTestTrendReports}) {
            reader.Table(kind).AddRow(100 + kind).strText = "item";
        }
    };
    ASSERT_TRUE(project.UpgradeInPlace(fill));
    std::vector<std::string> order;
    // A table is read row by row and sometimes more than once, so runs of the same call are folded
    // into one. Calls A, A, B, A become A, B, A: a return to an earlier table stays visible.
    for (const std::string& call : project.Calls()) {
        if (order.empty() || order.back() != call) {
            order.push_back(call);
        }
    }
    // The comparison is exact, so a step that is added, removed or moved has to be changed here
    // too. ReadUserGroupRecord stands in the list twice because the groups are walked again after
    // the e-mail templates, with other reads in between.
    const std::vector<std::string> expected = {
        "SetNewProjectOptionValues",
        "ReadFieldItemRecord FLDTYPE",
        "ReadFieldItemRecord FLDPRIOR",
        "ReadFieldItemRecord FLDSEVER",
        "ReadFieldItemRecord FLDPROD",
        "ReadFieldItemRecord FLDCOMP",
        "ReadFieldItemRecord FLDDISPO",
        "ReadFieldItemRecord FLDREPRO",
        "ReadFieldItemRecord FLDVERSN",
        "ReadCustomFieldDefinitionsIntoList",
        // The resolution pop-up of a generation without fixed resolutions,
        // walked twice, then the field defaults.
        "ReadFieldDefaultsIntoList",
        "ReadUserGroupRecord",
        "ReadSystemConfigurationRecord",
        "ReadUserRecord",
        "ReadEmailTemplateRecord",
        "ReadUserGroupRecord",
        "ReadTaskRecord",
        "ReadFilterRecord",
        "ReadDetailReportRecord",
        "ReadDistribReportRecord",
        "ReadListReportRecord",
        "ReadTrendReportRecord",
        "ReadDefectActionRules",
    };
    EXPECT_EQ(order, expected);
}

TEST(NBProDbConverter, FailedStepsStopContinueOrReadOn) {
    // Three ways for a step to treat a bad row. Stopping gives two reads, the good first row and
    // the bad second one; the other two go on to the third row. In each case the step still fails
    // and the conversion ends with it.
    struct Case {
        const char* name;
        CTestTableKind kind;
        const char* call;
        int readsExpected;     // of three rows, the second unreadable
        const char* nextCall;  // a later step's call: never reached
    };
    const Case cases[] = {
        {"stop", kTestUsers, "ReadUserRecord", 2, "ReadTaskRecord"},
        {"continue", kTestTasks, "ReadTaskRecord", 3, "ReadFilterRecord"},
        {"read on", kTestDetailReports, "ReadDetailReportRecord", 3, "ReadDistribReportRecord"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Project project(3, "3.0e");
        const auto fill = [&](CTestProDbReader& reader) {
            for (CTestTableKind kind :
                 {kTestUsers, kTestTasks, kTestFilters, kTestDetailReports, kTestDistribReports}) {
                // The tables after the failing one have rows as well. Zero calls to the next step
                // then mean that it was not reached, and not that it had nothing to read.
                reader.Table(kind).AddRow(1);
                reader.Table(kind).AddRow(2).bUnreadable = kind == c.kind;
                reader.Table(kind).AddRow(3);
            }
        };
        EXPECT_FALSE(project.Upgrade(project.Root() + "/Out", fill));
        EXPECT_EQ(Count(project.Calls(), c.call), c.readsExpected);
        EXPECT_EQ(Count(project.Calls(), c.nextCall), 0);
    }
}

// The upgrade as a whole fails, but the rows around the bad one must have been saved. A separate
// destination is used so that the unfinished project can be opened at a known place afterwards.
TEST(NBProDbConverter, ContinueStepSavesEveryReadableRow) {
    Project project(3, "3.0e");
    const std::string out = project.Root() + "/Out/";
    const auto fill = [](CTestProDbReader& reader) {
        reader.Table(kTestTasks).AddRow(4);
        reader.Table(kTestTasks).AddRow(5).bUnreadable = true;
        reader.Table(kTestTasks).AddRow(6);
        // A deleted row is left out without counting as a failure, so of the four rows 4 and 6
        // remain: 5 can't be read and 7 is deleted.
        reader.Table(kTestTasks).AddRow(7).bDeleted = true;
    };
    nb_log_test::LogCapture log;
    EXPECT_FALSE(project.Upgrade(out, fill));
    EXPECT_TRUE(Contains(log.Lines(),
                         "2 Upgrading task failed due to an error reading a record from the "
                         "database"));
    Upgraded db(out);
    ASSERT_TRUE(db.Ok());
    CTaskList tasks;
    ASSERT_TRUE(db.Db().ReadAllTasksIntoTaskList(&tasks));
    std::vector<int32_t> ids;
    // These lists count from 1, so the loop runs up to and including GetCount().
    for (ArrayIndexT i = 1; i <= tasks.GetCount(); ++i) {
        ids.push_back(tasks.GetRecordAt<CTask>(i)->GetRecordID());
    }
    EXPECT_EQ(ids, (std::vector<int32_t>{4, 6}));
}

// ---- Record conversions ----

TEST(NBProDbConverter, DeniedCommandsCascadeFromTheVersionsStage) {
    Project project(3, "3.0e");
    const auto fill = [](CTestProDbReader& reader) {
        // The callback receives the common base type, and the static_cast is not checked. The type
        // it names has to fit the table kind given to Table().
        reader.Table(kTestUserGroups).AddRow(2, [](CItemWithDBRecordId& record) {
            auto& group = static_cast<CUserGroup&>(record);
            group.SetName("Testers");
            // Command 31 has no command of its own afterwards: its denial turns into a denial of
            // the Assign event. Command 29 stays denied and pulls later commands along with it.
            group.DenyCommand(31);
            group.DenyCommand(29);
            // Old field 17 is the Fix event's first field; 59 has no field now.
            group.GetFieldSecurityList().SetAccessLevel(17, 1, 2);
            group.GetFieldSecurityList().SetAccessLevel(59, 1, 3);
        });
    };
    ASSERT_TRUE(project.UpgradeInPlace(fill));
    Upgraded db(project.Directory());
    ASSERT_TRUE(db.Ok());
    CUserGroupList groups;
    ASSERT_TRUE(db.Db().ReadAllUserGroupsIntoUserGroupList(&groups));
    // Group 2 keeps its record ID through the upgrade, so it can be looked up by the ID it had in
    // the old project.
    CUserGroup* group = static_cast<CUserGroup*>(groups.FindItemByRecordID(2));
    ASSERT_NE(group, nullptr);
    EXPECT_FALSE(group->IsCommandDenied(31));
    EXPECT_TRUE(group->IsEventDenied(db.EventId("Assign")));
    // 3.0 starts at stage 2: 29 gives 105, then 119 and 120, 125 and 131,
    // 126, and 136; stage 1's 93 is not reached.
    for (int32_t command : {29, 105, 119, 120, 125, 131, 126, 136}) {
        EXPECT_TRUE(group->IsCommandDenied(command)) << command;
    }
    EXPECT_FALSE(group->IsCommandDenied(93));
    const CFieldSecurityList& security = group->GetFieldSecurityList();
    EXPECT_EQ(security.GetAccessLevel(MakeFieldKey(db.EventId("Fix"), 1), 1), 2);
    // Old field 59 has nothing to map to, so its level 3 ends up under field key 0. Old field 17
    // moved to a key built from the Fix event, and nothing may remain under the bare number 17.
    EXPECT_EQ(security.GetAccessLevel(0, 1), 3);
    EXPECT_EQ(security.GetAccessLevel(17, 1), 0);
}

// Two old users, one resolved: user 7 is in the resolved list and takes its data from there, while
// user 8 is not and keeps what the old project had.
TEST(NBProDbConverter, ResolvedUsersReplaceTheOldUsersUnderTheirIds) {
    Project project(3, "3.0e");
    CHVUserList resolved;
    auto global = std::make_unique<CHVUser>();
    global->SetRecordID(7);
    global->SetLoginName("jdoe");
    global->SetFirstName("Jane");
    // Hands the user over to the list, which owns it from here on.
    resolved.AddItem(global.release());
    // Project keeps a bare pointer, so the list has to live until the upgrade has returned.
    project.m_pResolvedUsers = &resolved;
    const auto fill = [](CTestProDbReader& reader) {
        for (int32_t id : {7, 8}) {
            reader.Table(kTestUsers).AddRow(id, [](CItemWithDBRecordId& record) {
                auto& user = static_cast<CUser&>(record);
                // The old login name "jd" differs from the resolved "jdoe", so the check can tell
                // which of the two was stored.
                user.SetLoginName(record.GetRecordID() == 7 ? "jd" : "bob");
                user.SetFirstName("Old");
            });
        }
    };
    ASSERT_TRUE(project.UpgradeInPlace(fill));
    Upgraded db(project.Directory());
    ASSERT_TRUE(db.Ok());
    CUserList users;
    ASSERT_TRUE(db.Db().ReadAllUsersIntoUserList(&users));
    auto* jane = static_cast<CUser*>(users.FindItemByRecordID(7));
    auto* bob = static_cast<CUser*>(users.FindItemByRecordID(8));
    ASSERT_NE(jane, nullptr);
    ASSERT_NE(bob, nullptr);
    EXPECT_STREQ(jane->GetLoginName().GetText(), "jdoe");
    EXPECT_STREQ(jane->GetFirstName().GetText(), "Jane");
    EXPECT_STREQ(bob->GetLoginName().GetText(), "bob");
}

// One old notification bit turns into two rules in two different lists. The settings row has ID 9,
// and the rules are then read for user 9, so the row's ID is the user's.
TEST(NBProDbConverter, NotificationBitsBecomeRules) {
    Project project(3, "3.0e");
    const auto fill = [](CTestProDbReader& reader) {
        reader.Table(kTestUserSettings).AddRow(9, [](CItemWithDBRecordId& record) {
            static_cast<CConversionUserDisplaySettings&>(record).SetNotificationFlags(1 << 25);
        });
    };
    ASSERT_TRUE(project.UpgradeInPlace(fill));
    Upgraded db(project.Directory());
    ASSERT_TRUE(db.Ok());
    CNotifyRulesManager rules;
    ASSERT_TRUE(db.Db().ReadNotifyRulesManagerFor(&rules, 9));
    // Only these two lists: renumber (5) and number assignment (4).
    for (int32_t type = 1; type <= 8; ++type) {
        CFilterRuleList* list = rules.FindRuleList(type, 0);
        if (type != 4 && type != 5) {
            EXPECT_TRUE(list == nullptr || list->GetCount() == 0) << type;
            continue;
        }
        ASSERT_NE(list, nullptr) << type;
        ASSERT_EQ(list->GetCount(), 1u);
        auto* rule = static_cast<CNotifyRule*>(list->GetRuleAt(1));
        EXPECT_STREQ(rule->GetName().GetText(),
                     type == 5 ? "Initial Renumber Rule" : "Initial Assign Number Rule");
        EXPECT_EQ(rule->GetEmailTemplateId(), 6);
    }
}

// Covers three conversions in one upgrade: custom field definitions, a field default whose old
// value names a state, and the macros in an e-mail template.
TEST(NBProDbConverter, CustomFieldsDefaultsAndTemplateMacros) {
    Project project(3, "3.0e");
    const auto fill = [](CTestProDbReader& reader) {
        CTestOldRow& seven = reader.Table(kTestCustomFieldDefs).AddRow(7);
        seven.strText = "Customer";
        seven.nA = 2;
        seven.nB = 3;
        CTestOldRow& twelve = reader.Table(kTestCustomFieldDefs).AddRow(12);
        twelve.strText = "Ticket";
        twelve.nA = 2;
        // Both rows have the same nA, and nB differs: where it is 3 the field's options come out
        // as 2, and where it is 5 they come out as 3.
        twelve.nB = 5;
        // Old field 85 (the fix result) with value 2: "Closed (Fixed)".
        CTestOldRow& fixResult = reader.Table(kTestFieldDefaults).AddRow(1);
        fixResult.nA = 85;
        fixResult.nB = 2;
        reader.Table(kTestEmailTemplates).AddRow(3, [](CItemWithDBRecordId& record) {
            auto& emailTemplate = static_cast<CEmailTemplate&>(record);
            emailTemplate.SetName("Assigned");
            emailTemplate.SetBody("By %ASSB% on %ASSD%; VERBOSE ASSB stays");
        });
    };
    ASSERT_TRUE(project.UpgradeInPlace(fill));
    Upgraded db(project.Directory());
    ASSERT_TRUE(db.Ok());
    CNBFieldDefinitionList fields;
    ASSERT_TRUE(db.Db().ReadFieldDefinitionList(&fields, false));
    // The new field number is 300 plus the old one, so 7 becomes 307 and 12 becomes 312. The code
    // takes the old number in two digits, giving Z_CF07 and Z_CF12.
    const CNBFieldDefinition* customer = fields.FindField(kRecordKindDefect, 0, 307);
    ASSERT_NE(customer, nullptr);
    EXPECT_STREQ(customer->GetFieldCode().GetText(), "Z_CF07");
    EXPECT_STREQ(customer->GetShortName().GetText(), "Customer");
    EXPECT_EQ(customer->GetFieldOpts(), 2);
    const CNBFieldDefinition* ticket = fields.FindField(kRecordKindDefect, 0, 312);
    ASSERT_NE(ticket, nullptr);
    EXPECT_STREQ(ticket->GetFieldCode().GetText(), "Z_CF12");
    EXPECT_EQ(ticket->GetFieldOpts(), 3);

    CDefectWorkflowEditObj workflow;
    ASSERT_TRUE(db.Db().ReadWorkflowDefinition(&workflow));
    const int32_t fixId = db.EventId("Fix");
    const CNBFieldDefinition* result = fields.FindField(kRecordKindDefect, fixId, 5);
    ASSERT_NE(result, nullptr);
    // The old default 2 was a position in a fixed set, while the new one is the record ID of a
    // state. The state is looked up by name so that the test doesn't depend on which ID it was
    // given.
    EXPECT_EQ(result->GetDefaultVal(),
              workflow.GetStateList()->FindByName("Closed (Fixed)")->GetRecordID());
    EXPECT_TRUE(result->IsRequired());

    CEmailTemplateList templates;
    ASSERT_TRUE(db.Db().ReadEmailTemplates(&templates));
    const CEmailTemplate* assigned = templates.FindFullTemplate(3);
    ASSERT_NE(assigned, nullptr);
    // A macro is renamed only between percent signs: %ASSB% becomes %Z_ASSB%. The bare ASSB,
    // although the same letters, must stay.
    EXPECT_STREQ(assigned->GetBody().GetText(), "By %Z_ASSB% on %Z_ASSD%; VERBOSE ASSB stays");
}

// Old assignment rules hang on numbered actions, here 1 for Fix and 6 for Customer Verify. The
// three cases are a default rule that keeps the assignment, a named rule that does the same, and
// rules for an action that has no counterpart.
TEST(NBProDbConverter, AutoAssignmentRulesAndTheirWarnings) {
    Project project(5, "5.0");
    const auto fill = [](CTestProDbReader& reader) {
        // The action rules are not table rows, so they are supplied through a callback of their
        // own.
        reader.m_fillActionRules = [](CConversionDefectActionRules& rules) {
            rules.GetList(1)->BuildDefaultRule(1, kConversionModeKeepAssignment);
            auto rule = std::make_unique<CConversionAssignRule>();
            rule->SetName("Keep it");
            rule->SetActionKind(1);
            rule->SetAssignMode(kConversionModeKeepAssignment);
            rule->SetOrder(1);
            rules.GetList(1)->AddRule(std::move(rule));
            auto customer = std::make_unique<CConversionAssignRule>();
            customer->SetActionKind(6);
            customer->SetAssignMode(kConversionModeEnteredBy);
            rules.GetList(6)->AddRule(std::move(customer));
        };
    };
    nb_log_test::LogCapture log;
    ASSERT_TRUE(project.UpgradeInPlace(fill));
    const std::vector<std::string> lines = log.Lines();
    // Whole lines are compared, down to the spelling, the double blanks and the closing line
    // break. The count of 1 also rules out a repeated warning.
    EXPECT_EQ(Count(lines,
                    "3 The default assignment rule for Fix events kept the current assignment.  "
                    "The Fix event was modifed to keep current assignment.\n"),
              1);
    EXPECT_EQ(Count(lines,
                    "3 The auto assign rule Keep it for Fix events was modified during "
                    "conversion.  It was changed to clear its assignment.\n"),
              1);
    EXPECT_EQ(Count(lines,
                    "3 Customer Verify auto-assignment rules were not converted.  The Verify "
                    "auto assigment rules will be applied.\n"),
              1);
    Upgraded db(project.Directory());
    ASSERT_TRUE(db.Ok());
    CDefectWorkflowEditObj workflow;
    ASSERT_TRUE(db.Db().ReadWorkflowDefinition(&workflow));
    // The default rule is not stored as a rule. It becomes the event's own effect on the
    // assignment, which is why the list below has one entry and not two.
    EXPECT_EQ(workflow.GetEventList()->FindByName("Fix")->GetAssignmentEffect(), kAssignEffectNone);
    CAutoAssignRulesManager rules;
    ASSERT_TRUE(db.Db().ReadAutoAssignRulesManager(&rules));
    // The rules of the old Fix action are now found under the state Fixed, by its record ID, which
    // is read from the stored workflow.
    const int32_t fixed = workflow.GetStateList()->FindByName("Fixed")->GetRecordID();
    CAutoAssignRuleList* list = rules.FindAutoAssignRuleList(1, fixed);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCount(), 1u);
    CAutoAssignRule* keep = list->GetAutoAssignRuleAt(1);
    EXPECT_STREQ(keep->GetName().GetText(), "Keep it");
    ASSERT_EQ(keep->GetActions().GetCount(), 1u);
    // Kept assignments become "make unassigned".
    EXPECT_EQ(keep->GetActions().GetRecordAt<CRuleAction>(1)->GetActionType(), 1);
}

TEST(NBProDbConverter, DistributionCodesBecomeCurrentFields) {
    Project project(3, "3.0e");
    const auto fill = [](CTestProDbReader& reader) {
        // user action 2 is 101 as it is, 3 the old field 17 ("Fix" +1); report
        // by 4 the old field 3, 6 the old 13.
        const std::vector<std::pair<int32_t, int32_t>> codes = {{2, 4}, {3, 6}};
        for (size_t i = 0; i < codes.size(); ++i) {
            // The pair is copied into the lambda under the same names, because C++17 doesn't allow
            // structured bindings to be captured directly.
            const auto [action, by] = codes[i];
            reader.Table(kTestDistribReports)
                .AddRow(static_cast<int32_t>(i + 1),
                        [action = action, by = by](CItemWithDBRecordId& record) {
                            auto& report = static_cast<CDistribReport&>(record);
                            report.SetName(record.GetRecordID() == 1 ? "One" : "Two");
                            report.SetUserAction(action);
                            report.SetReportByField(by);
                        });
        }
    };
    ASSERT_TRUE(project.UpgradeInPlace(fill));
    Upgraded db(project.Directory());
    ASSERT_TRUE(db.Ok());
    CReportList reports;
    ASSERT_TRUE(db.Db().ReadAllDistribReportsIntoReportList(&reports));
    auto* one = static_cast<CDistribReport*>(reports.FindItemByRecordID(1));
    auto* two = static_cast<CDistribReport*>(reports.FindItemByRecordID(2));
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(one->GetUserAction(), 101);
    EXPECT_EQ(one->GetReportByField(), 3);
    // Leads to the same key as old field 17 in the test of denied commands, since user action 3 is
    // first turned into that old field and then into the first field of the Fix event.
    EXPECT_EQ(two->GetUserAction(), MakeFieldKey(db.EventId("Fix"), 1));
    EXPECT_EQ(two->GetReportByField(), 13);
}

// Both reports carry the unknown code 99, and still one warning is expected, so it comes once per
// code and not once per record. The known code 3 in the same reports must convert as usual, to the
// state Closed (Verified).
TEST(NBProDbConverter, TrendCodesOutsideTheTablesAreStoredAsZeroWithOneWarning) {
    Project project(3, "3.0e");
    const auto fill = [](CTestProDbReader& reader) {
        for (int32_t id : {1, 2}) {
            reader.Table(kTestTrendReports).AddRow(id, [](CItemWithDBRecordId& record) {
                auto& report = static_cast<CTrendReport&>(record);
                report.SetName(record.GetRecordID() == 1 ? "One" : "Two");
                report.SetReportOn(3);
                report.SetSecondField(99);
            });
        }
    };
    nb_log_test::LogCapture log;
    ASSERT_TRUE(project.UpgradeInPlace(fill));
    EXPECT_EQ(Count(log.Lines(),
                    "3 Upgrading trend report: the old code 99 has no current value and was "
                    "stored as 0."),
              1);
    Upgraded db(project.Directory());
    ASSERT_TRUE(db.Ok());
    CDefectWorkflowEditObj workflow;
    ASSERT_TRUE(db.Db().ReadWorkflowDefinition(&workflow));
    CReportList reports;
    ASSERT_TRUE(db.Db().ReadAllTrendReportsIntoReportList(&reports));
    // A code without a current value must not cost the report itself: both rows are stored.
    ASSERT_EQ(reports.GetCount(), 2u);
    for (ArrayIndexT i = 1; i <= reports.GetCount(); ++i) {
        auto* report = reports.GetRecordAt<CTrendReport>(i);
        EXPECT_EQ(report->GetSecondField(), 0);
        EXPECT_EQ(report->GetReportOn(),
                  workflow.GetStateList()->FindByName("Closed (Verified)")->GetRecordID());
    }
}

// ---- Users' own computers and list windows ----

// An old project's users: Bo (8) without a computer of its own, saved
// before Cy (7), whose own computer (3) lies just above the one free-standing
// test configuration (2). Only Bo has a settings row, with two list windows
// (filled with the row: the test reader's list-window read adds nothing).
void FillUsersWithComputersAndListWindows(CTestProDbReader& reader) {
    // List windows are kept by record kind, so the settings below are given for a kind code and
    // not for a window.
    const int32_t issues = NBKindCode("dfct");
    const int32_t tasks = NBKindCode("task");
    CTestOldRow& lab = reader.Table(kTestTestConfigs).AddRow(2, [](CItemWithDBRecordId& record) {
        static_cast<CSystem&>(record).GetFieldText(1)->Assign("Lab");
    });
    // Here nA tells a free-standing configuration (0) from a computer that belongs to a user (1).
    // Row 3 is the one Cy refers to and must not turn up in the list of configurations.
    lab.nA = 0;
    reader.Table(kTestTestConfigs).AddRow(3).nA = 1;
    // The order matters. Bo needs a row for an empty computer, and the first number above the
    // free-standing configuration is 3, which Cy has not yet claimed when Bo is saved. If Bo were
    // given 3, Cy's computer would collide with it.
    reader.Table(kTestUsers).AddRow(8, [](CItemWithDBRecordId& record) {
        static_cast<CUser&>(record).SetFirstName("Bo");
    });
    reader.Table(kTestUsers).AddRow(7, [](CItemWithDBRecordId& record) {
        auto& user = static_cast<CUser&>(record);
        user.SetFirstName("Cy");
        user.GetSystem()->SetRecordID(3);
        user.GetSystem()->GetFieldText(1)->Assign("Cy PC");
        user.GetSystem()->SetLocation("Desk");
    });
    reader.Table(kTestUserSettings).AddRow(8, [=](CItemWithDBRecordId& record) {
        auto& settings = static_cast<CConversionUserDisplaySettings&>(record);
        settings.SetFilterID(issues, 4);
        settings.SetPrimarySortField(issues, 13);
        settings.SetSecondarySortField(issues, 3);
        settings.SetSortOrder(issues, 2);
        // Quick link bit 0: the Assign event.
        settings.SetQuickLinks(issues, 1);
        // Two columns in a fixed order, 3 before 13, so that both the widths and the order can be
        // checked after the upgrade.
        for (const auto& [id, width] : {std::pair{3, 80}, std::pair{13, 120}}) {
            auto column = std::make_unique<CColumnAttribute>();
            column->SetColumnId(id);
            column->SetWidth(static_cast<int16_t>(width));
            settings.AddColumnAttribute(issues, std::move(column));
        }
        // A second list window with another filter shows that settings of different kinds are not
        // mixed up.
        settings.SetFilterID(tasks, 6);
    });
}

// Used for both the native and the Postgres result. A failed assertion returns from this function
// alone, so the caller goes on and can still clean up its connection.
void ExpectUsersWithComputersAndListWindows(Upgraded& db) {
    ASSERT_TRUE(db.Ok());
    CUserList users;
    ASSERT_TRUE(db.Db().ReadAllUsersIntoUserList(&users));
    auto* cy = static_cast<CUser*>(users.FindItemByRecordID(7));
    auto* bo = static_cast<CUser*>(users.FindItemByRecordID(8));
    ASSERT_NE(cy, nullptr);
    ASSERT_NE(bo, nullptr);
    EXPECT_EQ(cy->GetSystem()->GetRecordID(), 3);
    EXPECT_STREQ(cy->GetSystem()->GetFieldText(1)->GetText(), "Cy PC");
    EXPECT_STREQ(cy->GetSystem()->GetLocation().GetText(), "Desk");
    // Bo's own, empty computer is a row of its own.
    EXPECT_NE(bo->GetSystem()->GetRecordID(), 3);
    EXPECT_NE(bo->GetSystem()->GetRecordID(), 2);
    EXPECT_STREQ(bo->GetSystem()->GetFieldText(1)->GetText(), "");
    CSystemList systems;
    ASSERT_TRUE(db.Db().ReadAllSystemsIntoSystemList(&systems));
    // The users' computers are rows of their own but are not part of this list, so of the
    // computers stored here just "Lab" may appear.
    ASSERT_EQ(systems.GetCount(), 1u);
    EXPECT_STREQ(systems.GetRecordAt<CSystem>(1)->GetFieldText(1)->GetText(), "Lab");

    // Points into the settings of a user in the list above, so it is good for as long as that list
    // exists.
    const CListWindowAttribute* issues =
        bo->GetDisplaySettings().GetListWindowAttribute(NBKindCode("dfct"));
    ASSERT_NE(issues, nullptr);
    EXPECT_EQ(issues->GetFilterID(), 4);
    EXPECT_EQ(issues->GetPrimarySortField(), 13);
    EXPECT_EQ(issues->GetSecondarySortField(), 3);
    EXPECT_EQ(issues->GetSortOrder(), 2);
    // FindValue returns a position counted from 1, with 0 for a value that is not there. The old
    // quick link bit has become the record ID of the Assign event.
    EXPECT_NE(issues->GetEventList().FindValue(db.EventId("Assign")), 0u);
    const CColumnAttributeList& columns = issues->GetColumnAttributeList();
    ASSERT_EQ(columns.GetCount(), 2u);
    EXPECT_EQ(columns.GetAt(1)->GetColumnId(), 3);
    EXPECT_EQ(columns.GetAt(1)->GetWidth(), 80);
    EXPECT_EQ(columns.GetAt(2)->GetColumnId(), 13);
    EXPECT_EQ(columns.GetAt(2)->GetWidth(), 120);
    EXPECT_EQ(bo->GetDisplaySettings().GetFilterID(NBKindCode("task")), 6);
}

TEST(NBProDbConverter, UsersKeepTheirOwnComputersAndListWindows) {
    Project project(3, "3.0e");
    ASSERT_TRUE(project.UpgradeInPlace(FillUsersWithComputersAndListWindows));
    Upgraded db(project.Directory());
    ExpectUsersWithComputersAndListWindows(db);
}

// The same users and the same checks as in the native test, so a difference in how the database
// stores them shows up as a failure here.
TEST(NBProDbConverter, UsersKeepTheirOwnComputersAndListWindowsInPostgres) {
    nb_builder_test::NBPgBuildTarget pg;
    ASSERT_TRUE(pg.Ok()) << pg.Error();
    ASSERT_TRUE(GetDBConnectionPool().AddRDBMSConnection(*pg.Definition()));
    std::unique_ptr<CNBProjectInfo> info = nb_builder_test::MakeProjectInfo("Users");
    Project project(3, "3.0e");
    // Not an assertion, so that the connection is taken out of the pool at the end even after a
    // failed upgrade.
    EXPECT_TRUE(project.UpgradeIntoDatabase(pg.Definition(), info.get(),
                                            FillUsersWithComputersAndListWindows));
    {
        // The inner scope closes the project while its connection is still registered in the pool.
        Upgraded db(project.Directory(), *pg.Definition(), *info);
        ExpectUsersWithComputersAndListWindows(db);
    }
    GetDBConnectionPool().RemoveRDBMSConnection(pg.Definition()->GetRecordID());
}

// ---- The attachment copy ----

TEST(NBProDbConverter, AttachmentCopyFollowsTheSystemError) {
    // The setUp arranges the two folders before the upgrade, and archives gives one attachment row
    // per name. The line is just the beginning of the expected log line; a null one is not
    // checked.
    struct Case {
        const char* name;
        std::function<void(const std::string& attach, const std::string& out)> setUp;
        std::vector<std::string> archives;
        bool upgraded;
        const char* line;
    };
    // Puts one real archive in place, for the cases in which the source file is not what goes
    // wrong.
    const auto present = [](const std::string& attach, const std::string&) {
        fs::create_directories(attach);
        std::ofstream(attach + "A1.arc") << "one";
    };
    // A missing file costs a warning and the upgrade goes on; a missing folder fails it. One
    // archive named by two rows is fine, although the second row finds the file already copied,
    // while a file that was at the destination beforehand fails the upgrade. The converter
    // therefore has to know which files it copied itself.
    const Case cases[] = {
        {"file not found",
         [](const std::string& attach, const std::string&) { fs::create_directories(attach); },
         {"A1.arc"},
         true,
         "3 A defect file attachment was not found in the source database.\r\n\t"},
        {"path not found",
         [](const std::string& attach, const std::string&) { fs::remove_all(attach); },
         {"A1.arc"},
         false,
         "3 Unable to copy a defect file attachment because the path was now found.\r\n\t"},
        {"same archive twice", present, {"A1.arc", "A1.arc"}, true, nullptr},
        {"already at the destination",
         [&](const std::string& attach, const std::string& out) {
             // The source file is there as well, so the one thing in the way is the file with the
             // same name at the destination.
             present(attach, out);
             fs::create_directories(out + "Attach");
             std::ofstream(out + "Attach/A1.arc") << "theirs";
         },
         {"A1.arc"},
         false,
         "2 Unable to copy a defect file attachment to the new location.\r\n\t"},
        {"hostile name", present, {"../../escape"}, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Project project(3, "3.0e");
        const std::string out = project.Root() + "/Out/";
        const std::string attach = project.Directory() + "Attach/";
        // Has to come after the Project is built, since its constructor creates Attach and would
        // undo the case in which that folder is missing.
        c.setUp(attach, out);
        const auto fill = [&](CTestProDbReader& reader) {
            // Rising IDs make two attachment records out of the same archive name.
            int32_t id = 1;
            for (const std::string& archive : c.archives) {
                reader.Table(kTestAttachments).AddRow(id++).strText = archive;
            }
        };
        nb_log_test::LogCapture log;
        EXPECT_EQ(project.Upgrade(out, fill), c.upgraded);
        if (c.line != nullptr) {
            const std::vector<std::string> lines = log.Lines();
            // The search is pinned to position 0, so it tests for a beginning. The real line goes
            // on after the tab with text that the case doesn't spell out.
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
                return line.rfind(c.line, 0) == 0;
            }));
        }
        // Both Attach folders lie two levels below the root, so "../../escape" would lead from
        // either of them to this path. Checked after each case, since none of them may create it.
        EXPECT_FALSE(fs::exists(project.Root() + "/escape"));
    }
}

// The old project is held against every other program while it is read.
TEST(NBProDbConverter, ALockedOldProjectIsRefused) {
    Project project(3, "3.0e");
    // A flock lock belongs to the open file and not to the process, so this separate descriptor
    // competes with the converter's lock just as another program would.
    const int fd = ::open((project.Directory() + "OWNERLCK.NBT").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // Another reader of the project: detection still reads it, the driver's lock is refused.
    ASSERT_EQ(::flock(fd, LOCK_SH), 0);
    nb_log_test::LogCapture log;
    EXPECT_FALSE(project.UpgradeInPlace());
    EXPECT_TRUE(
        Contains(log.Lines(), "2 Unable to initialize the input Nimbra Pro database object"));
    ::close(fd);
    // Closing the descriptor gave up the lock, so the same project now upgrades. That also shows
    // that the refused try left it usable.
    EXPECT_TRUE(project.UpgradeInPlace());
}

}  // namespace nb_pro_db_converter_test
