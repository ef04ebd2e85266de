#pragma once
// The modal record window: the same item view as the MDI window's, hosted
// by a dialog. The differences (no OnLeaveRecord on Next and Previous, no
// Locked By?, no themed tab pages) come from the host's IsModalHost; the
// dialog's own are its close guard, its Close and how it ends:
//
//     CFilterDialog dialog(document);               // holds a CItemDlgDialogView
//     dialog.SetOpenParameters(&document, 'dflt', 1, &ids, 1, false, filter);
//     if (dialog.DoModal() == kIdOk) {
//         std::unique_ptr<CItemToZaziz> edited = dialog.TakeResultObject();
//     }
//
// Close ends the dialog with IDCANCEL once the view agrees; a concrete
// window that needs another result ends it with EndWithResult. Escape asks
// the view as Close does. While its loop runs the window hears the
// document's change lists and lookup changes; a forced logoff rejects it
// without any question.

#include <cstdint>
#include <memory>

#include "client/shell/bases/dialog_window.h"
#include "client/shell/manager/window_factory.h"
#include "client/windows/items/item_dlg_view.h"

class CHVDoc;
class CItemToZaziz;
class CWindowManager;
class LList;

// The item view of a modal window: the core of every item view.
class CItemDlgDialogView : public CItemDlgView {};

class CItemDlgDialogBase : public TDialogWindow, public CNBItemWindow, public CNBItemHost {
public:
    explicit CItemDlgDialogBase(CHVDoc& document, QWidget* parent = nullptr);
    ~CItemDlgDialogBase() override;

    // What the view's Setup gets once the dialog is initialised; the record
    // kind is the view's own business and is not kept. The list and the
    // record stay the caller's unless the list is handed over.
    void SetOpenParameters(CHVDoc* document, int32_t kind, int16_t mode, const LList* navigation,
                           uint32_t position, bool ownsNavigation, const CItemToZaziz* record);

    // The view is the dialog's host before it initialises.
    bool OnInitDialog() override;
    // The end of the dialog's initialisation: InitializeWindow.
    int32_t ReservedHook(int32_t value) override;
    // The views' initial update, the placement, then the view's Setup.
    virtual bool InitializeWindow();
    // Restores the stored placement, places, then focuses the view's first
    // control.
    void PlaceWindow() override;
    // Saves the position; ends with IDCANCEL only when the view agrees.
    void Close() override;
    void OnCloseRequest() override { Close(); }

    // The dialog is open already.
    virtual bool Open() override { return true; }
    virtual void ShowFrame();
    virtual void OnLookupsChanged(int32_t flags) override;
    virtual void OnRecordsChanged(const CChangeNotificationList& changes) override;
    // True focuses the view; false remembers its focused child.
    virtual void FocusView(bool focus);
    // Where a concrete modal window sends its activation.
    void OnMDIActivate(bool active);

    // Ends the dialog with the code and the object the caller reads after.
    void EndWithResult(int32_t code, std::unique_ptr<CItemToZaziz> object);
    // How the dialog ended: IDOK 1, IDCANCEL 2 or a concrete window's code.
    int32_t GetResultCode() const { return m_nResultCode; }
    const CItemToZaziz* GetResultObject() const { return m_pResultObject.get(); }
    std::unique_ptr<CItemToZaziz> TakeResultObject() { return std::move(m_pResultObject); }

    // The hosted view as an item view, or null.
    CItemDlgView* GetItemView();
    const CItemDlgView* GetItemView() const;
    CHVDoc& GetDocument() const { return m_document; }

    // The item-window side, as the window manager sees it.
    void Setup(CHVDoc& document, int32_t mode, const CAdvDynamicArray* ids, int32_t position,
               bool ownsIds, CItemToZaziz* record) override;
    bool CanClose() override;
    void ClearModified() override;
    void KeepTypedText(bool connectionLost) override;
    int32_t GetRecordKind() const override;
    int32_t GetRecordId() const override;
    bool IsRecordLoaded() const override;
    int32_t GetMode() const override;

    // The view's host.
    int32_t GetHostCloseGuard() const override { return GetCloseGuard(); }
    void CloseHost() override { Close(); }
    void SetHostTitle(const char* title) override { SetTitle(title); }
    bool IsHostActive() const override { return isActiveWindow(); }
    bool IsModalHost() const override { return true; }
    TViewFrame* GetHostFrame() override { return this; }

    void done(int code) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void LeaveWindowManager();

    CHVDoc& m_document;
    CHVDoc* m_pOpenDocument = nullptr;
    int16_t m_nOpenMode = 2;
    const LList* m_pOpenNavigation = nullptr;
    uint32_t m_nOpenPosition = 1;
    bool m_bOpenOwnsNavigation = false;
    const CItemToZaziz* m_pOpenRecord = nullptr;
    // The manager this window listens to while its loop runs.
    CWindowManager* m_pListeningTo = nullptr;
    int32_t m_nResultCode = 0;
    std::unique_ptr<CItemToZaziz> m_pResultObject;
};
