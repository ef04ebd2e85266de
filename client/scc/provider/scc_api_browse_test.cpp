/*
 * Checks two parts of the project browser: the listing of Perforce folders one level at a time,
 * and the path rules of the provider kinds. CListingWrapper stands in for the provider tool,
 * answering sub-folders from a table and noting the paths it is asked for, so the first test can
 * tell a remembered answer from a repeated question. The second test sends a table of configured
 * paths through the static helpers and needs no browser object.
 */
#include "client/scc/provider/scc_api_browse.h"

#include <gtest/gtest.h>

#include <QTreeWidget>
#include <map>
#include <string>
#include <vector>

#include "client/scc/provider/scc_api_controller.h"
#include "client/scc/scc_configuration.h"
#include "client/scc/scc_source_file_list.h"
#include "client/scc/tools/scc_provider_api.h"
#include "common/string_list.h"

namespace nb_scc_api_browse_test {

// A tool wrapper that answers sub-folders from a table and counts the asking.
class CListingWrapper : public CNBSCCProviderApi {
public:
    bool GetProjectTree(const CNBString*, CNBStringList*, CSCCIResult*) override { return false; }
    bool GetFileList(const CNBString*, CSCCSourceFileList*, CSCCIResult*) override { return false; }
    bool GetSubProjects(const CNBString* path, CNBStringList* folders, CSCCIResult*) override {
        asked.push_back(path->GetText());
        // The index operator adds an empty entry for a path missing from the table, so such a
        // folder answers with success and no sub-folders. The known-leaf checks rest on that.
        for (const std::string& folder : subFolders[path->GetText()]) {
            folders->AddText(folder.c_str());
        }
        return true;
    }

    std::map<std::string, std::vector<std::string>> subFolders;
    std::vector<std::string> asked;
};

TEST(SccApiBrowseTest, AnEmptyPerforceFolderIsAskedForOnce) {
    CSCCIMasterController_SCCAPI controller;
    CListingWrapper wrapper;
    wrapper.subFolders["//depot/a/"] = {"//depot/a/src", "//depot/a/doc"};
    CSourceTreeController_SCCAPI browser(kSCCProviderPerforce, &controller, &wrapper);
    QTreeWidget tree;
    auto* top = new QTreeWidgetItem(&tree);
    top->setText(0, "//depot/a");

    // The item's folder path is written with "/" and "//" however it came.
    browser.PopulateChildren(&tree, top, "\\\\depot\\a\\", nullptr);
    ASSERT_EQ(top->childCount(), 2);
    EXPECT_EQ(top->child(0)->text(0), "src");
    EXPECT_EQ(top->child(1)->text(0), "doc");

    // The first of these two calls finds no sub-folders and records the path as a leaf. The second
    // is answered from that record, which is why asked holds two paths after three calls.
    browser.PopulateChildren(&tree, top->child(0), "//depot/a/src/", nullptr);
    browser.PopulateChildren(&tree, top->child(0), "//depot/a/src/", nullptr);
    EXPECT_EQ(wrapper.asked, (std::vector<std::string>{"//depot/a/", "//depot/a/src/"}));
    EXPECT_TRUE(browser.IsKnownLeaf("//depot/a/src/"));
    EXPECT_FALSE(browser.IsKnownLeaf("//depot/A/src/"));
    EXPECT_EQ(top->child(0)->childCount(), 0);

    // Without a wrapper nothing is asked.
    browser.SetToolWrapper(nullptr);
    browser.PopulateChildren(&tree, top->child(1), "//depot/a/doc/", nullptr);
    EXPECT_EQ(wrapper.asked.size(), 2u);
}

TEST(SccApiBrowseTest, ConfiguredPathsLoseOneTrailingSeparatorByKind) {
    // In C++ source a backslash is written twice: the first ClearCase row is a path of two
    // backslashes, which stays whole, while the row with a single backslash is trimmed to nothing.
    const struct {
        int32_t kind;
        const char* path;
        const char* trimmed;
    } cases[] = {
        {kSCCProviderPVCS, "/proj/", "/proj"},
        {kSCCProviderPVCS, "proj\\", "proj\\"},
        {kSCCProviderRCS, "C:\\rcs\\", "C:\\rcs"},
        {kSCCProviderClearCase, "\\\\", "\\\\"},
        {kSCCProviderClearCase, "\\\\view\\", "\\\\view"},
        {kSCCProviderClearCase, "\\", ""},
        {kSCCProviderStarTeam, "proj\\", "proj\\"},
        {kSCCProviderRCS, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(CSourceTreeController_SCCAPI::TrimProjectPath(c.path, c.kind), c.trimmed);
    }
    EXPECT_EQ(CSourceTreeController_SCCAPI::SeparatorForKind(kSCCProviderPerforce), '/');
    EXPECT_EQ(CSourceTreeController_SCCAPI::SeparatorForKind(kSCCProviderPVCS), '/');
    EXPECT_EQ(CSourceTreeController_SCCAPI::SeparatorForKind(kSCCProviderClearCase), '\\');
}

}  // namespace nb_scc_api_browse_test
