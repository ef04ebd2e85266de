/*
 * Turns a flat list of paths into nested items of a QTreeWidget, and an item back into its path.
 * AddPath cuts a path at its separators and gives each leading part to FileNode, which lets the
 * root's InsertNode find the place and deletes a node that was refused. Each node owns its
 * children through a list whose hash keys are views into the children's own text, so a node must
 * leave the list before it is deleted. FillTreeCtrl walks the nodes and gives an item the part of
 * the path that its parent items do not show yet; NBJoinTreeItemTexts puts those parts together
 * again.
 */
#include "client/scc/scc_project_tree.h"

#include <QTreeWidget>
#include <QTreeWidgetItem>

#include "client/widgets/control_text.h"

namespace {

// Below this many children a plain scan in filing order is cheaper than
// the hash lookups.
constexpr int32_t kProjectTreeScanLimit = 16;

// The view borrows the string's bytes, so the string has to outlive it.
std::string_view ProjectTreeView(const CNBString& text) {
    return {text.GetText(), static_cast<size_t>(text.GetLength())};
}

// Copies by length, because a view cut out of a longer path has no terminator at its end.
CNBString ProjectTreeString(std::string_view text) {
    CNBString out;
    out.AssignBytes(text.data(), static_cast<int32_t>(text.size()));
    return out;
}

bool ProjectTreeEndsWith(std::string_view text, char c) {
    return !text.empty() && text.back() == c;
}

// The part of the path behind the node's path, without one leading and one
// trailing separator; empty when the path does not hold the node's.
std::string_view ProjectTreeRelative(std::string_view own, std::string_view path, char separator) {
    // The first occurrence counts, wherever it stands. An empty own path, as the root has, is
    // found at 0 and leaves the whole path: "/tmp/wc" gives "tmp/wc".
    const size_t at = path.find(own);
    if (at == std::string_view::npos) {
        return {};
    }
    std::string_view text = path.substr(at + own.size());
    if (!text.empty() && text.front() == separator) {
        text.remove_prefix(1);
    }
    if (ProjectTreeEndsWith(text, separator)) {
        text.remove_suffix(1);
    }
    return text;
}

// The text behind the first "::" when it stands past the start.
std::string_view ProjectTreeBehindDoubleColon(std::string_view text) {
    // "name::more" gives "more". A text that starts with "::" is returned whole, even if another
    // "::" follows.
    const size_t at = text.find("::");
    return at != std::string_view::npos && at > 0 ? text.substr(at + 2) : text;
}

CNBString ProjectTreeItemText(const QTreeWidgetItem* item) {
    return NBFromQString(item->text(0));
}

}  // namespace

CNBString NBJoinTreeItemTexts(const QTreeWidgetItem* item, char separator, uint32_t flags) {
    if (item == nullptr) {
        return {};
    }
    const auto piece = [flags](const QTreeWidgetItem* of) {
        CNBString text = ProjectTreeItemText(of);
        return (flags & kNBTreeJoinBehindDoubleColon) != 0
                   ? ProjectTreeString(ProjectTreeBehindDoubleColon(ProjectTreeView(text)))
                   : text;
    };
    const auto ended = [flags, separator](std::string_view text) {
        return ProjectTreeEndsWith(text, separator) ||
               ((flags & kNBTreeJoinAnyEnding) != 0 &&
                (ProjectTreeEndsWith(text, '/') || ProjectTreeEndsWith(text, '\\')));
    };
    // Copied into a std::string within the statement, since the string that piece returns is gone
    // after it.
    std::string path(ProjectTreeView(piece(item)));
    // Qt gives a top-level item a null parent, so the invisible root adds no text. "app" below
    // "src" below "proj" grows from "app" to "src/app" to "proj/src/app".
    for (const QTreeWidgetItem* parent = item->parent(); parent != nullptr;
         parent = parent->parent()) {
        std::string above(ProjectTreeView(piece(parent)));
        // An empty parent text does not count as ended, so it still puts a separator in front.
        if (!ended(above)) {
            above += separator;
        }
        path.insert(0, above);
    }
    return ProjectTreeString(path);
}

// ---- CSCCProjectTreeNodeList

CSCCProjectTreeNodeList::~CSCCProjectTreeNodeList() {
    DeleteAll();
}

bool CSCCProjectTreeNodeList::AddUnique(CSCCProjectTreeNode* node) {
    if (node == nullptr) {
        return false;
    }
    // The key is a view of the node's own text. It stays valid as long as the node lives, which is
    // why the text must never change while the node is filed.
    if (!m_byPath.try_emplace(node->GetPathView(), Entry{node, m_nNextOrder}).second) {
        return false;
    }
    // Order numbers are not reused after a removal, so comparing two of them always agrees with
    // the places in m_nodes.
    ++m_nNextOrder;
    m_nodes.push_back(node);
    // Counts how many children share a length, so that RemoveByPath knows when the length is no
    // longer in use.
    ++m_lengths[node->GetPath().GetLength()];
    return true;
}

bool CSCCProjectTreeNodeList::RemoveByPath(const CSCCProjectTreeNode* node) {
    if (node == nullptr) {
        return false;
    }
    const auto found = m_byPath.find(node->GetPathView());
    if (found == m_byPath.end()) {
        return false;
    }
    // Read before the erase, which makes the iterator invalid. This is the node in the list, found
    // by path, and need not be the object passed in.
    CSCCProjectTreeNode* held = found->second.node;
    m_byPath.erase(found);
    // A linear pass, but it keeps the others in filing order.
    std::erase(m_nodes, held);
    const int32_t length = held->GetPath().GetLength();
    if (--m_lengths[length] == 0) {
        m_lengths.erase(length);
    }
    return true;
}

void CSCCProjectTreeNodeList::DeleteAll() {
    std::vector<CSCCProjectTreeNode*> nodes;
    // The list is emptied before the first delete: the hash must not hold views of deleted nodes,
    // and nothing can reach a half-deleted list. Each node's own list then deletes the level
    // below.
    nodes.swap(m_nodes);
    m_byPath.clear();
    m_lengths.clear();
    for (CSCCProjectTreeNode* node : nodes) {
        delete node;
    }
}

CSCCProjectTreeNode* CSCCProjectTreeNodeList::GetAt(int32_t index) const {
    if (index < 1 || index > GetCount()) {
        return nullptr;
    }
    return m_nodes[static_cast<size_t>(index - 1)];
}

CSCCProjectTreeNode* CSCCProjectTreeNodeList::FindByPath(std::string_view path,
                                                         uint64_t* order) const {
    const auto found = m_byPath.find(path);
    if (found == m_byPath.end()) {
        return nullptr;
    }
    if (order != nullptr) {
        *order = found->second.order;
    }
    return found->second.node;
}

// ---- CSCCProjectTreeNode

CSCCProjectTreeNode::CSCCProjectTreeNode(char separator, const CNBString& path,
                                         CSCCProjectTreeNode* parent, bool createAncestors)
    : m_path(path),
      m_pathText(ProjectTreeView(m_path)),
      m_pParent(parent),
      m_separator(separator),
      m_bCreateAncestors(createAncestors) {}

// The m_children member deletes the subtree when it is destroyed.
CSCCProjectTreeNode::~CSCCProjectTreeNode() = default;

CNBString CSCCProjectTreeNode::BuildItemPath(const QTreeWidget* control,
                                             const QTreeWidgetItem* item) const {
    if (item == nullptr || (control != nullptr && item == control->invisibleRootItem())) {
        return {};
    }
    return NBJoinTreeItemTexts(item, m_separator);
}

CNBString CSCCProjectTreeNode::GetChildPath(int32_t index) const {
    const CSCCProjectTreeNode* child = GetChild(index);
    return child != nullptr ? child->m_path : CNBString();
}

// Finds the child to descend into. A few children are scanned in filing order; for more, the
// possible paths are looked up in the hash. Both ways must give the same child, so a change to the
// rule belongs in the lambda they share.
CSCCProjectTreeNode* CSCCProjectTreeNode::FindChildTaking(std::string_view x) const {
    const char sepsep[] = {m_separator, m_separator};
    const std::string_view doubled(sepsep, 2);
    // A child takes the node when its path first occurs in the node's path
    // just before a separator, or when it is the doubled separator itself.
    const auto takes = [&](const CSCCProjectTreeNode& child) {
        const std::string_view c = child.GetPathView();
        // A path no shorter than the new one cannot occur inside it.
        if (c.empty() || c.size() >= x.size()) {
            return false;
        }
        // Most children are a leading part; only the others need a search.
        const size_t at = x.substr(0, c.size()) == c ? 0 : x.find(c);
        if (at == std::string_view::npos) {
            return false;
        }
        const size_t behind = at + c.size();
        // For "proj/src" the child "proj" ends at 4, where a "/" stands, and takes it; "pro" ends
        // at 3, before "j", and does not. "//" takes "//depot" although no separator follows it.
        return (behind < x.size() && x[behind] == m_separator) || c == doubled;
    };
    if (m_children.GetCount() <= kProjectTreeScanLimit) {
        for (int32_t index = 1; index <= m_children.GetCount(); ++index) {
            CSCCProjectTreeNode* child = m_children.GetAt(index);
            if (takes(*child)) {
                return child;
            }
        }
        return nullptr;
    }
    // Only texts of the node's path that end just before a separator (or
    // the doubled separator) can be a taking child; of those the first in
    // filing order wins, as the scan would find it.
    CSCCProjectTreeNode* best = nullptr;
    uint64_t bestOrder = 0;
    const auto consider = [&](std::string_view candidate) {
        uint64_t order = 0;
        CSCCProjectTreeNode* child = m_children.FindByPath(candidate, &order);
        // A hash hit is still checked with takes, which looks at the first occurrence only. In
        // "bc/b/d" the text "b" ends before a separator at 4, but it first occurs at 0, before
        // "c", so the child "b" is not a match.
        if (child != nullptr && (best == nullptr || order < bestOrder) && takes(*child)) {
            best = child;
            bestOrder = order;
        }
    };
    // Looked up apart, since in "//depot" no separator follows the doubled one and the loop below
    // would not offer it.
    if (x.find(doubled) != std::string_view::npos) {
        consider(doubled);
    }
    // The work grows with separators times distinct lengths, not with the number of children. For
    // "proj/src/app" and the lengths 4 and 8, the separator at 4 offers "proj", and the one at 8
    // offers "/src" and "proj/src".
    for (size_t q = x.find(m_separator); q != std::string_view::npos;
         q = x.find(m_separator, q + 1)) {
        for (const auto& [length, count] : m_children.GetPathLengths()) {
            (void)count;
            const auto size = static_cast<size_t>(length);
            if (size > 0 && size <= q) {
                consider(x.substr(q - size, size));
            }
        }
    }
    return best;
}

// Goes down to the deepest node that takes the path, refuses a duplicate there, and then settles
// whether the new node belongs above this one, above some of its children or simply below it. On
// false the caller still owns the node.
bool CSCCProjectTreeNode::InsertNode(CSCCProjectTreeNode* node) {
    if (node == nullptr) {
        return false;
    }
    if (CSCCProjectTreeNode* child = FindChildTaking(node->GetPathView())) {
        return child->InsertNode(node);
    }
    // A path already filed here is not filed again; checked before any
    // child moves under the new node, which would then go with it.
    if (GetPathView() == node->GetPathView() ||
        m_children.FindByPath(node->GetPathView()) != nullptr) {
        return false;
    }
    const int32_t relation = RelationTo(node->m_path);
    // Needs a path shorter than this node's, so a root with an empty path never gets here. A top
    // node with a path of its own hands its place to the new node, and FileNode then climbs to the
    // new top.
    if (relation == 1) {
        if (m_pParent == nullptr) {
            m_pParent = node;
            return node->InsertNode(this);
        }
        return m_pParent->InsertNode(node);
    }
    // With "proj/src/app" filed loose under the root, a later "proj/src" arrives here:
    // "proj/src/app" moves below it, and then "proj/src" is filed under the root.
    if (relation == 2) {
        const std::string_view x = node->GetPathView();
        // Collected first, because taking a child out shifts the indexes the loop runs over.
        std::vector<CSCCProjectTreeNode*> moving;
        for (int32_t index = 1; index <= m_children.GetCount(); ++index) {
            CSCCProjectTreeNode* child = m_children.GetAt(index);
            const std::string_view c = child->GetPathView();
            if (!c.empty() && c.find(x) != std::string_view::npos) {
                moving.push_back(child);
            }
        }
        for (CSCCProjectTreeNode* child : moving) {
            if (RemoveChild(child, false) && !node->InsertNode(child)) {
                // Not taken: it stays here rather than be lost.
                child->m_pParent = this;
                // It comes back as the last in filing order, with a new order number.
                m_children.AddUnique(child);
            }
        }
    }
    node->m_pParent = this;
    if (!m_children.AddUnique(node)) {
        return false;
    }
    // Counted only when filed, so a refused duplicate leaves the count.
    if (node->m_bCreateAncestors && IsMoreThanOneLevelBelow(node->m_path)) {
        // Under the empty root "proj/src/app" is counted, as its ancestors may still arrive;
        // "proj" has nothing between it and the root and is not.
        node->m_bLoose = true;
        ++m_looseChildCount;
    }
    return true;
}

bool CSCCProjectTreeNode::WouldRefuse(std::string_view path) const {
    const CSCCProjectTreeNode* node = this;
    // The same descent and the same duplicate test as in InsertNode, without changing anything.
    // The two must stay in step, or FileNode would drop ancestors that InsertNode would have
    // filed.
    while (const CSCCProjectTreeNode* child = node->FindChildTaking(path)) {
        node = child;
    }
    return node->GetPathView() == path || node->m_children.FindByPath(path) != nullptr;
}

// With destroy false the child passes to the caller. Its parent pointer still names this node
// until it is filed again.
bool CSCCProjectTreeNode::RemoveChild(CSCCProjectTreeNode* child, bool destroy) {
    if (child == nullptr) {
        return false;
    }
    if (child->m_bLoose) {
        --m_looseChildCount;
    }
    child->m_bLoose = false;
    if (!m_children.RemoveByPath(child)) {
        return false;
    }
    if (destroy) {
        delete child;
    }
    return true;
}

int32_t CSCCProjectTreeNode::RelationTo(const CNBString& path) const {
    const std::string_view own = GetPathView();
    const std::string_view other = ProjectTreeView(path);
    // For the loose node "proj/src/app" the path "proj/src" gives 1, and its parent answers 2 for
    // the same path. An equal path is not shorter and gives 0.
    if (m_bLoose && other.size() < own.size() && own.find(other) != std::string_view::npos) {
        return 1;
    }
    if (m_looseChildCount != 0 && other.size() > own.size()) {
        for (int32_t index = 1; index <= m_children.GetCount(); ++index) {
            if (m_children.GetAt(index)->RelationTo(path) == 1) {
                return 2;
            }
        }
    }
    return 0;
}

CNBString CSCCProjectTreeNode::GetRelativePath(const CNBString& path) const {
    return ProjectTreeString(
        ProjectTreeRelative(GetPathView(), ProjectTreeView(path), m_separator));
}

bool CSCCProjectTreeNode::IsMoreThanOneLevelBelow(const CNBString& path) const {
    const std::string_view relative =
        ProjectTreeRelative(GetPathView(), ProjectTreeView(path), m_separator);
    // Below "proj", "proj/src/app" leaves "src/app" and is more than one level down, while
    // "proj/src" leaves "src" and is not. A separator at the very start does not count: below the
    // empty root "//depot" leaves "/depot".
    const size_t at = relative.find(m_separator);
    return at != std::string_view::npos && at > 0;
}

CSCCProjectTreeNode* CSCCProjectTreeNode::FindNode(const CNBString& path) {
    const std::string_view wanted = ProjectTreeView(path);
    // A node below this one has a longer path, so an equal or shorter one ends the search. For
    // that reason a node never finds itself.
    if (wanted.empty() || wanted.size() <= static_cast<size_t>(m_path.GetLength())) {
        return nullptr;
    }
    for (int32_t index = 1; index <= m_children.GetCount(); ++index) {
        CSCCProjectTreeNode* child = m_children.GetAt(index);
        const std::string_view c = child->GetPathView();
        if (c == wanted) {
            return child;
        }
        // Containing the child's path is only a hint, so a miss goes on to the next child. Looking
        // for "ab/b", the child "b" is searched in vain before "ab" leads to it.
        if (wanted.find(c) != std::string_view::npos) {
            if (CSCCProjectTreeNode* found = child->FindNode(path)) {
                return found;
            }
        }
    }
    return nullptr;
}

// Shows the part of the path that the parent items do not show yet. Below items that read
// "proj/src", the node "proj/src/app" is cut to "/app" and then to "app".
bool CSCCProjectTreeNode::InsertIntoTreeCtrl(QTreeWidget* control, QTreeWidgetItem* parent,
                                             bool keepTopSeparator) {
    if (control == nullptr) {
        return false;
    }
    std::string_view text = GetPathView();
    bool result = false;
    const bool top = parent == nullptr || parent == control->invisibleRootItem();
    if (!top) {
        // A virtual call, so the node's class decides how the parents' texts are read. When the
        // result does not occur in the path, the path stays uncut.
        const CNBString above = BuildItemPath(control, parent);
        const size_t at = text.find(ProjectTreeView(above));
        if (at != std::string_view::npos) {
            text = text.substr(at + static_cast<size_t>(above.GetLength()));
        }
    }
    const char sepsep[] = {m_separator, m_separator};
    const std::string_view doubled(sepsep, 2);
    if (!text.empty()) {
        // The doubled separator keeps its full text, so that "//" can stand as an item and the
        // items below it read back as "//depot".
        if (text.front() == m_separator && text.substr(0, 2) != doubled &&
            !(top && keepTopSeparator)) {
            text.remove_prefix(1);
        }
        if (text != doubled && ProjectTreeEndsWith(text, m_separator)) {
            text.remove_suffix(1);
        }
    }
    QTreeWidgetItem* below = parent != nullptr ? parent : control->invisibleRootItem();
    // A node with no text left, such as the root, makes no item, and its children go straight
    // under the parent. The new item belongs to that parent, which deletes it.
    if (!text.empty()) {
        auto* item = new QTreeWidgetItem(below);
        item->setText(0, NBToQString(ProjectTreeString(text)));
        below = item;
        result = true;
    }
    for (int32_t index = 1; index <= m_children.GetCount(); ++index) {
        result = m_children.GetAt(index)->InsertIntoTreeCtrl(control, below, keepTopSeparator);
    }
    return result;
}

// ---- CSCCProjectTree

CSCCProjectTree::CSCCProjectTree(char separator) : m_separator(separator) {
    // The root is always the plain node, whatever CreateNode a subclass has.
    m_pRoot = CSCCProjectTree::CreateNode(separator, CNBString(), nullptr, true);
}

CSCCProjectTree::~CSCCProjectTree() {
    DeleteAllNodes();
}

CNBString CSCCProjectTree::GetRootPath() const {
    return m_pRoot != nullptr ? m_pRoot->GetPath() : CNBString();
}

bool CSCCProjectTree::FileNode(std::string_view path, bool createAncestors, bool checkFirst,
                               const CNBString* text) {
    // Spares making a node just to delete it, which would happen for nearly every ancestor that
    // siblings share. The root must exist; AddPath has checked it.
    if (checkFirst && m_pRoot->WouldRefuse(path)) {
        return false;
    }
    CSCCProjectTreeNode* node = CreateNode(
        m_separator, text != nullptr ? *text : ProjectTreeString(path), nullptr, createAncestors);
    if (node == nullptr) {
        return false;
    }
    const bool filed = m_pRoot->InsertNode(node);
    // InsertNode can put a node above the old root, so the root is found again by climbing.
    while (m_pRoot->GetParent() != nullptr) {
        m_pRoot = m_pRoot->GetParent();
    }
    if (!filed) {
        delete node;
    }
    return filed;
}

// With ancestors, "proj/src/app" files "proj", then "proj/src", then itself. The result speaks for
// the full path only, so it is false for "proj/src" added afterwards.
bool CSCCProjectTree::AddPath(const CNBString& path, bool createAncestors) {
    if (m_pRoot == nullptr) {
        return false;
    }
    const std::string_view text = ProjectTreeView(path);
    const char sepsep[] = {m_separator, m_separator};
    const std::string_view doubled(sepsep, 2);
    size_t scan = 0;
    if (const size_t at = text.find(doubled); at != std::string_view::npos) {
        // The answer is dropped, as later paths find the doubled separator already filed. The scan
        // goes on behind it: "//depot/x" then files "//depot" and not "/".
        FileNode(doubled, createAncestors);
        scan = at + 2;
    }
    // With two levels to skip, "a/b/c/d" starts behind "a/b/" and files "a/b/c" as its only
    // ancestor. A path with too few separators skips nothing, so "a/b" still files "a".
    for (int16_t level = 0; level < m_skipLevels; ++level) {
        const size_t next = text.find(m_separator, scan);
        if (next == std::string_view::npos) {
            scan = 0;
            break;
        }
        scan = next + 1;
    }
    if (createAncestors) {
        // "/tmp/wc" has a separator at 0, and the empty part before it equals the root's path, so
        // the check in FileNode turns it away.
        for (size_t q = text.find(m_separator, scan); q != std::string_view::npos;
             q = text.find(m_separator, q + 1)) {
            FileNode(text.substr(0, q), createAncestors, true);
        }
    }
    return FileNode(text, createAncestors, false, &path);
}

bool CSCCProjectTree::AddPathWithAncestors(const CNBString& path) {
    return AddPath(path, true);
}

void CSCCProjectTree::DeleteAllNodes() {
    // Takes the whole tree along, since each node's list deletes its children. A second call
    // deletes null, which does nothing.
    delete m_pRoot;
    m_pRoot = nullptr;
}

bool CSCCProjectTree::FillTreeCtrl(QTreeWidget* control, QTreeWidgetItem* parent) {
    if (m_pRoot == nullptr || control == nullptr) {
        return false;
    }
    return m_pRoot->InsertIntoTreeCtrl(control, parent, m_bKeepTopSeparator);
}

bool CSCCProjectTree::FillTreeCtrlBelowPath(QTreeWidget* control, const CNBString& path,
                                            QTreeWidgetItem* parent) {
    if (m_pRoot == nullptr || control == nullptr || path.IsEmpty()) {
        return false;
    }
    // At the top level a found node such as "proj/src" becomes one item with its whole path as
    // text, and its children are cut against that.
    CSCCProjectTreeNode* node = m_pRoot->FindNode(path);
    return node != nullptr && node->InsertIntoTreeCtrl(control, parent, m_bKeepTopSeparator);
}

CSCCProjectTreeNode* CSCCProjectTree::CreateNode(char separator, const CNBString& path,
                                                 CSCCProjectTreeNode* parent,
                                                 bool createAncestors) {
    return new CSCCProjectTreeNode(separator, path, parent, createAncestors);
}

CNBString CSCCProjectTree::GetSelectedPath(const QTreeWidget* control) {
    if (control == nullptr) {
        return {};
    }
    const QTreeWidgetItem* item = control->currentItem();
    // Qt's current item has the focus but need not be selected, so the first selected item stands
    // in for it.
    if (item == nullptr || !item->isSelected()) {
        const QList<QTreeWidgetItem*> selected = control->selectedItems();
        item = selected.isEmpty() ? nullptr : selected.first();
    }
    if (item == nullptr) {
        return {};
    }
    return NBJoinTreeItemTexts(item, '/');
}

// Walks down the items, one part of the path for each level, and remembers the last match. For
// "/tmp/wc" the first part is "/tmp" and the next "wc"; if "wc" has no item, "/tmp" is selected.
void CSCCProjectTree::SelectPath(QTreeWidget* control, const CNBString& path) {
    if (control == nullptr) {
        return;
    }
    QTreeWidgetItem* current = control->invisibleRootItem();
    QTreeWidgetItem* deepest = nullptr;
    std::string_view rest = ProjectTreeView(path);
    // An absolute folder's top item keeps its "/" ("/tmp").
    size_t from = rest.size() > 1 && rest[0] == '/' && rest[1] != '/' ? 1 : 0;
    while (true) {
        const size_t slash = rest.find('/', from);
        // Only the first part may carry a leading slash.
        from = 0;
        const std::string_view part = rest.substr(0, slash);
        QTreeWidgetItem* match = nullptr;
        for (int index = 0; index < current->childCount(); ++index) {
            QTreeWidgetItem* child = current->child(index);
            if (ProjectTreeView(ProjectTreeItemText(child)) == part) {
                match = child;
                break;
            }
        }
        if (match == nullptr) {
            break;
        }
        deepest = match;
        current = match;
        if (slash == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(slash + 1);
    }
    if (deepest == nullptr) {
        // Null for an empty control, which then keeps its selection as it is.
        deepest = control->topLevelItem(0);
    }
    if (deepest != nullptr) {
        control->setCurrentItem(deepest);
    }
}

// ---- the Brasswick tree

CNBString CSCCBrasswickProjectTreeNode::BuildItemPath(const QTreeWidget* control,
                                                      const QTreeWidgetItem* item) const {
    if (item == nullptr || (control != nullptr && item == control->invisibleRootItem())) {
        return {};
    }
    // An item "srv::proj" with "src" below it reads back as "proj/src".
    return NBJoinTreeItemTexts(item, GetSeparator(), kNBTreeJoinBehindDoubleColon);
}

bool CSCCBrasswickProjectTree::AddPath(const CNBString& path, bool createAncestors) {
    // A refused path returns here, so a duplicate does not add its levels again.
    if (!CSCCProjectTree::AddPath(path, createAncestors)) {
        return false;
    }
    if (!createAncestors && m_pRoot != nullptr && m_pRoot->GetChildCount() == 1) {
        const std::string_view text = ProjectTreeView(path);
        int16_t count = 0;
        // Starts at 1, since a separator in front begins no new level. "a/b/c" counts 2; a later
        // "a/b/e/f" with ancestors then files "a/b/e" and itself, but neither "a" nor "a/b".
        for (size_t index = 1; index < text.size(); ++index) {
            count += text[index] == m_separator ? 1 : 0;
        }
        m_skipLevels = static_cast<int16_t>(m_skipLevels + count);
    }
    return true;
}

// Nodes of this class make InsertIntoTreeCtrl read the parent items behind their "::" when it cuts
// a path.
CSCCProjectTreeNode* CSCCBrasswickProjectTree::CreateNode(char separator, const CNBString& path,
                                                          CSCCProjectTreeNode* parent,
                                                          bool createAncestors) {
    return new CSCCBrasswickProjectTreeNode(separator, path, parent, createAncestors);
}
