#include "client/scc/scc_project_tree.h"

#include <gtest/gtest.h>

#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <string>
#include <vector>

namespace scc_project_tree_test {

// The control's items as "text(child,child)" in their order.
std::string ItemsOf(const QTreeWidgetItem* item) {
    std::string out;
    for (int index = 0; index < item->childCount(); ++index) {
        const QTreeWidgetItem* child = item->child(index);
        if (!out.empty()) {
            out += ",";
        }
        out += child->text(0).toStdString();
        if (child->childCount() > 0) {
            out += "(" + ItemsOf(child) + ")";
        }
    }
    return out;
}

std::string Filled(CSCCProjectTree& tree) {
    QTreeWidget control;
    tree.FillTreeCtrl(&control, control.invisibleRootItem());
    return ItemsOf(control.invisibleRootItem());
}

// The nodes as "path(child,child)" below the root.
std::string NodesOf(const CSCCProjectTreeNode& node) {
    std::string out;
    for (int32_t index = 1; index <= node.GetChildCount(); ++index) {
        const CSCCProjectTreeNode* child = node.GetChild(index);
        if (!out.empty()) {
            out += ",";
        }
        out += child->GetPath().GetText();
        if (child->GetChildCount() > 0) {
            out += "(" + NodesOf(*child) + ")";
        }
    }
    return out;
}

struct AddStep {
    const char* path;
    bool ancestors;
};

struct FillCase {
    const char* name;
    std::vector<AddStep> steps;
    const char* items;
};

class ProjectTreeFillTest : public ::testing::TestWithParam<FillCase> {};

TEST_P(ProjectTreeFillTest, FilesThePathsAndShowsThemInFilingOrder) {
    CSCCProjectTree tree('/');
    for (const AddStep& step : GetParam().steps) {
        tree.AddPath(step.path, step.ancestors);
    }
    EXPECT_EQ(Filled(tree), GetParam().items);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProjectTreeFillTest,
    ::testing::Values(
        // Nothing under the root is loose, so a/b/c stays beside a.
        FillCase{"deep_then_top", {{"a/b/c", false}, {"a", false}}, "a/b/c,a"},
        FillCase{"with_ancestors", {{"a/b/c", true}}, "a(b(c))"},
        FillCase{"ancestors_shared", {{"p/x", true}, {"p/y", true}, {"q", true}}, "p(x,y),q"},
        // A later descendant goes under the node that already holds it.
        FillCase{"top_then_deep", {{"a", false}, {"a/b/c", false}}, "a(b/c)"},
        FillCase{"doubled_separator", {{"//depot/x", false}}, "//(depot/x)"},
        FillCase{"doubled_with_ancestors", {{"//depot/x", true}}, "//(depot(x))"},
        FillCase{"trailing_separator", {{"a/", true}, {"a/b/", true}}, "a(b)"},
        FillCase{"backslash_paths_not_split", {{"$\\Proj\\Sub", true}}, "$\\Proj\\Sub"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProjectTreeTest, APathAlreadyFiledIsFiledOnce) {
    CSCCProjectTree tree('/');
    EXPECT_TRUE(tree.AddPathWithAncestors("a/b"));
    EXPECT_FALSE(tree.AddPathWithAncestors("a/b"));
    EXPECT_FALSE(tree.AddPath("a/b", false));
    EXPECT_EQ(NodesOf(*tree.GetRoot()), "a(a/b)");
    EXPECT_EQ(Filled(tree), "a(b)");
}

TEST(ProjectTreeTest, ARootAloneFillsNothingAndATreeWithoutRootAnswersFalse) {
    CSCCProjectTree tree('\\');
    QTreeWidget control;
    EXPECT_FALSE(tree.FillTreeCtrl(&control, control.invisibleRootItem()));
    EXPECT_EQ(control.topLevelItemCount(), 0);
    EXPECT_TRUE(tree.GetRootPath().IsEmpty());
    tree.DeleteAllNodes();
    EXPECT_EQ(tree.GetRoot(), nullptr);
    EXPECT_FALSE(tree.AddPath("a", true));
    EXPECT_FALSE(tree.FillTreeCtrl(&control, control.invisibleRootItem()));
    EXPECT_FALSE(tree.FillTreeCtrlBelowPath(&control, "a", control.invisibleRootItem()));
}

// The first taking child in filing order wins, whether the children are
// scanned or looked up (more than a handful of siblings).
TEST(ProjectTreeTest, TheFirstChildInFilingOrderTakesANewPathWhateverTheSiblingCount) {
    for (const int fillers : {0, 30}) {
        SCOPED_TRACE(fillers);
        CSCCProjectTree tree('/');
        for (int index = 0; index < fillers; ++index) {
            tree.AddPath(("f" + std::to_string(index)).c_str(), false);
        }
        tree.AddPath("a/b", false);
        tree.AddPath("a", false);
        tree.AddPath("zz", false);
        // Both a/b and a occur before a separator; a/b was filed first.
        tree.AddPath("a/b/c", false);
        // zz occurs inside the path, not at its start, and still takes it.
        tree.AddPath("q/zz/r", false);
        const CSCCProjectTreeNode* root = tree.GetRoot();
        const int32_t first = fillers + 1;
        EXPECT_EQ(NodesOf(*root->GetChild(first)), "a/b/c");
        EXPECT_EQ(root->GetChildPath(first + 1), CNBString("a"));
        EXPECT_EQ(root->GetChild(first + 1)->GetChildCount(), 0);
        EXPECT_EQ(NodesOf(*root->GetChild(first + 2)), "q/zz/r");
        EXPECT_EQ(root->GetChildCount(), fillers + 3);
    }
}

TEST(ProjectTreeTest, FindNodeSearchesEveryChildOccurringInsideThePath) {
    CSCCProjectTree tree('/');
    tree.AddPath("a", false);
    // "a" occurs in "xa/y" just before a separator, so it is filed there.
    tree.AddPath("xa/y", false);
    EXPECT_EQ(NodesOf(*tree.GetRoot()), "a(xa/y)");
    const CSCCProjectTreeNode* found = tree.GetRoot()->FindNode("xa/y");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetParent()->GetPath(), CNBString("a"));
    EXPECT_EQ(tree.GetRoot()->FindNode(""), nullptr);
    EXPECT_EQ(tree.GetRoot()->FindNode("b"), nullptr);
    QTreeWidget control;
    EXPECT_TRUE(tree.FillTreeCtrlBelowPath(&control, "xa/y", control.invisibleRootItem()));
    EXPECT_EQ(ItemsOf(control.invisibleRootItem()), "xa/y");
    EXPECT_FALSE(tree.FillTreeCtrlBelowPath(&control, "", control.invisibleRootItem()));
    EXPECT_FALSE(tree.FillTreeCtrlBelowPath(&control, "nope", control.invisibleRootItem()));
}

TEST(ProjectTreeTest, RelationsAndRelativePaths) {
    CSCCProjectTreeNode node('/', "a/b", nullptr, true);
    // A new node counts as loose: a path above it relates as 1.
    EXPECT_EQ(node.RelationTo("a"), 1);
    EXPECT_EQ(node.RelationTo("a/b/c"), 0);
    EXPECT_EQ(node.GetRelativePath("a/b/c/d/"), CNBString("c/d"));
    EXPECT_EQ(node.GetRelativePath("x/y"), CNBString(""));
    EXPECT_TRUE(node.IsMoreThanOneLevelBelow("a/b/c/d"));
    EXPECT_FALSE(node.IsMoreThanOneLevelBelow("a/b/c"));
    EXPECT_FALSE(node.InsertNode(nullptr));
    EXPECT_FALSE(node.RemoveChild(nullptr, true));
    EXPECT_EQ(node.GetChild(1), nullptr);
    EXPECT_TRUE(node.GetChildPath(1).IsEmpty());
}

TEST(ProjectTreeTest, BrasswickTreeSkipsTheLevelsAboveItsFirstRepository) {
    CSCCBrasswickProjectTree tree;
    EXPECT_TRUE(tree.AddPath("Main/Sub", false));
    EXPECT_EQ(tree.GetSkipLevels(), 1);
    // No node for Main, two levels below the root's empty path.
    EXPECT_TRUE(tree.AddPathWithAncestors("Main/Sub/Deep"));
    EXPECT_TRUE(tree.AddPathWithAncestors("Other/Q/R"));
    const CSCCProjectTreeNode* root = tree.GetRoot();
    EXPECT_EQ(NodesOf(*root), "Main/Sub(Main/Sub/Deep),Other/Q(Other/Q/R)");
    EXPECT_TRUE(root->GetChild(2)->IsLoose());
    EXPECT_EQ(root->GetLooseChildCount(), 1);
    // A later ancestor takes the loose node with what lies below it.
    EXPECT_TRUE(tree.AddPath("Other", false));
    EXPECT_EQ(NodesOf(*root), "Main/Sub(Main/Sub/Deep),Other(Other/Q(Other/Q/R))");
    EXPECT_EQ(root->GetLooseChildCount(), 0);
    EXPECT_EQ(tree.GetSkipLevels(), 1);
    // Every node but the root is the maker's kind.
    EXPECT_EQ(dynamic_cast<const CSCCBrasswickProjectTreeNode*>(root), nullptr);
    EXPECT_NE(dynamic_cast<const CSCCBrasswickProjectTreeNode*>(root->GetChild(1)), nullptr);
    EXPECT_EQ(Filled(tree), "Main/Sub(Deep),Other(Q(R))");
}

// A path already filed is refused before anything moves: filing it again
// above a loose node must not take the held node (and what lies below it)
// out of the tree.
TEST(ProjectTreeTest, APathFiledAgainAboveALooseNodeLeavesTheTreeAsItWas) {
    CSCCBrasswickProjectTree tree;
    tree.AddPath("Main/Sub", false);
    tree.AddPath("Other", false);
    tree.AddPathWithAncestors("Z/xOther/Q");
    const std::string before = NodesOf(*tree.GetRoot());
    EXPECT_EQ(before, "Main/Sub,Other(Z/xOther/Q),Z/xOther");
    EXPECT_EQ(tree.GetRoot()->GetLooseChildCount(), 1);
    EXPECT_FALSE(tree.AddPath("Other", false));
    EXPECT_EQ(NodesOf(*tree.GetRoot()), before);
}

TEST(ProjectTreeTest, ItemPathsJoinTheItemTextsAndTheMakersCountBehindTheirMarks) {
    QTreeWidget control;
    auto* top = new QTreeWidgetItem(control.invisibleRootItem(), QStringList{"srv::Main"});
    auto* mid = new QTreeWidgetItem(top, QStringList{"x::Sub/"});
    auto* leaf = new QTreeWidgetItem(mid, QStringList{"::keep"});
    const CSCCProjectTreeNode plain('/', "", nullptr, true);
    const CSCCBrasswickProjectTreeNode own('/', "", nullptr, true);
    EXPECT_EQ(plain.BuildItemPath(&control, leaf), CNBString("srv::Main/x::Sub/::keep"));
    // "::" at the very start does not count.
    EXPECT_EQ(own.BuildItemPath(&control, leaf), CNBString("Main/Sub/::keep"));
    EXPECT_TRUE(plain.BuildItemPath(&control, control.invisibleRootItem()).IsEmpty());
}

TEST(ProjectTreeTest, SelectPathMatchesAsDeeplyAsItCanAndGetSelectedPathReadsItBack) {
    CSCCProjectTree tree('/');
    tree.AddPathWithAncestors("a/b/c");
    tree.AddPathWithAncestors("d");
    QTreeWidget control;
    tree.FillTreeCtrl(&control, control.invisibleRootItem());
    EXPECT_TRUE(CSCCProjectTree::GetSelectedPath(&control).IsEmpty());
    const struct {
        const char* path;
        const char* selected;
    } cases[] = {{"a/b/c", "a/b/c"}, {"a/zz", "a"}, {"zz/b", "a"}, {"d", "d"}, {"a/b", "a/b"}};
    for (const auto& c : cases) {
        CSCCProjectTree::SelectPath(&control, c.path);
        EXPECT_EQ(CSCCProjectTree::GetSelectedPath(&control), CNBString(c.selected)) << c.path;
    }
    QTreeWidget empty;
    CSCCProjectTree::SelectPath(&empty, "a");
    EXPECT_TRUE(CSCCProjectTree::GetSelectedPath(&empty).IsEmpty());
}

// Absolute local folders: without the keeping the top item loses its "/";
// with it the items' joined texts are the folders again, whole or below a
// configured path, and SelectPath finds them.
TEST(ProjectTreeTest, AbsoluteFoldersKeepTheirLeadingSeparatorAtTheTopWhenAsked) {
    CSCCProjectTree tree('/');
    tree.AddPathWithAncestors("/tmp/wc/proj");
    tree.AddPathWithAncestors("/tmp/wc/proj/sub");
    EXPECT_EQ(Filled(tree), "tmp(wc(proj(sub)))");
    tree.SetKeepTopSeparator(true);
    EXPECT_EQ(Filled(tree), "/tmp(wc(proj(sub)))");

    QTreeWidget control;
    ASSERT_TRUE(tree.FillTreeCtrlBelowPath(&control, "/tmp/wc/proj", control.invisibleRootItem()));
    EXPECT_EQ(ItemsOf(control.invisibleRootItem()), "/tmp/wc/proj(sub)");
    QTreeWidgetItem* sub = control.topLevelItem(0)->child(0);
    control.setCurrentItem(sub);
    EXPECT_EQ(CSCCProjectTree::GetSelectedPath(&control), CNBString("/tmp/wc/proj/sub"));

    QTreeWidget whole;
    tree.FillTreeCtrl(&whole, whole.invisibleRootItem());
    for (const char* path : {"/tmp/wc/proj", "/tmp/wc/proj/sub", "/tmp"}) {
        CSCCProjectTree::SelectPath(&whole, path);
        EXPECT_EQ(CSCCProjectTree::GetSelectedPath(&whole), CNBString(path));
    }
}

}  // namespace scc_project_tree_test
