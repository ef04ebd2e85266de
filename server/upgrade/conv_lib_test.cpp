// The single behaviours of a project conversion: the "_new" folders, the
// order filters are written in, the attachments-in-database option on each
// side, a failed rename, a failed relational destination, the builder's
// name clash, a legacy clear mail password, a source held elsewhere, and
// the folder copy's rules.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/crypto/scramble.h"
#include "common/log_test_support.h"
#include "model/filters/defect_filter.h"
#include "model/options/db_options.h"
#include "server/serverdb/db_list.h"
#include "server/upgrade/conv_lib.h"
#include "server/upgrade/conv_lib_project_seed_test_support.h"
#include "server/upgrade/conv_lib_test_support.h"
#include "serverbase/codebase/cb_db_options_table.h"
#include "serverbase/database/nimbra_database.h"
#include "serverbase/tables/connection_types.h"
#include "serverbase/tables/db_options_tables.h"
#include "tests/support/temp_folder.h"

namespace nb_conv_lib_test_cases {

namespace fs = std::filesystem;

// Matches a whole logged line exactly, so the leading "2 " and any trailing space in an expected
// sentence count.
bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Adds ways to look at the results to the shared server, projects folder and PostgreSQL database.
// googletest builds a new fixture for each test, so definitions and rows left by one test are not
// seen by the next.
class ConvLibProjectConversionTest : public nb_conv_lib_test::NBConversionTest {
protected:
    // The project's options through a database opened on the definition.
    bool ReadOptions(CNBDbProject& project, CNBDbOptions& options) {
        // The project's folder must be absolute here. A conversion leaves it in its short stored
        // form, so callers run MakeAbsolute after ConvertProject and before this.
        CConvLib lib(&m_serverDb);
        CNimbraDatabase db;
        const bool ok = lib.OpenDatabase(&project, &db) && db.ReadNBDbOptions(&options);
        // Closed whether or not the open or the read succeeded, which is why the result is kept in
        // a variable first.
        lib.CloseDatabase(&db);
        return ok;
    }
    int64_t ProjectIdOf(const char* name) {
        const std::string id = m_pg.Pg().Query(
            std::string("SELECT PROJECTID FROM NBPROJECTS WHERE NBProjName = '") + name + "'");
        return id.empty() ? -1 : std::atoll(id.c_str());
    }
    // Counts the definitions the server database holds now, not those of a list kept from earlier.
    // Taken before and after a failed conversion, equal counts show that no destination definition
    // stayed behind.
    int32_t DefinitionCount() {
        CNBDbProjectList list;
        EXPECT_TRUE(m_serverDb.ReadAllDbProjectsIntoList(&list));
        return static_cast<int32_t>(list.GetCount());
    }
};

// The names tried are "_new", then "_new1" up to "_new99". Once all hundred are taken the call
// fails and logs, instead of reusing a folder.
TEST_F(ConvLibProjectConversionTest, NewFoldersTakeTheNextFreeNumberedSuffix) {
    CConvLib lib(&m_serverDb);
    const std::string base = ProjectsDir() + "P";
    CNBString made;
    // A trailing slash on the base is dropped before the suffix goes on: "P/" gives "P_new" beside
    // P, not a folder inside it.
    ASSERT_TRUE(lib.MakeUniqueProjectDirectory((base + "/").c_str(), "_new", made));
    EXPECT_EQ(std::string(made.GetText()), base + "_new");
    ASSERT_TRUE(lib.MakeUniqueProjectDirectory(base.c_str(), "_new", made));
    EXPECT_EQ(std::string(made.GetText()), base + "_new1");
    EXPECT_TRUE(fs::is_directory(base + "_new1"));
    // Starts at 2 because the two calls above already made "_new" and "_new1"; the loop fills the
    // remaining names so that none is free.
    for (int i = 2; i <= 99; ++i) {
        fs::create_directory(base + "_new" + std::to_string(i));
    }
    nb_log_test::LogCapture log;
    EXPECT_FALSE(lib.MakeUniqueProjectDirectory(base.c_str(), "_new", made));
    EXPECT_TRUE(HasLine(log.Lines(), "2 Unable to create a new directory during conversion."));
}

TEST_F(ConvLibProjectConversionTest, ARelationalCopyHoldsAttachmentsInTheDatabaseAndANativeOneNot) {
    std::unique_ptr<CNBDbProject> source = DefineNativeSource("Src");
    nb_conv_lib_seed::NBSeedCounts counts;
    ASSERT_TRUE(nb_conv_lib_seed::SeedProject(ProjectsDir() + "Src/", 3, counts,
                                              nb_conv_lib_test::kSourceProjectUUID));
    // Filters are written last to first: the relational rows show the order.
    MakeAbsolute(*source);
    std::unique_ptr<CNBDbProject> relational = RelationalDestination("Rel");
    CConvLib lib(&m_serverDb);
    // The limit of 7 differs from the 25 the other tests pass, so reading 7 back from the options
    // shows that it came from this call.
    ASSERT_TRUE(lib.ConvertProject(source.get(), relational.get(), "Src", "Rel", true, 7));
    // ctid is a row's physical place in the table. In a newly filled table it follows the order of
    // insertion, so "C,B,A" means that C was written first.
    EXPECT_EQ(m_pg.Pg().Query("SELECT string_agg(Name, ',' ORDER BY ctid) FROM FILTER WHERE "
                              "Name IN ('A', 'B', 'C')"),
              "C,B,A");
    CNBDbOptions options;
    // The definition is used twice from here: to read the options, and as the source of the next
    // leg. Both need the absolute folder.
    MakeAbsolute(*relational);
    ASSERT_TRUE(ReadOptions(*relational, options));
    EXPECT_TRUE(options.GetFlag(kOptAttachmentsInDatabase));
    EXPECT_EQ(options.GetNumber(kOptAttachmentSizeLimit), 7);
    // The archives went into the rows.
    EXPECT_EQ(m_pg.Pg().Query("SELECT count(*) FROM ATTARCHIVE WHERE FileData IS NOT NULL"),
              std::to_string(counts.archives));

    std::unique_ptr<CNBDbProject> back = NativeDestination("Back");
    // The limit and the flag before it are the same as on the first leg, yet the option ends up
    // off: the destination's kind decides where attachments are kept.
    ASSERT_TRUE(lib.ConvertProject(relational.get(), back.get(), "Rel", "Back", true, 7));
    MakeAbsolute(*back);
    ASSERT_TRUE(ReadOptions(*back, options));
    EXPECT_FALSE(options.GetFlag(kOptAttachmentsInDatabase));
    // And out of them again, as the files they were.
    for (int32_t n = 1; n <= counts.archives; ++n) {
        // Archives are numbered from 1 and padded to eight digits: n = 1 gives "00000001.dat".
        char name[32];
        std::snprintf(name, sizeof name, "%08d.dat", n);
        std::ifstream in(ProjectsDir() + "Back/Attach/" + name, std::ios::binary);
        // Each seeded archive holds its own name, such as "archive 00000001.dat", so swapped files
        // would show. A missing file reads as empty text and fails here too.
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
                  "archive " + std::string(name));
    }
}

TEST_F(ConvLibProjectConversionTest, AFailedRenameDeletesTheDestinationAndKeepsItsFolder) {
    std::unique_ptr<CNBDbProject> source = DefineNativeSource("Src");
    // The copy is built in "Taken_new" and takes its final name at the end. A folder already under
    // that name, even an empty one, makes this last step fail.
    fs::create_directories(ProjectsDir() + "Taken");
    // Counted after the source is defined, so an equal count at the end means the source's
    // definition stays and the destination's is gone.
    const int32_t before = DefinitionCount();
    MakeAbsolute(*source);
    std::unique_ptr<CNBDbProject> destination = NativeDestination("Taken");
    CConvLib lib(&m_serverDb);
    nb_log_test::LogCapture log;
    EXPECT_FALSE(lib.ConvertProject(source.get(), destination.get(), "Src", "Taken", false, 25));
    EXPECT_TRUE(
        HasLine(log.Lines(), "2 Unable to rename the destination project during conversion"));
    EXPECT_EQ(DefinitionCount(), before);
    // The copied tables stay in the working folder, and the folder that was in the way gets
    // nothing from the copy.
    EXPECT_TRUE(fs::exists(ProjectsDir() + "Taken_new/DEFECTS.NBT"));
    EXPECT_TRUE(fs::is_empty(ProjectsDir() + "Taken"));
    // The source is as it was.
    CNBDbProjectList list;
    ASSERT_TRUE(m_serverDb.ReadAllDbProjectsIntoList(&list));
    ASSERT_NE(list.FindProject(source->GetRecordID()), nullptr);
    // The stored folder is still the short "Src", although the definition in memory was given the
    // absolute path for the conversion.
    EXPECT_EQ(std::string(list.FindProject(source->GetRecordID())->m_strDirectory.GetText()),
              "Src");
}

TEST_F(ConvLibProjectConversionTest, AFailedRelationalDestinationLosesItsRows) {
    std::unique_ptr<CNBDbProject> source = DefineNativeSource("Src");
    nb_conv_lib_seed::NBSeedCounts counts;
    ASSERT_TRUE(nb_conv_lib_seed::SeedProject(ProjectsDir() + "Src/", 3, counts,
                                              nb_conv_lib_test::kSourceProjectUUID));
    // The database itself refuses the second issue.
    ASSERT_TRUE(m_pg.Pg().Exec(
        "CREATE FUNCTION refuse() RETURNS trigger AS $$ BEGIN IF NEW.Summary = 'Issue 2' THEN "
        "RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql"));
    // PostgreSQL wants the function to exist before a trigger names it. The exception fails the
    // insert of "Issue 2" alone, so the conversion breaks off partway, with rows already written.
    ASSERT_TRUE(m_pg.Pg().Exec(
        "CREATE TRIGGER refuse BEFORE INSERT ON DEFECTS FOR EACH ROW EXECUTE FUNCTION refuse()"));
    const int32_t before = DefinitionCount();
    MakeAbsolute(*source);
    std::unique_ptr<CNBDbProject> destination = RelationalDestination("Rel");
    CConvLib lib(&m_serverDb);
    EXPECT_FALSE(lib.ConvertProject(source.get(), destination.get(), "Src", "Rel", false, 25));
    EXPECT_EQ(DefinitionCount(), before);
    // The builder's committed rows went with the failed copy.
    for (const char* table : {"NBPROJECTS", "NBDBOPTN", "DEFECTS", "USERS"}) {
        // The failed copy is the only project in this database, so plain counts of zero are
        // enough, with no filter on a project id.
        EXPECT_EQ(m_pg.Pg().Query(std::string("SELECT count(*) FROM ") + table), "0") << table;
    }
}

TEST_F(ConvLibProjectConversionTest, ANameTheDatabaseHoldsAlreadyGivesItsSentence) {
    std::unique_ptr<CNBDbProject> source = DefineNativeSource("Src");
    MakeAbsolute(*source);
    CConvLib lib(&m_serverDb);
    std::unique_ptr<CNBDbProject> first = RelationalDestination("Rel");
    ASSERT_TRUE(lib.ConvertProject(source.get(), first.get(), "Src", "Rel", false, 25));
    // The first conversion put the source's folder back to its short form, so it has to be made
    // absolute again before the next one.
    MakeAbsolute(*source);
    std::unique_ptr<CNBDbProject> second = RelationalDestination("Rel");
    // Gives the second destination a folder of its own, so that only the project name "Rel" in the
    // database can clash.
    second->m_strDirectory = (ProjectsDir() + "Rel2/").c_str();
    nb_log_test::LogCapture log;
    EXPECT_FALSE(lib.ConvertProject(source.get(), second.get(), "Src", "Rel2", false, 25));
    // The logged sentence ends in a space, which the exact match needs.
    EXPECT_TRUE(HasLine(log.Lines(),
                        "2 Unable to create a destination project for conversion. A project with "
                        "the specified name already exists in the selected database. "));
}

// The administration program hands in the source's definition with only
// the destination's type, name and folder changed.
TEST_F(ConvLibProjectConversionTest, ADestinationUnderItsSourcesDescriptionStandsBesideIt) {
    std::unique_ptr<CNBDbProject> source = DefineNativeSource("Src");
    CConvLib lib(&m_serverDb);
    MakeAbsolute(*source);
    std::unique_ptr<CNBDbProject> relational = RelationalDestination("Rel");
    relational->m_strDescription = "Src";
    ASSERT_TRUE(lib.ConvertProject(source.get(), relational.get(), "Src", "Rel", false, 25));
    MakeAbsolute(*source);
    std::unique_ptr<CNBDbProject> native = NativeDestination("Back");
    native->m_strDescription = "Src";
    // With no project name, the copy is listed under its description, numbered because the source
    // already has it: "Src" becomes "Src 2". The relational copy, whose project name is "Rel", is
    // listed as "Rel".
    native->m_strProjectName = "";
    ASSERT_TRUE(lib.ConvertProject(source.get(), native.get(), "Src", "Back", false, 25));
    // The pool's connection is not among the server's stored ones: the
    // relational project is listed without its copy.
    CNBDbProjectList list;
    m_serverDb.ReadAllDbProjectsIntoList(&list);
    std::vector<std::string> descriptions;
    // The list counts from 1, so the loop runs up to and including GetCount().
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        descriptions.emplace_back(list.GetProjectAt(i)->m_strDescription.GetText());
    }
    EXPECT_EQ(descriptions, (std::vector<std::string>{"Src", "Rel", "Src 2"}));
}

TEST_F(ConvLibProjectConversionTest, ALegacyClearMailPasswordArrivesSealed) {
    std::unique_ptr<CNBDbProject> source = DefineNativeSource("Src");
    {
        // Written as projects before sealed options stored it.
        nb_conv_lib_test::NBNativeTables raw(ProjectsDir() + "Src/");
        CCbDbTblNimbraDbOptions table;
        ASSERT_TRUE(table.Initialize(&raw.Manager()) && table.OpenTable(false));
        ASSERT_TRUE(table.SetOptionValue(kDbOptionMailImportPassword, "pop-secret", "password"));
        // The table is closed here and the connection ends with the block, so the test no longer
        // holds the project when the conversion opens it.
        table.CloseTable();
    }
    MakeAbsolute(*source);
    std::unique_ptr<CNBDbProject> destination = RelationalDestination("Rel");
    CConvLib lib(&m_serverDb);
    ASSERT_TRUE(lib.ConvertProject(source.get(), destination.get(), "Src", "Rel", false, 25));
    // An option's row id is its option number, so this picks the one row of the mail password.
    const std::string stored = m_pg.Pg().Query("SELECT OptValue FROM NBDBOPTN WHERE IDRECORD = " +
                                               std::to_string(kDbOptionMailImportPassword));
    EXPECT_EQ(stored.find("pop-secret"), std::string::npos);
    CNBDbOptions options;
    MakeAbsolute(*destination);
    ASSERT_TRUE(ReadOptions(*destination, options));
    // Needed beside the check on the stored text: an empty or lost value would pass that one,
    // while this shows that the password itself arrived.
    EXPECT_EQ(std::string(options.GetText(kOptMailImportPassword).GetText()), "pop-secret");
}

TEST_F(ConvLibProjectConversionTest, ASourceHeldOpenElsewhereIsRefusedByTheEngine) {
    std::unique_ptr<CNBDbProject> source = DefineNativeSource("Src");
    MakeAbsolute(*source);
    CNimbraDatabase loaded;
    int32_t lockStatus = 0;
    // This database object stays initialized on the source's folder during the whole conversion,
    // and that is what makes the conversion's own attempt fail.
    ASSERT_TRUE(loaded.Initialize(kConnectionTypeNative, -1, source->m_strDirectory.GetText(),
                                  &lockStatus, true, nb_conv_lib_test::kSourceProjectUUID, 0));
    const int32_t before = DefinitionCount();
    std::unique_ptr<CNBDbProject> destination = NativeDestination("Back");
    CConvLib lib(&m_serverDb);
    nb_log_test::LogCapture log;
    EXPECT_FALSE(lib.ConvertProject(source.get(), destination.get(), "Src", "Back", false, 25));
    EXPECT_TRUE(HasLine(log.Lines(),
                        "2 Unable to initialize an input or output Nimbra Pro database object for "
                        "conversion."));
    EXPECT_EQ(DefinitionCount(), before);
    // Released only after the checks; any earlier and the conversion could find the source free.
    loaded.Uninitialize(false);
}

TEST(ConvLibFolderCopyTest, RegularFilesAreCopiedAndNoneIsOverwritten) {
    NBTempFolder temp;
    const std::string from = temp.Root() + "/from/";
    const std::string to = temp.Root() + "/to/deep/";
    nb_conv_lib_seed::WriteFile(from + "a.xsl", "a");
    nb_conv_lib_seed::WriteFile(from + "sub/inner.xsl", "inner");
    fs::create_symlink(from + "a.xsl", from + "link.xsl");
    // The folder copy works without a server database, so this test needs neither the fixture nor
    // PostgreSQL.
    CConvLib lib(nullptr);
    // Neither "to" nor "to/deep" exists yet, so the copy has to create the whole path. The link
    // points to a regular file and is still left out: the entry itself is judged, not its target.
    ASSERT_TRUE(lib.TransferAllFilesFromDirToDir(from.c_str(), to.c_str()));
    EXPECT_TRUE(fs::exists(to + "a.xsl"));
    EXPECT_FALSE(fs::exists(to + "sub"));
    EXPECT_FALSE(fs::exists(to + "link.xsl"));

    // The source now differs from the copy, so an overwrite would show as "changed" in the target.
    nb_conv_lib_seed::WriteFile(from + "a.xsl", "changed");
    nb_log_test::LogCapture log;
    EXPECT_FALSE(lib.TransferAllFilesFromDirToDir(from.c_str(), to.c_str()));
    EXPECT_TRUE(
        HasLine(log.Lines(), "2 Unable to copy the following file during conversion: a.xsl"));
    std::ifstream in(to + "a.xsl");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "a");

    // A folder that is not there has nothing to copy; a file is no folder.
    EXPECT_TRUE(lib.TransferAllFilesFromDirToDir((temp.Root() + "/none/").c_str(), to.c_str()));
    EXPECT_FALSE(lib.TransferAllFilesFromDirToDir((from + "a.xsl").c_str(), to.c_str()));
}

}  // namespace nb_conv_lib_test_cases
