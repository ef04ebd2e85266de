#pragma once
// CKindListWindow: the list window of a record kind whose rows only open,
// delete and duplicate (security groups, test configurations; the workbook
// overrides what it does by the row's kind). Four rights
// gate add, view, edit and delete, one more duplicate; print needs view or
// edit and the reports right. A concrete window names them with its texts
// and holds its view:
//
//     class CSystemListWindow : public CKindListWindow {
//         CSystemListWindow() : CKindListWindow(kSystemListKind) {}
//         TView* GetView() override { return &m_view; }
//     };

#include <cstdint>
#include <memory>
#include <vector>

#include "client/shell/hv_doc.h"
#include "client/windows/lists/record_list_view.h"
#include "client/windows/lists/record_list_window.h"

class QMenu;

// The list control of such a window: its row menu holds View, Edit,
// Delete and Duplicate.
class CKindListView : public CRecordListView {
public:
    CKindListView(int32_t kind, int32_t columnMenu, std::vector<CRecordListFieldCommand> columns,
                  const char* menuTitle, QWidget* parent = nullptr);

    // The row menu with the window's states; its default item is what
    // Enter does.
    std::unique_ptr<QMenu> CreateContextMenu();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    const char* m_pszMenuTitle;
};

struct SKindListWindowSpec {
    int32_t kind;
    int32_t templateId;
    int32_t icon;
    const char* positionName;
    const char* helpTopic;
    // String resources: the title and the four commands' texts, the
    // duplicate's prompt.
    int32_t titleString;
    int32_t viewString;
    int32_t editString;
    int32_t deleteString;
    int32_t duplicateString;
    int32_t duplicatePromptString;
    int32_t rightAdd;
    int32_t rightView;
    int32_t rightEdit;
    int32_t rightDelete;
    int32_t rightDuplicate;
    int32_t rightReports;
};

class CKindListWindow : public CRecordToZazizBaseWindow {
public:
    // The spec outlives the window.
    explicit CKindListWindow(const SKindListWindowSpec& spec);
    ~CKindListWindow() override;

    void InitListWindow(CHVDoc& document) override;
    int32_t GetWorkspaceValue() const override { return m_spec.templateId; }
    void UpdateCommandButtons() override;
    void ViewSelected() override { OpenItem(kItemModeView); }
    void EditSelected() override { OpenItem(kItemModeEdit); }
    // Asks string 22917 first; the rows go with the server's change list.
    void DeleteSelected() override;
    void DuplicateSelected() override;
    bool CanEdit() const override { return HasRight(m_spec.rightEdit); }
    bool CanView() const override { return HasRight(m_spec.rightView); }

    bool OnUpdateCommand(int32_t id, CNBCommandRule& rule) override;
    void OnViewCommand(int32_t code, int32_t value) override;

    // Mode 0 add, 1 edit, 2 view.
    virtual void OpenItem(int32_t mode) { OpenSelectedItems(mode); }

protected:
    bool HasRight(int32_t right) const;

private:
    const SKindListWindowSpec& m_spec;
};
