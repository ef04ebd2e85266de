/*
 * Checks the tree controller's path building, look-ahead filling, root stripping and name
 * splitting, mostly against tables of cases. A small subclass supplies the abstract
 * PopulateChildren: it adds made-up folders and records the paths it was asked for, which shows
 * what was filled and in which order. The trees are built by hand and no provider tool runs. The
 * subclass ignores the result it is given, so the tests can pass null for it.
 */
#include "client/scc/source_tree_controller_base.h"

#include <gtest/gtest.h>

#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <string>
#include <vector>

namespace source_tree_controller_base_test {

// Gives every folder two sub-projects "<depth>a" and "<depth>b" down to a
// depth, and records the folders it was asked for.
class RecordingBrowser : public CSourceTreeControllerBase {
public:
    // The depth counts from 0 at a top-level item; with the default, items at depth 3 and below
    // get no children.
    explicit RecordingBrowser(int32_t kind, int depth = 3)
        : CSourceTreeControllerBase(kind), m_nDepth(depth) {}

    void PopulateChildren(QTreeWidget* tree, QTreeWidgetItem* item, const CNBString& folderPath,
                          CSCCIResult* result) override {
        (void)tree;
        (void)result;
        // Recorded before the depth check, so a request for a folder that gets no children is seen
        // as well.
        m_asked.emplace_back(folderPath.GetText());
        int depth = 0;
        // Qt gives a top-level item a null parent, not the invisible root. "$/A" is thus depth 0
        // and gets "0a" and "0b", and "0a" is depth 1 and gets "1a" and "1b".
        for (QTreeWidgetItem* p = item; p->parent() != nullptr; p = p->parent()) {
            ++depth;
        }
        if (depth >= m_nDepth) {
            return;
        }
        for (const char* suffix : {"a", "b"}) {
            // The constructor hangs the new item below its parent, which then owns it, so nothing
            // is deleted here.
            new QTreeWidgetItem(item, QStringList(QString::number(depth) + suffix));
        }
    }
    // Counts the calls, so the test can see that ResetTree makes exactly one.
    void ReleaseCachedData() override { ++m_nReleased; }

    std::vector<std::string> m_asked;
    int m_nReleased = 0;

private:
    int m_nDepth;
};

QTreeWidgetItem* AddChild(QTreeWidgetItem* parent, const char* text) {
    return new QTreeWidgetItem(parent, QStringList(QString::fromUtf8(text)));
}

TEST(SourceTreeControllerBaseTest, PathsOfItemsUseTheKindsSeparator) {
    QTreeWidget tree;
    // The "/" inside an item's own text is kept as it is by every kind; only the joints between
    // items follow the kind's separator.
    QTreeWidgetItem* top = AddChild(tree.invisibleRootItem(), "$/Proj");
    QTreeWidgetItem* sub = AddChild(top, "Sub");
    QTreeWidgetItem* leaf = AddChild(sub, "Leaf");
    QTreeWidgetItem* slashTop = AddChild(tree.invisibleRootItem(), "//depot/");
    QTreeWidgetItem* underSlash = AddChild(slashTop, "x");
    QTreeWidgetItem* backTop = AddChild(tree.invisibleRootItem(), "C:\\src\\");
    QTreeWidgetItem* underBack = AddChild(backTop, "y");

    struct Case {
        int32_t kind;
        QTreeWidgetItem* item;
        const char* full;
        const char* branch;
    };
    // Kind 1 mixes the forms: "\" in the full path, "/" in the branch path. Kinds 6 and 7 show
    // branch paths that do not end in a separator.
    const Case cases[] = {
        {0, top, "$/Proj", "$/Proj\\"},
        {0, sub, "$/Proj\\Sub", "$/Proj\\Sub\\"},
        {2, sub, "$/Proj/Sub", "$/Proj/Sub/"},
        {7, leaf, "$/Proj/Sub/Leaf", "$/Proj/Sub/Leaf"},
        {1, leaf, "$/Proj\\Sub\\Leaf", "$/Proj/Sub/Leaf/"},
        // CVS names local folders with "/".
        {5, sub, "$/Proj/Sub", "$/Proj/Sub/"},
        {6, sub, "$/Proj\\Sub", "$/Proj\\Sub"},
        {7, top, "$/Proj", "$/Proj"},
        // A parent ending in either separator gets no second one in the
        // full path; the branch path only skips its own separator.
        {0, underSlash, "//depot/x", "//depot/\\x\\"},
        {2, underBack, "C:\\src\\y", "C:\\src\\/y/"},
        {2, underSlash, "//depot/x", "//depot/x/"},
    };
    for (const Case& c : cases) {
        // The kind cannot change after construction, so each case needs its own browser; the tree
        // is shared because building paths does not alter it.
        RecordingBrowser browser(c.kind);
        EXPECT_STREQ(browser.BuildFullPath(&tree, c.item).GetText(), c.full) << c.kind;
        EXPECT_STREQ(browser.GetCompletePathBranch(&tree, c.item).GetText(), c.branch) << c.kind;
    }
    RecordingBrowser browser(0);
    EXPECT_TRUE(browser.BuildFullPath(nullptr, top).IsEmpty());
    EXPECT_TRUE(browser.BuildFullPath(&tree, nullptr).IsEmpty());
    EXPECT_TRUE(browser.BuildFullPath(&tree, tree.invisibleRootItem()).IsEmpty());
    EXPECT_TRUE(browser.GetCompletePathBranch(nullptr, top).IsEmpty());
}

TEST(SourceTreeControllerBaseTest, ExpandingFillsOneLevelAhead) {
    QTreeWidget tree;
    RecordingBrowser browser(2);
    EXPECT_FALSE(browser.ExpandGrandChildrenFromBranch(nullptr, nullptr, nullptr));

    // The root itself is never populated, only its children without children.
    QTreeWidgetItem* a = AddChild(tree.invisibleRootItem(), "$/A");
    QTreeWidgetItem* b = AddChild(tree.invisibleRootItem(), "$/B");
    // One child is enough for "$/B" to count as filled, so it must not be asked for and must keep
    // exactly this child.
    AddChild(b, "kept");
    ASSERT_TRUE(browser.ExpandGrandChildrenFromBranch(&tree, tree.invisibleRootItem(), nullptr));
    // The trailing "/" comes from the branch path of kind 2, which is what PopulateChildren
    // receives.
    EXPECT_EQ(browser.m_asked, (std::vector<std::string>{"$/A/"}));
    EXPECT_EQ(a->childCount(), 2);
    EXPECT_EQ(b->childCount(), 1);

    // Expanding $/A fills its children, not $/A again.
    browser.m_asked.clear();
    ASSERT_TRUE(browser.ExpandGrandChildrenFromBranch(&tree, a, nullptr));
    EXPECT_EQ(browser.m_asked, (std::vector<std::string>{"$/A/0a/", "$/A/0b/"}));

    // An item without children is filled first, then its children.
    QTreeWidgetItem* c = AddChild(tree.invisibleRootItem(), "$/C");
    browser.m_asked.clear();
    ASSERT_TRUE(browser.ExpandGrandChildrenFromBranch(&tree, c, nullptr));
    // Three requests in this order: "$/C" is empty and is filled first, then the two children
    // which that request has just added.
    EXPECT_EQ(browser.m_asked, (std::vector<std::string>{"$/C/", "$/C/0a/", "$/C/0b/"}));
    EXPECT_EQ(c->child(0)->childCount(), 2);

    browser.ResetTree(&tree);
    EXPECT_EQ(tree.topLevelItemCount(), 0);
    // Expanding must not release cached data, so the one call counted comes from ResetTree.
    EXPECT_EQ(browser.m_nReleased, 1);
}

TEST(SourceTreeControllerBaseTest, StripRootRemovesEveryOccurrence) {
    struct Case {
        const char* root;
        const char* path;
        bool once;
        const char* stripped;
    };
    // once is false both for no occurrence and for two. In "aabb" the match at 1 leaves "a" and
    // "b"; the "ab" they form is not searched again, so this counts as one removal.
    const Case cases[] = {
        {"$/Proj", "$/Proj/Sub/a.c", true, "/Sub/a.c"},
        {"$/Proj", "$/Proj/x/$/Proj/y", false, "/x//y"},
        {"$/Proj", "$/Other/a.c", false, "$/Other/a.c"},
        {"", "$/Proj/a.c", false, "$/Proj/a.c"},
        // A removal does not join a new occurrence.
        {"ab", "aabb", true, "ab"},
    };
    for (const Case& c : cases) {
        RecordingBrowser browser(0);
        browser.SetRootPath(c.root);
        CNBString out;
        EXPECT_EQ(browser.StripRoot(c.path, &out), c.once) << c.path;
        EXPECT_STREQ(out.GetText(), c.stripped) << c.path;
    }
}

TEST(SourceTreeControllerBaseTest, SplitFilenames) {
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
        const char* base;
        const char* extension;
    };
    // "file.txt" has no separator and is all folder, which leaves name, base and extension empty.
    // "a\b/c" shows that the last separator of either sort is the one that cuts.
    const Case cases[] = {
        {"a/b\\c.txt", "a/b", "c.txt", "c", "txt"},
        {"file.txt", "file.txt", "", "", ""},
        {"dir\\archive.tar.gz", "dir", "archive.tar.gz", "archive.tar", "gz"},
        {"dir\\Makefile", "dir", "Makefile", "Makefile", ""},
        {"dir/.profile", "dir", ".profile", ".profile", ""},
        {"/top", "/top", "", "", ""},
        {"$/Proj/", "$/Proj", "", "", ""},
        {"a\\b/c", "a\\b", "c", "c", ""},
    };
    for (const Case& c : cases) {
        const CNBString path(c.path);
        // Outputs start as "x" so that an expected empty text proves the function cleared them, as
        // with the extension of "dir\Makefile".
        CNBString folder("x");
        CNBString name("x");
        CSourceTreeControllerBase::SplitFilename3(&path, &folder, &name);
        EXPECT_STREQ(folder.GetText(), c.folder) << c.path;
        EXPECT_STREQ(name.GetText(), c.name) << c.path;
        CNBString base("x");
        CNBString extension("x");
        // Set back to "x" so the next folder check sees what SplitFilename4 wrote, not what is
        // left from SplitFilename3.
        folder = "x";
        CSourceTreeControllerBase::SplitFilename4(&path, &folder, &base, &extension);
        EXPECT_STREQ(folder.GetText(), c.folder) << c.path;
        EXPECT_STREQ(base.GetText(), c.base) << c.path;
        EXPECT_STREQ(extension.GetText(), c.extension) << c.path;
    }
    // A null or empty path changes nothing.
    const CNBString empty;
    CNBString folder("kept");
    CNBString name("kept");
    CSourceTreeControllerBase::SplitFilename3(&empty, &folder, &name);
    CSourceTreeControllerBase::SplitFilename3(nullptr, &folder, &name);
    // One check serves both calls above, since either of them writing would replace "kept".
    EXPECT_STREQ(folder.GetText(), "kept");
    EXPECT_STREQ(name.GetText(), "kept");
}

}  // namespace source_tree_controller_base_test
