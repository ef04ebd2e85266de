/*
 * Drives the controller through whole sessions against a scripted provider library and compares
 * results, list contents, files on disk and the exact calls the library recorded. The fixture
 * writes the provider's registration into a registry kept in a temporary folder, and the
 * controller finds and loads the library from there. The test holds its own handle on that
 * library, sets its answers before acting and reads the call counts and last arguments afterwards.
 * Capabilities have to be scripted before the project is opened, and after a reset they have to be
 * set again. Tests that expect a refusal also check that the provider's call count did not move,
 * since a false return alone would not show that.
 */
#include "client/scc/provider/hv_scc_controller.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QComboBox>
#include <QListWidget>
#include <QTreeWidget>
#include <fstream>
#include <sstream>
#include <string>

#include "client/scc/provider/hv_scc_project_name.h"
#include "client/scc/provider/scc_provider_entry_points.h"
#include "client/scc/scc_configuration.h"
#include "client/scc/scc_result.h"
#include "client/widgets/message_box_recorder.h"
#include "common/string_list.h"
#include "common/time/date_time.h"
#include "model/items/scc_file_record.h"
#include "model/users/display_settings.h"
#include "platform/registry/key_store.h"
#include "tests/support/temp_folder.h"

namespace hv_scc_controller_test {
namespace {

// Key in the machine hive that holds the library's path; the list of installed providers refers to
// it by this text.
constexpr char kProviderKey[] = "Software\\Brasswick\\SCCI";
// Three parts joined by "::": server with port, branch and repository. Expected texts below depend
// on them: splitting gives "main" and "/src", and building a text for another branch reuses
// "scm.test:7300".
constexpr char kProject[] = "scm.test:7300::main::/src";
// Capabilities: diff, history, query info, populate list.
constexpr int32_t kAllCapabilities = 0x4 | 0x8 | 0x80 | 0x2000000;

// The scripted provider's setters, reached through a handle of the test's
// own, which keeps the library (and its script) loaded between sessions.
class Provider {
public:
    // A further dlopen of a library that is already loaded gives the same instance, so what is
    // scripted through this handle is what the controller's session meets. RTLD_NOW resolves the
    // symbols here, so a library with unresolved ones shows up in Ok() and not in the middle of a
    // test.
    explicit Provider(const char* path) : m_handle(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {}
    ~Provider() {
        if (m_handle != nullptr) {
            dlclose(m_handle);
        }
    }
    bool Ok() const { return m_handle != nullptr; }
    template <typename Fn>
    Fn Get(const char* name) const {
        // The caller supplies the function type and the compiler cannot check it against the
        // library, so each signature below has to match the exported setter exactly. A name the
        // library does not export yields null, and calling that ends the run.
        return reinterpret_cast<Fn>(dlsym(m_handle, name));
    }
    // There are two scripts to clear, the general one and the Brasswick one. Capabilities go with
    // them: callers set them again right after a reset.
    void Reset() {
        Get<void (*)()>("NBTestScc_Reset")();
        Get<void (*)()>("NBTestScc_ResetBrasswick")();
    }
    void Answer(const char* entry, int32_t code) {
        Get<void (*)(const char*, int32_t)>("NBTestScc_SetAnswer")(entry, code);
    }
    // The text is what the provider says during that entry's call. The tests see it come back as a
    // failure's detail or, for a check-in, as the source of the new version.
    void TextOut(const char* entry, const char* text) {
        Get<void (*)(const char*, const char*)>("NBTestScc_SetTextOut")(entry, text);
    }
    void FileContent(const char* entry, const char* content) {
        Get<void (*)(const char*, const char*)>("NBTestScc_SetFileContent")(entry, content);
    }
    void Capabilities(int32_t mask) { Get<void (*)(int32_t)>("NBTestScc_SetCapabilities")(mask); }
    void CommentLengths(int32_t a, int32_t b) {
        Get<void (*)(int32_t, int32_t)>("NBTestScc_SetCommentLengths")(a, b);
    }
    void Status(const char* file, int32_t status) {
        Get<void (*)(const char*, int32_t)>("NBTestScc_SetStatus")(file, status);
    }
    // The add flag matters to the file listing only: with flag 0 a name still appears among
    // branches, but is left out of a folder's files.
    void ListName(const char* name, int32_t addFlag) {
        Get<void (*)(const char*, int32_t)>("NBTestScc_AddListName")(name, addFlag);
    }
    void Browse(const char* user, const char* project, const char* local, const char* aux) {
        Get<void (*)(const char*, const char*, const char*, const char*)>(
            "NBTestScc_SetBrowseAnswer")(user, project, local, aux);
    }
    void User(const char* file, const char* user) {
        Get<void (*)(const char*, const char*)>("NBTestScc_SetCheckoutUser")(file, user);
    }
    void WorkingDir(const char* key, const char* folder) {
        Get<void (*)(const char*, const char*)>("NBTestScc_SetWorkingDir")(key, folder);
    }
    int32_t Count(const char* entry) {
        return Get<int32_t (*)(const char*)>("NBTestScc_CallCount")(entry);
    }
    // Gives the recorded arguments as one line of "name=value" parts. Copying them into a string
    // keeps the text apart from whatever the library records next. Pointers are recorded only as
    // "set" or "null", so the whole line can be compared.
    std::string Last(const char* entry) {
        return Get<const char* (*)(const char*)>("NBTestScc_LastCall")(entry);
    }

private:
    // Owned by this object and closed in its destructor; the fixture keeps one instance per test
    // and does not copy it.
    void* m_handle;
};

// Tells a missing file from an empty one. Opening a missing file puts the stream in a failed
// state, which gives "<missing>"; reading an empty one through its buffer leaves the stream good
// and gives "".
std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return in ? text.str() : "<missing>";
}

// Replaces earlier content. The stream is a temporary, so it is flushed and closed at the end of
// the statement and the next line already finds the text on disk.
void Write(const std::string& path, const char* text) {
    std::ofstream(path) << text;
}

// Reads the owner's write bit and does not try to open the file, because an account with full
// rights could write to a read-only file and hide the difference. A missing file counts as not
// writable.
bool Writable(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && (info.st_mode & S_IWUSR) != 0;
}

// CNBStringList counts from 1, so the loop runs up to and including GetCount(). Entries "main" and
// "dev" give "main|dev"; an empty list gives "".
std::string Strings(const CNBStringList& list) {
    std::string joined;
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        joined += (i > 1 ? "|" : "") + std::string(list.GetAt(i)->GetText());
    }
    return joined;
}

// Each test gets a new fixture and so its own folder, registry and settings. Settings and paths
// are handed to controllers by address; the controllers are locals of the test body and are gone
// before these members are.
class HVControllerTest : public ::testing::Test {
protected:
    HVControllerTest()
        : m_machineEnv(kNBRegistryMachineEnv, m_folder.Path("machine")),
          m_userEnv(kNBRegistryUserEnv, m_folder.Path("user")),
          m_provider(NB_TEST_BRASSWICK_PROVIDER) {}

    // The handle is checked first because everything after it goes through that library, and the
    // fatal assertion keeps the test body from running without it. The last provider message is
    // reset because it is held statically and could carry over from an earlier test.
    void SetUp() override {
        ASSERT_TRUE(m_provider.Ok()) << dlerror();
        m_provider.Reset();
        m_provider.Capabilities(kAllCapabilities);
        CSCCIMasterController_HVSccApi::ResetLastHVProviderMessage();
        InstallProvider(NB_TEST_BRASSWICK_PROVIDER);
        m_settings.SetSccUserName("ann");
        m_settings.SetSccPassword("s3cret");
        m_settings.SetSccDatabasePath("brasswick-db");
        // The one project path record, in the branch and repository form. The attach tree test
        // finds it again as the top item "main::/src".
        auto path = std::make_unique<SCCIProjectPathRecord>();
        path->SetProjectPath("main::/src");
        m_paths.Append(std::move(path));
        m_wc = m_folder.Path("wc");
        mkdir(m_wc.c_str(), 0700);
    }

    // Registration takes two steps: the provider's name leads to kProviderKey, and that key holds
    // the library's path. Calling it again replaces the path, which is how a test swaps in another
    // library before it makes a controller.
    void InstallProvider(const char* library) {
        CNBKeyStore machine(NBRegHive::kMachine);
        ASSERT_TRUE(
            machine.SetText(kSCCInstalledProvidersKeyPath, "Brasswick SCM SCCI", kProviderKey));
        ASSERT_TRUE(machine.SetText(kProviderKey, kSCCServerPathValue, library));
    }

    // A controller configured for the scripted provider.
    std::unique_ptr<CSCCIMasterController_HVSccApi> Make() {
        auto controller = std::make_unique<CSCCIMasterController_HVSccApi>();
        CSCCIConfiguration* configuration = controller->GetConfigurationController();
        // EXPECT and not ASSERT, because gtest's fatal assertions return without a value and
        // cannot be used in a function that returns a pointer.
        EXPECT_TRUE(configuration->SetProviderKind(kSCCProviderBrasswick, true));
        configuration->SetProjectName(kProject);
        configuration->SetUserSettings(&m_settings);
        configuration->SetProjectPaths(&m_paths);
        return controller;
    }

    // Opening also starts the provider, so no separate InitializeProvider call is needed. Whatever
    // the start or the opening should meet, capabilities above all, has to be scripted before
    // this.
    std::unique_ptr<CSCCIMasterController_HVSccApi> Open() {
        auto controller = Make();
        CSCCIResult result;
        EXPECT_TRUE(controller->OpenProject(nullptr, &result)) << result.GetMessage().GetText();
        return controller;
    }

    // Declared before the two environment guards because their initialisers take paths inside it;
    // members are built in the order they are declared and destroyed in reverse.
    NBTempFolder m_folder;
    NBScopedEnv m_machineEnv;
    NBScopedEnv m_userEnv;
    Provider m_provider;
    CUserDisplaySettings m_settings;
    SCCIProjectPathRecordList m_paths;
    std::string m_wc;
};

TEST_F(HVControllerTest, InitializeNamesTheCallerAndKeepsTheProvidersMasks) {
    m_provider.CommentLengths(0x3F, 0x1C0);
    auto controller = Make();
    CSCCIResult result;
    ASSERT_TRUE(controller->InitializeProvider(&result));
    EXPECT_EQ(result.GetCode(), kSCCResultOk);
    EXPECT_EQ(m_provider.Last("SccInitialize"), "caller=Halvorn NimbraPro5 window=null");
    EXPECT_EQ(controller->GetCheckoutCommentLength(), 0x3F);
    EXPECT_EQ(controller->GetCheckinCommentLength(), 0x1C0);

    // A second start changes nothing and reports no failure beside its true.
    CSCCIResult again;
    EXPECT_TRUE(controller->InitializeProvider(&again));
    EXPECT_EQ(again.GetCode(), kSCCResultOk);
    EXPECT_EQ(m_provider.Count("SccInitialize"), 1);

    EXPECT_TRUE(controller->UninitializeProvider(&result));
    EXPECT_FALSE(controller->IsInitialized());
    EXPECT_EQ(m_provider.Count("SccUninitialize"), 1);
    // This is the module's own state. The library itself stays in the process through m_provider,
    // which is why the call count above can still be read after the controller let go of it.
    EXPECT_EQ(controller->GetProviderModule()->IsLoaded(), false);
}

// Covers the three stages at which a start can fail: loading the library, finding its entry points
// and the provider's own answer. Whatever the stage, the module must end up unloaded.
TEST_F(HVControllerTest, FailedStartsLeaveTheLibraryUnloaded) {
    struct Case {
        std::string library;
        int32_t initializeAnswer;
        int32_t code;
        // Whether the result should carry a file text. The two library failures have one; a
        // refusal by the provider itself, here -21, has only its code.
        bool detail;
    };
    const Case cases[] = {
        {m_folder.Path("missing.so"), 0, kSCCResultDllNotLoaded, true},
        {NB_TEST_BRASSWICK_PROVIDER_NOINIT, 0, kSCCResultEntryPointMissing, true},
        {NB_TEST_BRASSWICK_PROVIDER, -21, kSCCResultInvalidUserName, false},
    };
    for (const Case& c : cases) {
        // Done before Make(), so that the new controller finds this round's library registered.
        InstallProvider(c.library.c_str());
        m_provider.Answer("SccInitialize", c.initializeAnswer);
        auto controller = Make();
        CSCCIResult result;
        EXPECT_FALSE(controller->InitializeProvider(&result)) << c.library;
        EXPECT_EQ(result.GetCode(), c.code) << c.library;
        EXPECT_EQ(!result.GetFile().IsEmpty(), c.detail) << c.library;
        EXPECT_FALSE(controller->GetProviderModule()->IsLoaded()) << c.library;
        // Opening starts first; the start's report is not overwritten.
        EXPECT_FALSE(controller->OpenProject(nullptr, &result));
        EXPECT_EQ(result.GetCode(), c.code) << c.library;
    }
}

// The provider gets user name and password as one encoded text. The user name can be read in it,
// the password must not appear as typed, and decoding has to give both back.
TEST_F(HVControllerTest, OpenHandsTheFormattedLoginNeverThePassword) {
    auto controller = Open();
    const std::string call = m_provider.Last("SccOpenProject");
    EXPECT_NE(call.find(" user=3:ann"), std::string::npos) << call;
    EXPECT_EQ(call.find("s3cret"), std::string::npos) << call;
    // Compared as one run of text to pin the order and content together: the local path is empty,
    // the database path goes in as aux, there is no comment and the text callback is set.
    EXPECT_NE(call.find(std::string(" project=") + kProject +
                        " local= aux=brasswick-db comment=(null) "
                        "textout=set flags=2"),
              std::string::npos)
        << call;
    // The login the provider got splits back into the user's own.
    const size_t start = call.find("user=") + 5;
    // Cuts out the login alone: start lies just after the five characters of "user=", and the text
    // runs up to the next blank. This works because the encoded login contains no blank.
    const CNBString login(call.substr(start, call.find(' ', start) - start).c_str());
    CNBString user, password;
    ASSERT_TRUE(DestructUsernamePasswordFormattedString(login, &user, &password));
    EXPECT_STREQ(user.GetText(), "ann");
    EXPECT_STREQ(password.GetText(), "s3cret");
    EXPECT_STREQ(controller->GetTreeController()->GetRootPath().GetText(), kProject);

    // Closing ends the project but not the provider, so the second opening goes straight to the
    // scripted refusal. Answer -29 becomes the invalid password kind, and the provider stays
    // initialised so that the user can try again.
    EXPECT_TRUE(controller->CloseProject(nullptr));
    m_provider.Answer("SccOpenProject", -29);
    CSCCIResult result;
    EXPECT_FALSE(controller->OpenProject(nullptr, &result));
    EXPECT_EQ(result.GetCode(), kSCCResultInvalidPassword);
    EXPECT_TRUE(controller->IsInitialized());
}

// A shortened login or project text could name something else, so the controller has to refuse it
// before calling the provider.
TEST_F(HVControllerTest, TextsTooLongForTheProvidersBuffersAreRefusedNotCut) {
    struct Case {
        const char* what;
        std::string password;
        std::string project;
        std::string database;
    };
    // Encoded, a password of 200 characters alone outgrows the user buffer.
    const Case cases[] = {
        {"login", std::string(200, 'p'), kProject, "db"},
        {"project", "pw", "h::main::/" + std::string(260, 'r'), "db"},
        {"database", "pw", kProject, std::string(261, 'd')},
    };
    for (const Case& c : cases) {
        // Each round makes one text too long and keeps the other two short. The project case is 10
        // characters of "h::main::/" plus 260, so 270 in all; the database case is 261 characters.
        m_settings.SetSccPassword(c.password.c_str());
        m_settings.SetSccDatabasePath(c.database.c_str());
        auto controller = Make();
        controller->GetConfigurationController()->SetProjectName(c.project.c_str());
        CSCCIResult result;
        EXPECT_FALSE(controller->OpenProject(nullptr, &result)) << c.what;
        EXPECT_EQ(result.GetCode(), kSCCResultInvalidParameter) << c.what;
        // Nothing resets the counts between rounds, so 0 here also covers the rounds before.
        EXPECT_EQ(m_provider.Count("SccOpenProject"), 0) << c.what;
    }
}

// The provider may answer with a different login than it was given. It starts from the configured
// user "ann", the scripted answer is "bob", and the controller has to decode that answer before it
// returns it.
TEST_F(HVControllerTest, BrowseSplitsTheProvidersLoginIntoUserAndPassword) {
    CNBString login;
    ASSERT_TRUE(ConstructUsernamePasswordFormattedString("bob", "n3w", &login));
    m_provider.Browse(login.GetText(), "scm.test::dev::/lib", "/home/bob/lib", "db2");
    auto controller = Make();
    // Starting the provider is enough here: the user is choosing a project, so none is open yet.
    ASSERT_TRUE(controller->InitializeProvider(nullptr));
    CNBString user, password, project, local, aux;
    CSCCIResult result;
    ASSERT_TRUE(controller->PromptUserForProjectData(nullptr, &user, &password, &project, &local,
                                                     &aux, &result));
    // Joined with "/" so that one comparison covers all five texts. The double slash in the
    // expected text is the separator followed by the leading "/" of the local path.
    EXPECT_EQ(std::string(user) + "/" + std::string(password) + "/" + std::string(project) + "/" +
                  std::string(local) + "/" + std::string(aux),
              "bob/n3w/scm.test::dev::/lib//home/bob/lib/db2");
    EXPECT_NE(m_provider.Last("SccGetProjPath").find("user=3:ann"), std::string::npos);
    EXPECT_NE(m_provider.Last("SccGetProjPath").find("allowChange=0"), std::string::npos);
}

TEST_F(HVControllerTest, ProjectTextsGoThroughTheProvider) {
    auto controller = Make();
    ASSERT_TRUE(controller->InitializeProvider(nullptr));
    CNBString text;
    // Only branch and repository are passed in; "scm.test:7300" comes from the configured project.
    ASSERT_TRUE(controller->ConstructBranchRepositoryFormattedString("dev", "/lib", &text));
    EXPECT_STREQ(text.GetText(), "scm.test:7300::dev::/lib");
    // Here the branch is the configured one: "/src/a.c" becomes "main::/src/a.c". An empty path is
    // refused, as a branch with nothing behind it names no file.
    ASSERT_TRUE(controller->JoinBranchAndPath("/src/a.c", &text));
    EXPECT_STREQ(text.GetText(), "main::/src/a.c");
    EXPECT_FALSE(controller->JoinBranchAndPath("", &text));

    // Without a loaded module the configuration's library is loaded for the call.
    CNBString branch, repository;
    ASSERT_TRUE(CSCCIMasterController_HVSccApi::DestructBranchRepositoryFormattedString(
        kProject, &branch, &repository, controller->GetConfigurationController(), nullptr));
    EXPECT_STREQ(branch.GetText(), "main");
    EXPECT_STREQ(repository.GetText(), "/src");
    // The same well-formed text fails when no configuration is given, because then there is no
    // library to load for the split.
    EXPECT_FALSE(CSCCIMasterController_HVSccApi::DestructBranchRepositoryFormattedString(
        kProject, &branch, &repository, nullptr, nullptr));
}

TEST_F(HVControllerTest, ListingsAskWithTheBranchAndRepository) {
    m_provider.ListName("main", 1);
    m_provider.ListName("dev", 0);
    auto controller = Open();
    QComboBox combo;
    // The controller hands out its tree controller by a general type; the cast reaches the
    // functions specific to this provider, and the null check below confirms the type.
    auto* browser = dynamic_cast<CSourceTreeController_HVSccApi*>(controller->GetTreeController());
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(browser->FillBranchCombo(&combo, nullptr));
    ASSERT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.itemText(1), "dev");
    // The flags tell the listings apart in the recorded calls: 4 for branches, 3 for repositories
    // and, in the folder test further down, 8 for files. Branches are asked for without any name.
    EXPECT_EQ(m_provider.Last("SccPopulateList"),
              "context=set command=0 names= callerData=null statuses=null flags=4");

    // An empty repository is left out, so the names hold the branch alone; the following call with
    // "/src" sends both.
    EXPECT_TRUE(controller->ListRepositories("main", "", nullptr));
    EXPECT_NE(m_provider.Last("SccPopulateList").find("names=main callerData"), std::string::npos);
    EXPECT_NE(m_provider.Last("SccPopulateList").find("flags=3"), std::string::npos);
    EXPECT_TRUE(controller->ListRepositories("main", "/src", nullptr));
    // The blank after "/src" belongs to the check: it ends the names, so a longer path such as
    // "/src/app" would not match.
    EXPECT_NE(m_provider.Last("SccPopulateList").find("names=main|/src "), std::string::npos);
    EXPECT_EQ(Strings(controller->GetRepositoryList()), "main|dev");

    // The list still holds two names from the call before. A failed listing has to leave it empty,
    // or the caller would take old names for the answer; -11 arrives as the "not in provider"
    // kind.
    m_provider.Answer("SccPopulateList", -11);
    CSCCIResult result;
    EXPECT_FALSE(controller->ListRepositories("main", "", &result));
    EXPECT_EQ(controller->GetRepositoryList().GetCount(), 0);
    EXPECT_EQ(result.GetCode(), kSCCResultFileNotInProvider);
}

TEST_F(HVControllerTest, ABranchsRepositoriesFillTheTreeBelowTheFirst) {
    for (const char* name : {"/main", "/main/a", "/main/b"}) {
        m_provider.ListName(name, 1);
    }
    auto controller = Open();
    QTreeWidget tree;
    // Built with the tree as its parent, so the tree owns and deletes it. It stands for an earlier
    // filling that must be gone afterwards.
    new QTreeWidgetItem(&tree, QStringList{"old"});
    auto* browser = dynamic_cast<CSourceTreeController_HVSccApi*>(controller->GetTreeController());
    ASSERT_TRUE(browser->FillRepositoryTree(&tree, "dev"));
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    QTreeWidgetItem* top = tree.topLevelItem(0);
    EXPECT_EQ(top->text(0), "main");
    // "/main/a" and "/main/b" are placed below "/main" by their path parts, and each item shows
    // only its last part, without the slash.
    ASSERT_EQ(top->childCount(), 2);
    EXPECT_EQ(top->child(0)->text(0), "a");
    EXPECT_EQ(top->child(1)->text(0), "b");
    EXPECT_NE(m_provider.Last("SccPopulateList").find("names=dev callerData"), std::string::npos);

    // A path picked in that tree goes to the project paths with its branch,
    // the form the attach tree reads back.
    CNBString picked;
    ASSERT_TRUE(CSourceTreeController_HVSccApi::MakeProjectPath(
        "dev", browser->GetCompletePathBranch(&tree, top->child(1)), &picked));
    EXPECT_STREQ(picked.GetText(), "dev::main/b");
    // Without a branch there is no project path to build, so the call fails and does not give a
    // text that begins with "::".
    EXPECT_FALSE(CSourceTreeController_HVSccApi::MakeProjectPath("", "main/b", &picked));
}

// The capability is checked before anything is cleared or asked. That order is what keeps the
// "kept" item in the tree, where a listing that goes ahead removes the old items.
TEST_F(HVControllerTest, WithoutTheListingCapabilityNothingIsAskedOrTouched) {
    m_provider.Capabilities(0);
    auto controller = Open();
    CSCCIResult result;
    EXPECT_FALSE(controller->ListBranches(&result));
    EXPECT_EQ(result.GetCode(), kSCCResultNotSupported);
    QTreeWidget tree;
    new QTreeWidgetItem(&tree, QStringList{"kept"});
    auto* browser = dynamic_cast<CSourceTreeController_HVSccApi*>(controller->GetTreeController());
    EXPECT_FALSE(browser->FillRepositoryTree(&tree, "main"));
    EXPECT_EQ(tree.topLevelItemCount(), 1);
    EXPECT_EQ(m_provider.Count("SccPopulateList"), 0);
}

// The configured path "main::/src" becomes the top item. The listed "/src" is that same repository
// and adds no second one, its descendants nest below it, and "/other", which lies outside, gets a
// top item of its own.
TEST_F(HVControllerTest, TheAttachTreeNestsRepositoriesBelowTheConfiguredOne) {
    for (const char* name : {"/src", "/src/app", "/src/app/x", "/src/lib", "/other"}) {
        m_provider.ListName(name, 1);
    }
    auto controller = Open();
    QTreeWidget tree;
    CSCCIResult result;
    // Returns nothing, so the result is the only way to learn how it went.
    controller->PopulateSourceDirectoryTreeForAttach(true, &tree, &result);
    EXPECT_EQ(result.GetCode(), kSCCResultOk);
    ASSERT_EQ(tree.topLevelItemCount(), 2);
    QTreeWidgetItem* top = tree.topLevelItem(0);
    EXPECT_EQ(top->text(0), "main::/src");
    ASSERT_EQ(top->childCount(), 2);
    EXPECT_EQ(top->child(0)->text(0), "app");
    EXPECT_EQ(top->child(0)->child(0)->text(0), "x");
    EXPECT_EQ(top->child(1)->text(0), "lib");
    EXPECT_EQ(tree.topLevelItem(1)->text(0), "other");
    EXPECT_NE(m_provider.Last("SccPopulateList").find("names=main|/src "), std::string::npos);

    // The kinds of the cases that fill nothing.
    controller->PopulateSourceDirectoryTreeForAttach(true, nullptr, &result);
    EXPECT_EQ(result.GetCode(), kSCCResultInvalidParameter);
    controller->GetConfigurationController()->SetProjectPaths(nullptr);
    controller->PopulateSourceDirectoryTreeForAttach(true, &tree, &result);
    EXPECT_EQ(result.GetCode(), kSCCResultNoProjectPaths);
    // The project paths are still null from the step before, so this also shows the order of the
    // checks: a closed project is reported ahead of missing paths.
    controller->CloseProject(nullptr);
    controller->PopulateSourceDirectoryTreeForAttach(true, &tree, &result);
    EXPECT_EQ(result.GetCode(), kSCCResultProjectNotOpen);
}

TEST_F(HVControllerTest, AFoldersFilesAreListedOnceAndByTheirAddFlag) {
    m_provider.ListName("/src/app/main.c", 1);
    m_provider.ListName("/src/app/old.c", 0);
    m_provider.ListName("/src/app/util.c", 1);
    auto controller = Open();
    QListWidget list;
    CSCCIResult result;
    const CNBString spec("main::/src/app");
    ASSERT_TRUE(controller->PopulateSourceFilesForAttach(&list, &spec, &result));
    // Three names were scripted, but old.c has add flag 0 and is skipped. Items show the file name
    // without its folder.
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.item(0)->text(), "main.c");
    EXPECT_EQ(list.item(1)->text(), "util.c");
    EXPECT_EQ(m_provider.Last("SccPopulateList"),
              "context=set command=0 names=main|/src/app callerData=null statuses=null flags=8");

    // Listed already, and a folder below one listed counts as listed.
    const CNBString below("MAIN::/src/app/sub");
    // Both calls succeed without asking the provider. The second folder is written with "MAIN", so
    // the branch is compared without regard to case, and "/src/app/sub" lies below the listed
    // "/src/app". The widget ends up empty: it is cleared for each call, and a folder listed
    // before adds nothing again.
    EXPECT_TRUE(controller->PopulateSourceFilesForAttach(&list, &spec, &result));
    EXPECT_TRUE(controller->PopulateSourceFilesForAttach(&list, &below, &result));
    EXPECT_EQ(m_provider.Count("SccPopulateList"), 1);
    EXPECT_EQ(list.count(), 0);

    // A failed listing keeps the message's first form, the provider's text as detail.
    m_provider.Answer("SccPopulateList", -11);
    m_provider.TextOut("SccPopulateList", "no such folder");
    const CNBString other("main::/doc");
    EXPECT_FALSE(controller->PopulateSourceFilesForAttach(&list, &other, &result));
    EXPECT_EQ(result.GetCode(), kSCCResultCannotRetrieveFiles);
    EXPECT_STREQ(result.GetFile().GetText(), "no such folder");
    EXPECT_STREQ(result.GetMessage().GetText(),
                 "Unable to retrieve files from the SCC provider. Make sure that the provider is "
                 "working properly, and that you have configured it properly in Nimbra.");
    // The provider's text went into the result as detail and must not linger, or a later failure
    // could show it as its own.
    EXPECT_TRUE(LastProviderMessage().IsEmpty());
}

TEST_F(HVControllerTest, GetKeepsTheLocalCopyReadOnlyUnlessAskedOrFailed) {
    auto controller = Open();
    const CNBString file("main::/src/a.c");
    const CNBString folder(m_wc.c_str());
    const std::string local = m_wc + "/a.c";
    struct Case {
        int32_t answer;
        bool makeWritable;
        bool writableAfter;
    };
    for (const Case& c : {Case{0, false, false}, Case{0, true, true}, Case{-11, false, true}}) {
        Write(local, "mine");
        // An earlier round may have left the copy read-only, so each one starts from a writable
        // file.
        chmod(local.c_str(), 0644);
        m_provider.Answer("SccGet", c.answer);
        EXPECT_EQ(controller->GetFile(nullptr, &file, &folder, c.makeWritable, nullptr),
                  c.answer == 0);
        // After a successful get the write permission follows makeWritable. After a failed one the
        // file is still the user's own copy, so it must be writable as before, though makeWritable
        // is false.
        EXPECT_EQ(Writable(local), c.writableAfter) << c.answer << c.makeWritable;
    }
    EXPECT_EQ(m_provider.Last("SccGet"),
              "context=set window=null files=main::/src/a.c::" + m_wc + " flags=0 options=null");

    // An empty file is done at once; an empty folder asks for one and calls nothing.
    CNBMessageBoxRecorder boxes;
    const CNBString none;
    EXPECT_TRUE(controller->GetFile(nullptr, &none, &folder, false, nullptr));
    EXPECT_FALSE(controller->GetFile(nullptr, &file, &none, false, nullptr));
    ASSERT_EQ(boxes.Texts().size(), 1u);
    // rfind with position 0 can only match at the very start, so this tests how the message begins
    // without fixing the rest of it.
    EXPECT_EQ(boxes.Texts()[0].rfind("You did not specify a directory and there is no working", 0),
              0u);
    // A provider name that would leave the folder is refused.
    const CNBString escape("main::/src/..");
    CSCCIResult result;
    EXPECT_FALSE(controller->GetFile(nullptr, &escape, &folder, false, &result));
    EXPECT_EQ(result.GetCode(), kSCCResultInvalidFilePath);
    // The three rounds of the loop account for all the calls; the empty file, the empty folder and
    // the refused name added none.
    EXPECT_EQ(m_provider.Count("SccGet"), 3);
}

// The new version is read out of the provider's message: "New Version=1.4" gives the revision
// "1.4", and a time is recorded along with it.
TEST_F(HVControllerTest, CheckInPassesKeepAndRecordsTheProvidersNewVersion) {
    auto controller = Open();
    const CNBString file("main::/src/a.c");
    const CNBString folder(m_wc.c_str());
    const CNBString comment("fixed it");
    CNBStringList revisions;
    CHVDateTimeList times;
    m_provider.TextOut("SccCheckin", "Checked in. New Version=1.4");
    ASSERT_TRUE(controller->CheckinFile(nullptr, &file, &folder, &comment, true, false, &revisions,
                                        &times, nullptr));
    // Each file text is the provider's path and the local folder joined by "::". Keeping the file
    // checked out shows as flags=4096; the second check-in, without it, has flags=0.
    EXPECT_EQ(m_provider.Last("SccCheckin"),
              "context=set window=null files=main::/src/a.c::" + m_wc +
                  " comment=fixed it flags=4096 options=null");
    EXPECT_EQ(Strings(revisions), "1.4");
    EXPECT_EQ(times.GetCount(), 1);

    m_provider.TextOut("SccCheckin", "Checked in.");
    ASSERT_TRUE(controller->CheckinFile(nullptr, &file, &folder, nullptr, false, false, &revisions,
                                        &times, nullptr));
    EXPECT_NE(m_provider.Last("SccCheckin").find("comment=(null) flags=0"), std::string::npos);
    // The second message names no version, so the count is still 1, though the check-in itself
    // succeeded.
    EXPECT_EQ(revisions.GetCount(), 1);

    // An earlier failure in the same result stops the next file.
    CSCCIResult failed;
    failed.Set(kSCCResultOutOfDate, 0, "", "");
    EXPECT_FALSE(controller->CheckinFile(nullptr, &file, &folder, nullptr, false, false, &revisions,
                                         &times, &failed));
    EXPECT_EQ(m_provider.Count("SccCheckin"), 2);
}

TEST_F(HVControllerTest, UndoBacksUpTheLocalCopyAndRestoresOrDropsIt) {
    // The file text without "::" is the local copy itself, which the
    // scripted provider writes to when given content.
    const std::string local = m_wc + "/a.c";
    // The backup takes the file's name without its extension, then ".nbpro_" and the file's
    // position in the call, counted from 1.
    const std::string backup = m_wc + "/a.nbpro_1";
    const CNBString file(local.c_str());
    struct Case {
        int32_t option;
        int32_t answer;
        const char* providerWrites;  // null: the provider leaves the path alone
        const char* backupBefore;    // null: no file of the backup's name
        bool done;
        int32_t calls;
        const char* localAfter;
        const char* backupAfter;
    };
    // In the second case "mine" moves to a.nbpro_1, the provider writes "theirs" to a.c, and the
    // backup then moves back over it, so a.c ends as "mine" with no backup left. With replace the
    // same start ends as "theirs" and the backup is deleted.
    const Case cases[] = {
        // Leave: moved aside and back.
        {1, 0, nullptr, nullptr, true, 1, "mine", "<missing>"},
        // Leave after the provider rewrote the copy: the edits come back.
        {1, 0, "theirs", nullptr, true, 1, "mine", "<missing>"},
        // Replace, done: the backup goes.
        {0, 0, "theirs", nullptr, true, 1, "theirs", "<missing>"},
        // Delete, done: the local copy goes too.
        {2, 0, nullptr, nullptr, true, 1, "<missing>", "<missing>"},
        // Replace, not done: the copy stands as it was, the backup goes back.
        {0, -4, nullptr, nullptr, false, 1, "mine", "<missing>"},
        // An earlier run's "a.nbpro_1": neither replaced, deleted nor put
        // back, and the undo does not start.
        {1, 0, "theirs", "older", false, 0, "mine", "older"},
        {2, 0, nullptr, "older", false, 0, "mine", "older"},
        {0, 0, "theirs", "older", false, 0, "mine", "older"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.option << " " << c.answer << " "
                                        << (c.backupBefore ? c.backupBefore : "-"));
        // Resetting in each round makes the call count start at zero, so the expected calls are
        // per case. It also drops the previous round's file content, which would otherwise be
        // written in cases where the provider should leave the path alone.
        m_provider.Reset();
        m_provider.Capabilities(kAllCapabilities);
        m_provider.Status(local.c_str(), 0x1000);
        if (c.providerWrites != nullptr) {
            m_provider.FileContent("SccUncheckout", c.providerWrites);
        }
        m_provider.Answer("SccUncheckout", c.answer);
        auto controller = Open();
        // Removes what a failed round may have left; it does not matter if there is no such file.
        unlink(backup.c_str());
        if (c.backupBefore != nullptr) {
            Write(backup, c.backupBefore);
        }
        Write(local, "mine");
        CSCCIResult result;
        const bool done = controller->UnCheckoutFile(nullptr, &file, c.option, &result);
        EXPECT_EQ(done, c.done);
        EXPECT_EQ(m_provider.Count("SccUncheckout"), c.calls);
        EXPECT_EQ(Read(local), c.localAfter);
        EXPECT_EQ(Read(backup), c.backupAfter);
        // A backup name already taken stops the undo before the provider is called. The result
        // names the local copy, not the backup, and with no call recorded there are no flags to
        // check, hence the continue.
        if (c.calls == 0) {
            EXPECT_EQ(result.GetCode(), kSCCResultWriteFailed);
            EXPECT_EQ(std::string(result.GetFile().GetText()), local);
            continue;
        }
        // Leave (1) and delete (2) both reach the provider as flags=1, replace (0) as flags=0.
        // What separates leave from delete happens to the local files in the controller.
        EXPECT_NE(m_provider.Last("SccUncheckout").find(c.option != 0 ? "flags=1" : "flags=0"),
                  std::string::npos);
    }

    // A file text that is its own local copy but not an absolute path.
    m_provider.Reset();
    m_provider.Capabilities(kAllCapabilities);
    auto controller = Open();
    const CNBString relative("a.c");
    CSCCIResult result;
    // A relative name would depend on the process's current folder, so the undo is refused before
    // any file is moved or the provider called.
    EXPECT_FALSE(controller->UnCheckoutFile(nullptr, &relative, 1, &result));
    EXPECT_EQ(result.GetCode(), kSCCResultInvalidFilePath);
    EXPECT_EQ(m_provider.Count("SccUncheckout"), 0);
}

TEST_F(HVControllerTest, UndoFindsTheLocalCopyThroughTheWorkingFolder) {
    // The folder part may keep its trailing "/".
    m_provider.WorkingDir("main::/src", m_wc.c_str());
    m_provider.WorkingDir("main::/src/", m_wc.c_str());
    auto controller = Open();
    Write(m_wc + "/a.c", "mine");
    const CNBString file("main::/src/a.c");
    ASSERT_TRUE(controller->UnCheckoutFile(nullptr, &file, 1, nullptr));
    EXPECT_EQ(Read(m_wc + "/a.c"), "mine");
    // The list keeps the names used by the last undo even though the backup file has already been
    // moved back.
    EXPECT_EQ(Strings(controller->GetUndoBackups()), m_wc + "/a.nbpro_1");
    EXPECT_EQ(m_provider.Last("SccUncheckout"),
              "context=set window=null files=main::/src/a.c flags=1 options=null");
    CNBString folder;
    controller->GetLocalCheckoutPath(&file, &folder);
    EXPECT_EQ(std::string(folder), m_wc);

    // Several files at once protect their local copies the same way.
    Write(m_wc + "/b.c", "mine too");
    CNBStringList files;
    files.AddText("main::/src/a.c");
    files.AddText("main::/src/b.c");
    ASSERT_TRUE(controller->UnCheckoutFiles(nullptr, &files, 1, nullptr));
    // The list covers this call only and does not grow from the one before. Numbers follow the
    // position in the call, so the second file gets 2: b.c is backed up as b.nbpro_2.
    EXPECT_EQ(Strings(controller->GetUndoBackups()), m_wc + "/a.nbpro_1|" + m_wc + "/b.nbpro_2");
    EXPECT_EQ(Read(m_wc + "/a.c"), "mine");
    EXPECT_EQ(Read(m_wc + "/b.c"), "mine too");
    EXPECT_EQ(Read(m_wc + "/b.nbpro_2"), "<missing>");
    // Several files go to the provider in one call. With the same option 1, that call carries
    // flags=0 where the single-file undo above has flags=1.
    EXPECT_EQ(m_provider.Last("SccUncheckout"),
              "context=set window=null files=main::/src/a.c|main::/src/b.c flags=0 options=null");
}

// When the comparison fails or cannot be made the answer is "different", so that a caller does not
// pass over a changed file. Whoever needs to know whether that was really found has to look at the
// result's code.
TEST_F(HVControllerTest, DifferenceIsFalseOnlyWhenTheProviderFindsNone) {
    auto controller = Open();
    const CNBString file("main::/src/a.c");
    struct Case {
        int32_t answer;
        bool different;
        int32_t code;
    };
    for (const Case& c : {Case{6, true, kSCCResultOk}, Case{0, false, kSCCResultFileNotModified},
                          Case{-11, true, kSCCResultFileNotInProvider}}) {
        m_provider.Answer("SccDiff", c.answer);
        CSCCIResult result;
        EXPECT_EQ(controller->IsFileDifferent(&file, nullptr, &result), c.different) << c.answer;
        EXPECT_EQ(result.GetCode(), c.code) << c.answer;
    }
    EXPECT_EQ(m_provider.Last("SccDiff"),
              "context=set window=null files=main::/src/a.c flags=16 options=null");
    // Takes the diff capability out of the mask and opens a second controller, which then starts
    // with the reduced set.
    m_provider.Capabilities(kAllCapabilities & ~0x4);
    auto unable = Open();
    CSCCIResult result;
    EXPECT_TRUE(unable->IsFileDifferent(&file, nullptr, &result));
    EXPECT_EQ(result.GetCode(), kSCCResultNotSupported);
}

TEST_F(HVControllerTest, HistoryNeedsAFileAndReportsAReload) {
    auto controller = Open();
    const CNBString file("main::/src/a.c");
    bool changed = false;
    // Answer 5 counts as success and also sets the changed flag, which tells the caller to read
    // the file again.
    m_provider.Answer("SccHistory", 5);
    EXPECT_TRUE(controller->DisplaySingleFileHistory(nullptr, &file, &changed, nullptr));
    EXPECT_TRUE(changed);
    const CNBString none;
    CSCCIResult result;
    EXPECT_FALSE(controller->DisplaySingleFileHistory(nullptr, &none, &changed, &result));
    EXPECT_EQ(result.GetCode(), kSCCResultInvalidParameter);
    EXPECT_EQ(m_provider.Count("SccHistory"), 1);
}

// The scripted statuses make both files checked out, a.c by the current user and b.c by someone
// else and not exclusively. The answers have to be the same with and without the cache.
TEST_F(HVControllerTest, CachedStatusesAndUsersAnswerWithoutTheProvider) {
    m_provider.Status("main::/a.c", 0x1001);
    m_provider.Status("main::/b.c", 0x0005);
    m_provider.User("main::/a.c", "ann");
    m_provider.User("main::/b.c", "bob");
    auto controller = Open();
    const CNBString a("main::/a.c");
    const CNBString b("main::/b.c");

    // Without the cache every question asks.
    EXPECT_TRUE(controller->IsFileCheckedOutByMe(&a, nullptr));
    EXPECT_FALSE(controller->IsFileCheckedOutByMe(&b, nullptr));
    EXPECT_TRUE(controller->IsFileCheckedOut(&b, nullptr));
    EXPECT_FALSE(controller->IsFileCheckedOutExclusively(&b, nullptr));
    EXPECT_EQ(m_provider.Count("SccQueryInfo"), 4);

    controller->BeginStatusCache();
    CNBStringList names;
    names.AddText("main::/a.c");
    names.AddText("main::/b.c");
    // With true the users are fetched too, for both files in a single provider call, so later
    // questions about a user need no call per file.
    controller->CacheStatusForEvents(names, true);
    EXPECT_EQ(m_provider.Last("GetFileCheckoutUsernameInBunch"),
              "context=set files=main::/a.c|main::/b.c");
    // Filling the cache may itself query the provider, so the count is taken afterwards and only
    // growth from here on would mean the cache was passed by.
    const int32_t queries = m_provider.Count("SccQueryInfo");
    EXPECT_TRUE(controller->IsFileControlled(&a, nullptr));
    EXPECT_TRUE(controller->IsFileCheckedOut(&b, nullptr));
    CNBString user;
    EXPECT_TRUE(controller->FileCheckedOutBy(&b, &user, nullptr));
    EXPECT_STREQ(user.GetText(), "bob");
    EXPECT_EQ(m_provider.Count("SccQueryInfo"), queries);
    EXPECT_EQ(m_provider.Count("GetFileCheckoutUsername"), 0);

    // A file the cache lacks asks the provider for its user.
    const CNBString c("main::/c.c");
    m_provider.User("main::/c.c", "cid");
    EXPECT_TRUE(controller->FileCheckedOutBy(&c, &user, nullptr));
    EXPECT_STREQ(user.GetText(), "cid");
    EXPECT_EQ(m_provider.Count("GetFileCheckoutUsername"), 1);
}

// The provider is started but no project is opened, which separates this check from the one for a
// started provider. The difference question still answers true, in keeping with its rule for
// comparisons that could not be made.
TEST_F(HVControllerTest, NothingTouchesTheProviderWithoutAnOpenProject) {
    auto controller = Make();
    ASSERT_TRUE(controller->InitializeProvider(nullptr));
    const CNBString file("main::/src/a.c");
    const CNBString folder(m_wc.c_str());
    CSCCIResult result;
    EXPECT_FALSE(controller->CheckoutFile(nullptr, &file, &folder, nullptr, 0, 0, &result));
    EXPECT_EQ(result.GetCode(), kSCCResultProjectNotOpen);
    EXPECT_FALSE(controller->UnCheckoutFile(nullptr, &file, 0, &result));
    EXPECT_FALSE(controller->IsFileControlled(&file, nullptr));
    EXPECT_TRUE(controller->IsFileDifferent(&file, nullptr, nullptr));
    EXPECT_FALSE(controller->SupportsCommandOptions(kSCCCommandCheckin));
    // Empty lists are done at once.
    CNBStringList none;
    // Succeeds although no project is open and the result still holds an earlier failure: an empty
    // list is settled before either is looked at.
    EXPECT_TRUE(controller->UnCheckoutFiles(nullptr, &none, 0, &result));
    EXPECT_TRUE(controller->GetFiles(nullptr, &none, &folder, false, &result));
    for (const char* entry : {"SccCheckout", "SccUncheckout", "SccQueryInfo", "SccDiff"}) {
        EXPECT_EQ(m_provider.Count(entry), 0) << entry;
    }
}

TEST_F(HVControllerTest, CheckOutAsksForTheWorkingFolderAndTheCommandsOptions) {
    m_provider.WorkingDir("main::/src", m_wc.c_str());
    // The answer is read differently by the two questions: 1 means the command has options, while
    // for showing them, further down, 0 means success.
    m_provider.Answer("SccGetCommandOptions", 1);
    auto controller = Open();
    EXPECT_TRUE(controller->SupportsCommandOptions(kSCCCommandCheckout));
    EXPECT_EQ(m_provider.Last("SccGetCommandOptions"),
              "context=set window=null command=1 holder=null");
    m_provider.Answer("SccGetCommandOptions", 0);
    EXPECT_TRUE(controller->ShowCommandOptions(nullptr, kSCCCommandCheckout));

    const std::string local = m_wc + "/a.c";
    Write(local, "mine");
    chmod(local.c_str(), 0644);
    const CNBString file("main::/src/a.c");
    const CNBString folder(m_wc.c_str());
    const CNBString comment("taking it");
    m_provider.Answer("SccCheckout", -7);
    EXPECT_FALSE(controller->CheckoutFile(nullptr, &file, &folder, &comment, 0, 0, nullptr));
    // The copy made read-only for the call is writable again after the failure.
    EXPECT_TRUE(Writable(local));
    // The options are "set" here because they were shown for this command first; the get, check-in
    // and undo calls in the other tests go out with "options=null".
    EXPECT_EQ(m_provider.Last("SccCheckout"), "context=set window=null files=main::/src/a.c::" +
                                                  m_wc + " comment=taking it flags=0 options=set");
    // The key is the folder part of the file text, "main::/src/a.c" without its last name, and the
    // lookup is made although the caller passed a folder.
    EXPECT_EQ(m_provider.Last("GetWorkingDir1"), "key=main::/src");
}

}  // namespace
}  // namespace hv_scc_controller_test
