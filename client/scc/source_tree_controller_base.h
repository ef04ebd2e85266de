#pragma once
// CSourceTreeControllerBase: fills a tree with a provider's project
// hierarchy one level ahead and turns items back into provider paths. A
// back end supplies PopulateChildren; the separator of the paths built from
// items depends on the provider kind.

#include <cstdint>

#include "common/nb_string.h"

class CSCCIResult;
class QTreeWidget;
class QTreeWidgetItem;

class CSourceTreeControllerBase {
public:
    explicit CSourceTreeControllerBase(int32_t providerKind);
    virtual ~CSourceTreeControllerBase();
    CSourceTreeControllerBase(const CSourceTreeControllerBase&) = delete;
    CSourceTreeControllerBase& operator=(const CSourceTreeControllerBase&) = delete;

    // The item's text after its ancestors' ("/" for kinds 2, 3, 7, else
    // "\"); empty for no tree, no item or the root.
    virtual CNBString BuildFullPath(QTreeWidget* tree, QTreeWidgetItem* item);
    // Populates the item when it has no children yet (not the root), then
    // each child without children: the tree shows expand marks where there
    // is more to see.
    virtual bool ExpandGrandChildrenFromBranch(QTreeWidget* tree, QTreeWidgetItem* item,
                                               CSCCIResult* result);
    // The folder path of an item ("/" for kinds 1, 2, 3, 7, else "\"), ending
    // in the separator except for kinds 6 and 7.
    virtual CNBString GetCompletePathBranch(QTreeWidget* tree, QTreeWidgetItem* item);
    // Removes every occurrence of the root path; true when exactly one was.
    virtual bool StripRoot(const CNBString& path, CNBString* out);
    virtual void ReleaseCachedData();
    virtual void SetRootPath(const CNBString& rootPath);
    // Inserts one child item below the item per sub-project of the folder.
    virtual void PopulateChildren(QTreeWidget* tree, QTreeWidgetItem* item,
                                  const CNBString& folderPath, CSCCIResult* result) = 0;
    // Deletes every item of the tree, then ReleaseCachedData.
    virtual void ResetTree(QTreeWidget* tree);

    // At the last "/" or "\": the folder before it and the name after it; a
    // path without one, or whose only one is its first character, is all
    // folder. A null or empty path changes nothing.
    static void SplitFilename3(const CNBString* path, CNBString* folder, CNBString* name);
    // The name further at its last "." (not its first character).
    static void SplitFilename4(const CNBString* path, CNBString* folder, CNBString* base,
                               CNBString* extension);

    int32_t GetProviderKind() const { return m_nProviderKind; }
    const CNBString& GetRootPath() const { return m_strRootPath; }

protected:
    CNBString m_strRootPath;
    int32_t m_nProviderKind;
};
