/*
 * Exercises the PVCS wrapper at three levels: the static text builders through tables of input and
 * expected text, the commands and output parsing against a fake pcli with canned replies, and the
 * search for an installed tool against a registry in a temporary folder. In the fixture tests a
 * reply is registered under an argument of the command it answers, the wrapper call runs the fake,
 * and the recorded argument vectors are compared whole, so a changed option or order fails. The
 * last test leaves the tool out and checks what the user is told.
 */
#include "client/scc/tools/pvcs_api.h"

#include <gtest/gtest.h>

#include "client/scc/scc_result.h"
#include "client/scc/scc_source_file_list.h"
#include "client/scc/tools/tool_wrapper_test_fixture.h"
#include "common/string_list.h"

namespace nb_pvcs_api_test {

using nb_tool_wrapper_test::Argv;

// The list counts from 1, so the loop runs up to and including GetCount(). Copying into
// std::string lets a whole list be compared with a vector in one expectation.
std::vector<std::string> Texts(const CNBStringList& list) {
    std::vector<std::string> texts;
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        texts.emplace_back(list.GetAt(i)->GetText());
    }
    return texts;
}

TEST(CNBPVCSApiTexts, OptionsDatabaseAndPaths) {
    // An empty password still leaves the colon behind the user name.
    EXPECT_STREQ(CNBPVCSApi::BuildIdentityOption("ann", "").GetText(), "-idann:");
    EXPECT_STREQ(CNBPVCSApi::BuildIdentityOption("ann", "s3cret").GetText(), "-idann:s3cret");
    EXPECT_STREQ(CNBPVCSApi::BuildProjectDatabaseOption("/pvcs/db one").GetText(),
                 "-pr/pvcs/db one");

    struct Case {
        const char* configured;
        const char* database;
    };
    // The number of "?" picks the part: "/pvcs/main?/Proj?x" has two, so the text before the first
    // is taken; "a?b?c?d?e" has four, so the text between the second and the third, "c", is taken.
    const Case databases[] = {
        {"/pvcs/main", "/pvcs/main"},
        {"/pvcs/main?/Proj", "/pvcs/main"},
        {"/pvcs/main?/Proj?x", "/pvcs/main"},
        {"a?b?/pvcs/main?/Proj?rest", "/pvcs/main"},
        {"a?b?c?d?e", "c"},
        {"", ""},
    };
    for (const Case& c : databases) {
        EXPECT_STREQ(CNBPVCSApi::ExtractProjectDatabase(c.configured).GetText(), c.database)
            << c.configured;
    }

    // Here the two fields of Case hold a path and its normalized form. "/Proj//" becomes "/Proj/"
    // because a single trailing slash is removed, not the whole run.
    const Case normalized[] = {
        {"Proj/Sub/", "/Proj/Sub"}, {"/Proj", "/Proj"}, {"Proj", "/Proj"}, {"/", "/"}, {"", "/"},
        {"/Proj//", "/Proj/"},
    };
    for (const Case& c : normalized) {
        EXPECT_STREQ(CNBPVCSApi::NormalizeProjectPath(c.configured).GetText(), c.database)
            << c.configured;
    }

    const Case levels[] = {{"/", "/*"}, {"", "/*"}, {"Proj", "/Proj/*"}, {"/Proj/", "/Proj/*"}};
    for (const Case& c : levels) {
        EXPECT_STREQ(CNBPVCSApi::SubProjectPattern(c.configured).GetText(), c.database)
            << c.configured;
    }
}

class PvcsWithFakeTool : public nb_tool_wrapper_test::ToolWrapperFixture {
protected:
    // Runs before each test body, so the fake is registered by the time a test constructs its api.
    void SetUp() override { InstallTool("pcli", CNBFakeSccTool::RegisterPvcs); }
};

TEST_F(PvcsWithFakeTool, TreeListingRecordsWorkPathsOncePerProject) {
    // The listing mixes the edge cases: an attribute line without "=", a blank line between pairs,
    // a project that comes twice with different work paths, and a last project line that has no
    // attribute line.
    Reply("-caProject:WorkPath",
          "/Proj\n"
          "WorkPath=/home/ann/work/proj\n"
          "/Proj/Sub\n"
          "   Project:WorkPath   \n"
          "\n"
          "/Proj\n"
          "WorkPath=/elsewhere\n"
          "/Unpaired\n");
    CNBPVCSApi api("/pvcs/main?/Proj", "Proj", "ann", "pw:1");
    CNBStringList projects;
    CSCCIResult result;
    const CNBString root("Proj/");
    ASSERT_TRUE(api.GetProjectTree(&root, &projects, &result));
    EXPECT_EQ(result.GetCode(), 0);
    // The repeated project stays in the list twice, while "/Unpaired" is dropped because no
    // attribute line follows it.
    EXPECT_EQ(Texts(projects), (std::vector<std::string>{"/Proj", "/Proj/Sub", "/Proj"}));

    CNBString folder;
    const CNBString proj("/Proj");
    // The lookup reads the map that GetProjectTree filled. The first entry for "/Proj" was kept,
    // so "/elsewhere" does not appear.
    api.GetWorkingFolder(&proj, &folder);
    EXPECT_STREQ(folder.GetText(), "/home/ann/work/proj");
    // The trailing slash differs from the listed "/Proj/Sub" and must still find its entry. That
    // entry's attribute line had no "=", so the whole trimmed line is the folder.
    const CNBString sub("/Proj/Sub/");
    api.GetProjectWorkingFolder(&sub, &folder, nullptr);
    EXPECT_STREQ(folder.GetText(), "Project:WorkPath");

    // One call in total: both folder questions were answered from the map without running the tool
    // again. The password's own colon goes through unchanged inside the single identity argument.
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0], (Argv{"list", "-idann:pw:1", "-pr/pvcs/main", "-tProject",
                                "-caProject:WorkPath", "-l", "-z", "/Proj"}));
}

TEST_F(PvcsWithFakeTool, FileListAndOneLevelRunTheirCommands) {
    Reply("lvf", "/Proj/a.c\n  /Proj/sub/b.h  \n\n");
    Reply("list", "/Proj/One\n/Proj/Two\n");
    CNBPVCSApi api("/pvcs/main", "", "ann", "");
    CSCCSourceFileList files;
    const CNBString project("Proj/");
    ASSERT_TRUE(api.GetFileList(&project, &files, nullptr));
    CNBStringList names;
    const CNBString proj("/Proj");
    files.GetFileNamesInFolder(proj.GetText(), names);
    // "b.h" was listed too, but it lies in "/Proj/sub", so asking for the names in "/Proj" yields
    // one file.
    EXPECT_EQ(Texts(names), (std::vector<std::string>{"a.c"}));

    CNBStringList projects;
    const CNBString root("/");
    ASSERT_TRUE(api.GetSubProjects(&root, &projects, nullptr));
    EXPECT_EQ(Texts(projects), (std::vector<std::string>{"/Proj/One", "/Proj/Two"}));
    // An empty path stands for the root, so this call must produce the same command as the one for
    // "/"; calls[2] is compared with calls[1] below.
    const CNBString empty;
    ASSERT_TRUE(api.GetSubProjects(&empty, &projects, nullptr));

    // A changed login reaches the next command.
    api.SetUserName("bob");
    api.SetPassword("x");
    // Three "?" select the text between the second and the third, "/other", which is what the
    // fourth command carries.
    api.SetProjectDatabase("a?b?/other?z");
    ASSERT_TRUE(api.GetSubProjects(&project, &projects, nullptr));

    const std::vector<Argv> calls = Calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0], (Argv{"lvf", "-idann:", "-pr/pvcs/main", "-l", "-z", "/Proj"}));
    EXPECT_EQ(calls[1], (Argv{"list", "-idann:", "-pr/pvcs/main", "-tProject", "/*"}));
    EXPECT_EQ(calls[2], calls[1]);
    EXPECT_EQ(calls[3], (Argv{"list", "-idbob:x", "-pr/other", "-tProject", "/Proj/*"}));
    // Runs that succeed show the user no message box.
    EXPECT_TRUE(m_boxes.Texts().empty());
}

TEST_F(PvcsWithFakeTool, ErrorMarkerFailsWithTheSecondLine) {
    // The message expected below is the second line with its outer blanks trimmed; neither the
    // marker line nor "more" becomes part of it.
    Reply("lvf", "[Error] pcli\n  Unable to open project database \"/pvcs/main\"  \nmore\n");
    Reply("getworklocation", "[Error] only\n");
    Reply("-tProject", "[Error]\n");
    CNBPVCSApi api("/pvcs/main", "", "ann", "pw");
    CSCCSourceFileList files;
    CSCCIResult result;
    const CNBString project("/Proj");
    EXPECT_FALSE(api.GetFileList(&project, &files, &result));
    EXPECT_EQ(result.GetCode(), kSCCResultPvcsError);
    EXPECT_STREQ(result.GetMessage().GetText(), "Unable to open project database \"/pvcs/main\"");

    // With one line the message stays the one the record composed.
    CSCCIResult single;
    EXPECT_TRUE(api.GetParser()->GetWorkLocation(project, &single).IsEmpty());
    EXPECT_EQ(single.GetCode(), kSCCResultPvcsError);
    // The expected wording comes from a record set with the same code and no message of its own,
    // so the test does not depend on the text.
    CSCCIResult composed;
    composed.Set(kSCCResultPvcsError, 0, "", nullptr);
    EXPECT_STREQ(single.GetMessage().GetText(), composed.GetMessage().GetText());

    CNBStringList projects;
    CSCCIResult levels;
    EXPECT_FALSE(api.GetSubProjects(&project, &projects, &levels));
    EXPECT_EQ(levels.GetCode(), kSCCResultPvcsError);
    // The marker line must not end up in the list as if it were a project.
    EXPECT_EQ(projects.GetCount(), 0u);
}

// Later lines are ignored and the blanks around the first are trimmed. The project is given
// without its slash, and the command must carry "/Proj".
TEST_F(PvcsWithFakeTool, WorkLocationIsTheFirstLine) {
    Reply("getworklocation", "  /home/ann/work/proj  \nsecond\n");
    CNBPVCSApi api("/pvcs/main", "", "ann", "pw");
    CSCCIResult result;
    EXPECT_STREQ(api.GetParser()->GetWorkLocation("Proj", &result).GetText(),
                 "/home/ann/work/proj");
    EXPECT_EQ(Calls()[0], (Argv{"getworklocation", "-idann:pw", "-pr/pvcs/main", "/Proj"}));
}

TEST_F(PvcsWithFakeTool, ShownCommandMasksThePassword) {
    CNBPVCSApi api("/pvcs/main", "", "ann", "8charpw!");
    CSCCPVCSDataParser* parser = api.GetParser();
    // Builds the text for display without running anything.
    const CNBString shown =
        parser->BuildShownCommand(parser->BuildArguments("lvf", {"-l", "-z", "/Proj"}));
    int32_t position = 0;
    EXPECT_FALSE(shown.Find("8charpw!", position, false)) << shown.GetText();
    // The user name stays readable, and the eight characters of the password become eight
    // asterisks.
    EXPECT_TRUE(shown.Find("-idann:********", position, false)) << shown.GetText();
}

TEST(CNBPVCSApiTool, MissingOrRelativeInstallationFindsNoTool) {
    NBTempFolder root;
    // Points the machine hive into the temporary folder, so a PVCS installed on the test machine
    // cannot change the outcome.
    NBScopedEnv machine(kNBRegistryMachineEnv, root.Path("machine"));
    EXPECT_TRUE(CNBPVCSApi::FindToolPath().IsEmpty());
    CNBKeyStore store(NBRegHive::kMachine);
    // A registered folder that is not absolute must count as no installation.
    ASSERT_TRUE(CNBFakeSccTool::RegisterPvcs(store, "tools"));
    EXPECT_TRUE(CNBPVCSApi::FindToolPath().IsEmpty());
    CNBFakeSccTool tool;
    ASSERT_TRUE(tool.Install(root.Path("bin"), "pcli"));
    ASSERT_TRUE(CNBFakeSccTool::RegisterPvcs(store, root.Path("bin")));
    EXPECT_STREQ(CNBPVCSApi::FindToolPath().GetText(), tool.GetProgramPath().c_str());
}

// With an empty machine hive the wrapper has no program to start, which the runner treats like a
// file that was not found.
TEST(CNBPVCSApiTool, WithoutTheToolTheOperationsFailWithTheStartMessage) {
    NBTempFolder root;
    NBScopedEnv home("NIMBRA_HOME", root.Path("home"));
    NBScopedEnv machine(kNBRegistryMachineEnv, root.Path("machine"));
    CNBMessageBoxRecorder boxes;
    CNBPVCSApi api("/pvcs/main", "", "ann", "secret");
    CSCCSourceFileList files;
    CSCCIResult result;
    const CNBString project("/Proj");
    EXPECT_FALSE(api.GetFileList(&project, &files, &result));
    // A tool that does not start is reported by message box; the result record keeps code 0, so
    // the return value is what tells the caller.
    EXPECT_EQ(result.GetCode(), 0);
    // Exactly one box: after the start failure no second complaint about an unreadable output file
    // may follow.
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0].rfind("Unable to execute the following command", 0), 0u);
    EXPECT_EQ(boxes.Texts()[0].find("secret"), std::string::npos) << boxes.Texts()[0];
}

}  // namespace nb_pvcs_api_test
