/*
 * Drives the command-line provider controller through whole operations: the cvs tests work on a
 * repository and working copy set up for each test, the SourceOffSite test on a scripted soscmd.
 * The fixture checks out the copy and records the arguments of the commands that run; MakeCvs then
 * builds a controller on the fixture's settings and path list, and most tests call OpenProject
 * before asking for anything else. The checks look at the result object, the files on disk and the
 * recorded arguments. One result object often serves a whole test, so a code left by one call can
 * decide what the next one does.
 */
#include "client/scc/scc_cmdline_controller.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QListWidget>
#include <QTreeWidget>
#include <algorithm>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "client/scc/scc_configuration.h"
#include "client/scc/scc_history_dialog.h"
#include "client/scc/scc_result.h"
#include "client/scc/tools/cvs_api.h"
#include "client/widgets/message_box_recorder.h"
#include "common/string_list.h"
#include "common/time/date_time.h"
#include "model/items/scc_file_record.h"
#include "model/users/display_settings.h"
#include "platform/registry/key_store.h"
#include "tests/support/cvs_repository.h"
#include "tests/support/fake_scc_tool.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"

namespace nb_cmdline_controller_test {

// A configuration of its own (no document): kind, working copy, root, the
// person's login and the project's paths.
class CmdLineControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_home.Ok());
        ASSERT_TRUE(m_repo.Ok()) << m_repo.Error();
        // The fatal assertions here keep the test body from running when the repository or the
        // check-out failed, so the tests may rely on m_wc being a filled path.
        m_wc = m_repo.CheckOut("wc1");
        ASSERT_FALSE(m_wc.empty()) << m_repo.Error();
        // This state belongs to the class rather than to a controller, so it has to be cleared
        // here to keep one test from influencing the next in the same process.
        CNBCvsApi::ResetLoginInProgress();
        // The recorder captures this fixture and stays installed beyond any single controller,
        // which is why TearDown has to take it out again.
        NBSetSCCRunnerArgvRecorder([this](const std::vector<std::string>& argv,
                                          const std::string&) { m_argvs.push_back(argv); });
        auto record = std::make_unique<SCCIProjectPathRecord>();
        // The trailing slash is deliberate: the attach test expects the tree item for this path to
        // read without it.
        record->SetProjectPath((m_wc + "/sub/").c_str());
        m_paths.AddRecord(std::move(record));
    }
    // An empty function replaces the recorder. Left in place, it would write into the m_argvs of a
    // destroyed fixture at the next command.
    void TearDown() override { NBSetSCCRunnerArgvRecorder({}); }

    // A cvs controller over the working copy; root empty: the local one.
    std::unique_ptr<CSCCIMasterController_CmdLineApi> MakeCvs(const std::string& root = {},
                                                              const char* user = "",
                                                              const char* password = "") {
        auto controller = std::make_unique<CSCCIMasterController_CmdLineApi>();
        CSCCIConfiguration* configuration = controller->GetConfigurationController();
        configuration->SetProviderKind(kSCCProviderCVS, true);
        configuration->SetProjectName(m_wc.c_str());
        // The settings go in by address and are filled only afterwards, so the configuration reads
        // them when it needs them. Controllers made in one test therefore share them: a second
        // MakeCvs changes the login the first one sees.
        configuration->SetUserSettings(&m_settings);
        configuration->SetProjectPaths(&m_paths);
        m_settings.SetSccDatabasePath(root.empty() ? m_repo.Root().c_str() : root.c_str());
        m_settings.SetSccUserName(user);
        m_settings.SetSccPassword(password);
        return controller;
    }

    // Returns a pointer that stays valid for the rest of the test. The list matters: growing it
    // never moves its elements, whereas a vector could invalidate the first pointer when one call
    // takes several texts, such as a path and a comment.
    const CNBString* Text(const std::string& text) {
        m_texts.emplace_back(text.c_str());
        return &m_texts.back();
    }
    // With no name this is the working copy itself; "sub/b.c" gives m_wc + "/sub/b.c".
    const CNBString* Wc(const std::string& name = {}) {
        return Text(name.empty() ? m_wc : m_wc + "/" + name);
    }
    // Counts arguments equal to the whole word, not commands: a path that merely contains "commit"
    // is not counted, while a command carrying the word twice counts as two.
    size_t CountArgvsWith(const std::string& command) const {
        size_t count = 0;
        for (const auto& argv : m_argvs) {
            for (const std::string& arg : argv) {
                count += arg == command ? 1 : 0;
            }
        }
        return count;
    }

    CNBFakeSccToolHome m_home;
    NBCvsRepository m_repo;
    std::string m_wc;
    CUserDisplaySettings m_settings;
    SCCIProjectPathRecordList m_paths;
    std::vector<std::vector<std::string>> m_argvs;
    std::list<CNBString> m_texts;
    CNBMessageBoxRecorder m_boxes;
};

TEST_F(CmdLineControllerTest, CommentLengthsFollowTheProviderKind) {
    // The user hive is redirected to a temporary folder, so the values stored below do not touch
    // the settings of the person running the tests.
    NBTempFolder hive;
    NBScopedEnv user(kNBRegistryUserEnv, hive.Root());
    struct Case {
        int32_t kind;
        int32_t checkout;
        int32_t checkin;
    };
    // The last row has no provider and so shows the fallback values, 0 and 1024.
    const Case cases[] = {{kSCCProviderSourceOffSite, 63, 4095},
                          {kSCCProviderCVS, 0, 4095},
                          {kSCCProviderNone, 0, 1024}};
    for (const Case& row : cases) {
        SCOPED_TRACE(row.kind);
        CSCCIMasterController_CmdLineApi controller;
        CNBKeyStore store(NBRegHive::kUser);
        // The kind is not set directly but travels as it would from stored settings: kind to name,
        // name into the key store, and back to a kind through ReadLocalSettings. The assertion on
        // GetProviderKind confirms that round trip before the lengths are compared.
        const std::string name = CSCCIConfiguration::ProviderNameFromKind(row.kind).GetText();
        ASSERT_TRUE(store.SetValues(kSCCClientKeyPath,
                                    {{kSCCProviderNameValue, CNBRegValue::Text(name)},
                                     {kSCCProviderDLLPathValue, CNBRegValue::Text("")},
                                     {kSCCProviderProjectNameValue, CNBRegValue::Text("")}}));
        controller.GetConfigurationController()->ReadLocalSettings(true);
        ASSERT_EQ(controller.GetProviderKind(), row.kind);
        EXPECT_EQ(controller.GetCheckoutCommentLength(), row.checkout);
        EXPECT_EQ(controller.GetCheckinCommentLength(), row.checkin);
    }
}

TEST_F(CmdLineControllerTest, WithoutAnOpenProjectNothingRuns) {
    auto controller = MakeCvs();
    CSCCIResult result;
    EXPECT_FALSE(controller->GetFile(nullptr, Wc("a.c"), Wc(), false, &result));
    EXPECT_EQ(result.GetCode(), kSCCResultUnknownError);
    EXPECT_STREQ(result.GetMessage().GetText(),
                 "An unknown error has occurred in SCCIController::GetFile, with a result code "
                 "of -25. ");
    CNBStringList none;
    // An empty list succeeds even with no open project and with null for the other pointers: the
    // list form loops over single files, and here there is none to refuse.
    EXPECT_TRUE(controller->CheckinFiles(nullptr, &none, nullptr, nullptr, false, false, nullptr,
                                         nullptr, &result));
    EXPECT_FALSE(controller->IsFileCheckedOutExclusively(Wc("a.c"), &result));
    EXPECT_EQ(result.GetCode(), kSCCResultNotSupported);
    // The refusals above must come before any process is started, not from a command that failed.
    EXPECT_TRUE(m_argvs.empty());

    // Without the person's settings the provider is not ready.
    CSCCIMasterController_CmdLineApi bare;
    // Only the kind is set here, with no user settings. The message has the same form as the one
    // above but carries code 100 instead of -25, so the two failures can be told apart.
    bare.GetConfigurationController()->SetProviderKind(kSCCProviderCVS, true);
    EXPECT_FALSE(bare.OpenProject(nullptr, &result));
    EXPECT_STREQ(result.GetMessage().GetText(),
                 "An unknown error has occurred in SCCIController::OpenProject, with a result "
                 "code of 100. ");
}

TEST_F(CmdLineControllerTest, CheckInRecordsTheNewRevisionOnlyWhenItMoved) {
    auto controller = MakeCvs();
    CSCCIResult result;
    ASSERT_TRUE(controller->OpenProject(nullptr, &result)) << result.GetMessage().GetText();
    // Opening a cvs project runs its connection test, which shows up as exactly one "history"
    // argument.
    EXPECT_EQ(CountArgvsWith("history"), 1u);

    WriteWholeFile(m_wc + "/a.c", "int a = 2;\n");
    CNBStringList revisions;
    CHVDateTimeList times;
    // The line break checks that a comment of several lines reaches the commit without spoiling
    // it.
    const CNBString* comment = Text("line one\nline two");
    // The local folder is null here and given in the next check-in. Both forms work, because for
    // cvs the file's own folder is used when none is passed.
    EXPECT_TRUE(controller->CheckinFile(nullptr, Wc("a.c"), nullptr, comment, false, false,
                                        &revisions, &times, &result));
    ASSERT_EQ(revisions.GetCount(), 1u);
    // GetAt counts from 1. The file started at revision 1.1, so the commit moves it to 1.2.
    EXPECT_STREQ(revisions.GetAt(1)->GetText(), "1.2");
    EXPECT_EQ(times.GetCount(), 1u);

    // Nothing changed: cvs commits nothing and the revision stays.
    EXPECT_FALSE(controller->CheckinFile(nullptr, Wc("a.c"), Wc(), comment, false, false,
                                         &revisions, &times, &result));
    EXPECT_EQ(result.GetCode(), kSCCResultFileNotModified);
    EXPECT_STREQ(result.GetMessage().GetText(), "File has not been modified");
    // The unchanged check-in appends nothing, so the list still holds just the 1.2 of the first
    // one.
    EXPECT_EQ(revisions.GetCount(), 1u);

    // The batch's earlier failure stops the next file before any cvs runs.
    WriteWholeFile(m_wc + "/sub/b.c", "int b = 2;\n");
    // Taken as a baseline because the earlier check-ins may already have run commits; only the
    // difference matters.
    const size_t commits = CountArgvsWith("commit");
    // The file really is modified and could be committed. It is refused only because the result
    // still holds the "not modified" code of the call before; resetting the result in between
    // would let it through.
    EXPECT_FALSE(controller->CheckinFile(nullptr, Wc("sub/b.c"), nullptr, comment, false, false,
                                         &revisions, &times, &result));
    EXPECT_EQ(CountArgvsWith("commit"), commits);
    EXPECT_TRUE(m_boxes.Texts().empty());
}

TEST_F(CmdLineControllerTest, AnswersAboutFilesOfTheWorkingCopy) {
    auto controller = MakeCvs();
    CSCCIResult result;
    ASSERT_TRUE(controller->OpenProject(nullptr, &result));
    EXPECT_TRUE(controller->IsFileControlled(Wc("sub/b.c"), &result));
    EXPECT_FALSE(controller->IsFileControlled(Text("/elsewhere/b.c"), &result));
    EXPECT_FALSE(controller->IsFileCheckedOut(Wc("a.c"), &result));
    // Filled beforehand so that the empty text afterwards proves the call cleared it. The false
    // return says nothing about success, since the text is the answer.
    CNBString users("someone");
    EXPECT_FALSE(controller->FileCheckedOutBy(Wc("a.c"), &users, &result));
    EXPECT_TRUE(users.IsEmpty());

    CNBString local;
    controller->GetLocalPathFromProviderPath(Wc("sub/b.c"), &local);
    EXPECT_EQ(std::string(local.GetText()), m_wc + "/sub/b.c");
    // The file name is dropped: "sub/b.c" in the working copy gives its "sub" folder, whereas the
    // call before kept the whole path.
    controller->GetLocalCheckoutPath(Wc("sub/b.c"), &local);
    EXPECT_EQ(std::string(local.GetText()), m_wc + "/sub");

    // The same path serves as provider path and local path, because a cvs project path already is
    // a local one.
    EXPECT_FALSE(controller->IsFileDifferent(Wc("a.c"), Wc("a.c"), &result));
    WriteWholeFile(m_wc + "/a.c", "int a = 5;\n");
    EXPECT_TRUE(controller->IsFileDifferent(Wc("a.c"), Wc("a.c"), &result));
    // cvs cannot tell for a file it does not know: different, with the reason.
    WriteWholeFile(m_wc + "/new.c", "int n;\n");
    // Clears the code so that the one checked below can only come from the query about the unknown
    // file.
    result.Reset();
    EXPECT_TRUE(controller->IsFileDifferent(Wc("new.c"), Wc("new.c"), &result));
    EXPECT_NE(result.GetCode(), kSCCResultOk);

    // An empty project would be found in every file.
    controller->GetConfigurationController()->SetProjectName("");
    EXPECT_FALSE(controller->IsFileControlled(Wc("a.c"), &result));
}

TEST_F(CmdLineControllerTest, AttachListsTheProjectFoldersAndTheirFiles) {
    auto controller = MakeCvs();
    CSCCIResult result;
    ASSERT_TRUE(controller->OpenProject(nullptr, &result));
    QTreeWidget tree;
    controller->PopulateSourceDirectoryTreeForAttach(true, &tree, &result);
    EXPECT_EQ(result.GetCode(), kSCCResultOk);
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    // The configured folder's item reads back as that folder, in the form
    // the sheet stores.
    QTreeWidgetItem* top = tree.topLevelItem(0);
    EXPECT_EQ(top->text(0).toStdString(), m_wc + "/sub");
    CSourceTreeControllerBase* browser = controller->GetTreeController();
    // The two readings differ in purpose: BuildFullPath gives the folder without the trailing
    // separator, while GetCompletePathBranch has to equal the stored record so that the item can
    // be matched with the configuration.
    EXPECT_EQ(std::string(browser->BuildFullPath(&tree, top).GetText()), m_wc + "/sub");
    EXPECT_EQ(browser->GetCompletePathBranch(&tree, top), m_paths.GetAt(1)->GetProjectPath());

    QListWidget list;
    // The folder read back from the tree goes straight into the file query, as it does when
    // someone picks an item. Only b.c may appear, by bare name; a.c lies one level up.
    EXPECT_TRUE(controller->PopulateSourceFilesForAttach(
        &list, Text(browser->BuildFullPath(&tree, top).GetText()), &result));
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.item(0)->text().toStdString(), "b.c");

    EXPECT_FALSE(controller->PopulateSourceFilesForAttach(nullptr, Wc("sub"), &result));
    EXPECT_EQ(result.GetCode(), kSCCResultInvalidParameter);
    // Closing comes first so that the refresh asked for next has no open project to read from and
    // must report that.
    controller->CloseProject(&result);
    controller->PopulateSourceDirectoryTreeForAttach(true, &tree, &result);
    EXPECT_EQ(result.GetCode(), kSCCResultProjectNotOpen);
}

TEST_F(CmdLineControllerTest, HistoryShowsOneRowPerRevision) {
    // Committed before the controller opens, so the file has a second revision to show.
    ASSERT_TRUE(m_repo.CommitFile(m_wc, "a.c", "int a = 2;\n", "second")) << m_repo.Error();
    auto controller = MakeCvs();
    CSCCIResult result;
    ASSERT_TRUE(controller->OpenProject(nullptr, &result));
    CNBScriptedModalRunner runner;
    std::vector<std::string> rows;
    // The dialog runs modally inside DisplaySingleFileHistory, so this handler must be queued
    // before the call, copy the rows while the dialog exists and close it with reject.
    runner.Queue([&rows](QDialog& dialog) {
        auto* history = dynamic_cast<CSCCIHistoryDialog*>(&dialog);
        ASSERT_NE(history, nullptr);
        for (int32_t index = 0; index < history->GetEntryCount(); ++index) {
            const CSCCIHistoryEntry* entry = history->GetEntry(index);
            rows.push_back(std::string(entry->m_version.GetText()) + "|" +
                           entry->m_action.GetText() + "|" + entry->m_comment.GetText());
        }
        dialog.reject();
    });
    // Starts as true so that the check for false proves the call wrote it.
    bool changed = true;
    EXPECT_TRUE(controller->DisplaySingleFileHistory(nullptr, Wc("a.c"), &changed, &result));
    EXPECT_FALSE(changed);
    EXPECT_EQ(rows,
              (std::vector<std::string>{"1.2||second", "1.1||Initial revision", "1.1.1.1||start"}));
}

TEST_F(CmdLineControllerTest, UndoLeavingTheCopyPutsItBack) {
    auto controller = MakeCvs();
    CSCCIResult result;
    ASSERT_TRUE(controller->OpenProject(nullptr, &result));
    WriteWholeFile(m_wc + "/a.c", "mine\n");
    // cvs keeps no check-outs to undo; the copy moved aside comes back.
    EXPECT_FALSE(controller->UnCheckoutFile(nullptr, Wc("a.c"), 1, &result));
    // The copy went from a.c to a.nbpro_1 before the undo and back after it failed, so the text is
    // intact and no backup remains.
    EXPECT_EQ(ReadWholeFile(m_wc + "/a.c"), "mine\n");
    EXPECT_FALSE(PathExists(m_wc + "/a.nbpro_1"));
    // A missing copy: both renames fail quietly.
    EXPECT_FALSE(controller->UnCheckoutFile(nullptr, Wc("none.c"), 1, &result));
    EXPECT_FALSE(PathExists(m_wc + "/none.c"));
    EXPECT_FALSE(PathExists(m_wc + "/none.nbpro_1"));
    // The controller keeps the backup and local names in members between its two steps; this file,
    // handled by the previous call, must not be affected by the one for none.c.
    EXPECT_TRUE(PathExists(m_wc + "/a.c"));

    // A backup left by an earlier run is neither replaced nor put back: the
    // undo does not start and names the file.
    WriteWholeFile(m_wc + "/a.nbpro_1", "older\n");
    EXPECT_FALSE(controller->UnCheckoutFile(nullptr, Wc("a.c"), 1, &result));
    // The write failure comes from the existing backup name. Both files keep their own text, which
    // shows that neither rename took place.
    EXPECT_EQ(result.GetCode(), kSCCResultWriteFailed);
    EXPECT_EQ(std::string(result.GetFile().GetText()), m_wc + "/a.c");
    EXPECT_EQ(ReadWholeFile(m_wc + "/a.c"), "mine\n");
    EXPECT_EQ(ReadWholeFile(m_wc + "/a.nbpro_1"), "older\n");
}

// The person's login over the loopback pserver.
TEST_F(CmdLineControllerTest, OpensAPserverProjectWithTheStoredPasswordOnly) {
    ASSERT_TRUE(m_repo.StartPserver("alice", "s3cret")) << m_repo.Error();
    // This account's password has the form of the logon's placeholder on purpose: with an ordinary
    // one, the refusal below would also happen if the placeholder were sent.
    ASSERT_TRUE(m_repo.AddPserverUser("bob", "********")) << m_repo.Error();
    auto alice = MakeCvs(m_repo.PserverRoot("alice"), "alice", "s3cret");
    CSCCIResult result;
    EXPECT_TRUE(alice->OpenProject(nullptr, &result)) << result.GetMessage().GetText();
    CNBString revision;
    // A second command after the opening shows that the login holds for later calls too.
    EXPECT_TRUE(alice->GetToolWrapper()->GetFileRevision(Wc("a.c"), &revision));
    EXPECT_STREQ(revision.GetText(), "1.1");
    // Searches inside each argument, so a password embedded in a longer one, such as the
    // repository root, would be found as well. Command arguments can show up in process listings.
    for (const auto& argv : m_argvs) {
        for (const std::string& arg : argv) {
            EXPECT_EQ(arg.find("s3cret"), std::string::npos) << arg;
        }
    }

    // The logon's placeholder is no password: bob's login is refused.
    auto bob = MakeCvs(m_repo.PserverRoot("bob"), "bob", PasswordPlaceholder.GetText());
    EXPECT_FALSE(bob->OpenProject(nullptr, &result));
    EXPECT_EQ(result.GetCode(), kSCCResultInvalidPassword);
}

// SourceOffSite through the fake soscmd: the project opens on the server's
// project list, and the root's files are asked for as "$/".
TEST(CmdLineSosController, OpensOnTheProjectListAndListsTheRootAsDollarSlash) {
    CNBFakeSccToolHome home;
    ASSERT_TRUE(home.Ok());
    CNBFakeSccTool tool;
    ASSERT_TRUE(tool.Install(home.ToolFolder(), "soscmd"));
    CNBKeyStore machine = home.Machine();
    const std::string name =
        CSCCIConfiguration::ProviderNameFromKind(kSCCProviderSourceOffSite).GetText();
    ASSERT_TRUE(machine.SetText(kSCCInstalledProvidersKeyPath, name,
                                "Software\\SourceOffSite\\SourceOffSite"));
    ASSERT_TRUE(CNBFakeSccTool::RegisterSos(machine, home.ToolFolder()));
    CNBFakeSccTool::Reply tree;
    // The reply is chosen by this word in the call. The indented line places Proj below the root,
    // and this listing is what opening the project relies on.
    tree.m_strMatch = "GetProjectTree";
    tree.m_strOutput = "$/\n    Proj\n";
    tool.AddReply(tree);
    // No output is set, so the folder has no files; the query below must still count as a success.
    CNBFakeSccTool::Reply files;
    files.m_strMatch = "GetFileList";
    tool.AddReply(files);

    CUserDisplaySettings settings;
    settings.SetSccUserName("ann");
    settings.SetSccDatabasePath("Main");
    SCCIProjectPathRecordList paths;
    CSCCIMasterController_CmdLineApi controller;
    CSCCIConfiguration* configuration = controller.GetConfigurationController();
    ASSERT_TRUE(configuration->SetProviderKind(kSCCProviderSourceOffSite, true));
    configuration->SetProjectName("sos.example:8890");
    configuration->SetUserSettings(&settings);
    configuration->SetProjectPaths(&paths);
    CSCCIResult result;
    ASSERT_TRUE(controller.OpenProject(nullptr, &result)) << result.GetMessage().GetText();

    const CNBString root("$");
    CNBString local;
    controller.GetLocalPathFromProviderPath(&root, &local);
    // No working folder is known, so the project path itself comes back with a backslash added:
    // "$" becomes "$\". This is no usable local path, which matters for the undo further down.
    EXPECT_STREQ(local.GetText(), "$\\");

    QListWidget list;
    EXPECT_TRUE(controller.PopulateSourceFilesForAttach(&list, &root, &result));
    bool askedForRoot = false;
    for (const CNBFakeSccTool::Call& call : tool.ReadCalls()) {
        // Looks at neighbouring arguments, stopping one short of the end so that i + 1 stays
        // valid. The caller passed "$", so finding "$/" after "-project" shows the root was
        // rewritten for the tool.
        for (size_t i = 0; i + 1 < call.m_argv.size(); ++i) {
            askedForRoot =
                askedForRoot || (call.m_argv[i] == "-project" && call.m_argv[i + 1] == "$/" &&
                                 call.m_argv[2] == "GetFileList");
        }
    }
    EXPECT_TRUE(askedForRoot);

    // Without a working folder the project path is no local folder: from a
    // folder holding "$/Proj\a.c", the undo neither moves nor deletes it.
    NBTempFolder cwd;
    ASSERT_TRUE(cwd.Ok());
    ::mkdir(cwd.Path("$").c_str(), 0700);
    // On this platform a backslash is an ordinary character, so this is one file named "Proj\a.c"
    // inside the folder "$". A project path mistaken for a relative local path would hit exactly
    // this file.
    WriteWholeFile(cwd.Path("$/Proj\\a.c"), "mine\n");
    // The current folder belongs to the whole process, so it is remembered here and restored once
    // the undo calls are done.
    char before[4096];
    ASSERT_NE(::getcwd(before, sizeof before), nullptr);
    ASSERT_EQ(::chdir(cwd.Root().c_str()), 0);
    const CNBString file("$/Proj/a.c");
    CNBString folder("untouched");
    controller.GetLocalCheckoutPath(&file, &folder);
    EXPECT_TRUE(folder.IsEmpty());
    // Option 1 would move the local copy aside first. With no local folder it must stop there, and
    // the recorded calls confirm that the server was never asked for the undo.
    EXPECT_FALSE(controller.UnCheckoutFile(nullptr, &file, 1, &result));
    EXPECT_EQ(result.GetCode(), kSCCResultInvalidFilePath);
    for (const CNBFakeSccTool::Call& call : tool.ReadCalls()) {
        EXPECT_EQ(std::find(call.m_argv.begin(), call.m_argv.end(), "UndoCheckout"),
                  call.m_argv.end());
    }
    // Option 2 deletes local copies after the undo. The return value is not examined; what counts
    // is that the file is still there with its text.
    controller.UnCheckoutFile(nullptr, &file, 2, &result);
    ASSERT_EQ(::chdir(before), 0);
    EXPECT_EQ(ReadWholeFile(cwd.Path("$/Proj\\a.c")), "mine\n");

    // Without a database the project stays closed and soscmd is not asked.
    const size_t calls = tool.ReadCalls().size();
    // The first controller was given these same settings, so it is not used again after this
    // change.
    settings.SetSccDatabasePath("");
    CSCCIMasterController_CmdLineApi closed;
    closed.GetConfigurationController()->SetProviderKind(kSCCProviderSourceOffSite, true);
    closed.GetConfigurationController()->SetUserSettings(&settings);
    closed.GetConfigurationController()->SetProjectPaths(&paths);
    EXPECT_FALSE(closed.OpenProject(nullptr, &result));
    // An unchanged number of calls shows that the refusal came before soscmd was started.
    EXPECT_EQ(tool.ReadCalls().size(), calls);
}

}  // namespace nb_cmdline_controller_test
