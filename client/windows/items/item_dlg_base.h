#pragma once
// CItemDlgBase: the MDI frame of a record window. It hosts one
// CItemDlgView, asks it before closing, passes change lists and lookups on
// and leaves the window manager when it goes. A concrete window holds its
// view and names its template:
//
//     class CSystemWindow : public CItemDlgBase {
//         TView* GetView() override { return &m_view; }
//         CSystemView m_view;
//     };

#include <cstdint>

#include "client/shell/bases/window.h"
#include "client/shell/manager/window_factory.h"
#include "client/windows/items/item_dlg_view.h"

class CHVDoc;

class CItemDlgBase : public TWindow, public CNBItemWindow, public CNBItemHost {
public:
    explicit CItemDlgBase(CHVDoc& document);
    ~CItemDlgBase() override;

    // Restores the stored placement, places, then focuses the view's first
    // control.
    void PlaceWindow() override;
    // Saves the position, then closes only when the view agrees.
    void Close() override;
    void OnCloseRequest() override { Close(); }

    virtual bool Open() override;
    virtual void ShowFrame();
    virtual void OnLookupsChanged(int32_t flags) override;
    virtual void OnRecordsChanged(const CChangeNotificationList& changes) override;
    virtual void FocusView(bool focus);

    // The hosted view as an item view, or null.
    CItemDlgView* GetItemView();
    const CItemDlgView* GetItemView() const;
    int32_t GetRecordKind() const override;
    bool HoldsLockFor(int32_t kind, int32_t id) const;
    bool IsEditingRecord(int32_t kind, int32_t id) const;

    // The window manager's side.
    void SetExtraData(CNBRetrieveExtra* extra) override;
    void Setup(CHVDoc& document, int32_t mode, const CAdvDynamicArray* ids, int32_t position,
               bool ownsIds, CItemToZaziz* record) override;
    bool CanClose() override;
    void ClearModified() override;
    void KeepTypedText(bool connectionLost) override;
    int32_t GetRecordId() const override;
    bool IsRecordLoaded() const override;
    int32_t GetMode() const override;
    void RefreshSourceCodeTab() override;

    // ---- run in a modal dialog (the add-ins)
    // What Setup would hand the view, kept until the view exists in the
    // dialog; owned ids the view never takes go with the window.
    void SetDialogSetup(int32_t mode, const CAdvDynamicArray* ids, int32_t position, bool ownsIds,
                        CItemToZaziz* record);
    // Opens and places the window, then sets the view up with what the
    // manager kept.
    bool OpenInDialog(CHVDoc* document) override;

    // The view's host.
    int32_t GetHostCloseGuard() const override { return GetCloseGuard(); }
    void CloseHost() override { Close(); }
    void SetHostTitle(const char* title) override { SetTitle(title); }
    bool IsHostActive() const override { return IsActive(); }
    bool IsModalHost() const override { return false; }
    TViewFrame* GetHostFrame() override { return this; }

    CHVDoc& GetDocument() const { return m_document; }

protected:
    void OnMdiActivate(bool active) override;

private:
    CHVDoc& m_document;
    struct DialogSetup {
        int32_t nMode = 2;
        const CAdvDynamicArray* pIds = nullptr;
        int32_t nPosition = 0;
        bool bOwnsIds = false;
        CItemToZaziz* pRecord = nullptr;
    };
    DialogSetup m_dialogSetup;
};
