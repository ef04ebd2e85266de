/*
 * Declares the page that pairs the provider's project tree with an editable list of chosen paths.
 * Two flags tie its calls together: m_bFilled lets OnSetActive skip reloading a tree that is still
 * valid, and m_bListed lets SaveToConfiguration write only after the list has been loaded.
 */
#pragma once
// Project Paths: the provider's project tree beside the project's chosen
// paths, whose files issues may attach.

#include <cstdint>

#include "client/scc/configure_scci_page_base.h"

class CSCCIResult;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class CConfigureSCCIDBPage : public CConfigureSCCIPageBase {
    Q_OBJECT

public:
    enum : int32_t {
        kIdBranchLabel = 1001,
        kIdBranch,
        kIdTreeLabel,
        kIdTree,
        kIdAdd,
        kIdRemove,
        kIdSelectedLabel,
        kIdSelected,
        kIdMessage,
    };
    static constexpr char kCaption[] = "Project Paths";
    // Longest path accepted, with any branch or leading slash included; OnAdd refuses 4001.
    static constexpr int32_t kMaxPathLength = 4000;
    static constexpr char kTooLongText[] =
        "The project path specified exceeds the maximum length of %d characters.";
    static constexpr char kNoFilesText[] =
        "No files or paths found for the project %s, which you currently have configured.";

    CConfigureSCCIDBPage();

    // Does the layout only; the tree and the list wait for OnSetActive, because they need an open
    // project.
    void LoadFromConfiguration() override { UpdateControls(); }
    void OnSetActive() override;
    void UpdateControls() override;
    void SaveToConfiguration() override;

    void OnAdd();
    void OnRemove();
    void OnBranchChanged();

    QTreeWidget* GetTree() const { return m_pTree; }
    QListWidget* GetSelected() const { return m_pSelected; }
    QLabel* GetMessage() const { return m_pMessage; }
    QComboBox* GetBranchList() const { return m_pBranch; }
    bool IsFilled() const { return m_bFilled; }
    // The controller changed: the tree shown is the old provider's.
    void ForgetFill() { m_bFilled = false; }

protected:
    void CreateControls() override;

private:
    void Fill(CSCCIResult& result);
    void ShowEmptyTree(CSCCIResult& result);
    void ListConfiguredPaths();
    void OnItemExpanding(QTreeWidgetItem* item);

    // The widgets are null until CreateControls; they are children of the page, so Qt deletes them
    // with it.
    QLabel* m_pBranchLabel = nullptr;
    QComboBox* m_pBranch = nullptr;
    QLabel* m_pTreeLabel = nullptr;
    QTreeWidget* m_pTree = nullptr;
    QPushButton* m_pAdd = nullptr;
    QPushButton* m_pRemove = nullptr;
    QLabel* m_pSelectedLabel = nullptr;
    QListWidget* m_pSelected = nullptr;
    QLabel* m_pMessage = nullptr;
    // Set by Fill from the provider's answer; false makes the next OnSetActive load again.
    bool m_bFilled = false;
    // The configured paths are in the list, so writing it back keeps them.
    bool m_bListed = false;
};
