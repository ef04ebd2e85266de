#pragma once
// The nodes of a check-box tree in pre-order: node 0 is the root (level 0),
// every node follows its parent, and a node's subtree is the run of
// following nodes with a greater level. A tick reaches the whole subtree,
// and a parent is ticked exactly when all its children are. Nodes with data
// -1 are group headings: they carry the tick for their children's sake but
// never count as checked.

#include <cstdint>
#include <vector>

#include "common/l_array.h"
#include "common/nb_string.h"

struct CCheckTreeNode {
    CNBString m_strText;
    int32_t m_nData = -1;
    int32_t m_nLevel = 0;
    int32_t m_nChecked = 0;
    int32_t m_nCheckable = 0;
};

class CCheckTreeData {
public:
    // Appends a node, unticked; checkable unless the data is -1.
    void Add(const CNBString& text, int32_t data, int32_t level);
    void RemoveAll();

    int32_t GetCount() const { return static_cast<int32_t>(m_nodes.size()); }
    const CCheckTreeNode& GetAt(int32_t index) const { return m_nodes[static_cast<size_t>(index)]; }
    CCheckTreeNode& GetAt(int32_t index) { return m_nodes[static_cast<size_t>(index)]; }
    int32_t GetDeepestLevel() const { return m_nDeepestLevel; }
    // Whether the node counts as checked (ticked and checkable).
    bool IsChecked(int32_t index) const;

    // Node i's state goes to its subtree, then every parent is brought up
    // to date from its children.
    void SetNodeChanged(int32_t index);
    // The first node with the data; nothing when none has it.
    void SetCheckedByData(int32_t data, bool checked);
    // The same result as SetCheckedByData for each listed value in turn,
    // through one look-up table and one pass over the parents.
    void SetCheckedByDataList(const LList& data, bool checked);

    // "A", or "(A; B)" when more than one node contributed; the item alone
    // when only the root and one item are there and the root is ticked.
    CNBString GetSummary() const;

    // Moves with every change of the nodes' number or order.
    uint64_t GetShapeSerial() const { return m_nShapeSerial; }

private:
    void SetSubtree(int32_t index);
    void UpdateParents();

    std::vector<CCheckTreeNode> m_nodes;
    int32_t m_nDeepestLevel = 0;
    uint64_t m_nShapeSerial = 0;
};
