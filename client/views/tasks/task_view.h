#pragma once
// CTaskView: the view of the task window (template 205): the task's summary,
// priority, date entered, Done, need-by date or version and description. It
// shows a private copy of the task; the type stays as the task came.
//
//     auto* window = new CTaskViewWindow(document);
//     window->Open();
//     window->Setup(document, kItemModeEdit, &ids, 1, false, task);

#include <cstdint>

#include "client/widgets/layout/nb_location.h"
#include "client/windows/items/item_dlg_view.h"
#include "common/nb_string.h"

class CHVDateTimeCtrl;
class CNBDropdownDataMenu;
class CNBSpellEdit;
class CTask;
class QCheckBox;
class QLineEdit;

enum : int32_t {
    kTaskViewTemplate = 205,
    kIdTaskSummary = 1160,
    kIdTaskNeedByDate = 1161,
    kIdTaskNeedByVersion = 1162,
    kIdTaskDate = 1163,
    kIdTaskDescription = 1164,
    kIdTaskDone = 1165,
    kIdTaskPriority = 1313,
    kIdTaskPriorityLabel = 2240,
};

constexpr char kTaskViewPositionName[] = "TaskViewPos";

class CTaskView : public CItemDlgView {
    Q_OBJECT

public:
    static constexpr int32_t kSummaryLimit = 255;
    static constexpr int32_t kVersionLimit = 32;
    // The priorities changed: the drop-down is filled again.
    static constexpr int32_t kLookupPriorities = 0x40;

    CTaskView();
    ~CTaskView() override;

    void InitializeView() override;
    void AttachControlAnchors() override;
    QWidget* GetFirstFocusControl() override;
    void Setup(CHVDoc* document, int16_t mode, const LList* navigation, uint32_t position,
               bool ownsNavigation, const CItemToZaziz* record) override;
    // The mode's word and the type's: "Edit Task".
    void GetModeText(int16_t mode, CNBString& text) const override;
    void DisplayRecord() override;
    CItemToZaziz* CollectRecord(CItemToZaziz* record) override;
    void ResetControls() override { ClearControls(); }
    void ClearControls() override;
    bool ValidateRecord() override;
    bool IsRecordChanged() override { return DiffersFromSnapshot(); }
    void OnRecordAdded() override;
    void FillDropdowns() override;
    void UpdateControlStates() override;
    void CreateNewRecord() override;
    void OnLookupsChanged(int32_t flags) override;
    void PrintRecord() override;
    void PrintPreviewRecord() override;
    bool OnUpdateCommand(int32_t id, CNBCommandRule& rule) override;

    CTask* GetTask() const;
    int16_t GetShownType() const { return m_nType; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void BindControls();

    CNBSpellEdit* m_pSummary = nullptr;
    QCheckBox* m_pDone = nullptr;
    QLineEdit* m_pVersion = nullptr;
    CHVDateTimeCtrl* m_pDate = nullptr;
    CHVDateTimeCtrl* m_pNeedBy = nullptr;
    CNBSpellEdit* m_pDescription = nullptr;
    CNBDropdownDataMenu* m_pPriority = nullptr;
    int16_t m_nType = 0;
    CNBString m_strHelpTopic;
    CNBLocation m_summaryAnchor;
    CNBLocation m_descriptionAnchor;
    int32_t m_nAnchoredWidth = 0;
    int32_t m_nAnchoredHeight = 0;
};

// Template 205.
void NBRegisterTaskViewTemplate();
