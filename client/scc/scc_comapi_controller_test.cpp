/*
 * Checks that the controller of provider kind 0 gives fixed, predictable answers although its
 * provider cannot start, and that its undo still handles local copies correctly. The fixture
 * registers the provider in a key store of its own and lends the configuration its settings and
 * project paths, so the refusals come from the controller and not from an incomplete setup. The
 * undo tests need no registration: a subclass supplies the check-out folders, and real files in a
 * temporary folder show what was moved, restored or deleted. In those tests the step before the
 * undo has to run first, because it records the folders and sets the copies aside.
 */
#include "client/scc/scc_comapi_controller.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QTreeWidget>
#include <filesystem>
#include <memory>

#include "client/scc/scc_configuration.h"
#include "client/scc/scc_paths.h"
#include "client/scc/scc_result.h"
#include "common/string_list.h"
#include "common/time/date_time.h"
#include "model/items/scc_file_record.h"
#include "model/users/display_settings.h"
#include "platform/registry/key_store.h"
#include "tests/support/temp_folder.h"

namespace nb_comapi_controller_test {

// A controller whose provider kind 0 is registered and whose user settings
// and project paths are the test's own, so the configuration reloads.
class ComApiController : public ::testing::Test {
protected:
    // Both hives get a folder of their own under the temporary root, so the keys written in SetUp
    // stay out of the real settings.
    ComApiController()
        : m_machine(kNBRegistryMachineEnv, m_root.Path("machine")),
          m_user(kNBRegistryUserEnv, m_root.Path("user")) {}

    // Registration takes two entries because the configuration looks the provider up in two steps:
    // the provider's name leads to a key path, and that key holds the server path. Without either
    // one SetProviderKind returns false and the fixture stops here.
    void SetUp() override {
        CNBKeyStore machine(NBRegHive::kMachine);
        ASSERT_TRUE(machine.SetText(kSCCInstalledProvidersKeyPath, "Microsoft Visual SourceSafe",
                                    "Software\\Automation Provider"));
        ASSERT_TRUE(machine.SetText("Software\\Automation Provider", kSCCServerPathValue,
                                    "/opt/provider/provider.so"));
        CSCCIConfiguration* configuration = m_controller.GetConfigurationController();
        ASSERT_NE(configuration, nullptr);
        ASSERT_TRUE(configuration->SetProviderKind(kSCCProviderSourceSafe, true));
        // Settings and path list are lent, not handed over. The fixture keeps owning them, and a
        // test can take the list away with SetProjectPaths(nullptr).
        configuration->SetUserSettings(&m_settings);
        configuration->SetProjectPaths(&m_paths);
    }

    // Adds straight to the lent list, past the configuration's own AddProjectPath, so there is no
    // duplicate check and no change mark is set.
    void AddPath(const char* path) {
        auto record = std::make_unique<SCCIProjectPathRecord>();
        record->SetProjectPath(path);
        m_paths.AddRecord(std::move(record));
    }

    // The order of these members matters. The root must exist before the two environment entries
    // take paths from it, and the controller comes last so that it is destroyed before the
    // settings and paths its configuration points to.
    NBTempFolder m_root;
    NBScopedEnv m_machine;
    NBScopedEnv m_user;
    CUserDisplaySettings m_settings;
    SCCIProjectPathRecordList m_paths;
    CSCCIMasterController_COMAPI m_controller;
};

TEST_F(ComApiController, InitializingReportsTheProviderNotSupported) {
    // The second round shows that a failed open leaves nothing behind that would change the next
    // answer: same code, same module, and still neither initialized nor open.
    for (int attempt = 0; attempt < 2; ++attempt) {
        CSCCIResult result;
        EXPECT_FALSE(m_controller.OpenProject(nullptr, &result));
        EXPECT_EQ(result.GetCode(), kSCCResultProviderNotSupported);
        EXPECT_STREQ(result.GetModule().GetText(), "SCCIController::InitializeProvider");
        EXPECT_STREQ(result.GetDisplayText(m_controller.GetConfigurationController()).GetText(),
                     "The Microsoft Visual SourceSafe provider is not currently supported.");
        EXPECT_FALSE(m_controller.IsInitialized());
        EXPECT_FALSE(m_controller.IsProjectOpen());
    }
    CSCCIResult direct;
    EXPECT_FALSE(m_controller.InitializeProvider(&direct));
    EXPECT_EQ(direct.GetCode(), kSCCResultProviderNotSupported);

    // An incomplete configuration still says why nothing can start.
    m_controller.GetConfigurationController()->SetProjectPaths(nullptr);
    // With the path list gone the configuration's Reload can only return false, yet the caller
    // must still get the code for the unsupported provider and not one about missing settings.
    CSCCIResult unreloaded;
    EXPECT_FALSE(m_controller.InitializeProvider(&unreloaded));
    EXPECT_EQ(unreloaded.GetCode(), kSCCResultProviderNotSupported);
}

TEST_F(ComApiController, FixedAnswersAndTheCloseAndRelease) {
    EXPECT_EQ(m_controller.GetCheckoutCommentLength(), 63);
    EXPECT_EQ(m_controller.GetCheckinCommentLength(), 4095);
    EXPECT_EQ(NBSCCLoginLimit(kSCCProviderSourceSafe), 31);

    // A project name is stored first so that the check for an empty one below proves the prompt
    // cleared it.
    m_controller.GetConfigurationController()->SetProjectName("$/Proj");
    // Each text starts filled, since a refused prompt has to empty all five outputs and not leave
    // the caller's old values in them.
    CNBString user("u"), password("p"), project("j"), local("l"), auxiliary("a");
    CSCCIResult prompt;
    EXPECT_FALSE(m_controller.PromptUserForProjectData(nullptr, &user, &password, &project, &local,
                                                       &auxiliary, &prompt));
    for (const CNBString* text : {&user, &password, &project, &local, &auxiliary}) {
        EXPECT_TRUE(text->IsEmpty());
    }
    EXPECT_TRUE(m_controller.GetConfigurationController()->GetProviderProjectName().IsEmpty());
    EXPECT_EQ(prompt.GetCode(), kSCCResultNotSupported);
    EXPECT_STREQ(prompt.GetModule().GetText(), "SCCIController::PromptUserForProjectData");

    CSCCIResult archive;
    EXPECT_FALSE(m_controller.PopulateSCCArchiveData(true, &archive));
    EXPECT_EQ(archive.GetCode(), kSCCResultNotSupported);
    // Unlike the prompt, this refusal sets the code without naming a module.
    EXPECT_TRUE(archive.GetModule().IsEmpty());
    const CNBString file("$/Proj/main.c");
    CSCCIResult exclusive;
    EXPECT_FALSE(m_controller.IsFileCheckedOutExclusively(&file, &exclusive));
    EXPECT_EQ(exclusive.GetCode(), kSCCResultNotSupported);

    CSCCIResult close;
    // The result starts with a failure in it, so code 0 afterwards shows that closing overwrote
    // it. Closing succeeds even though no project was ever opened.
    close.Set(kSCCResultUnknownFailure, 0, "x", nullptr);
    EXPECT_TRUE(m_controller.CloseProject(&close));
    EXPECT_EQ(close.GetCode(), 0);
    EXPECT_STREQ(close.GetModule().GetText(), "SCCIController::CloseProject");
    CSCCIResult release;
    EXPECT_TRUE(m_controller.UninitializeProvider(&release));
    EXPECT_STREQ(release.GetModule().GetText(), "SCCIController::UninitializeProvider");
    // The cast fails for a plain base controller, so this proves that the tree controller is the
    // one made for this provider kind.
    EXPECT_NE(dynamic_cast<CSourceTreeController_COMAPI*>(m_controller.GetTreeController()),
              nullptr);
}

// Runs the file operations without an open project. Real work is refused with false, while an
// empty path or an empty list mostly counts as done and gives true. The queries fall back to fixed
// answers and clear their outputs.
TEST_F(ComApiController, OperationsAnswerAsWithoutAnOpenProject) {
    const CNBString file("$/Proj/main.c");
    const CNBString empty;
    const CNBString folder(m_root.Root().c_str());
    CNBStringList none;
    CNBStringList two;
    two.AddText("$/Proj/main.c");
    two.AddText("$/Proj/util.c");
    CNBStringList revisions;
    CHVDateTimeList times;
    CSCCIResult result;
    QWidget* parent = nullptr;
    auto& c = m_controller;

    EXPECT_FALSE(c.GetFile(parent, &file, &folder, true, &result));
    // The exception among the single-file operations: getting an empty path fails, while checking
    // out, checking in or undoing an empty path succeeds.
    EXPECT_FALSE(c.GetFile(parent, &empty, &folder, true, &result));
    EXPECT_TRUE(c.GetFiles(parent, &none, &folder, true, &result));
    EXPECT_FALSE(c.GetFiles(parent, &two, &folder, true, &result));
    EXPECT_FALSE(c.CheckoutFile(parent, &file, &folder, &empty, 1, 0, &result));
    EXPECT_TRUE(c.CheckoutFile(parent, &empty, &folder, &empty, 1, 0, &result));
    EXPECT_TRUE(c.CheckoutFiles(parent, &none, &folder, &empty, 1, 0, &result));
    EXPECT_FALSE(c.CheckoutFiles(parent, &two, &folder, &empty, 1, 0, &result));
    EXPECT_FALSE(
        c.CheckinFile(parent, &file, &folder, &empty, false, true, &revisions, &times, &result));
    EXPECT_TRUE(
        c.CheckinFile(parent, &empty, &folder, &empty, false, true, &revisions, &times, &result));
    EXPECT_TRUE(
        c.CheckinFiles(parent, &none, &folder, &empty, false, true, &revisions, &times, &result));
    EXPECT_FALSE(
        c.CheckinFiles(parent, &two, &folder, &empty, false, true, &revisions, &times, &result));
    EXPECT_FALSE(c.UnCheckoutFile(parent, &file, 2, &result));
    EXPECT_TRUE(c.UnCheckoutFile(parent, &empty, 2, &result));
    EXPECT_TRUE(c.UnCheckoutFiles(parent, &none, 2, &result));
    EXPECT_FALSE(c.UnCheckoutFiles(parent, &two, 2, &result));
    // Neither the refused check-ins nor the empty ones may add an entry, or the two lists would no
    // longer match the files really checked in.
    EXPECT_EQ(revisions.GetCount(), 0u);
    EXPECT_EQ(times.GetCount(), 0u);

    // Starts as true so that the check below proves the history call resets it even when it fails.
    bool changed = true;
    EXPECT_FALSE(c.DisplaySingleFileHistory(parent, &file, &changed, &result));
    EXPECT_FALSE(changed);
    CNBString users("stale");
    // The call succeeds with no users, and the stale text must be gone, or the file would seem to
    // be checked out by someone.
    EXPECT_TRUE(c.FileCheckedOutBy(&file, &users, &result));
    EXPECT_TRUE(users.IsEmpty());
    EXPECT_FALSE(c.IsFileControlled(&file, &result));
    EXPECT_FALSE(c.IsFileCheckedOut(&file, &result));
    EXPECT_FALSE(c.IsFileCheckedOutByMe(&file, &result));
    EXPECT_FALSE(c.IsFileBinary(&file, &result));
    // With nothing to compare against, the file counts as different, the opposite of the false
    // that the other file queries give.
    EXPECT_TRUE(c.IsFileDifferent(&file, &folder, &result));
    CNBString local("stale");
    c.GetLocalPathFromProviderPath(&file, &local);
    EXPECT_TRUE(local.IsEmpty());
    local = "stale";
    c.GetLocalCheckoutPath(&file, &local);
    EXPECT_TRUE(local.IsEmpty());
    // None of them reports anything.
    EXPECT_EQ(result.GetCode(), 0);
    EXPECT_TRUE(result.GetModule().IsEmpty());
}

// Follows the order of the checks when the attach tree is filled: a missing path list first, then
// an empty one, then a missing tree. Only when all three pass is the tree cleared and filled.
TEST_F(ComApiController, AttachTreeAndFileList) {
    constexpr char kModule[] = "SCCIController::PopulateSourceDirectoryTreeForAttach";
    QTreeWidget tree;
    // The tree owns this item through its parent argument. It is there to show that a refused call
    // leaves the old contents alone.
    new QTreeWidgetItem(&tree, QStringList{QStringLiteral("kept")});

    CSCCIResult noList;
    m_controller.GetConfigurationController()->SetProjectPaths(nullptr);
    m_controller.PopulateSourceDirectoryTreeForAttach(false, &tree, &noList);
    EXPECT_EQ(noList.GetCode(), kSCCResultInvalidParameter);
    m_controller.GetConfigurationController()->SetProjectPaths(&m_paths);
    CSCCIResult emptyList;
    m_controller.PopulateSourceDirectoryTreeForAttach(false, &tree, &emptyList);
    EXPECT_EQ(emptyList.GetCode(), kSCCResultNoProjectPaths);
    CSCCIResult emptyNoTree;
    // List and tree are both unusable here, and the code is the one for the empty list, so the
    // list is checked before the tree.
    m_controller.PopulateSourceDirectoryTreeForAttach(false, nullptr, &emptyNoTree);
    EXPECT_EQ(emptyNoTree.GetCode(), kSCCResultNoProjectPaths);
    EXPECT_STREQ(emptyList.GetModule().GetText(), kModule);
    ASSERT_EQ(tree.topLevelItemCount(), 1);

    AddPath("$/Proj");
    AddPath("$/Other");
    CSCCIResult noTree;
    m_controller.PopulateSourceDirectoryTreeForAttach(false, nullptr, &noTree);
    // Now that the list has entries, the missing tree is what gets reported.
    EXPECT_EQ(noTree.GetCode(), kSCCResultInvalidParameter);
    CSCCIResult filled;
    filled.Set(kSCCResultUnknownFailure, 0, "x", nullptr);
    m_controller.PopulateSourceDirectoryTreeForAttach(false, &tree, &filled);
    EXPECT_EQ(filled.GetCode(), 0);
    EXPECT_STREQ(filled.GetModule().GetText(), kModule);
    // Two items and not three: the old "kept" item was removed before the two paths were added in
    // list order.
    ASSERT_EQ(tree.topLevelItemCount(), 2);
    EXPECT_EQ(tree.topLevelItem(0)->text(0), QStringLiteral("$/Proj"));
    EXPECT_EQ(tree.topLevelItem(1)->text(0), QStringLiteral("$/Other"));
    // The project gets no children, because expanding it would need the provider's database.
    EXPECT_EQ(tree.topLevelItem(0)->childCount(), 0);

    QListWidget list;
    list.addItem(QStringLiteral("old"));
    const CNBString project("$/Proj");
    CSCCIResult noBox;
    EXPECT_FALSE(m_controller.PopulateSourceFilesForAttach(nullptr, &project, &noBox));
    EXPECT_EQ(noBox.GetCode(), kSCCResultInvalidParameter);
    CSCCIResult files;
    EXPECT_FALSE(m_controller.PopulateSourceFilesForAttach(&list, &project, &files));
    EXPECT_EQ(files.GetCode(), kSCCResultInvalidObject);
    // The module belongs to the tree controller, so the master controller passed the request on
    // and kept the result it got back.
    EXPECT_STREQ(files.GetModule().GetText(), "SourceTreeControllerCOM::PopulateSourceFileList");
    // The old entry is gone although the call failed, so the box never shows files of a project
    // chosen earlier.
    EXPECT_EQ(list.count(), 0);
}

// The undo's local-copy rules with check-out folders the provider would
// give: "$/Proj" files are checked out into one folder, others nowhere.
class KnownCheckoutFolders : public CSCCIMasterController_COMAPI {
public:
    explicit KnownCheckoutFolders(std::string folder) : m_strFolder(std::move(folder)) {}
    // Known means that the path starts with "$/Proj": a match further in leaves position above 0
    // and gives an empty folder, as a missing path does. "$/Proj/main.c" gets the folder,
    // "$/Elsewhere/other.c" gets an empty text.
    void GetLocalCheckoutPath(const CNBString* providerPath, CNBString* localFolder) override {
        int32_t position = 0;
        const bool known = providerPath != nullptr && providerPath->Find("$/Proj", position, false);
        *localFolder = known && position == 0 ? m_strFolder.c_str() : "";
    }

private:
    std::string m_strFolder;
};

// Takes three files through Leave (option 1) and Delete (option 2), each with a failed undo, and
// Delete with a successful one too. Two files have a known folder. The third has none and must
// stay untouched throughout, even though its local copy lies in the same directory.
TEST(ComApiUndoLocalCopies, LeaveSetsAsideAndPutsBackDeleteOnlyOnSuccess) {
    NBTempFolder root;
    const std::string main = root.Path("main.c");
    const std::string util = root.Path("util.c");
    const std::string elsewhere = root.Path("other.c");
    KnownCheckoutFolders controller(root.Root());
    CNBStringList files;
    files.AddText("$/Proj/main.c");
    // The backslash before the name is deliberate: the local name must come out as "util.c" with
    // either separator.
    files.AddText("$/Proj\\util.c");
    files.AddText("$/Elsewhere/other.c");

    WriteWholeFile(main, "edited main");
    WriteWholeFile(util, "edited util");
    WriteWholeFile(elsewhere, "untouched");
    controller.HandlePreUnCheckoutOptions(nullptr, &files, 1);
    EXPECT_FALSE(PathExists(main));
    // The number in the backup name is the file's one-based place in the list, so main.c as file 1
    // becomes "main.nbpro_1" and util.c as file 2 becomes "util.nbpro_2".
    EXPECT_EQ(ReadWholeFile(root.Path("main.nbpro_1")), "edited main");
    EXPECT_EQ(ReadWholeFile(root.Path("util.nbpro_2")), "edited util");
    EXPECT_EQ(ReadWholeFile(elsewhere), "untouched");
    ASSERT_EQ(controller.GetCheckoutFolders().GetCount(), 3u);
    // A file without a folder still takes up an entry, an empty one, so entry 3 keeps belonging to
    // file 3.
    EXPECT_TRUE(controller.GetCheckoutFolders().GetAt(3)->IsEmpty());
    // A failed undo still puts the edited copies back.
    controller.HandleUnCheckoutOptions(nullptr, &files, 1, false);
    EXPECT_EQ(ReadWholeFile(main), "edited main");
    EXPECT_EQ(ReadWholeFile(util), "edited util");
    EXPECT_FALSE(PathExists(root.Path("main.nbpro_1")));

    controller.HandlePreUnCheckoutOptions(nullptr, &files, 2);
    // Delete acts only after a successful undo. After a failed one the files are still checked out
    // and the local edits must survive.
    controller.HandleUnCheckoutOptions(nullptr, &files, 2, false);
    EXPECT_TRUE(PathExists(main));
    // Marks the copy read-only to show that this does not keep it from being deleted.
    ASSERT_TRUE(NBSetLocalFileReadOnly(CNBString(main.c_str()), true));
    controller.HandleUnCheckoutOptions(nullptr, &files, 2, true);
    EXPECT_FALSE(PathExists(main));
    EXPECT_FALSE(PathExists(util));
    EXPECT_EQ(ReadWholeFile(elsewhere), "untouched");
}

TEST(ComApiUndoLocalCopies, AnOccupiedBackupNameKeepsTheCopyInPlace) {
    NBTempFolder root;
    const std::string main = root.Path("main.c");
    KnownCheckoutFolders controller(root.Root());
    CNBStringList files;
    files.AddText("$/Proj/main.c");
    WriteWholeFile(main, "edited");
    // A folder with a file inside takes the backup name, so the copy can neither be moved there
    // nor the name be freed by a simple remove.
    std::filesystem::create_directory(root.Path("main.nbpro_1"));
    WriteWholeFile(root.Path("main.nbpro_1") + "/inside", "x");
    controller.HandlePreUnCheckoutOptions(nullptr, &files, 1);
    EXPECT_EQ(ReadWholeFile(main), "edited");
    // Nothing was set aside, so putting back must do nothing, even after an undo that succeeded.
    controller.HandleUnCheckoutOptions(nullptr, &files, 1, true);
    EXPECT_EQ(ReadWholeFile(main), "edited");

    // An earlier run's file of that name is neither replaced nor put back.
    std::filesystem::remove_all(root.Path("main.nbpro_1"));
    WriteWholeFile(root.Path("main.nbpro_1"), "older");
    controller.HandlePreUnCheckoutOptions(nullptr, &files, 1);
    EXPECT_EQ(ReadWholeFile(main), "edited");
    EXPECT_EQ(ReadWholeFile(root.Path("main.nbpro_1")), "older");
    // Finding a file under the backup name is not enough to put it back. If the step went by the
    // name alone, "older" would replace "edited" here.
    controller.HandleUnCheckoutOptions(nullptr, &files, 1, true);
    EXPECT_EQ(ReadWholeFile(main), "edited");
    EXPECT_EQ(ReadWholeFile(root.Path("main.nbpro_1")), "older");
}

}  // namespace nb_comapi_controller_test
