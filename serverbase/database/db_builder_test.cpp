/*
 * Runs the project database builder against a scratch folder and, for PostgreSQL, a scratch
 * project database, then checks the result codes, progress texts, log lines and what is left
 * behind. BuildTarget supplies the create parameters, and ReadItems turns rows from either back
 * end into one text form, so both can be held against the same literals. A build has two stages: a
 * CreateDatabase call does the work, then FinishBuild is given the result and keeps or undoes that
 * work. Queries that expect built rows in PostgreSQL therefore come after FinishBuild.
 */
#include "serverbase/database/db_builder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/log_test_support.h"
#include "model/fields/field_display_name.h"
#include "model/fields/field_item_name.h"
#include "serverbase/database/db_builder_test_support.h"
#include "serverbase/database/nimbra_test_support.h"
#include "serverbase/tables/connection_types.h"
#include "tests/support/temp_folder.h"

namespace {

using nb_builder_test::NBPgBuildTarget;
using nb_builder_test::NBRecordingSink;
using nb_builder_test::NBTestHVDbBuilder;
using nb_nimbra_test::NBBackEnd;
namespace fs = std::filesystem;

// The whole line has to match, including the number in front of the text, so a message that
// differs by one character does not count.
bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Where one build goes: a folder of its own and, for PostgreSQL, an empty
// project database with a project info.
class BuildTarget {
public:
    // The lock version matters only for PostgreSQL: with the default "7.0" builds go through,
    // while "6.0" makes them end with kBuildOlderVersion. A native target ignores it.
    explicit BuildTarget(NBBackEnd backEnd, const std::string& ownerLockVersion = "7.0")
        : m_dir(m_folder.Root() + "/P/") {
        // Returning here leaves m_pg and m_info null, and a null m_pg is how Ok and IsNative
        // recognise a native target.
        if (backEnd == NBBackEnd::kNative) {
            m_param = CNBProjCreateParam(kConnectionTypeNative, m_dir.c_str(), nullptr, nullptr);
            return;
        }
        // The database and the project info have to exist before the parameter is made, because it
        // is given raw pointers to them while the members keep ownership.
        m_pg = std::make_unique<NBPgBuildTarget>(ownerLockVersion);
        m_info = nb_builder_test::MakeProjectInfo("Alpha");
        m_param = CNBProjCreateParam(kConnectionTypeODBC, m_dir.c_str(), m_pg->Definition(),
                                     m_info.get());
    }
    // A native target has no database to set up, so it counts as ready at once.
    bool Ok() const { return m_pg == nullptr || m_pg->Ok(); }
    bool IsNative() const { return m_pg == nullptr; }
    CNBProjCreateParam* Param() { return &m_param; }
    const std::string& Dir() const { return m_dir; }
    // Usable only on a PostgreSQL target; on a native one this would dereference a null pointer,
    // as would Info.
    NBPgBuildTarget& Pg() { return *m_pg; }
    CNBProjectInfo& Info() { return *m_info; }

private:
    // The order of these members matters. m_dir is built from m_folder, so the folder comes first,
    // and destruction runs in reverse, so m_param goes before the info, database and path whose
    // pointers it was given.
    NBTempFolder m_folder;
    std::string m_dir;
    std::unique_ptr<NBPgBuildTarget> m_pg;
    std::unique_ptr<CNBProjectInfo> m_info;
    CNBProjCreateParam m_param;
};

// "order|name" per row, in order.
std::string ReadItems(CTblMgr& manager) {
    std::ostringstream rows;
    // A false answer from Top or Skip ends the walk just as Eof does, so a table without rows
    // yields an empty text.
    bool atRow = manager.Top();
    while (atRow && !manager.Eof()) {
        CFieldItemName item;
        // A record that cannot be read is left out, which makes the text differ from the expected
        // rows, so the caller's comparison fails.
        if (manager.ReadCurrentRecord(&item)) {
            rows << item.GetOrder() << "|" << item.GetName().GetText() << "\n";
        }
        atRow = manager.Skip(1);
    }
    std::string text = rows.str();
    // Dropping the final newline gives the form a query returns: rows 1 and 2 become "1|Open - Not
    // Reviewed", a newline, then "2|Open - Reviewed" with nothing after it. The check is needed
    // because pop_back on an empty string is undefined.
    if (!text.empty()) {
        text.pop_back();
    }
    return text;
}

// The manager serves only the native branch and the table name only the PostgreSQL one. The query
// filters on the project id in the target's info, so it gives the built rows only once the build
// has filled that id in.
std::string ReadItems(BuildTarget& target, CTblMgr& manager, const char* table) {
    if (target.IsNative()) {
        return ReadItems(manager);
    }
    return target.Pg().Value(std::string("SELECT FieldOrder, Descriptor FROM ") + table +
                             " WHERE PROJECTID = " + std::to_string(target.Info().m_nProjectId) +
                             " ORDER BY FieldOrder");
}

// Parameters every build refuses, before it makes any folder.
TEST(DbBuilderRefusal, BadParametersAnswer255BeforeAnyFolder) {
    NBTempFolder folder;
    const std::string dir = folder.Root() + "/P/";
    CNBDbRDBMSConnection definition;
    CNBProjectInfo info;
    // Each case spoils one thing and keeps the other arguments filled in, so the refusal can be
    // traced to the missing part.
    struct Case {
        const char* name;
        CNBProjCreateParam param;
    };
    Case cases[] = {
        {"type 0", CNBProjCreateParam(kConnectionTypeNone, dir.c_str(), &definition, &info)},
        {"RDBMS without its connection",
         CNBProjCreateParam(kConnectionTypeODBC, dir.c_str(), nullptr, &info)},
        {"RDBMS without its project info",
         CNBProjCreateParam(kConnectionTypeODBC, dir.c_str(), &definition, nullptr)},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh builder for each entry point keeps one refused call from influencing the next.
        NBTestHVDbBuilder defaults;
        EXPECT_EQ(defaults.CreateDatabaseWithDefaults(&c.param, "admin"), kBuildUnknownError);
        NBTestHVDbBuilder conversion;
        EXPECT_EQ(conversion.CreateDatabaseForConversion(&c.param, 7), kBuildUnknownError);
        NBTestHVDbBuilder copy;
        // The source is filled in completely, so a refusal of the template build comes from the
        // destination under test.
        CNBProjCreateParam source(kConnectionTypeODBC, dir.c_str(), &definition, &info);
        EXPECT_EQ(copy.CreateDatabaseFromTemplate(&c.param, &source), kBuildUnknownError);
        // Checked after all three calls, so a folder made by any of them would show here.
        EXPECT_FALSE(fs::exists(dir));
    }
    NBTestHVDbBuilder none;
    EXPECT_EQ(none.CreateDatabaseWithDefaults(nullptr, "admin"), kBuildUnknownError);
}

TEST(DbBuilderDirectories, MakesTheFolderWithLogAndAttach) {
    NBTempFolder folder;
    NBTestHVDbBuilder builder;
    // The first call passes the path without a separator at the end and the second adds one, so
    // both spellings must lead to the same folder.
    const std::string dir = folder.Root() + "/P";  // no closing separator
    ASSERT_EQ(builder.CreateDirectoriesForProject(dir.c_str()), kBuildOK);
    EXPECT_TRUE(fs::is_directory(dir + "/Log"));
    EXPECT_TRUE(fs::is_directory(dir + "/Attach"));
    // Existing folders are fine.
    EXPECT_EQ(builder.CreateDirectoriesForProject((dir + "/").c_str()), kBuildOK);
}

TEST(DbBuilderDirectories, NoTextOrAnUnmakeableFolderGives27) {
    NBTempFolder folder;
    {
        // The capture is confined to this block, so the log check covers the two calls with no
        // path and not the later one.
        nb_log_test::LogCapture log;
        NBTestHVDbBuilder builder;
        EXPECT_EQ(builder.CreateDirectoriesForProject(""), kBuildDirectoryError);
        EXPECT_EQ(builder.CreateDirectoriesForProject(nullptr), kBuildDirectoryError);
        EXPECT_TRUE(HasLine(log.Lines(), "2 CreateDirectoriesForProject: inDir param was NULL."));
    }
    // A file where the parent folder should be.
    WriteWholeFile(folder.Path("plain"), "");
    // A path cannot continue below a plain file, so making the folder fails whatever rights the
    // test runs with, which a permission-based setup could not promise for root.
    NBTestHVDbBuilder builder;
    EXPECT_EQ(builder.CreateDirectoriesForProject((folder.Root() + "/plain/P/").c_str()),
              kBuildDirectoryError);
}

TEST(DbBuilderProgress, ASinkIsOptional) {
    NBTestHVDbBuilder builder;
    // With no sink set, the return value tells the caller that nobody received the text; it does
    // not stop a build, since many tests here build without a sink.
    EXPECT_FALSE(builder.SendProgress("text\n"));
    NBRecordingSink sink;
    builder.SetProgressSink(&sink);
    EXPECT_TRUE(builder.SendProgress("text\n"));
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"text\n"});
    EXPECT_TRUE(sink.WellFormed());
}

// The parameter is the back end, so each TEST_P body below runs once per back end and branches on
// IsNative where storage differs.
class DbBuilderBuild : public ::testing::TestWithParam<NBBackEnd> {};

TEST_P(DbBuilderBuild, BuildsTheTablesWithTheGenericContentAndItsProgress) {
    BuildTarget target(GetParam());
    // The message is evaluated only when the check fails. Ok is true for a native target, so Pg is
    // not touched there.
    ASSERT_TRUE(target.Ok()) << target.Pg().Error();
    NBTestHVDbBuilder builder;
    NBRecordingSink sink;
    builder.SetProgressSink(&sink);
    ASSERT_EQ(builder.CreateDatabaseWithDefaults(target.Param(), "padmin"), kBuildOK);
    EXPECT_EQ(builder.m_strAdmin, "padmin");

    std::vector<std::string> expected;
    const std::vector<std::string> names = nb_builder_test::TableNames(builder.GetAllTables());
    // Tables are created from the end of the builder's list to its start, so a list of A, B, C
    // reports C, B, A. Taking the names from the builder keeps this correct when a table is added.
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        expected.push_back("Initializing table " + *it + "\n");
    }
    // Only a relational database holds several projects side by side, so only there does the build
    // write a project record, after the tables and before the default content.
    if (!target.IsNative()) {
        expected.push_back("Inserting project record\n");
    }
    for (const char* text :
         {"Inserting default users\n", "Inserting default field items\n",
          "Inserting default field display names\n", "Inserting default email templates\n"}) {
        expected.push_back(text);
    }
    // Comparing the whole list checks the order of the steps as well as their presence, and any
    // extra text fails too.
    EXPECT_EQ(sink.Texts(), expected);
    EXPECT_TRUE(sink.WellFormed());
    EXPECT_TRUE(fs::is_directory(target.Dir() + "Log"));
    EXPECT_TRUE(fs::is_directory(target.Dir() + "Attach"));

    if (target.IsNative()) {
        for (const std::string& name : names) {
            EXPECT_TRUE(fs::exists(target.Dir() + name + ".NBT")) << name;
        }
    } else {
        // Everything belongs to the new project, within one open transaction.
        const int32_t projectId = target.Info().m_nProjectId;
        // The build writes the new id back into the caller's project info; a positive value shows
        // that it was assigned.
        EXPECT_GT(projectId, 0);
        for (CTblMgr* manager : builder.GetAllTables()) {
            EXPECT_EQ(manager->GetProjectID(), projectId);
        }
        // A successful create call still leaves its transaction open. FinishBuild with kBuildOK
        // has to follow before the rows are looked for, here and in the checks further down.
        EXPECT_TRUE(builder.m_destConnectionMgr.IsTransactionOpen());
        ASSERT_EQ(builder.FinishBuild(kBuildOK), kBuildOK);
        EXPECT_EQ(target.Pg().Value("SELECT NBProjName, NBProjVers FROM NBPROJECTS WHERE "
                                    "PROJECTID = " +
                                    std::to_string(projectId)),
                  "Alpha|7.0");
    }

    struct Items {
        CTblMgr* manager;
        const char* table;
        const char* rows;
    };
    // The same literals serve both back ends. Orders start at 1 and give the sequence of the rows,
    // so a changed default has to be changed here as well.
    const Items items[] = {
        {&builder.m_FieldDefectTypeTblMgr, "FLDTYPE",
         "1|Crash - Data Loss\n2|Crash - No Data Loss\n3|Incorrect Functionality\n4|Cosmetic\n"
         "5|Feature Request"},
        {&builder.m_FieldPriorityTblMgr, "FLDPRIOR",
         "1|Immediate\n2|Before Alpha\n3|Before Beta\n4|Before Final\n5|Future Release"},
        {&builder.m_FieldDispositionTblMgr, "FLDDISPO",
         "1|Open - Not Reviewed\n2|Open - Reviewed\n3|Need Customer Input\n"
         "4|Fix In Future Release\n5|Hold"},
        {&builder.m_FieldReproducedTblMgr, "FLDREPRO",
         "1|Always\n2|Sometimes\n3|Rarely\n4|Could Not\n5|I Didn't Try"},
    };
    for (const Items& table : items) {
        EXPECT_EQ(ReadItems(target, *table.manager, table.table), table.rows) << table.table;
    }
    const std::string labels =
        "24700|Yes\n24701|No\n24702|None\n24703|Passed\n24704|Failed\n24705|Cancel\n"
        "24706|Delete\n24707|Preparing report ...\n24708|Printing report ...\n"
        "24709|Saving report ...\n24710|<not set>\n24711|Printing release notes ...\n"
        "24712|Passed verify, need customer verification";
    if (target.IsNative()) {
        std::ostringstream rows;
        CFieldDisplayName name;
        // The native labels are looked up one by one by record id, so the text comes out in id
        // order however the table stores them. The range 24700 to 24712 is inclusive and makes 13
        // labels.
        for (int32_t id = 24700; id <= 24712; ++id) {
            bool found = false;
            // The seek reports its own success apart from whether the id exists, and both are
            // needed: a miss must stop the test before the reused name object is read. The &&
            // ensures that found is looked at after the call has set it.
            ASSERT_TRUE(builder.m_FieldNameTblMgr.SeekByRecordID(id, found) && found) << id;
            ASSERT_TRUE(builder.m_FieldNameTblMgr.ReadCurrentRecord(&name));
            // The newline goes in front of each row but the first, so there is none at the end to
            // strip before the comparison.
            rows << (id > 24700 ? "\n" : "") << id << "|" << name.GetText().GetText();
        }
        EXPECT_EQ(rows.str(), labels);
    } else {
        EXPECT_EQ(
            target.Pg().Value("SELECT IDRECORD, Display FROM DISPNAME WHERE PROJECTID = " +
                              std::to_string(target.Info().m_nProjectId) + " ORDER BY IDRECORD"),
            labels);
    }
}

// The build is refused when a step of its content cannot be written, where
// it used to report success for a project without its e-mail templates or
// labels.
TEST_P(DbBuilderBuild, ContentThatCannotBeWrittenFailsTheBuild) {
    for (const char* table : {"EMAILTMP", "DISPNAME"}) {
        SCOPED_TRACE(table);
        BuildTarget target(GetParam());
        ASSERT_TRUE(target.Ok());
        NBTestHVDbBuilder builder;
        if (target.IsNative()) {
            // The casts give both arms the common base type; the conditional operator cannot find
            // it by itself for two different manager classes.
            CTblMgr& manager = std::string(table) == "EMAILTMP"
                                   ? static_cast<CTblMgr&>(builder.m_EmailTemplateTblMgr)
                                   : static_cast<CTblMgr&>(builder.m_FieldNameTblMgr);
            // The hook takes the table away after the tables are made but before its content is
            // written, since users come ahead of display names and e-mail templates in the build
            // order. It must return true, so that the failure comes from the later step.
            builder.m_usersStep = [&] {
                // Closing comes first because a removed file stays writable through a handle that
                // is still open, and the later step could then succeed. Remove answers false for a
                // file that is not there, so a wrong file name fails the hook.
                manager.CloseTable();
                return fs::remove(target.Dir() + table + ".NBT") &&
                       fs::remove(target.Dir() + table + ".NBI");
            };
        } else {
            builder.m_usersStep = [&] {
                // CASCADE also drops objects that depend on the table, such as foreign keys, which
                // would otherwise make PostgreSQL refuse the drop.
                return target.Pg().Pg().Exec(std::string("DROP TABLE ") + table + " CASCADE");
            };
        }
        EXPECT_EQ(builder.CreateDatabaseWithDefaults(target.Param(), "admin"), kBuildDatabaseError);
    }
}

TEST_P(DbBuilderBuild, ConversionAddsWhatTheSourceVersionLacked) {
    struct Case {
        int32_t version;
        bool labels;
        bool templates;
    };
    // Each older source version needs more filled in: 7 needs neither set, 6 needs the labels, and
    // 5 needs the labels and the e-mail templates.
    for (const Case& c : {Case{7, false, false}, Case{6, true, false}, Case{5, true, true}}) {
        SCOPED_TRACE(c.version);
        BuildTarget target(GetParam());
        ASSERT_TRUE(target.Ok());
        NBTestHVDbBuilder builder;
        ASSERT_EQ(builder.CreateDatabaseForConversion(target.Param(), c.version), kBuildOK);
        // Unlike the check after a build with defaults, this one applies to both back ends: a
        // conversion leaves the transaction open on a native destination too.
        EXPECT_TRUE(builder.m_destConnectionMgr.IsTransactionOpen());
        ASSERT_EQ(builder.FinishBuild(kBuildOK), kBuildOK);
        int32_t labels = 0;
        int32_t templates = 0;
        if (target.IsNative()) {
            for (CTblMgr* manager : {static_cast<CTblMgr*>(&builder.m_FieldNameTblMgr),
                                     static_cast<CTblMgr*>(&builder.m_EmailTemplateTblMgr)}) {
                // The counts need an open table, and this holds whether or not FinishBuild left it
                // open, as OpenTable is called only for a closed one.
                ASSERT_TRUE(manager->IsTableOpen() || manager->OpenTable(false));
            }
            labels = builder.m_FieldNameTblMgr.GetUndeletedRecordCount();
            templates = builder.m_EmailTemplateTblMgr.GetUndeletedRecordCount();
        } else {
            const std::string project = std::to_string(target.Info().m_nProjectId);
            labels = std::stoi(
                target.Pg().Value("SELECT COUNT(*) FROM DISPNAME WHERE PROJECTID = " + project));
            templates = std::stoi(
                target.Pg().Value("SELECT COUNT(*) FROM EMAILTMP WHERE PROJECTID = " + project));
        }
        // The 13 labels are the ids 24700 to 24712. For the templates only their presence is
        // checked, so their number can change without touching this test.
        EXPECT_EQ(labels, c.labels ? 13 : 0);
        EXPECT_EQ(templates > 0, c.templates);
    }
}

// Supplies the back ends to the suite; without an instantiation a TEST_P suite has no tests to
// run.
NB_BOTH_BACK_ENDS(DbBuilderBuild);

TEST(DbBuilderNativeLocation, ExistingTableFilesGive28AndStayUntouched) {
    struct Case {
        const char* file;
        const char* warning;
    };
    // Either file of a table is enough to refuse the build, and so is a table other than OWNERLCK,
    // whose warning is worded differently from the general one.
    const Case cases[] = {
        {"OWNERLCK.NBT",
         "3 Creation of OWNERLCK failed because a project with the same name exists in the "
         "specified location."},
        {"OWNERLCK.NBI",
         "3 Creation of OWNERLCK failed because a project with the same name exists in the "
         "specified location."},
        {"FILTER.NBT",
         "3 Creation of project FILTER failed because a project with the same name exists in "
         "the specified location."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        BuildTarget target(NBBackEnd::kNative);
        ASSERT_TRUE(fs::create_directories(target.Dir()));
        WriteWholeFile(target.Dir() + c.file, "theirs");
        nb_log_test::LogCapture log;
        NBTestHVDbBuilder builder;
        EXPECT_EQ(builder.CreateDatabaseWithDefaults(target.Param(), "admin"), kBuildProjectExists);
        EXPECT_TRUE(HasLine(log.Lines(), c.warning));
        // Finishing with the failure is the moment when created files are removed, so the listing
        // after it shows that the file found there was spared.
        EXPECT_EQ(builder.FinishBuild(kBuildProjectExists), kBuildProjectExists);
        EXPECT_EQ(nb_builder_test::FileNames(target.Dir()), std::vector<std::string>{c.file});
    }
}

TEST(DbBuilderNativeLocation, AFolderAProjectUsesGives28) {
    BuildTarget target(NBBackEnd::kNative);
    NBTestHVDbBuilder builder;
    std::string asked;
    // The check stands in for a project that has the folder in use: answering true refuses the
    // build, and the recorded path shows that the builder asked about the destination with its
    // closing separator.
    builder.SetDirInUseCheck([&](const char* directory) {
        asked = directory;
        return true;
    });
    EXPECT_EQ(builder.CreateDatabaseWithDefaults(target.Param(), "admin"), kBuildProjectExists);
    EXPECT_EQ(asked, target.Dir());
    EXPECT_TRUE(nb_builder_test::FileNames(target.Dir()).empty());
}

// A table that cannot be created ends the build; what the build created
// goes again, what it found stays.
TEST(DbBuilderNativeLocation, ATableThatCannotBeCreatedGives255AndItsFilesGo) {
    BuildTarget target(NBBackEnd::kNative);
    ASSERT_TRUE(fs::create_directories(target.Dir()));
    // A dangling link: no table file exists, yet none can be made there.
    fs::create_symlink(target.Dir() + "nowhere/RPIDS.NBT", target.Dir() + "RPIDS.NBT");
    WriteWholeFile(target.Dir() + "notes.txt", "theirs");
    nb_log_test::LogCapture log;
    NBTestHVDbBuilder builder;
    // An existence check follows the link and finds nothing, so the build gets past the
    // kBuildProjectExists refusal and fails only when it tries to create the file in the missing
    // "nowhere" folder.
    ASSERT_EQ(builder.CreateDatabaseWithDefaults(target.Param(), "admin"), kBuildUnknownError);
    const std::vector<std::string> lines = log.Lines();
    // Only the start of the line is compared, since rfind with position 0 matches nowhere else;
    // the error text that follows may vary.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("2 Unable to create the RPIDS table due to the following error: ", 0) ==
               0;
    })) << ::testing::PrintToString(lines);
    // Tables after RPIDS in the list were created first.
    EXPECT_TRUE(fs::exists(target.Dir() + "ATTACHMT.NBT"));
    // The failed create call leaves its files in place, as the check on ATTACHMT shows, and this
    // call removes them. The link and the notes stay because they were there before the build.
    EXPECT_EQ(builder.FinishBuild(kBuildUnknownError), kBuildUnknownError);
    EXPECT_EQ(nb_builder_test::FileNames(target.Dir()),
              (std::vector<std::string>{"RPIDS.NBT", "notes.txt"}));
}

TEST(DbBuilderProjectRecord, ANativeDestinationOrNoInfoGives16) {
    BuildTarget target(NBBackEnd::kNative);
    NBTestHVDbBuilder builder;
    // The build runs first so that the builder has a native destination when the project record is
    // asked for.
    ASSERT_EQ(builder.CreateDatabaseWithDefaults(target.Param(), "admin"), kBuildOK);
    CNBProjectInfo info;
    EXPECT_EQ(builder.InsertProjectRecord(&info), kBuildNoProjectRecord);
    EXPECT_EQ(builder.InsertProjectRecord(nullptr), kBuildNoProjectRecord);
}

TEST(DbBuilderRDBMSLocation, ANameAlreadyThereGives219OnlyInTheSameCase) {
    BuildTarget target(NBBackEnd::kPostgres);
    ASSERT_TRUE(target.Ok()) << target.Pg().Error();
    ASSERT_TRUE(target.Pg().Pg().Exec(
        "INSERT INTO NBPROJECTS (PROJECTID, NBProjName, NBProjUUID, NBProjVers, NBServUUID, "
        "NBServDBID) VALUES (4, 'alpha', '{X}', '7.0', '', 0)"));
    {
        // "Alpha" is accepted beside the existing "alpha", since names are compared with regard to
        // case, and it gets an id other than the 4 already taken.
        NBTestHVDbBuilder builder;
        ASSERT_EQ(builder.CreateDatabaseWithDefaults(target.Param(), "admin"), kBuildOK);
        EXPECT_EQ(builder.FinishBuild(kBuildOK), kBuildOK);
        EXPECT_NE(target.Info().m_nProjectId, 4);
    }
    // A second info with the same name is used, because the first build has already written its id
    // into the target's own.
    auto same = nb_builder_test::MakeProjectInfo("Alpha");
    CNBProjCreateParam again(kConnectionTypeODBC, target.Dir().c_str(), target.Pg().Definition(),
                             same.get());
    NBTestHVDbBuilder builder;
    EXPECT_EQ(builder.CreateDatabaseWithDefaults(&again, "admin"), kBuildNameExists);
    EXPECT_EQ(builder.FinishBuild(kBuildNameExists), kBuildNameExists);
    // The two records are the inserted "alpha" and the first "Alpha"; the refused build adds none.
    EXPECT_EQ(target.Pg().Value("SELECT COUNT(*) FROM NBPROJECTS"), "2");
}

TEST(DbBuilderRDBMSLocation, AnotherFormatVersionGives111) {
    BuildTarget target(NBBackEnd::kPostgres, "6.0");
    ASSERT_TRUE(target.Ok()) << target.Pg().Error();
    NBTestHVDbBuilder builder;
    EXPECT_EQ(builder.CreateDatabaseWithDefaults(target.Param(), "admin"), kBuildOlderVersion);
    EXPECT_EQ(target.Pg().Value("SELECT COUNT(*) FROM NBPROJECTS"), "0");
}

TEST(DbBuilderRDBMSLocation, ADatabaseAnotherDefinitionReachesGives223) {
    BuildTarget target(NBBackEnd::kPostgres);
    ASSERT_TRUE(target.Ok()) << target.Pg().Error();
    // The offset keeps the second definition's id apart from the target's, so two definitions lead
    // to one database.
    const int32_t otherId = target.Pg().Definition()->GetRecordID() + 5000;
    auto other = PoolDefinition(target.Pg().Pg(), otherId, 1, 2);
    ASSERT_TRUE(GetDBConnectionPool().AddRDBMSConnection(*other));
    // The pool knows a database's UUID once it has reached it.
    uint8_t status = 0;
    CDbConnection* lent = GetDBConnectionPool().GetDBConnection(otherId, status);
    ASSERT_NE(lent, nullptr);
    // The connection was borrowed only to make the pool reach the database, so it goes back before
    // the builds start.
    GetDBConnectionPool().ReturnDBConnection(lent);
    {
        NBTestHVDbBuilder builder;
        EXPECT_EQ(builder.CreateDatabaseWithDefaults(target.Param(), "admin"),
                  kBuildDataSourceInUse);
    }
    {
        // The definition the pool holds is the database's own.
        CNBProjCreateParam own(kConnectionTypeODBC, target.Dir().c_str(), other.get(),
                               &target.Info());
        NBTestHVDbBuilder builder;
        EXPECT_EQ(builder.CreateDatabaseWithDefaults(&own, "admin"), kBuildOK);
        // The create call succeeded, which is all this block wants to know, so passing a failure
        // here discards the project it built.
        builder.FinishBuild(kBuildDatabaseError);
    }
    // The pool is not owned by this test, so the added definition is taken out again; otherwise
    // later builds could find it there.
    GetDBConnectionPool().RemoveRDBMSConnection(otherId);
}

// Nothing of a build that fails stays in the relational database.
TEST(DbBuilderRDBMSLocation, AFailedBuildIsRolledBack) {
    BuildTarget target(NBBackEnd::kPostgres);
    ASSERT_TRUE(target.Ok()) << target.Pg().Error();
    NBTestHVDbBuilder builder;
    ASSERT_EQ(builder.CreateDatabaseWithDefaults(target.Param(), "admin"), kBuildOK);
    // The create call itself succeeded, so it is the result passed here that decides the fate of
    // the rows; the same value comes back to the caller.
    EXPECT_EQ(builder.FinishBuild(kBuildDatabaseError), kBuildDatabaseError);
    // The counts need no project filter, as the database started out empty and any row would have
    // to come from this build.
    EXPECT_EQ(target.Pg().Value("SELECT COUNT(*) FROM NBPROJECTS"), "0");
    EXPECT_EQ(target.Pg().Value("SELECT COUNT(*) FROM FLDTYPE"), "0");
    EXPECT_EQ(target.Pg().Value("SELECT COUNT(*) FROM DISPNAME"), "0");
}

}  // namespace
