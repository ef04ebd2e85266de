/*
 * Keeps a tree as a flat list in which the levels alone give the shape: a node's subtree is the
 * run of deeper nodes right after it. A tick travels down over the subtree and then up, where a
 * parent is ticked exactly when all its children are. Code that writes a tick directly must call
 * SetNodeChanged afterwards to start both steps. Nodes with data -1 are headings; they carry
 * ticks, but IsChecked never reports them.
 */
#include "client/widgets/dropdowns/check_tree_data.h"

#include <unordered_map>

#include "client/widgets/dropdowns/id_text_model.h"

void CCheckTreeData::Add(const CNBString& text, int32_t data, int32_t level) {
    CCheckTreeNode node;
    node.m_strText = text;
    node.m_nData = data;
    node.m_nLevel = level;
    node.m_nCheckable = data != -1 ? 1 : 0;
    m_nodes.push_back(std::move(node));
    if (level > m_nDeepestLevel) {
        m_nDeepestLevel = level;
    }
    // Counts changes to the list of nodes; ticks leave it alone.
    ++m_nShapeSerial;
}

void CCheckTreeData::RemoveAll() {
    m_nodes.clear();
    m_nDeepestLevel = 0;
    ++m_nShapeSerial;
}

bool CCheckTreeData::IsChecked(int32_t index) const {
    if (index < 0 || index >= GetCount()) {
        return false;
    }
    const CCheckTreeNode& node = GetAt(index);
    return node.m_nCheckable != 0 && node.m_nChecked != 0;
}

void CCheckTreeData::SetSubtree(int32_t index) {
    const CCheckTreeNode& node = GetAt(index);
    // The first node at the same or a higher level ends the subtree.
    for (int32_t i = index + 1; i < GetCount() && GetAt(i).m_nLevel > node.m_nLevel; ++i) {
        GetAt(i).m_nChecked = node.m_nChecked;
    }
}

void CCheckTreeData::UpdateParents() {
    // Deepest level first, because each pass counts ticks that the pass before may just have set.
    for (int32_t level = m_nDeepestLevel; level >= 1; --level) {
        int32_t ticked = 0;
        int32_t unticked = 0;
        // Walking backwards meets the children before their parent, which takes the counts and
        // resets them for the next group.
        for (int32_t i = GetCount() - 1; i >= 0; --i) {
            CCheckTreeNode& node = GetAt(i);
            if (node.m_nLevel == level) {
                ++(node.m_nChecked ? ticked : unticked);
            } else if (node.m_nLevel == level - 1) {
                // A node without children keeps its own tick.
                if (ticked + unticked > 0) {
                    node.m_nChecked = unticked == 0 ? 1 : 0;
                }
                ticked = 0;
                unticked = 0;
            }
        }
    }
}

void CCheckTreeData::SetNodeChanged(int32_t index) {
    if (index < 0 || index >= GetCount()) {
        return;
    }
    SetSubtree(index);
    UpdateParents();
}

void CCheckTreeData::SetCheckedByData(int32_t data, bool checked) {
    for (int32_t i = 0; i < GetCount(); ++i) {
        if (GetAt(i).m_nData == data) {
            GetAt(i).m_nChecked = checked ? 1 : 0;
            SetNodeChanged(i);
            return;
        }
    }
}

void CCheckTreeData::SetCheckedByDataList(const LList& data, bool checked) {
    std::unordered_map<int32_t, int32_t> firstOfData;
    firstOfData.reserve(m_nodes.size());
    for (int32_t i = 0; i < GetCount(); ++i) {
        // emplace leaves an existing entry alone, so the first node with a value wins, as in
        // SetCheckedByData.
        firstOfData.emplace(GetAt(i).m_nData, i);
    }
    bool any = false;
    // Subtrees in list order (a later one may undo part of an earlier one);
    // the parents follow from the leaves, so one pass at the end gives what
    // a pass after each would.
    for (ArrayIndexT n = 1; n <= data.GetCount(); ++n) {
        auto it = firstOfData.find(NBIdAt(data, n));
        if (it == firstOfData.end()) {
            continue;
        }
        GetAt(it->second).m_nChecked = checked ? 1 : 0;
        SetSubtree(it->second);
        any = true;
    }
    if (any) {
        UpdateParents();
    }
}

CNBString CCheckTreeData::GetSummary() const {
    CNBString summary;
    if (m_nodes.empty()) {
        return summary;
    }
    if (GetCount() == 2 && GetAt(0).m_nChecked) {
        return GetAt(1).m_strText;
    }
    int32_t contributed = 0;
    for (const CCheckTreeNode& node : m_nodes) {
        if (node.m_nChecked && node.m_nCheckable) {
            // The separator goes before every entry but the first.
            if (contributed++ > 0) {
                summary += "; ";
            }
            summary += node.m_strText;
        }
    }
    if (contributed > 1) {
        CNBString wrapped("(");
        wrapped += summary;
        wrapped += ")";
        return wrapped;
    }
    return summary;
}
