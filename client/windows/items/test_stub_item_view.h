#pragma once
// Test support: an item view whose record operations do nothing, for tests
// of what surrounds the view (its pages, its frames); the test overrides
// what it watches.
//
//     class NotedView : public NBStubItemView<CItemDlgView> {
//         void OnPageNotify(int32_t code, int32_t* result) override { ... }
//     };

#include "client/windows/items/item_dlg_view.h"

template <class Base>
class NBStubItemView : public Base {
public:
    void AttachControlAnchors() override {}
    void DisplayRecord() override {}
    CItemToZaziz* CollectRecord(CItemToZaziz* record) override { return record; }
    void ResetControls() override {}
    void ClearControls() override {}
    bool ValidateRecord() override { return true; }
    bool IsRecordChanged() override { return m_bChanged; }
    void FillDropdowns() override {}
    void UpdateControlStates() override {}
    void CreateNewRecord() override {}
    void PrintRecord() override {}
    void PrintPreviewRecord() override {}

    // What IsRecordChanged answers.
    bool m_bChanged = false;
};
