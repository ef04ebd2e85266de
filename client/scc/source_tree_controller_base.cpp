/*
 * Turns items of a tree widget into provider paths, fills the tree one level ahead and cuts file
 * names into parts. Expanding an item builds its branch path and hands that to the back end's
 * PopulateChildren, first for the item itself when it is empty, then for each of its children that
 * is empty. The provider kind fixed at construction picks the separator and whether a branch path
 * ends in one. StripRoot depends on the root path stored by SetRootPath; the two split functions
 * use no object state.
 */
#include "client/scc/source_tree_controller_base.h"

#include <QTreeWidget>
#include <QTreeWidgetItem>

#include "client/scc/scc_configuration.h"
#include "client/scc/scc_project_tree.h"

namespace source_tree_controller_base {

// Top-level items hang below Qt's invisible root, which stands for no folder, so the path builders
// answer it with an empty text.
bool IsRoot(QTreeWidget* tree, const QTreeWidgetItem* item) {
    return item == tree->invisibleRootItem();
}

// The kinds whose provider paths use "/"; CVS names local folders, which
// use "/" too.
bool FullPathUsesSlash(int32_t kind) {
    return kind == kSCCProviderPerforce || kind == kSCCProviderPVCS ||
           kind == kSCCProviderBrasswick || kind == kSCCProviderCVS;
}

// SourceOffSite is the kind where the two forms differ: "\" in the full path, "/" in the branch
// path.
bool BranchPathUsesSlash(int32_t kind) {
    return FullPathUsesSlash(kind) || kind == kSCCProviderSourceOffSite;
}

}  // namespace source_tree_controller_base

using namespace source_tree_controller_base;

CSourceTreeControllerBase::CSourceTreeControllerBase(int32_t providerKind)
    : m_nProviderKind(providerKind) {}

CSourceTreeControllerBase::~CSourceTreeControllerBase() = default;

CNBString CSourceTreeControllerBase::BuildFullPath(QTreeWidget* tree, QTreeWidgetItem* item) {
    if (tree == nullptr || item == nullptr || IsRoot(tree, item)) {
        return CNBString();
    }
    return NBJoinTreeItemTexts(item, FullPathUsesSlash(m_nProviderKind) ? '/' : '\\',
                               kNBTreeJoinAnyEnding);
}

CNBString CSourceTreeControllerBase::GetCompletePathBranch(QTreeWidget* tree,
                                                           QTreeWidgetItem* item) {
    if (tree == nullptr || item == nullptr || IsRoot(tree, item)) {
        return CNBString();
    }
    const char separator = BranchPathUsesSlash(m_nProviderKind) ? '/' : '\\';
    CNBString path = NBJoinTreeItemTexts(item, separator);
    const bool folderForm =
        m_nProviderKind != kSCCProviderStarTeam && m_nProviderKind != kSCCProviderBrasswick;
    // The test looks for this kind's own separator only. A "\" kind therefore turns the top item
    // "//depot/" into "//depot/\", while a "/" kind leaves it alone. The empty check comes first
    // because GetAt needs a last character.
    if (!path.IsEmpty() && path.GetAt(path.GetLength() - 1) != separator && folderForm) {
        path.AppendChar(separator);
    }
    return path;
}

bool CSourceTreeControllerBase::ExpandGrandChildrenFromBranch(QTreeWidget* tree,
                                                              QTreeWidgetItem* item,
                                                              CSCCIResult* result) {
    if (tree == nullptr) {
        return false;
    }
    // No item means the whole tree, so the loop below works on the top-level items.
    if (item == nullptr) {
        item = tree->invisibleRootItem();
    }
    // The root is left out since it has no folder path to ask for; its top-level items must
    // already be in the tree.
    if (!IsRoot(tree, item) && item->childCount() == 0) {
        PopulateChildren(tree, item, GetCompletePathBranch(tree, item), result);
    }
    // Covers children added just above as well as older ones. A child that already has children is
    // not asked again, so repeated expanding does not double its entries.
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem* child = item->child(i);
        if (child->childCount() == 0) {
            PopulateChildren(tree, child, GetCompletePathBranch(tree, child), result);
        }
    }
    // True says only that there was a tree. PopulateChildren returns nothing, so a back end can
    // tell of a failure only through result.
    return true;
}

bool CSourceTreeControllerBase::StripRoot(const CNBString& path, CNBString* out) {
    // Occurrences in the path as given: a removal never joins a new one.
    CNBString copy;
    int32_t removed = 0;
    int32_t start = 0;
    int32_t position = 0;
    // With root "$/Proj", the path "$/Proj/x/$/Proj/y" matches at 0 and 9; the pieces "/x/" and
    // "/y" are kept and removed ends at 2, so the answer is false. An empty root is skipped, as it
    // would not move start forward.
    while (!m_strRootPath.IsEmpty() && path.FindStringFrom(m_strRootPath, start, position, false)) {
        copy.AppendText(path.GetText() + start, position - start);
        start = position + m_strRootPath.GetLength();
        ++removed;
    }
    copy.AppendText(path.GetText() + start, path.GetLength() - start);
    // The stripped text is handed out even when the function returns false, so a caller that needs
    // exactly one root must look at the return value.
    if (out != nullptr) {
        out->TakeString(copy);
    }
    return removed == 1;
}

void CSourceTreeControllerBase::ReleaseCachedData() {}

void CSourceTreeControllerBase::SetRootPath(const CNBString& rootPath) {
    m_strRootPath = rootPath;
}

void CSourceTreeControllerBase::ResetTree(QTreeWidget* tree) {
    if (tree != nullptr) {
        tree->clear();
    }
    // Runs without a tree too, so cached data is dropped in either case.
    ReleaseCachedData();
}

void CSourceTreeControllerBase::SplitFilename3(const CNBString* path, CNBString* folder,
                                               CNBString* name) {
    if (CNBString::IsEmpty(path)) {
        return;
    }
    const char* text = path->GetText();
    const int32_t length = path->GetLength();
    int32_t last = -1;
    for (int32_t i = 0; i < length; ++i) {
        if (text[i] == '/' || text[i] == '\\') {
            last = i;
        }
    }
    CNBString before;
    CNBString after;
    // Covers both no separator (-1) and a single one at the front (0): "/top" stays whole as the
    // folder and the name becomes empty.
    if (last <= 0) {
        before = *path;
    } else {
        before.AssignBytes(text, last);
        after.AssignBytes(text + last + 1, length - last - 1);
    }
    if (folder != nullptr) {
        folder->TakeString(before);
    }
    if (name != nullptr) {
        name->TakeString(after);
    }
}

void CSourceTreeControllerBase::SplitFilename4(const CNBString* path, CNBString* folder,
                                               CNBString* base, CNBString* extension) {
    if (CNBString::IsEmpty(path)) {
        return;
    }
    CNBString name;
    SplitFilename3(path, folder, &name);
    int32_t dot = -1;
    // A dot at position 0 belongs to the name, so ".profile" is all base. For "archive.tar.gz" dot
    // is 11, which gives "archive.tar" and "gz".
    if (!name.ReverseFindChar('.', dot) || dot <= 0) {
        if (base != nullptr) {
            base->TakeString(name);
        }
        if (extension != nullptr) {
            extension->Empty();
        }
        return;
    }
    if (base != nullptr) {
        base->AssignBytes(name.GetText(), dot);
    }
    if (extension != nullptr) {
        extension->AssignBytes(name.GetText() + dot + 1, name.GetLength() - dot - 1);
    }
}
