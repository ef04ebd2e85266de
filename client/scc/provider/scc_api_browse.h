#pragma once
// CSourceTreeController_SCCAPI: the project browser of the provider-library
// controller. It turns a flat list of provider paths into a CSCCProjectTree
// and pours it into the attach and project-path trees; Perforce folders are
// listed one level at a time instead.

#include <cstdint>
#include <memory>

#include "client/scc/source_tree_controller_base.h"
#include "common/nb_string.h"
#include "common/string_list.h"

class CNBSCCProviderApi;
class CSCCIMasterController_SCCAPI;
class CSCCProjectTree;
class CSCCSourceFileList;
class QListWidget;
class SCCIProjectPathRecordList;

class CSourceTreeController_SCCAPI : public CSourceTreeControllerBase {
public:
    CSourceTreeController_SCCAPI(int32_t providerKind, CSCCIMasterController_SCCAPI* controller,
                                 CNBSCCProviderApi* toolWrapper);
    ~CSourceTreeController_SCCAPI() override;

    // Kinds 3, 4, 6, 8 pour the whole tree at once; Perforce expands lazily.
    bool ExpandGrandChildrenFromBranch(QTreeWidget* tree, QTreeWidgetItem* item,
                                       CSCCIResult* result) override;
    // Drops the project tree.
    void ReleaseCachedData() override;
    void PopulateChildren(QTreeWidget* tree, QTreeWidgetItem* item, const CNBString& folderPath,
                          CSCCIResult* result) override;

    // Builds the project tree from the provider's listing unless one is kept.
    bool PopulateSourceFileList(bool refresh, CSCCIResult* result);
    bool FillTreeFromProjectPaths(bool refresh, QTreeWidget* tree,
                                  const SCCIProjectPathRecordList* paths, CSCCIResult* result);
    // The names of the files directly in the folder, in list order.
    bool FillFileListBox(QListWidget* list, const CSCCSourceFileList* files,
                         const CNBString* folder);
    // A Perforce folder already found to have no sub-folders (case matters).
    bool IsKnownLeaf(const CNBString& path) const;

    void SetToolWrapper(CNBSCCProviderApi* toolWrapper) { m_pToolWrapper = toolWrapper; }
    CNBSCCProviderApi* GetToolWrapper() const { return m_pToolWrapper; }
    CSCCProjectTree* GetProjectTree() const { return m_pProjectTree.get(); }

    // The project tree's separator for the provider kind.
    static char SeparatorForKind(int32_t kind);
    // A configured project path as the project tree knows it: one trailing
    // "/" off for PVCS, one "\" off for RCS and ClearCase (but "\\" stays).
    static CNBString TrimProjectPath(const CNBString& path, int32_t kind);

private:
    CNBSCCProviderApi* m_pToolWrapper = nullptr;
    std::unique_ptr<CSCCProjectTree> m_pProjectTree;
    CSCCIMasterController_SCCAPI* m_pController = nullptr;
    CNBStringList m_knownLeaves;
};

// Process-wide: the list the SccPopulateList callback fills, set just
// before each call. User-interface thread only.
CSCCSourceFileList* NBGetPopulateListTarget();
void NBSetPopulateListTarget(CSCCSourceFileList* target);

// The SccPopulateList callback: adds the names the provider reports with
// the add flag 1 to the target; always asks the provider to go on.
extern "C" int32_t PopulateListAddFile(void* callerData, int32_t addKeep, int32_t status,
                                       const char* fileName);
