/*
 * Drives CSCCIMasterController_SCCAPI against a test provider library that records its calls as
 * text and gives scripted answers, so a test can check both what the controller returns and what
 * it asked of the library. The fixture keeps the registry in a temporary folder, registers the
 * library under the name of the wanted provider kind and wires a controller to its own settings
 * and project paths. A test then scripts answers, opens the project, runs operations and compares
 * result codes, recorded calls, call counts and local files. Some Perforce tests add a fake p4
 * tool with its own replies and call log.
 */
#include "client/scc/provider/scc_api_controller.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QListWidget>
#include <QTreeWidget>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "client/scc/provider/scc_api_browse.h"
#include "client/scc/provider/scc_perforce_history.h"
#include "client/scc/scc_configuration.h"
#include "client/scc/scc_history_dialog.h"
#include "client/scc/scc_paths.h"
#include "client/scc/scc_project_tree.h"
#include "client/scc/scc_result.h"
#include "client/scc/scc_source_file_list.h"
#include "client/widgets/control_text.h"
#include "client/widgets/message_box_recorder.h"
#include "common/string_list.h"
#include "common/time/date_time.h"
#include "model/items/scc_file_record.h"
#include "model/users/display_settings.h"
#include "platform/registry/key_store.h"
#include "tests/support/fake_scc_tool.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_scc_provider.h"

namespace nb_scc_api_controller_test {

// Capability bit for SetCapabilities in the Perforce tests. With it set, a failing SccInitialize
// counts by itself and opening asks the p4 tool; without it, the Perforce error text decides and
// opening probes through SccHistory.
constexpr int32_t kPerforceOwnResult = 0x10000000;

// A file that cannot be opened gives an empty string rather than a failure, so comparing the
// result with a non-empty text also proves that the file exists.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces whatever the file held. The temporary stream is closed at the end of the statement, so
// the text is on disk before the next line runs. Missing parent folders are not created.
void WriteAll(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

// Looks at the owner's write bit alone. A path that stat cannot read answers false, so false means
// "writable or absent".
bool IsReadOnly(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && (info.st_mode & S_IWUSR) == 0;
}

class SccApiControllerTest : public ::testing::Test {
public:
    void SetUp() override {
        // A fatal failure here ends SetUp, and GoogleTest then skips the test body, so no test
        // runs without its folder.
        ASSERT_TRUE(m_folder.Ok());
        std::filesystem::create_directories(m_folder.Path("wc"));
        // Both hives are redirected before any controller exists, so registrations and lookups
        // meet in the temporary folder instead of the real settings of the machine. TearDown
        // removes the variables again, because they belong to the process and not to the fixture.
        setenv(kNBRegistryMachineEnv, m_folder.Path("machine").c_str(), 1);
        setenv(kNBRegistryUserEnv, m_folder.Path("user").c_str(), 1);
        // The message texts are reached through free functions and so outlive a controller.
        // Without this, an error text from an earlier test could decide the outcome of this one.
        NBResetProviderMessages();
        m_provider = std::make_unique<CNBTestSccProvider>(NB_TEST_SCC_PROVIDER);
        m_settings.SetSccUserName("alice");
        m_settings.SetSccPassword("secret");
        m_settings.SetSccDatabasePath("/db");
    }
    void TearDown() override {
        // The controller goes first, because destroying one with an open project still calls
        // SccCloseProject and SccUninitialize in the library.
        m_controller.reset();
        m_provider.reset();
        unsetenv(kNBRegistryMachineEnv);
        unsetenv(kNBRegistryUserEnv);
    }

    // A controller of the kind whose configuration names the library.
    CSCCIMasterController_SCCAPI& Make(int32_t kind, const char* library = NB_TEST_SCC_PROVIDER) {
        // The registry name follows from the kind, so the same test library can play StarTeam,
        // Perforce or any other kind. It is registered before the controller is configured, so
        // that a lookup made while configuring already finds the entry.
        const CNBString name = CSCCIConfiguration::ProviderNameFromKind(kind);
        EXPECT_TRUE(
            CNBTestSccProvider::Register(m_folder.Path("machine"), name.GetText(), library));
        // On a second Make without a reset, the new controller is built before the assignment
        // destroys the old one. Tests that count closing calls therefore reset m_controller
        // themselves.
        m_controller = std::make_unique<CSCCIMasterController_SCCAPI>();
        CSCCIConfiguration* configuration = m_controller->GetConfigurationController();
        EXPECT_TRUE(configuration->SetProviderKind(kind, true));
        // Settings and paths are passed by address. Tests rely on this when they change m_settings
        // or m_paths after Make and expect the next operation to see the change.
        configuration->SetUserSettings(&m_settings);
        configuration->SetProjectPaths(&m_paths);
        configuration->SetProjectName("$/Proj");
        return *m_controller;
    }
    // Tests call this straight after Make: OpenProject also initialises the provider when that has
    // not been done yet. The result may be null when only the answer matters.
    bool Open(CSCCIResult* result = nullptr) { return m_controller->OpenProject(nullptr, result); }
    // Adds to the list that the configuration was given by address, so a path added while a
    // project is open counts from the next operation on.
    void AddProjectPath(const char* path) {
        auto record = std::make_unique<SCCIProjectPathRecord>();
        record->SetProjectPath(path);
        m_paths.AddRecord(std::move(record));
    }
    // A working file whose provider path is its own path.
    std::string WorkFile(const char* name, const char* text) {
        // An existing file of that name is overwritten, which lets a loop restore the starting
        // text for each case.
        const std::string path = m_folder.Path(std::string("wc/") + name);
        WriteAll(path, text);
        return path;
    }

    // Declared first and so destroyed last: the registry folders, working files and fake tools of
    // the tests lie below it.
    NBTempFolder m_folder;
    // Tool wrappers that find no tool say so in a box.
    CNBMessageBoxRecorder m_boxes;
    std::unique_ptr<CNBTestSccProvider> m_provider;
    std::unique_ptr<CSCCIMasterController_SCCAPI> m_controller;
    // Settings and paths are declared after the controller that points to them, so the implicit
    // destructor would destroy them before it. The reset in TearDown ends the controller while
    // both still exist.
    CUserDisplaySettings m_settings;
    SCCIProjectPathRecordList m_paths;
};

// ---- initialisation and opening

TEST_F(SccApiControllerTest, OpeningHandsEachKindItsConfiguredTexts) {
    // The database path "/db" lands in a different place for each kind: in aux for StarTeam, in
    // local for Perforce and in both for ClearCase. User, project and flags are the same for all
    // three.
    struct Case {
        int32_t kind;
        const char* call;
    } cases[] = {
        {kSCCProviderStarTeam,
         "context=set window=null user=alice project=$/Proj local= aux=/db "
         "comment=(null) textout=set flags=2"},
        {kSCCProviderClearCase,
         "context=set window=null user=alice project=$/Proj local=/db "
         "aux=/db comment=(null) textout=set flags=2"},
        {kSCCProviderPerforce,
         "context=set window=null user=alice project=$/Proj local=/db aux= "
         "comment=(null) textout=set flags=2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Clears the calls recorded for the previous kind, so that the counts of 1 below speak of
        // this case alone.
        m_provider->Reset();
        Make(c.kind);
        CSCCIResult result;
        EXPECT_TRUE(Open(&result));
        EXPECT_TRUE(m_controller->IsInitialized());
        EXPECT_TRUE(m_controller->IsProjectOpen());
        EXPECT_EQ(result.GetCode(), kSCCResultConnectionSucceeded);
        EXPECT_EQ(result.GetMessage(), "Connection succeeded!");
        EXPECT_EQ(m_provider->LastCall("SccOpenProject"), c.call);
        EXPECT_EQ(m_controller->GetTreeController()->GetRootPath(), "$/Proj");
        // Only Perforce asks whether the opened project answers.
        EXPECT_EQ(m_provider->CallCount("SccHistory"), c.kind == kSCCProviderPerforce ? 1 : 0);
        // Destruction is the step under test here. Nobody called CloseProject or
        // UninitializeProvider, yet the library must see one closing call and one uninitialising
        // call.
        m_controller.reset();
        EXPECT_EQ(m_provider->CallCount("SccCloseProject"), 1);
        EXPECT_EQ(m_provider->CallCount("SccUninitialize"), 1);
    }
}

TEST_F(SccApiControllerTest, OpeningFailsWithTheReasonAndCallsNothingItNeedNot) {
    // openCalls tells how far opening got. With 0 the controller gave up before SccOpenProject;
    // with 1 the library was asked, and either its answer or a later step made the opening fail.
    struct Case {
        const char* name;
        int32_t kind;
        const char* library;
        std::function<void(SccApiControllerTest&)> setUp;
        int32_t expectedKind;
        int32_t openCalls;
        const char* message;
    } cases[] = {
        {"provider refuses the login", kSCCProviderStarTeam, NB_TEST_SCC_PROVIDER,
         [](SccApiControllerTest& t) { t.m_provider->SetAnswer("SccOpenProject", -21); },
         kSCCResultInvalidUserName, 1, "Unable to log into SCC provider"},
        {"RCS without a project database", kSCCProviderRCS, NB_TEST_SCC_PROVIDER,
         [](SccApiControllerTest& t) { t.m_settings.SetSccDatabasePath(""); },
         kSCCResultProjectNotOpen, 0, "SCC project has not been successfully opened"},
        {"user name over 31 bytes", kSCCProviderStarTeam, NB_TEST_SCC_PROVIDER,
         [](SccApiControllerTest& t) { t.m_settings.SetSccUserName(std::string(32, 'u').c_str()); },
         kSCCResultInvalidParameter, 0, "Parameter in SCC method call is invalid"},
        {"database path over 260 bytes", kSCCProviderStarTeam, NB_TEST_SCC_PROVIDER,
         [](SccApiControllerTest& t) {
             // 261 characters are one more than the 260 in the case name, just as 32 are one more
             // than 31 in the case before. Both are refused as invalid parameters before the
             // library sees them, hence openCalls 0.
             t.m_settings.SetSccDatabasePath(std::string(261, 'd').c_str());
         },
         kSCCResultInvalidParameter, 0, "Parameter in SCC method call is invalid"},
        {"Perforce error while probing", kSCCProviderPerforce, NB_TEST_SCC_PROVIDER,
         [](SccApiControllerTest& t) {
             // No failing answer is scripted for SccOpenProject in this case. The text written
             // during the SccHistory probe that follows turns the opening into a failure, and it
             // becomes the result message unchanged.
             t.m_provider->SetTextOut("SccHistory",
                                      "P4 Error: Perforce password (P4PASSWD) invalid or unset.");
         },
         kSCCResultPerforceError, 1, "P4 Error: Perforce password (P4PASSWD) invalid or unset."},
        {"Perforce provider without history", kSCCProviderPerforce, NB_TEST_SCC_PROVIDER_NOHISTORY,
         [](SccApiControllerTest&) {}, kSCCResultUnknownFailure, 1,
         "Unknown failure while using the source code provider."},
        {"PVCS project list unreadable", kSCCProviderPVCS, NB_TEST_SCC_PROVIDER,
         [](SccApiControllerTest&) {}, kSCCResultProjectNotOpen, 1,
         "SCC project has not been successfully opened"},
        {"not initialised", kSCCProviderStarTeam, NB_TEST_SCC_PROVIDER,
         [](SccApiControllerTest& t) { t.m_provider->SetAnswer("SccInitialize", -8); },
         kSCCResultNotInitialized, 0, "SCC provider has not been successfully initialized"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_provider->Reset();
        // Earlier cases leave an overlong user name or an empty or overlong database path in
        // m_settings. Without these two lines, later cases would fail for that reason instead of
        // their own.
        m_settings.SetSccUserName("alice");
        m_settings.SetSccDatabasePath("/db");
        // Calls are counted in the library that the case loads. For the variant without history
        // that is not the one behind m_provider, whose counters would stay at 0.
        CNBTestSccProvider variant(c.library);
        Make(c.kind, c.library);
        // Runs after Make and before Open, so a case can change settings or script answers that
        // the opening itself will meet.
        c.setUp(*this);
        CSCCIResult result;
        EXPECT_FALSE(Open(&result));
        // Holds also for the cases with openCalls 1: a project that the library was asked to open
        // does not count as open when a later step fails.
        EXPECT_FALSE(m_controller->IsProjectOpen());
        EXPECT_EQ(result.GetCode(), c.expectedKind);
        EXPECT_EQ(result.GetMessage(), c.message);
        EXPECT_EQ(variant.CallCount("SccOpenProject"), c.openCalls);
        m_controller.reset();
    }
}

TEST_F(SccApiControllerTest, APerforceErrorForAFileNotOnTheClientStillOpens) {
    Make(kSCCProviderPerforce);
    // The probe asks for the history of a file named "blank". A complaint that this file is not on
    // the client still shows that Perforce answered, so it does not stop the opening, unlike the
    // password error in the table above.
    m_provider->SetTextOut("SccHistory", "P4 Error: blank - file(s) not on client.");
    CSCCIResult result;
    EXPECT_TRUE(Open(&result));
    EXPECT_EQ(result.GetCode(), kSCCResultConnectionSucceeded);
    EXPECT_EQ(m_provider->LastCall("SccHistory"),
              "context=set window=null files=blank flags=0 options=null");
    // The tolerated text is cleared as well. Left in place, it could be taken for the error of the
    // next Perforce operation, since the controller reads its errors from here.
    EXPECT_EQ(LastPerforceError(), "");
}

TEST_F(SccApiControllerTest, AnotherKindWithoutHistoryOpensWithoutTheProbe) {
    // This is the library with which a Perforce project fails to open in the table above. StarTeam
    // makes no history probe, so the missing entry point does not matter to it.
    CNBTestSccProvider variant(NB_TEST_SCC_PROVIDER_NOHISTORY);
    Make(kSCCProviderStarTeam, NB_TEST_SCC_PROVIDER_NOHISTORY);
    EXPECT_TRUE(Open());
    EXPECT_EQ(variant.CallCount("SccOpenProject"), 1);
}

TEST_F(SccApiControllerTest, PerforceWithItsOwnResultsAsksTheToolInsteadOfProbing) {
    CNBFakeSccTool p4;
    ASSERT_TRUE(p4.Install(m_folder.Path("p4bin"), "p4"));
    {
        // The inner block ends the key store before a controller reads the same hive.
        CNBKeyStore machine(NBRegHive::kMachine, m_folder.Path("machine"));
        ASSERT_TRUE(CNBFakeSccTool::RegisterPerforce(machine, p4.GetFolder()));
    }
    struct Case {
        int exitCode;
        const char* error;
        bool opened;
    } cases[] = {{0, "", true}, {1, "Perforce client error:\n\tConnect to server failed\n", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exitCode);
        m_provider->Reset();
        // Has to come after Reset and before Open, because this bit decides whether the opening
        // probes through SccHistory or runs the tool.
        m_provider->SetCapabilities(kPerforceOwnResult);
        p4.ClearReplies();
        p4.ClearCalls();
        CNBFakeSccTool::Reply clients;
        // The reply is chosen by the command "clients". Exit code 0 with one client line lets the
        // project open; exit code 1 with an error text and no output makes the opening fail.
        clients.m_strMatch = "clients";
        clients.m_strOutput = c.opened ? "Client ws 2003/01/01 root /ws 'Created by joe. '\n" : "";
        clients.m_strError = c.error;
        clients.m_nExitCode = c.exitCode;
        p4.AddReply(clients);
        Make(kSCCProviderPerforce);
        CSCCIResult result;
        EXPECT_EQ(Open(&result), c.opened);
        EXPECT_EQ(m_provider->CallCount("SccHistory"), 0);
        bool askedClients = false;
        for (const CNBFakeSccTool::Call& call : p4.ReadCalls()) {
            // Only the last argument is compared, so options that the controller puts before the
            // command do not matter. The size check skips a call that has no arguments besides the
            // program.
            askedClients =
                askedClients || (call.m_argv.size() > 1 && call.m_argv.back() == "clients");
        }
        EXPECT_TRUE(askedClients);
        if (!c.opened) {
            // The test only asks for some failure code here and leaves open which one.
            EXPECT_NE(result.GetCode(), 0);
        }
        m_controller.reset();
    }
}

TEST_F(SccApiControllerTest, PerforceGetsAndChangelistsGoThroughTheTool) {
    CNBFakeSccTool p4;
    ASSERT_TRUE(p4.Install(m_folder.Path("p4bin"), "p4"));
    {
        CNBKeyStore machine(NBRegHive::kMachine, m_folder.Path("machine"));
        ASSERT_TRUE(CNBFakeSccTool::RegisterPerforce(machine, p4.GetFolder()));
    }
    CNBFakeSccTool::Reply sync;
    // The -f in the expected command matters: the controller asks for a forced sync, and a plain
    // "sync //depot/a.c" would not match this reply.
    sync.m_strMatch = "sync -f //depot/a.c";
    sync.m_strOutput = "//depot/a.c#3 - refreshing /ws/a.c\n";
    p4.AddReply(sync);
    CNBFakeSccTool::Reply opened;
    opened.m_strMatch = "fstat //depot/a.c";
    opened.m_strOutput = "... depotFile //depot/a.c\n... change default\n";
    p4.AddReply(opened);
    CNBFakeSccTool::Reply numbered;
    numbered.m_strMatch = "fstat //depot/b.c";
    numbered.m_strOutput = "... depotFile //depot/b.c\n... change 42\n";
    p4.AddReply(numbered);
    Make(kSCCProviderPerforce);
    ASSERT_TRUE(Open());

    const std::string local = WorkFile("a.c", "x");
    // The copy starts read-only, so the check after the get proves that the wish for a writable
    // file was carried out and that the file was not simply writable all along.
    NBSetLocalFileReadOnly(local.c_str(), true);
    const CNBString a("//depot/a.c");
    const CNBString b("//depot/b.c");
    const CNBString folder(m_folder.Path("wc").c_str());
    CSCCIResult result;
    // A depot path does not say where the local copy lies, so the folder is given beside it:
    // "//depot/a.c" with the folder "wc" stands for the local file wc/a.c.
    EXPECT_TRUE(m_controller->GetFile(nullptr, &a, &folder, true, &result));
    EXPECT_FALSE(IsReadOnly(local));
    // The library is not asked to get Perforce files.
    EXPECT_EQ(m_provider->CallCount("SccGet"), 0);
    // The answer comes from the change line of the fstat replies: "change default" gives true for
    // a.c, and "change 42" gives false for b.c.
    EXPECT_TRUE(m_controller->IsInDefaultChangelist(&a));
    EXPECT_FALSE(m_controller->IsInDefaultChangelist(&b));
    bool synced = false;
    for (const CNBFakeSccTool::Call& call : p4.ReadCalls()) {
        // Checks the arguments from the end: in "sync -f //depot/a.c" the word sync is third from
        // last. The size check comes first to keep that index in range, and it also demands
        // something before the command.
        synced =
            synced || (call.m_argv.size() >= 4 && call.m_argv[call.m_argv.size() - 3] == "sync" &&
                       call.m_argv.back() == "//depot/a.c");
    }
    EXPECT_TRUE(synced);
}

TEST_F(SccApiControllerTest, InitialisingNeedsACompleteConfigurationAndAnswersOnce) {
    Make(kSCCProviderStarTeam);
    // Without user settings the start is refused before the library is asked, which the count of 0
    // below confirms. Giving the settings back is enough to start the same controller.
    m_controller->GetConfigurationController()->SetUserSettings(nullptr);
    CSCCIResult result;
    EXPECT_FALSE(m_controller->InitializeProvider(&result));
    EXPECT_EQ(result.GetCode(), kSCCResultNotInitialized);
    EXPECT_EQ(m_provider->CallCount("SccInitialize"), 0);

    m_controller->GetConfigurationController()->SetUserSettings(&m_settings);
    EXPECT_TRUE(m_controller->InitializeProvider(&result));
    // A second start answers true and reports no failure beside it.
    CSCCIResult again;
    // A separate result object is used, so that the code checked next cannot be left over from the
    // first start.
    EXPECT_TRUE(m_controller->InitializeProvider(&again));
    EXPECT_EQ(again.GetCode(), kSCCResultOk);
    EXPECT_EQ(m_provider->CallCount("SccInitialize"), 1);
    EXPECT_TRUE(m_controller->UninitializeProvider(nullptr));
    EXPECT_FALSE(m_controller->IsInitialized());
}

TEST_F(SccApiControllerTest, TheLibraryLoadedIsTheOneTheMachineHiveNamesNow) {
    Make(kSCCProviderStarTeam);
    const CNBString configured = m_controller->GetConfigurationController()->GetProviderDLLPath();
    EXPECT_EQ(configured, NB_TEST_SCC_PROVIDER);
    // The same provider name now leads to another library, although the controller was configured
    // with the first one. Had the controller kept the path read earlier, it would have loaded the
    // good library and started.
    ASSERT_TRUE(CNBTestSccProvider::Register(
        m_folder.Path("machine"), "StarTeam Source Code Control", NB_TEST_SCC_PROVIDER_NOINIT));
    CSCCIResult result;
    EXPECT_FALSE(m_controller->InitializeProvider(&result));
    EXPECT_EQ(result.GetCode(), kSCCResultEntryPointMissing);

    // With the whole provider list gone, the failure changes from a missing entry point to a
    // library that was not loaded. The explanation is found in the file text of the result, not in
    // its message.
    CNBKeyStore(NBRegHive::kMachine, m_folder.Path("machine"))
        .DeleteKey("Software\\SourceCodeControlProvider\\InstalledSCCProviders");
    EXPECT_FALSE(m_controller->InitializeProvider(&result));
    EXPECT_EQ(result.GetCode(), kSCCResultDllNotLoaded);
    EXPECT_EQ(result.GetFile(), "No provider library is registered for this provider.");
    // Both failed starts ended without touching the library that was registered first.
    EXPECT_EQ(m_provider->CallCount("SccInitialize"), 0);
}

TEST_F(SccApiControllerTest, PerforceWithoutItsOwnResultsCountsOnlyErrorTexts) {
    // SccInitialize answers -8 in all three cases. Without the capability bit and without an error
    // text the start still succeeds; with a text it fails with that text as message; with the bit
    // the -8 itself is enough to fail.
    struct Case {
        int32_t capabilities;
        const char* text;
        bool initialised;
    } cases[] = {
        {0, nullptr, true},
        {0, "P4 Error: Connect to server failed.", false},
        {kPerforceOwnResult, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capabilities);
        m_provider->Reset();
        m_provider->SetAnswer("SccInitialize", -8);
        m_provider->SetCapabilities(c.capabilities);
        // Must come before the text is set: it removes what the previous case left, so the third
        // case is sure to fail without any text.
        NBResetProviderMessages();
        if (c.text != nullptr) {
            // LastPerforceError returns a reference, so the test writes the text straight into the
            // place the controller reads.
            LastPerforceError() = c.text;
        }
        Make(kSCCProviderPerforce);
        CSCCIResult result;
        EXPECT_EQ(m_controller->InitializeProvider(&result), c.initialised);
        EXPECT_EQ(m_controller->HasPerforceCapability(), c.capabilities != 0);
        if (c.text != nullptr) {
            EXPECT_EQ(result.GetCode(), kSCCResultPerforceError);
            EXPECT_EQ(result.GetMessage(), c.text);
        }
        m_controller.reset();
    }
}

TEST_F(SccApiControllerTest, CommentLengthsFollowTheKind) {
    // The limits follow from the configured kind alone, so no project is opened here. The kinds
    // cannot share one pair: RCS and StarTeam agree on 63 for check-out, yet differ with 4095 and
    // 253 for check-in.
    const struct {
        int32_t kind;
        int32_t checkout;
        int32_t checkin;
    } cases[] = {{kSCCProviderPerforce, 0, 1024},
                 {kSCCProviderPVCS, 0, 65535},
                 {kSCCProviderRCS, 63, 4095},
                 {kSCCProviderStarTeam, 63, 253},
                 {kSCCProviderClearCase, 0, 1024}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        Make(c.kind);
        EXPECT_EQ(m_controller->GetCheckoutCommentLength(), c.checkout);
        EXPECT_EQ(m_controller->GetCheckinCommentLength(), c.checkin);
    }
}

TEST_F(SccApiControllerTest, BrowsingForAProjectReturnsTheProvidersTexts) {
    Make(kSCCProviderClearCase);
    m_provider->SetBrowseAnswer("bob", "\\view\\proj", "/views/proj", "aux");
    CNBString user;
    // The scripted answer has no password, and the old text must not survive as if it had come
    // from the provider. The controller has to empty this output.
    CNBString password("stale");
    CNBString project;
    CNBString local;
    CNBString aux;
    CSCCIResult result;
    // Browsing needs an initialised provider but not an open project: the same call fails here and
    // succeeds once InitializeProvider has run.
    EXPECT_FALSE(m_controller->PromptUserForProjectData(nullptr, &user, &password, &project, &local,
                                                        &aux, &result));
    EXPECT_EQ(result.GetCode(), kSCCResultNotInitialized);
    ASSERT_TRUE(m_controller->InitializeProvider(nullptr));
    EXPECT_TRUE(m_controller->PromptUserForProjectData(nullptr, &user, &password, &project, &local,
                                                       &aux, &result));
    // The name sent is "alice" from the settings, although the output text was empty. Only after
    // the call does the output hold "bob", the provider's choice.
    EXPECT_EQ(m_provider->LastCall("SccGetProjPath"),
              "context=set window=null user=alice allowChange=1");
    EXPECT_EQ(user, "bob");
    EXPECT_EQ(password, "");
    EXPECT_EQ(project, "\\view\\proj");
    EXPECT_EQ(local, "/views/proj");
    EXPECT_EQ(aux, "aux");
    EXPECT_TRUE(m_controller->IsProjectChosen());
}

// ---- files through the provider

TEST_F(SccApiControllerTest, GetHandsTheLocalPathAndLeavesTheReadOnlyStateAsAsked) {
    Make(kSCCProviderStarTeam);
    const std::string file = WorkFile("a.c", "old");
    const CNBString path(file.c_str());
    CSCCIResult result;
    // The file exists, but no project is open yet, so the get is refused before the library is
    // called. This attempt is therefore missing from the count at the end.
    EXPECT_FALSE(m_controller->GetFile(nullptr, &path, nullptr, false, &result));
    EXPECT_EQ(result.GetCode(), kSCCResultProjectNotOpen);
    ASSERT_TRUE(Open());

    EXPECT_TRUE(m_controller->GetFile(nullptr, &path, nullptr, false, &result));
    EXPECT_EQ(m_provider->LastCall("SccGet"),
              "context=set window=null files=" + file + " flags=0 options=null");
    // WorkFile leaves a writable file, so the read-only state seen here was set during the get.
    // The next get asks for a writable copy and clears it again.
    EXPECT_TRUE(IsReadOnly(file));

    // The options obtained here stay with the controller: the next SccGet carries "options=set"
    // where the one before had "options=null".
    ASSERT_TRUE(m_controller->GetCommandOptions(nullptr, kSCCCommandGet));
    EXPECT_TRUE(m_controller->GetFile(nullptr, &path, nullptr, true, &result));
    EXPECT_EQ(m_provider->LastCall("SccGet"),
              "context=set window=null files=" + file + " flags=0 options=set");
    EXPECT_FALSE(IsReadOnly(file));

    // A failed get gives a writable copy its state back.
    m_provider->SetAnswer("SccGet", -11);
    EXPECT_FALSE(m_controller->GetFile(nullptr, &path, nullptr, false, &result));
    EXPECT_EQ(result.GetCode(), kSCCResultFileNotInProvider);
    EXPECT_FALSE(IsReadOnly(file));

    CNBStringList none;
    // An empty list succeeds without a call. The count of 3 covers the two gets that worked and
    // the one that was refused with -11.
    EXPECT_TRUE(m_controller->GetFiles(nullptr, &none, nullptr, false, &result));
    EXPECT_EQ(m_provider->CallCount("SccGet"), 3);
}

TEST_F(SccApiControllerTest, AFileNameThatLeavesItsFolderIsRefusedWithoutACall) {
    Make(kSCCProviderStarTeam);
    ASSERT_TRUE(Open());
    // The last part of each path is "..", "." or empty, so none of them names a file. Get and
    // check-out both refuse them before the library is reached.
    for (const std::string& name :
         {m_folder.Path("wc/.."), m_folder.Path("wc/."), m_folder.Path("wc/")}) {
        SCOPED_TRACE(name);
        const CNBString path(name.c_str());
        CSCCIResult result;
        EXPECT_FALSE(m_controller->GetFile(nullptr, &path, nullptr, false, &result));
        EXPECT_EQ(result.GetCode(), kSCCResultInvalidFilePath);
        EXPECT_EQ(result.GetMessage(), "The file path was invalid.");
        EXPECT_FALSE(m_controller->CheckoutFile(nullptr, &path, nullptr, nullptr, 0, 0, &result));
        EXPECT_EQ(result.GetCode(), kSCCResultInvalidFilePath);
    }
    EXPECT_EQ(m_provider->CallCount("SccGet"), 0);
    EXPECT_EQ(m_provider->CallCount("SccCheckout"), 0);
}

TEST_F(SccApiControllerTest, CheckOutPassesTheCommentAndGivesBackTheStateOnFailure) {
    Make(kSCCProviderStarTeam);
    ASSERT_TRUE(Open());
    const std::string file = WorkFile("a.c", "x");
    const CNBString path(file.c_str());
    // Quotes, a percent sign, an ampersand and a trailing backslash have to arrive unchanged, so
    // the comment must neither be used as a format nor be escaped on its way.
    const CNBString comment("he said \"50%\" & left\\");
    CSCCIResult result;
    EXPECT_TRUE(m_controller->CheckoutFile(nullptr, &path, nullptr, &comment, 0, 0, &result));
    EXPECT_EQ(m_provider->LastCall("SccCheckout"),
              "context=set window=null files=" + file +
                  " comment=he said \"50%\" & left\\ flags=0 options=null");
    m_provider->SetAnswer("SccCheckout", -7);
    // The successful check-out before may have changed the mode, so the file is made writable
    // explicitly. The failed check-out then has a known state to give back.
    NBSetLocalFileReadOnly(file.c_str(), false);
    EXPECT_FALSE(m_controller->CheckoutFile(nullptr, &path, nullptr, &comment, 0, 0, &result));
    EXPECT_EQ(result.GetCode(), kSCCResultCheckedOutExclusively);
    EXPECT_FALSE(IsReadOnly(file));
}

TEST_F(SccApiControllerTest, CheckInAsksWhetherTheFileChangedWhereTheProviderCanTell) {
    const std::string file = WorkFile("a.c", "x");
    const CNBString path(file.c_str());
    // An SccDiff answer of 0 means unchanged and stops the check-in, while 6 lets it go on.
    // ClearCase and Perforce files are checked in without asking.
    struct Case {
        int32_t kind;
        int32_t diffAnswer;
        bool checkedIn;
        int32_t diffCalls;
    } cases[] = {
        {kSCCProviderStarTeam, 0, false, 1},
        {kSCCProviderStarTeam, 6, true, 1},
        {kSCCProviderClearCase, 0, true, 0},
        {kSCCProviderPerforce, 0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        m_provider->Reset();
        // Set for every kind, so that the missing SccDiff calls for ClearCase and Perforce follow
        // from the kind and not from the capability.
        m_provider->SetCapabilities(0x4);
        m_provider->SetAnswer("SccDiff", c.diffAnswer);
        Make(c.kind);
        ASSERT_TRUE(Open());
        CNBStringList revisions;
        CHVDateTimeList times;
        CSCCIResult result;
        // The two flags, true and false here, lead to "flags=4096" in the recorded call. The list
        // test below passes them the other way round and gets "flags=0" and local files that are
        // gone.
        EXPECT_EQ(m_controller->CheckinFile(nullptr, &path, nullptr, nullptr, true, false,
                                            &revisions, &times, &result),
                  c.checkedIn);
        EXPECT_EQ(m_provider->CallCount("SccDiff"), c.diffCalls);
        if (c.checkedIn) {
            // The two spaces after "comment=" are meant: a null comment reaches the library as a
            // single space, not as a null or an empty text.
            EXPECT_EQ(m_provider->LastCall("SccCheckin"), "context=set window=null files=" + file +
                                                              " comment=  flags=4096 options=null");
            // A successful check-in adds one revision and one time for the file. A refused one
            // adds no revision, as the other branch checks.
            EXPECT_EQ(revisions.GetCount(), 1u);
            ASSERT_EQ(times.GetCount(), 1u);
            EXPECT_TRUE(times.GetAt(1)->IsSet());
        } else {
            EXPECT_EQ(m_provider->CallCount("SccCheckin"), 0);
            EXPECT_EQ(result.GetCode(), kSCCResultFileNotModified);
            EXPECT_EQ(result.GetMessage(), "File has not been modified");
            EXPECT_EQ(revisions.GetCount(), 0u);
        }
        m_controller.reset();
    }
}

TEST_F(SccApiControllerTest, CheckingInAListIsOneCallAndRecordsEveryFile) {
    Make(kSCCProviderStarTeam);
    ASSERT_TRUE(Open());
    const std::string a = WorkFile("a.c", "a");
    const std::string b = WorkFile("b.c", "b");
    CNBStringList files;
    files.AddText(a.c_str());
    files.AddText(b.c_str());
    CNBStringList revisions;
    // The lists are filled afresh: with this entry left in, the count below would be 3 instead of
    // 2.
    revisions.AddText("stale");
    CHVDateTimeList times;
    const CNBString comment("fix");
    CSCCIResult result;
    EXPECT_TRUE(m_controller->CheckinFiles(nullptr, &files, nullptr, &comment, false, true,
                                           &revisions, &times, &result));
    EXPECT_EQ(m_provider->CallCount("SccCheckin"), 1);
    EXPECT_EQ(m_provider->LastCall("SccCheckin"),
              "context=set window=null files=" + a + "|" + b + " comment=fix flags=0 options=null");
    EXPECT_EQ(revisions.GetCount(), 2u);
    EXPECT_EQ(times.GetCount(), 2u);
    EXPECT_FALSE(std::filesystem::exists(a));
    EXPECT_FALSE(std::filesystem::exists(b));
}

TEST_F(SccApiControllerTest, UndoKeepsReplacesOrDeletesTheLocalCopy) {
    // The options read from the table as 0 replace, 1 leave and 2 delete. A negative answer fails
    // and keeps "mine", while the positive 2 counts as done, so its delete is carried out.
    struct Case {
        const char* name;
        int32_t option;
        int32_t answer;
        int32_t capabilities;
        bool succeeded;
        const char* left;  // null: the file is gone
    } cases[] = {
        {"replace", 0, 0, 0, true, "repository"},
        {"leave", 1, 0, 0, true, "mine"},
        {"delete", 2, 0, 0, true, nullptr},
        {"replace refused", 0, -4, 0, false, "mine"},
        {"delete refused", 2, -7, 0, false, "mine"},
        {"still checked out", 0, 0, 0x80, false, "mine"},
        {"already undone", 2, 2, 0, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_provider->Reset();
        m_provider->SetAnswer("SccUncheckout", c.answer);
        m_provider->SetCapabilities(c.capabilities);
        // The library writes this text into the file when it is asked to undo. That makes its copy
        // distinguishable from "mine", even where the local text has to be put back afterwards.
        m_provider->SetFileContent("SccUncheckout", "repository");
        const std::string file = WorkFile("a.c", "mine");
        // The status stays 0x1003 even after the undo. Only the case with capability 0x80 lets the
        // controller see this: SccUncheckout answered 0, but the file still counts as checked out,
        // so the undo fails and "mine" stays.
        m_provider->SetStatus(file.c_str(), 0x1003);
        Make(kSCCProviderStarTeam);
        ASSERT_TRUE(Open());
        const CNBString path(file.c_str());
        CSCCIResult result;
        EXPECT_EQ(m_controller->UnCheckoutFile(nullptr, &path, c.option, &result), c.succeeded);
        if (c.left == nullptr) {
            EXPECT_FALSE(std::filesystem::exists(file));
        } else {
            EXPECT_EQ(ReadAll(file), c.left);
        }
        // The copy set aside must be gone in every case, whether it was moved back or dropped.
        EXPECT_FALSE(std::filesystem::exists(file + ".nbpro_1"));
        m_controller.reset();
        // Removing a file that is already gone is no error, so this also suits the cases that
        // delete it.
        std::filesystem::remove(file);
    }
}

TEST_F(SccApiControllerTest, UndoOfAListMovesEachCopyAsideByItsPosition) {
    Make(kSCCProviderStarTeam);
    ASSERT_TRUE(Open());
    const std::string a = WorkFile("a.c", "mine a");
    const std::string b = WorkFile("b.c", "mine b");
    CNBStringList files;
    files.AddText(a.c_str());
    files.AddText(b.c_str());
    files.AddText(m_folder.Path("wc/missing.c").c_str());
    // Only the preparing step is run here, so the backups can be looked at before the undo
    // consumes them.
    EXPECT_TRUE(m_controller->HandlePreUnCheckoutOptions(nullptr, &files, 1, nullptr, ""));
    const CNBStringList& backups = m_controller->GetBackups();
    // Backups and files are matched by position, counted from 1, so b.c as second file becomes
    // b.c.nbpro_2. The missing third file still takes an entry; without it, later positions would
    // shift.
    ASSERT_EQ(backups.GetCount(), 3u);
    EXPECT_EQ(*backups.GetAt(1), (a + ".nbpro_1").c_str());
    EXPECT_EQ(*backups.GetAt(2), (b + ".nbpro_2").c_str());
    // A copy that is not there has no backup.
    EXPECT_EQ(*backups.GetAt(3), "");
    EXPECT_EQ(ReadAll(a + ".nbpro_1"), "mine a");
    // The copy was moved and not duplicated, so the provider finds no local file in its way.
    EXPECT_FALSE(std::filesystem::exists(a));

    // A list counts "not checked out" as done.
    m_provider->SetAnswer("SccUncheckout", -4);
    m_provider->SetFileContent("SccUncheckout", "repository");
    files.DeleteAll();
    files.AddText(a.c_str());
    files.AddText(b.c_str());
    // Only the preparing step ran, so nothing has put the files back. The full undo below needs
    // them in place and the backup names free.
    std::filesystem::rename(a + ".nbpro_1", a);
    std::filesystem::rename(b + ".nbpro_2", b);
    CSCCIResult result;
    EXPECT_TRUE(m_controller->UnCheckoutFiles(nullptr, &files, 1, &result));
    EXPECT_EQ(m_provider->CallCount("SccUncheckout"), 1);
    // The library wrote "repository" and answered -4, yet option 1 asks for the local copies to be
    // left, so the moved texts return. For a single file the same answer is a failure.
    EXPECT_EQ(ReadAll(a), "mine a");
    EXPECT_EQ(ReadAll(b), "mine b");
}

TEST_F(SccApiControllerTest, UndoOfAListNeverLosesACopyItDidNotSetAside) {
    // The missing file comes first, so a.c has position 2 and b.c position 3. In the first case,
    // putting a copy back by a wrong position would mix up or lose the texts.
    struct Case {
        const char* name;
        bool earlierBackup;  // "a.c.nbpro_2" left by another run
        int32_t calls;
        bool succeeded;
        int32_t code;
    } cases[] = {
        {"missing first, leave after a rewrite", false, 1, true, kSCCResultOk},
        {"earlier backup", true, 0, false, kSCCResultWriteFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_provider->Reset();
        m_provider->SetAnswer("SccUncheckout", 0);
        m_provider->SetFileContent("SccUncheckout", "repository");
        Make(kSCCProviderStarTeam);
        ASSERT_TRUE(Open());
        const std::string a = WorkFile("a.c", "mine a");
        const std::string b = WorkFile("b.c", "mine b");
        std::filesystem::remove(a + ".nbpro_2");
        if (c.earlierBackup) {
            // This is the very name that a.c needs for its own backup. Overwriting it would
            // destroy the older copy, so the whole undo stops with no call to the library, and the
            // result names a.c as the file.
            WriteAll(a + ".nbpro_2", "older");
        }
        CNBStringList files;
        files.AddText(m_folder.Path("wc/missing.c").c_str());
        files.AddText(a.c_str());
        files.AddText(b.c_str());
        CSCCIResult result;
        EXPECT_EQ(m_controller->UnCheckoutFiles(nullptr, &files, 1, &result), c.succeeded);
        EXPECT_EQ(m_provider->CallCount("SccUncheckout"), c.calls);
        EXPECT_EQ(ReadAll(a), "mine a");
        EXPECT_EQ(ReadAll(b), "mine b");
        // b.c comes after the file that fails, and still it must not be left moved aside.
        EXPECT_FALSE(std::filesystem::exists(b + ".nbpro_3"));
        if (c.earlierBackup) {
            EXPECT_EQ(ReadAll(a + ".nbpro_2"), "older");
            EXPECT_EQ(result.GetCode(), c.code);
            EXPECT_EQ(std::string(result.GetFile().GetText()), a);
        }
        m_controller.reset();
    }

    // A folder that is not absolute is refused before the provider is asked.
    m_provider->Reset();
    Make(kSCCProviderStarTeam);
    ASSERT_TRUE(Open());
    CNBStringList relative;
    relative.AddText("wc/a.c");
    CSCCIResult result;
    EXPECT_FALSE(m_controller->UnCheckoutFiles(nullptr, &relative, 1, &result));
    EXPECT_EQ(result.GetCode(), kSCCResultInvalidFilePath);
    EXPECT_EQ(m_provider->CallCount("SccUncheckout"), 0);
}

TEST_F(SccApiControllerTest, ProviderTextsDecideSomeOutcomes) {
    const std::string file = WorkFile("a.c", "x");
    const CNBString path(file.c_str());
    CSCCIResult result;

    // A dynamic ClearCase view cannot be updated.
    Make(kSCCProviderClearCase);
    ASSERT_TRUE(Open());
    // Set after the opening, so that only the get meets the text. The result code then comes from
    // this text, as no failing answer is scripted for SccGet.
    m_provider->SetTextOut("SccGet", "The Get operation is available only in snapshot views.");
    m_controller->GetFile(nullptr, &path, nullptr, false, &result);
    EXPECT_EQ(result.GetCode(), kSCCResultSnapshotViewOnly);
    EXPECT_EQ(result.GetMessage(),
              "The Update operation is available only in snapshot views.  You are using a dynamic "
              "view.  Therefore, the Update command is not applicable.\n");
    // The text is used up once it has become a result, so it cannot colour the next operation.
    EXPECT_EQ(LastProviderMessage(), "");
    m_controller.reset();

    // Perforce: a missing local file is no error, any other error text is.
    const struct {
        const char* text;
        bool succeeded;
    } cases[] = {{"P4 Error: The system cannot find the file specified.", true},
                 {"P4 Error: //depot/a.c - locked by bob.", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        m_provider->Reset();
        Make(kSCCProviderPerforce);
        ASSERT_TRUE(Open());
        // Has to follow Open and belongs to SccCheckout alone. Both texts begin with "P4 Error:",
        // so the prefix does not decide; the rest of the text does.
        m_provider->SetTextOut("SccCheckout", c.text);
        CSCCIResult checkout;
        EXPECT_EQ(m_controller->CheckoutFile(nullptr, &path, nullptr, nullptr, 0, 0, &checkout),
                  c.succeeded);
        if (!c.succeeded) {
            EXPECT_EQ(checkout.GetCode(), kSCCResultPerforceError);
            EXPECT_EQ(checkout.GetMessage(), c.text);
        }
        m_controller.reset();
    }
}

// ---- status

TEST_F(SccApiControllerTest, StatusQuestionsReadTheProvidersStatusWord) {
    const std::string file = m_folder.Path("wc/a.c");
    const CNBString path(file.c_str());
    // For StarTeam, 0x1 is controlled but not out, 0x5 is out to somebody else, 0x3 is out to the
    // current user and 0x1009 is out to them exclusively. For Perforce, 0x41 is not controlled and
    // 0x61 is, although both contain 0x1.
    struct Case {
        int32_t kind;
        int32_t status;
        bool controlled;
        bool out;
        bool mine;
        bool exclusive;
        const char* user;
    } cases[] = {
        {kSCCProviderStarTeam, 0x1, true, false, false, false, ""},
        {kSCCProviderStarTeam, 0x5, true, true, false, false, "another user"},
        {kSCCProviderStarTeam, 0x1009, true, true, true, true, "current user"},
        {kSCCProviderStarTeam, 0x3, true, true, true, false, "current user"},
        {kSCCProviderPerforce, 0x41, false, false, false, false, ""},
        {kSCCProviderPerforce, 0x61, true, false, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        m_provider->Reset();
        m_provider->SetCapabilities(0x80);
        m_provider->SetStatus(file.c_str(), c.status);
        Make(c.kind);
        ASSERT_TRUE(Open());
        CSCCIResult result;
        EXPECT_EQ(m_controller->IsFileControlled(&path, &result), c.controlled);
        EXPECT_EQ(result.GetCode(), 0);
        EXPECT_EQ(m_controller->IsFileCheckedOut(&path, &result), c.out);
        EXPECT_EQ(m_controller->IsFileCheckedOutByMe(&path, &result), c.mine);
        EXPECT_EQ(m_controller->IsFileCheckedOutExclusively(&path, &result), c.exclusive);
        CNBString user("stale");
        // The question succeeds even when nobody has the file. The old text must then be emptied,
        // which is why the output starts as "stale".
        EXPECT_TRUE(m_controller->FileCheckedOutBy(&path, &user, &result));
        EXPECT_EQ(user, c.user);
        CNBString folder("stale");
        m_controller->GetLocalCheckoutPath(&path, &folder);
        // The folder is the file's directory without its name, and it is given only for a
        // controlled file that the current user has out. The temporary behind c_str() lives until
        // the end of this statement, so the comparison may use it.
        EXPECT_EQ(folder, c.controlled && c.mine ? m_folder.Path("wc").c_str() : "");
        m_controller.reset();
    }
}

TEST_F(SccApiControllerTest, WithoutTheStatusCapabilityQuestionsAnswerFalseWithTheReason) {
    Make(kSCCProviderStarTeam);
    const CNBString path(m_folder.Path("wc/a.c").c_str());
    CSCCIResult result;
    EXPECT_FALSE(m_controller->IsFileControlled(&path, &result));
    EXPECT_EQ(result.GetCode(), 0);  // no project: nothing asked
    ASSERT_TRUE(Open());
    // The same question as before, now with a project open: the answer is still false, but the
    // reason changes from none to "not supported". The module text tells which question failed.
    EXPECT_FALSE(m_controller->IsFileControlled(&path, &result));
    EXPECT_EQ(result.GetCode(), kSCCResultNotSupported);
    EXPECT_EQ(result.GetModule(), "SCCIController::IsFileControlled");
    EXPECT_EQ(m_provider->CallCount("SccQueryInfo"), 0);
    // Unknown status: the file counts as different.
    EXPECT_TRUE(m_controller->IsFileDifferent(&path, &path, &result));
}

TEST_F(SccApiControllerTest, TheStatusCacheAsksOnceForAllPerforceFiles) {
    Make(kSCCProviderPerforce);
    // The library is started by Open, so setting the capability after Make is still early enough.
    m_provider->SetCapabilities(0x80);
    m_provider->SetStatus("//depot/a.c", 0x1003);
    m_provider->SetStatus("//depot/b.c", 0x5);
    ASSERT_TRUE(Open());
    CNBStringList files;
    files.AddText("//depot/a.c");
    files.AddText("//depot/b.c");
    // Outside BeginStatusCache and EndStatusCache the request does nothing and does not reach the
    // library.
    m_controller->CacheStatusForEvents(files, true);
    EXPECT_EQ(m_provider->CallCount("SccQueryInfo"), 0);  // the cache is off

    m_controller->BeginStatusCache();
    m_controller->CacheStatusForEvents(files, true);
    EXPECT_EQ(m_provider->CallCount("SccQueryInfo"), 1);
    EXPECT_EQ(m_provider->LastCall("SccQueryInfo"), "context=set files=//depot/a.c|//depot/b.c");
    const CNBString a("//depot/a.c");
    const CNBString b("//depot/b.c");
    CNBString user;
    // From here on the answers come from the cache: 0x1003 gives "current user" and 0x5 "another
    // user", and after three questions the library has still been asked only once.
    EXPECT_TRUE(m_controller->FileCheckedOutBy(&a, &user, nullptr));
    EXPECT_EQ(user, "current user");
    EXPECT_TRUE(m_controller->FileCheckedOutBy(&b, &user, nullptr));
    EXPECT_EQ(user, "another user");
    EXPECT_TRUE(m_controller->IsFileCheckedOutByMe(&a, nullptr));
    EXPECT_EQ(m_provider->CallCount("SccQueryInfo"), 1);

    // An issue's file records are asked for the same way, without user texts.
    SCCFileList records;
    auto record = std::make_unique<SCCFileRecord>();
    record->SetFileName("//depot/a.c");
    records.AddFile(std::move(record));
    // Caching again asks the library again, now for this one file, and replaces what was known
    // about it. With false as second argument the question still succeeds, but the user text is
    // empty.
    m_controller->CacheStatusForFiles(records, false);
    EXPECT_EQ(m_provider->CallCount("SccQueryInfo"), 2);
    EXPECT_EQ(m_provider->LastCall("SccQueryInfo"), "context=set files=//depot/a.c");
    EXPECT_TRUE(m_controller->FileCheckedOutBy(&a, &user, nullptr));
    EXPECT_EQ(user, "");
    m_controller->EndStatusCache();
    EXPECT_EQ(m_controller->GetCachedFileCount(), 0u);
}

// ---- history

TEST_F(SccApiControllerTest, HistoryNeedsTheCapabilityAndTellsWhetherFilesChanged) {
    Make(kSCCProviderStarTeam);
    ASSERT_TRUE(Open());
    const CNBString path("$/Proj/a.c");
    bool changed = true;
    CSCCIResult result;
    EXPECT_FALSE(m_controller->DisplaySingleFileHistory(nullptr, &path, &changed, &result));
    EXPECT_EQ(result.GetCode(), kSCCResultNotSupported);
    EXPECT_EQ(m_provider->CallCount("SccHistory"), 0);

    // The capability is followed by a new controller, so that the provider is started again with
    // the bit set.
    m_provider->SetCapabilities(0x8);
    m_controller.reset();
    Make(kSCCProviderStarTeam);
    ASSERT_TRUE(Open());
    const CNBString empty;
    EXPECT_FALSE(m_controller->DisplaySingleFileHistory(nullptr, &empty, &changed, &result));
    EXPECT_EQ(result.GetCode(), kSCCResultInvalidParameter);
    m_provider->SetAnswer("SccHistory", 5);
    // The answer 5 is a success that also says files have changed. The check of changed counts
    // because the refused calls before did not need to set it.
    EXPECT_TRUE(m_controller->DisplaySingleFileHistory(nullptr, &path, &changed, &result));
    EXPECT_TRUE(changed);
    EXPECT_EQ(m_provider->LastCall("SccHistory"),
              "context=set window=null files=$/Proj/a.c flags=0 options=null");
}

TEST_F(SccApiControllerTest, APerforceHistoryErrorIsShownAsItsMessage) {
    struct Case {
        const char* text;
        const char* shown;
    } cases[] = {
        {"P4 Error: a.c - file(s) not on client.",
         "The file cannot be found locally. Cannot retrieve the file's history, until it exists "
         "locally"},
        {"P4 Error: no permission.", "Error encountered while trying to retrieve file history."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        m_provider->Reset();
        m_provider->SetCapabilities(0x8);
        Make(kSCCProviderPerforce);
        ASSERT_TRUE(Open());
        // Set after Open, because the opening of a Perforce project probes SccHistory too and
        // would meet this text.
        m_provider->SetTextOut("SccHistory", c.text);
        // A recorder of its own for each case, so that the comparison below sees just the one box
        // of this case.
        CNBMessageBoxRecorder boxes;
        const CNBString path("//depot/a.c");
        bool changed = false;
        // Returns true although Perforce reported an error: the user has been told in a box. A
        // file that is not on the client gets its own explanation, other errors the general one.
        EXPECT_TRUE(m_controller->DisplaySingleFileHistory(nullptr, &path, &changed, nullptr));
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{c.shown});
        m_controller.reset();
    }
}

TEST_F(SccApiControllerTest, APerforceHistoryShowsOneRowPerEntry) {
    m_provider->SetCapabilities(0x8);
    Make(kSCCProviderPerforce);
    ASSERT_TRUE(Open());
    m_provider->SetTextOut("SccHistory",
                           "//depot/a.c\n"
                           "... #2 change 12 edit on 2003/01/02 by joe@ws (text) 'fix '\n"
                           "... #1 change 10 add on 2003/01/01 by ann@ws (text) 'first '\n");
    CNBScriptedModalRunner runner;
    std::vector<std::string> seen;
    // Queued before the history is asked for, since the dialog is modal and the runner has to act
    // in place of the user. The rows are copied out while the dialog exists, and reject() ends it
    // so that the call can return.
    runner.Queue([&seen](QDialog& dialog) {
        // The cast is unchecked and relies on the history dialog being the only one this call
        // opens.
        auto& history = static_cast<CSCCIHistoryDialog&>(dialog);
        for (int32_t i = 0; i < history.GetEntryCount(); ++i) {
            const CSCCIHistoryEntry* entry = history.GetEntry(i);
            seen.push_back(std::string(entry->m_version.GetText()) + " " + entry->m_user.GetText() +
                           " " + entry->m_action.GetText() + " " + entry->m_comment.GetText());
        }
        dialog.reject();
    });
    const CNBString path("//depot/a.c");
    bool changed = true;
    EXPECT_TRUE(m_controller->DisplaySingleFileHistory(nullptr, &path, &changed, nullptr));
    // Starts as true, so false here proves that the output was written: looking at a Perforce
    // history does not change files.
    EXPECT_FALSE(changed);
    EXPECT_EQ(runner.Titles(), std::vector<std::string>{"File History: //depot/a.c"});
    EXPECT_EQ(seen, (std::vector<std::string>{"2 joe@ws edit fix", "1 ann@ws add first"}));
}

TEST(PerforceHistoryTest, EachEntryGivesOneRow) {
    // The comments are the hard part. The first contains a quote itself, and only the last one
    // ends it, so 'fix it 'now' gives fix it 'now. The second runs over two lines and keeps its
    // line break, but loses the space before the closing quote.
    const CNBString text(
        "//depot/src/a.c\n"
        "... #3 change 31 edit on 2003/02/01 by joe@ws1 (text) 'fix it 'now'\n"
        "... #2 change 12 integrate on 2003/01/02 by ann@ws2 (text) 'merge\n"
        "second line '\n"
        "... #1 change 10 add on 2003/01/01 by joe@ws1 (text) 'first '\n");
    CNBString title;
    std::vector<CSCCPerforceHistoryRow> rows;
    NBParsePerforceHistory(text, &title, &rows);
    EXPECT_EQ(title, "//depot/src/a.c");
    ASSERT_EQ(rows.size(), 3u);
    CHVDateTime first;
    // The expected date goes through FormatDate instead of being written out, so the test does not
    // depend on the date format in use.
    ASSERT_TRUE(first.SetDateTime(2003, 2, 1, 0, 0, 0));
    CNBString firstDate;
    first.FormatDate(firstDate);
    const struct {
        const char* revision;
        const char* user;
        const char* action;
        const char* comment;
    } expected[] = {{"3", "joe@ws1", "edit", "fix it 'now"},
                    {"2", "ann@ws2", "integrate", "merge\nsecond line"},
                    {"1", "joe@ws1", "add", "first"}};
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].revision, expected[i].revision);
        EXPECT_EQ(rows[i].user, expected[i].user);
        EXPECT_EQ(rows[i].action, expected[i].action);
        EXPECT_EQ(rows[i].comment, expected[i].comment);
    }
    EXPECT_EQ(rows[0].date, firstDate);

    // Emptied by hand, so the check below shows that a text with only a title line adds no row.
    rows.clear();
    NBParsePerforceHistory(CNBString("//depot/new.c\n"), &title, &rows);
    EXPECT_TRUE(rows.empty());
}

// ---- listing and browsing

TEST_F(SccApiControllerTest, AListingTakesOnlyTheNamesTheProviderAdds) {
    Make(kSCCProviderStarTeam);
    m_provider->AddListName("proj\\src\\a.c", 1);
    m_provider->AddListName("proj\\old.c", 0);
    m_provider->AddListName("proj\\src\\b.c", 1);
    CSCCIResult result;
    // Without the listing capability the request is refused. The scripted names stay with the
    // library and serve the second controller below.
    EXPECT_FALSE(m_controller->PopulateSCCArchiveData(false, &result));
    EXPECT_EQ(result.GetCode(), kSCCResultNotSupported);

    m_controller.reset();
    m_provider->SetCapabilities(0x2000000);
    Make(kSCCProviderStarTeam);
    ASSERT_TRUE(Open());
    EXPECT_TRUE(m_controller->PopulateSCCArchiveData(false, &result));
    EXPECT_EQ(m_provider->LastCall("SccPopulateList"),
              "context=set command=0 names= callerData=null statuses=null flags=1");
    // Three names were scripted, but proj\old.c came with 0 and is left out.
    EXPECT_EQ(m_controller->GetFileList()->GetCount(), 2u);
    // The target of the callback is shared by the whole process. It is cleared after the call, so
    // a late callback cannot write into this controller's list.
    EXPECT_EQ(NBGetPopulateListTarget(), nullptr);
    // Filled once until a refresh is asked for.
    EXPECT_TRUE(m_controller->PopulateSCCArchiveData(false, &result));
    EXPECT_EQ(m_provider->CallCount("SccPopulateList"), 1);

    QListWidget list;
    // The listing holds whole paths; the folder selects the files, and the list shows their names
    // alone.
    const CNBString folder("proj\\src");
    EXPECT_TRUE(m_controller->PopulateSourceFilesForAttach(&list, &folder, &result));
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.item(0)->text(), "a.c");
    EXPECT_EQ(list.item(1)->text(), "b.c");
    const CNBString empty;
    EXPECT_FALSE(m_controller->PopulateSourceFilesForAttach(&list, &empty, &result));
    EXPECT_EQ(result.GetCode(), kSCCResultInvalidParameter);

    // A failed listing leaves the list empty.
    m_provider->SetAnswer("SccPopulateList", -26);
    // The refresh drops the two names known before, and the failed call does not bring them back.
    EXPECT_FALSE(m_controller->PopulateSCCArchiveData(true, &result));
    EXPECT_EQ(result.GetCode(), kSCCResultInsufficientRights);
    EXPECT_EQ(m_controller->GetFileList()->GetCount(), 0u);
}

TEST_F(SccApiControllerTest, TheAttachTreeNeedsConfiguredProjectPaths) {
    m_provider->SetCapabilities(0x2000000);
    m_provider->AddListName("proj\\src\\a.c", 1);
    Make(kSCCProviderStarTeam);
    QTreeWidget tree;
    CSCCIResult result;
    // The checks come in order: first an open project, then a tree to fill, then configured paths.
    // Each call below gets one step further than the one before.
    m_controller->PopulateSourceDirectoryTreeForAttach(false, &tree, &result);
    EXPECT_EQ(result.GetCode(), kSCCResultProjectNotOpen);
    ASSERT_TRUE(Open());
    m_controller->PopulateSourceDirectoryTreeForAttach(false, nullptr, &result);
    EXPECT_EQ(result.GetCode(), kSCCResultInvalidParameter);

    (new QTreeWidgetItem(&tree))->setText(0, "stale");
    // The tree is emptied even though the call fails, so entries of an earlier listing cannot be
    // mistaken for current ones.
    m_controller->PopulateSourceDirectoryTreeForAttach(false, &tree, &result);
    EXPECT_EQ(result.GetCode(), kSCCResultNoProjectPaths);
    EXPECT_EQ(tree.topLevelItemCount(), 0);

    AddProjectPath("proj\\src");
    m_controller->PopulateSourceDirectoryTreeForAttach(false, &tree, &result);
    // The result object still held the error of the previous call, so 0 shows that a success
    // clears it.
    EXPECT_EQ(result.GetCode(), 0);
    EXPECT_GT(tree.topLevelItemCount(), 0);
}

TEST_F(SccApiControllerTest, AnRcsProjectWithAnEmptyListingStillShowsItsDatabase) {
    m_settings.SetSccDatabasePath("/rcs/proj");
    // The configured path differs from the database path only by its trailing backslash. No names
    // are scripted, and the tree still gets one top item, shown without that backslash.
    AddProjectPath("/rcs/proj\\");
    Make(kSCCProviderRCS);
    ASSERT_TRUE(Open());
    QTreeWidget tree;
    CSCCIResult result;
    m_controller->PopulateSourceDirectoryTreeForAttach(false, &tree, &result);
    EXPECT_EQ(result.GetCode(), 0);
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    EXPECT_EQ(tree.topLevelItem(0)->text(0), "/rcs/proj");
}

TEST_F(SccApiControllerTest, AClearCaseViewListsOnlyFilesOfControlledFolders) {
    const std::string view = m_folder.Path("view");
    std::filesystem::create_directories(view + "/sub");
    std::filesystem::create_directories(view + "/other");
    WriteAll(view + "/a.c", "a");
    WriteAll(view + "/sub/b.c", "b");
    WriteAll(view + "/other/c.c", "c");
    m_settings.SetSccDatabasePath(view.c_str());
    m_provider->SetCapabilities(0x80);
    // Only "sub" is given a status, so b.c is listed and c.c in "other" is not. The file a.c in
    // the view's own folder is listed although no status was scripted for that folder. No names
    // are scripted either, so they come from the folders on disk.
    m_provider->SetStatus((view + "/sub").c_str(), 0x1);
    Make(kSCCProviderClearCase);
    ASSERT_TRUE(Open());
    CSCCIResult result;
    EXPECT_TRUE(m_controller->PopulateSCCArchiveData(false, &result));
    std::vector<std::string> names;
    const CSCCSourceFileList* files = m_controller->GetFileList();
    // These lists count from 1, so the last index equals the count.
    for (ArrayIndexT i = 1; i <= files->GetCount(); ++i) {
        names.push_back(files->GetAt(i)->m_name.GetText());
    }
    // The order in which folders are read is not fixed, so the names are sorted before they are
    // compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.c", "b.c"}));

    // Closing a ClearCase project forgets its listing.
    EXPECT_TRUE(m_controller->IsFileListPopulated());
    EXPECT_TRUE(m_controller->CloseProject(&result));
    EXPECT_FALSE(m_controller->IsFileListPopulated());
}

TEST(PopulateListCallbackTest, AddsOnlyWhileATargetIsSet) {
    CSCCSourceFileList files;
    NBSetPopulateListTarget(nullptr);
    // With no target the name is dropped, but the answer is still 1, the same as for a name that
    // was added.
    EXPECT_EQ(PopulateListAddFile(nullptr, 1, 0, "a.c"), 1);
    NBSetPopulateListTarget(&files);
    // Of the three names offered while the target is set, only this one is added, and it is stored
    // without its folder as b.c. A 0 as second argument or a null name adds nothing.
    EXPECT_EQ(PopulateListAddFile(nullptr, 1, 0, "x\\b.c"), 1);
    EXPECT_EQ(PopulateListAddFile(nullptr, 0, 0, "x\\c.c"), 1);
    EXPECT_EQ(PopulateListAddFile(nullptr, 1, 0, nullptr), 1);
    // The target is a plain pointer to a local list, so it has to be cleared before that list goes
    // out of scope.
    NBSetPopulateListTarget(nullptr);
    ASSERT_EQ(files.GetCount(), 1u);
    EXPECT_EQ(files.GetAt(1)->m_name, "b.c");
}

}  // namespace nb_scc_api_controller_test
