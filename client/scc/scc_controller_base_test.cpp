/*
 * Drives the shared controller base through a stub subclass whose provider operations do nothing,
 * so what is checked comes from the base itself. The plain tests cover the configuration and its
 * ownership, the status cache, the status-word tests and the login limits, all in memory. The
 * fixture tests run the local file operations on real files in a temporary folder and then read
 * the disk back. There a local copy is found either from a folder plus the last part of the
 * provider path, or from the stub's map of local paths when the folder is empty or null.
 */
#include "client/scc/scc_controller_base.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>

#include "client/scc/scc_configuration.h"
#include "client/scc/scc_result.h"
#include "client/scc/source_tree_controller_base.h"
#include "client/shell/db_doc.h"
#include "common/string_list.h"
#include "model/items/scc_file_record.h"
#include "model/users/display_settings.h"
#include "tests/support/temp_folder.h"

namespace scc_controller_base_test {

// The least a browser needs to be created, so that the tests can check how the controller makes,
// keeps and deletes one.
class NoChildrenBrowser : public CSourceTreeControllerBase {
public:
    NoChildrenBrowser() : CSourceTreeControllerBase(kSCCProviderCVS) {}
    void PopulateChildren(QTreeWidget*, QTreeWidgetItem*, const CNBString&, CSCCIResult*) override {
    }
};

// The provider side of a controller that knows the local path of some
// provider paths and does nothing else.
class LocalOnlyController : public CSCCIControllerBase {
public:
    // Keyed by the exact provider path; a test adds an entry to make that path resolvable without
    // a folder.
    std::map<std::string, std::string> m_localPaths;

    int32_t GetCheckoutCommentLength() override { return 0; }
    int32_t GetCheckinCommentLength() override { return 0; }
    // The browser is stored in the base's pointer, which the base destructor deletes, so the stub
    // needs no clean-up of its own.
    CSourceTreeControllerBase* GetTreeController() override {
        if (m_pTreeController == nullptr) {
            m_pTreeController = new NoChildrenBrowser;
        }
        return m_pTreeController;
    }
    bool PromptUserForProjectData(QWidget*, CNBString*, CNBString*, CNBString*, CNBString*,
                                  CNBString*, CSCCIResult*) override {
        return false;
    }
    bool PopulateSCCArchiveData(bool, CSCCIResult*) override { return false; }
    void PopulateSourceDirectoryTreeForAttach(bool, QTreeWidget*, CSCCIResult*) override {}
    bool PopulateSourceFilesForAttach(QListWidget*, const CNBString*, CSCCIResult*) override {
        return false;
    }
    void GetLocalPathFromProviderPath(const CNBString* providerPath,
                                      CNBString* localPath) override {
        const auto found = m_localPaths.find(providerPath->GetText());
        // A path without an entry gives an empty string, which the interface defines as unknown.
        localPath->Assign(found != m_localPaths.end() ? found->second.c_str() : "");
    }
    // Leaves the folder empty for every path, and an empty folder sends the base to the file's own
    // local path.
    void GetLocalCheckoutPath(const CNBString*, CNBString* localFolder) override {
        localFolder->Empty();
    }
    bool InitializeProvider(CSCCIResult*) override { return false; }
    bool UninitializeProvider(CSCCIResult*) override { return true; }
    bool OpenProject(QWidget*, CSCCIResult*) override { return false; }
    bool CloseProject(CSCCIResult*) override { return true; }
    bool GetFile(QWidget*, const CNBString*, const CNBString*, bool, CSCCIResult*) override {
        return false;
    }
    bool GetFiles(QWidget*, const CNBStringList*, const CNBString*, bool, CSCCIResult*) override {
        return false;
    }
    bool CheckoutFile(QWidget*, const CNBString*, const CNBString*, const CNBString*, int32_t,
                      int32_t, CSCCIResult*) override {
        return false;
    }
    bool CheckoutFiles(QWidget*, const CNBStringList*, const CNBString*, const CNBString*, int32_t,
                       int32_t, CSCCIResult*) override {
        return false;
    }
    bool CheckinFile(QWidget*, const CNBString*, const CNBString*, const CNBString*, bool, bool,
                     CNBStringList*, CHVDateTimeList*, CSCCIResult*) override {
        return false;
    }
    bool CheckinFiles(QWidget*, const CNBStringList*, const CNBString*, const CNBString*, bool,
                      bool, CNBStringList*, CHVDateTimeList*, CSCCIResult*) override {
        return false;
    }
    bool UnCheckoutFile(QWidget*, const CNBString*, int32_t, CSCCIResult*) override {
        return false;
    }
    bool UnCheckoutFiles(QWidget*, const CNBStringList*, int32_t, CSCCIResult*) override {
        return false;
    }
    bool DisplaySingleFileHistory(QWidget*, const CNBString*, bool*, CSCCIResult*) override {
        return false;
    }
    bool FileCheckedOutBy(const CNBString*, CNBString*, CSCCIResult*) override { return false; }
    bool IsFileControlled(const CNBString*, CSCCIResult*) override { return false; }
    bool IsFileCheckedOut(const CNBString*, CSCCIResult*) override { return false; }
    bool IsFileCheckedOutByMe(const CNBString*, CSCCIResult*) override { return false; }
    bool IsFileCheckedOutExclusively(const CNBString*, CSCCIResult*) override { return false; }
    bool IsFileBinary(const CNBString*, CSCCIResult*) override { return false; }
    bool IsFileDifferent(const CNBString*, const CNBString*, CSCCIResult*) override { return true; }
};

// Tests for presence only, so a file without write permission still counts as existing.
bool Exists(const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0;
}

// Keeps the permission bits and drops the file type. The zeroed struct makes a path that cannot be
// read give 0.
mode_t ModeOf(const std::string& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 0777;
}

// Adds the conditions one at a time and expects integration to stay off until the last of them is
// met.
TEST(SccControllerBaseTest, IntegrationNeedsAProviderADocumentAndUserSettings) {
    LocalOnlyController controller;
    // Nobody has set a configuration yet, so a non-null pointer here is one the base supplied
    // itself.
    CSCCIConfiguration* configuration = controller.GetConfigurationController();
    ASSERT_NE(configuration, nullptr);
    EXPECT_FALSE(controller.IsIntegrationEnabled());
    ASSERT_TRUE(configuration->SetProviderKind(kSCCProviderCVS, false));
    EXPECT_FALSE(controller.IsIntegrationEnabled());

    CDBDoc document;
    configuration->SetDocument(&document);
    // A document before logon has no user settings yet.
    EXPECT_FALSE(configuration->AttachUserSettings());
    // A provider and a document are in place now; only the user settings are lacking.
    EXPECT_FALSE(controller.IsIntegrationEnabled());
    CUserDisplaySettings settings;
    configuration->SetUserSettings(&settings);
    EXPECT_TRUE(controller.IsIntegrationEnabled());
    // Taking the provider away is enough to switch integration off, though the document and
    // settings stay set.
    ASSERT_TRUE(configuration->SetProviderKind(kSCCProviderNone, true));
    EXPECT_FALSE(controller.IsIntegrationEnabled());

    // Setting up a configuration moves none of the state flags; they keep their initial false.
    EXPECT_FALSE(controller.IsInitialized());
    EXPECT_FALSE(controller.IsProjectOpen());
    EXPECT_FALSE(controller.IsFileListPopulated());
    EXPECT_FALSE(controller.SupportsCommandOptions(kSCCCommandCheckin));
}

TEST(SccControllerBaseTest, ConfigurationOwnershipAndPathCount) {
    LocalOnlyController controller;
    // The sheet lends its own record: the controller's first one goes.
    CSCCIConfiguration lent;
    SCCIProjectPathRecordList paths;
    lent.SetProjectPaths(&paths);
    lent.AddProjectPath("$/A");
    lent.AddProjectPath("$/B");
    // The record lives on the stack, so passing false matters: a controller that owned it would
    // call delete on a local variable.
    controller.SetConfigurationController(&lent, false);
    EXPECT_EQ(controller.GetConfigurationController(), &lent);
    EXPECT_EQ(controller.GetProjectPathCount(), 2);

    // A record it owns is deleted when replaced (the sanitizer sees a leak
    // otherwise); the lent one is left alone.
    controller.SetConfigurationController(new CSCCIConfiguration, true);
    // A fresh configuration has no project paths, so the count drops from 2 to 0 with the
    // replacement.
    EXPECT_EQ(controller.GetProjectPathCount(), 0);
    // Null is a valid replacement: the count is then 0 and a reload reports false.
    controller.SetConfigurationController(nullptr, true);
    EXPECT_EQ(controller.GetProjectPathCount(), 0);
    EXPECT_FALSE(controller.ReloadConfiguration());
    // Reading the lent record after two replacements shows that it outlived them with its path
    // list in place.
    EXPECT_EQ(lent.GetProjectPaths(), &paths);

    EXPECT_TRUE(controller.SetOwnsConfiguration(true));
    // The return value is the new setting, not the previous one: ownership was true just before
    // this call, yet it gives false.
    EXPECT_FALSE(controller.SetOwnsConfiguration(false));

    // The browser is made once and kept until deleted.
    CSourceTreeControllerBase* browser = controller.GetTreeController();
    EXPECT_EQ(controller.GetTreeController(), browser);
    controller.DeleteTreeController();
    // Compared with null and not with the old pointer, because the allocator may hand out the same
    // address again.
    EXPECT_NE(controller.GetTreeController(), nullptr);
}

TEST(SccControllerBaseTest, StatusCacheIsOnlyFilledWhileOn) {
    LocalOnlyController controller;
    EXPECT_FALSE(controller.IsStatusCacheActive());
    // With the cache off the store is refused, and the lookup that follows confirms that nothing
    // was kept. Null output pointers are allowed when only the presence matters.
    EXPECT_FALSE(controller.CacheFileStatus("/wc/a.c", "", kSCCStatusControlled));
    EXPECT_FALSE(controller.LookupCachedFileStatus("/wc/a.c", nullptr, nullptr));

    controller.BeginStatusCache();
    EXPECT_TRUE(controller.CacheFileStatus("/wc/a.c", "", kSCCStatusControlled));
    // Storing a name again replaces its entry. Three stores under two distinct names therefore
    // leave a count of 2, and the lookup finds "ann" with the later status.
    EXPECT_TRUE(controller.CacheFileStatus("/wc/a.c", "ann", kSCCStatusOutOther));
    EXPECT_TRUE(controller.CacheFileStatus("/wc/A.c", "bob", kSCCStatusCheckedOut));
    EXPECT_EQ(controller.GetCachedFileCount(), 2u);
    CNBString text;
    uint32_t status = 0;
    ASSERT_TRUE(controller.LookupCachedFileStatus("/wc/a.c", &text, &status));
    EXPECT_STREQ(text.GetText(), "ann");
    EXPECT_EQ(status, kSCCStatusOutOther);
    ASSERT_TRUE(controller.LookupCachedFileStatus("/wc/A.c", &text, &status));
    EXPECT_STREQ(text.GetText(), "bob");
    // Case counts in the folder part as well as in the file name.
    EXPECT_FALSE(controller.LookupCachedFileStatus("/WC/a.c", &text, &status));

    EXPECT_TRUE(controller.RemoveCachedFileStatus("/wc/A.c"));
    EXPECT_FALSE(controller.RemoveCachedFileStatus("/wc/A.c"));
    // "/wc/a.c" is still stored at this point. Lookups work with the cache on or off, so the miss
    // below shows that ending the cache emptied it.
    controller.EndStatusCache();
    EXPECT_FALSE(controller.IsStatusCacheActive());
    EXPECT_FALSE(controller.LookupCachedFileStatus("/wc/a.c", nullptr, nullptr));
}

TEST(SccControllerBaseTest, StatusWordTests) {
    struct Case {
        uint32_t status;
        bool checkedOut;
        bool byMe;
    };
    // The controlled and checked-out bits together (0x0003) count for both tests, as does
    // out-by-user alone (0x1000). Out-other (0x0004) counts only for anyone. The last row, 0x0068,
    // shows that the exclusive bit by itself does not mean checked out.
    const Case cases[] = {
        {0, false, false},
        {kSCCStatusControlled, false, false},
        {kSCCStatusControlled | kSCCStatusCheckedOut, true, true},
        {kSCCStatusOutOther, true, false},
        {kSCCStatusOutByUser, true, true},
        {kSCCStatusOutExclusive | kSCCStatusOutOfDate | kSCCStatusDeleted, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CSCCIControllerBase::IsCheckedOutStatus(c.status), c.checkedOut) << c.status;
        EXPECT_EQ(CSCCIControllerBase::IsCheckedOutByMeStatus(c.status), c.byMe) << c.status;
    }
}

TEST(SccControllerBaseTest, LoginLimitsAfterAController) {
    // Not used again, but needed: its constructor fills the limit table. Kind 0 is 64 before that
    // and 31 after it.
    LocalOnlyController controller;
    const int16_t expected[] = {31, 31, 64, 64, 64, 64, 0, 0, 0, 0};
    for (int32_t kind = 0; kind < 10; ++kind) {
        EXPECT_EQ(NBSCCLoginLimit(kind), expected[kind]) << kind;
    }
    // Kinds just outside the table on either side give 0 and must not index it.
    EXPECT_EQ(NBSCCLoginLimit(-1), 0);
    EXPECT_EQ(NBSCCLoginLimit(10), 0);
}

// Gives each test its own folder "wc" with a writable a.c and a read-only ro.c.
class SccControllerLocalFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here keeps the test body from running, so no test works on paths of a
        // folder that was not made.
        ASSERT_TRUE(m_folder.Ok());
        ::mkdir(m_folder.Path("wc").c_str(), 0700);
        WriteWholeFile(m_folder.Path("wc/a.c"), "a\n");
        // Written before its mode is changed, since an ordinary user cannot open a 0444 file for
        // writing.
        WriteWholeFile(m_folder.Path("wc/ro.c"), "ro\n");
        ::chmod(m_folder.Path("wc/ro.c").c_str(), 0444);
        // The provider name differs from the local one on purpose: "wc/mapped.c" does not exist,
        // so reaching ro.c proves that the map was used.
        m_controller.m_localPaths["$/P/mapped.c"] = m_folder.Path("wc/ro.c");
    }

    NBTempFolder m_folder;
    LocalOnlyController m_controller;
};

TEST_F(SccControllerLocalFilesTest, ReadOnlyStateOfTheLocalCopy) {
    const std::string wc = m_folder.Path("wc");
    EXPECT_FALSE(m_controller.IsLocalFileReadOnly("$/P/a.c", wc.c_str()));
    // A backslash separates path parts too, so the last part here is "ro.c".
    EXPECT_TRUE(m_controller.IsLocalFileReadOnly("$/P\\ro.c", wc.c_str()));
    EXPECT_FALSE(m_controller.IsLocalFileReadOnly("$/P/missing.c", wc.c_str()));
    // An empty folder asks the provider for the file's own local path.
    EXPECT_TRUE(m_controller.IsLocalFileReadOnly("$/P/mapped.c", ""));
    // Without a folder or a map entry there is no local path, and the answer is false as for a
    // missing file.
    EXPECT_FALSE(m_controller.IsLocalFileReadOnly("$/P/unknown.c", ""));

    EXPECT_TRUE(m_controller.MakeLocalFileReadOnly("$/P/a.c", wc.c_str(), true));
    EXPECT_EQ(ModeOf(m_folder.Path("wc/a.c")) & S_IWUSR, 0u);
    // Resolved through the map, this clears the read-only state of ro.c, which the next check
    // reads from disk.
    EXPECT_TRUE(m_controller.MakeLocalFileReadOnly("$/P/mapped.c", "", false));
    EXPECT_NE(ModeOf(m_folder.Path("wc/ro.c")) & S_IWUSR, 0u);
    // A missing copy is a failure even though there is nothing to change.
    EXPECT_FALSE(m_controller.MakeLocalFileReadOnly("$/P/missing.c", wc.c_str(), true));
}

TEST_F(SccControllerLocalFilesTest, NamesThatLeaveTheFolderTouchNothing) {
    // "$/P/.." in folder wc would be the temporary folder itself.
    const std::string wc = m_folder.Path("wc");
    // Taken first because a wrongly resolved ".." would cost the temporary folder its write
    // permission.
    const mode_t before = ModeOf(m_folder.Root());
    EXPECT_FALSE(m_controller.MakeLocalFileReadOnly("$/P/..", wc.c_str(), true));
    EXPECT_FALSE(m_controller.IsLocalFileReadOnly("$/P/..", wc.c_str()));
    const CNBString up("$/P/..");
    const CNBString folder(wc.c_str());
    // Deleting returns nothing, so the folder's mode and the survival of "wc" are what is checked.
    m_controller.DeleteLocalFile(&up, &folder);
    EXPECT_EQ(ModeOf(m_folder.Root()), before);
    EXPECT_TRUE(Exists(wc));
}

TEST_F(SccControllerLocalFilesTest, RelativePathsTouchNothing) {
    // From inside the temporary folder, "wc/a.c" would name a real file.
    char before[4096];
    // The working directory belongs to the whole process, so it is saved here and put back before
    // the test ends.
    ASSERT_NE(::getcwd(before, sizeof before), nullptr);
    ASSERT_EQ(::chdir(m_folder.Root().c_str()), 0);
    // Covers the first of two sources of a relative path, the provider's answer; the folder "wc"
    // below is the other.
    m_controller.m_localPaths["$/P/rel.c"] = "wc/a.c";
    const CNBString relative("$/P/rel.c");
    const CNBString a("$/P/a.c");
    const CNBString relativeFolder("wc");
    // A null folder is treated like an empty one and leads to the map.
    m_controller.DeleteLocalFile(&relative, nullptr);
    m_controller.DeleteLocalFile(&a, &relativeFolder);
    EXPECT_FALSE(m_controller.MakeLocalFileReadOnly("$/P/a.c", "wc", true));
    EXPECT_FALSE(m_controller.MakeLocalFileReadOnly("$/P/rel.c", "", true));
    // Only non-fatal checks stand between the two directory changes, so this is reached even when
    // one of them fails.
    ASSERT_EQ(::chdir(before), 0);
    EXPECT_TRUE(Exists(m_folder.Path("wc/a.c")));
    EXPECT_NE(ModeOf(m_folder.Path("wc/a.c")) & S_IWUSR, 0u);
}

TEST_F(SccControllerLocalFilesTest, DeletingLocalCopies) {
    // Ends in a slash, unlike the folders in the other tests; both forms must work.
    const CNBString folder(m_folder.Path("wc/").c_str());
    const CNBString readOnly("$/P/ro.c");
    // The file is still 0444 here, so this also covers deleting a read-only copy.
    m_controller.DeleteLocalFile(&readOnly, &folder);
    EXPECT_FALSE(Exists(m_folder.Path("wc/ro.c")));
    // A missing file is no failure.
    m_controller.DeleteLocalFile(&readOnly, &folder);

    CNBStringList files;
    files.AddText("$/P/a.c");
    files.AddText("$/P/mapped.c");
    // ro.c was deleted above and is the target of "$/P/mapped.c", so it has to exist again for the
    // checks below.
    WriteWholeFile(m_folder.Path("wc/ro.c"), "again\n");
    // Not after a failed undo, nor for Replace or Leave.
    m_controller.HandleUnCheckoutOptions(nullptr, &files, 2, false);
    m_controller.HandleUnCheckoutOptions(nullptr, &files, 0, true);
    m_controller.HandleUnCheckoutOptions(nullptr, &files, 1, true);
    EXPECT_TRUE(Exists(m_folder.Path("wc/ro.c")));
    EXPECT_TRUE(Exists(m_folder.Path("wc/a.c")));
    // Delete: each file's own local path, since the folder is empty.
    m_controller.HandleUnCheckoutOptions(nullptr, &files, 2, true);
    EXPECT_FALSE(Exists(m_folder.Path("wc/ro.c")));
    // a.c has no map entry, so its local path is unknown and the file stays.
    EXPECT_TRUE(Exists(m_folder.Path("wc/a.c")));

    // With a folder given, the last parts decide: a.c is found and deleted, while "wc/mapped.c"
    // does not exist and is passed over.
    m_controller.DeleteLocalFiles(&files, &folder);
    EXPECT_FALSE(Exists(m_folder.Path("wc/a.c")));
    // A null list is accepted and does nothing.
    m_controller.DeleteLocalFiles(nullptr, &folder);
}

}  // namespace scc_controller_base_test
