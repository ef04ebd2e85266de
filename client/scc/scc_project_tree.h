#pragma once
// CSCCProjectTree: a provider's projects, reported as a flat list of paths in
// any order, filed into a tree keyed by path and poured into a tree control
// so the person can pick a project. Ancestors may arrive after their
// descendants; a node filed more than one level below its parent is "loose"
// and moves under an ancestor that arrives later.
//
//     CSCCProjectTree tree('/');
//     tree.AddPathWithAncestors("proj/src/app");
//     tree.FillTreeCtrl(control, control->invisibleRootItem());   // proj > src > app
//
// Children keep their filing order (the first in that order wins wherever
// several would match); a hash of the paths beside each list keeps the
// filing of many siblings from scanning them all.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/nb_string.h"

class QTreeWidget;
class QTreeWidgetItem;
class CSCCProjectTreeNode;

// How NBJoinTreeItemTexts treats the texts it joins.
enum NBTreeJoinFlags : uint32_t {
    kNBTreeJoinPlain = 0,
    // A parent ending in either "/" or "\" gets no separator after it.
    kNBTreeJoinAnyEnding = 1,
    // Each text counts from behind its first "::" past the start.
    kNBTreeJoinBehindDoubleColon = 2,
};

// The item's text with each parent's before it, nearest first, and the
// separator between unless the parent's text already ends with it.
CNBString NBJoinTreeItemTexts(const QTreeWidgetItem* item, char separator,
                              uint32_t flags = kNBTreeJoinPlain);

// Owns its nodes; 1-based indexes.
class CSCCProjectTreeNodeList {
public:
    CSCCProjectTreeNodeList() = default;
    ~CSCCProjectTreeNodeList();
    CSCCProjectTreeNodeList(const CSCCProjectTreeNodeList&) = delete;
    CSCCProjectTreeNodeList& operator=(const CSCCProjectTreeNodeList&) = delete;

    // Appends and takes the node, unless one with an equal path is present
    // (then false, and the caller keeps the node).
    bool AddUnique(CSCCProjectTreeNode* node);
    // Takes out, without deleting, the node whose path equals the node's.
    bool RemoveByPath(const CSCCProjectTreeNode* node);
    void DeleteAll();
    int32_t GetCount() const { return static_cast<int32_t>(m_nodes.size()); }
    // Null outside 1..count.
    CSCCProjectTreeNode* GetAt(int32_t index) const;
    // The child with exactly that path, with its place in the filing order
    // (lower first); null when none.
    CSCCProjectTreeNode* FindByPath(std::string_view path, uint64_t* order = nullptr) const;
    // The distinct lengths of the paths held, so a caller can look up only
    // texts of those lengths.
    const std::unordered_map<int32_t, int32_t>& GetPathLengths() const { return m_lengths; }

private:
    struct Entry {
        CSCCProjectTreeNode* node;
        uint64_t order;
    };
    std::vector<CSCCProjectTreeNode*> m_nodes;
    std::unordered_map<std::string_view, Entry> m_byPath;
    std::unordered_map<int32_t, int32_t> m_lengths;
    uint64_t m_nNextOrder = 0;
};

class CSCCProjectTreeNode {
public:
    CSCCProjectTreeNode(char separator, const CNBString& path, CSCCProjectTreeNode* parent,
                        bool createAncestors);
    // Deletes the children in turn; virtual, since a tree of the maker's
    // provider deletes its own nodes through the base.
    virtual ~CSCCProjectTreeNode();
    CSCCProjectTreeNode(const CSCCProjectTreeNode&) = delete;
    CSCCProjectTreeNode& operator=(const CSCCProjectTreeNode&) = delete;

    // The path of a tree item from its text and its parents' texts; empty
    // for the control's invisible root or null.
    virtual CNBString BuildItemPath(const QTreeWidget* control, const QTreeWidgetItem* item) const;

    const CNBString& GetPath() const { return m_path; }
    std::string_view GetPathView() const { return m_pathText; }
    CSCCProjectTreeNode* GetParent() const { return m_pParent; }
    void SetParent(CSCCProjectTreeNode* parent) { m_pParent = parent; }
    const CSCCProjectTreeNodeList& GetChildren() const { return m_children; }
    int32_t GetChildCount() const { return m_children.GetCount(); }
    // 1-based; null past the count.
    CSCCProjectTreeNode* GetChild(int32_t index) const { return m_children.GetAt(index); }
    // Empty when there is no such child.
    CNBString GetChildPath(int32_t index) const;
    bool IsLoose() const { return m_bLoose; }
    int32_t GetLooseChildCount() const { return m_looseChildCount; }
    char GetSeparator() const { return m_separator; }
    bool GetCreateAncestors() const { return m_bCreateAncestors; }

    // Files the node below this one (or above, making it the new top);
    // false when its path is already there. On true the tree holds it.
    bool InsertNode(CSCCProjectTreeNode* node);
    // Whether InsertNode would refuse a node of the path (it is filed where
    // the node would go), found without making one.
    bool WouldRefuse(std::string_view path) const;
    bool RemoveChild(CSCCProjectTreeNode* child, bool destroy);
    // 0 unrelated or below, 1 the path lies above this loose node, 2 above
    // one of its loose children.
    int32_t RelationTo(const CNBString& path) const;
    CNBString GetRelativePath(const CNBString& path) const;
    bool IsMoreThanOneLevelBelow(const CNBString& path) const;
    CSCCProjectTreeNode* FindNode(const CNBString& path);
    // This node and its subtree as items below the parent (the invisible
    // root for the top level); the last child's answer. keepTopSeparator:
    // an item at the top level keeps its path's leading separator, so an
    // absolute folder reads back whole.
    bool InsertIntoTreeCtrl(QTreeWidget* control, QTreeWidgetItem* parent,
                            bool keepTopSeparator = false);

private:
    // The child that takes a node filed below this one, or null.
    CSCCProjectTreeNode* FindChildTaking(std::string_view path) const;

    const CNBString m_path;
    // The same bytes for the comparisons and the lists' hash keys, which
    // keep views of them.
    const std::string m_pathText;
    CSCCProjectTreeNode* m_pParent = nullptr;
    CSCCProjectTreeNodeList m_children;
    bool m_bLoose = true;
    int32_t m_looseChildCount = 0;
    char m_separator;
    bool m_bCreateAncestors;
};

class CSCCProjectTree {
public:
    explicit CSCCProjectTree(char separator);
    virtual ~CSCCProjectTree();
    CSCCProjectTree(const CSCCProjectTree&) = delete;
    CSCCProjectTree& operator=(const CSCCProjectTree&) = delete;

    // Empty without a root.
    virtual CNBString GetRootPath() const;
    // True when the node of the full path was filed (false when it is
    // already there, or without a root).
    virtual bool AddPath(const CNBString& path, bool createAncestors);
    virtual bool AddPathWithAncestors(const CNBString& path);
    // Afterwards there is no root and every operation answers false.
    virtual void DeleteAllNodes();
    // The whole tree below the parent item (normally the invisible root);
    // false without a root or when nothing was inserted.
    virtual bool FillTreeCtrl(QTreeWidget* control, QTreeWidgetItem* parent);
    // The node of the path and its subtree below the parent item.
    virtual bool FillTreeCtrlBelowPath(QTreeWidget* control, const CNBString& path,
                                       QTreeWidgetItem* parent);

    // The selected item's path, its parents' texts joined with "/"; empty
    // when nothing is selected.
    static CNBString GetSelectedPath(const QTreeWidget* control);
    // Selects the item matching the "/"-separated path as deeply as
    // possible; the first top-level item when not even the first part does.
    static void SelectPath(QTreeWidget* control, const CNBString& path);

    CSCCProjectTreeNode* GetRoot() const { return m_pRoot; }
    int16_t GetSkipLevels() const { return m_skipLevels; }
    // For absolute folders ("/tmp/wc"): the top items keep their leading
    // separator ("/tmp"), so the items' joined texts are the folders.
    void SetKeepTopSeparator(bool keep) { m_bKeepTopSeparator = keep; }

protected:
    virtual CSCCProjectTreeNode* CreateNode(char separator, const CNBString& path,
                                            CSCCProjectTreeNode* parent, bool createAncestors);
    // Files a new node of the path under the root and destroys it when the
    // tree did not take it; the root follows a node filed above it. An
    // ancestor already filed makes no node at all.
    bool FileNode(std::string_view path, bool createAncestors, bool checkFirst = false,
                  const CNBString* text = nullptr);

    CSCCProjectTreeNode* m_pRoot = nullptr;
    char m_separator;
    int16_t m_skipLevels = 0;
    bool m_bKeepTopSeparator = false;
};

// A node of the maker's provider: item texts "name::more" count only
// behind the "::".
class CSCCBrasswickProjectTreeNode : public CSCCProjectTreeNode {
public:
    using CSCCProjectTreeNode::CSCCProjectTreeNode;
    CNBString BuildItemPath(const QTreeWidget* control, const QTreeWidgetItem* item) const override;
};

// The maker's provider tree: the first repository of a branch is added
// without ancestors, and the levels above it are then skipped for every
// later path.
class CSCCBrasswickProjectTree : public CSCCProjectTree {
public:
    CSCCBrasswickProjectTree() : CSCCProjectTree('/') {}
    explicit CSCCBrasswickProjectTree(char separator) : CSCCProjectTree(separator) {}
    bool AddPath(const CNBString& path, bool createAncestors) override;

protected:
    CSCCProjectTreeNode* CreateNode(char separator, const CNBString& path,
                                    CSCCProjectTreeNode* parent, bool createAncestors) override;
};
