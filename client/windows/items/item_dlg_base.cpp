/*
 * Connects a record window in the MDI frame with the item view it hosts. Most calls look the view
 * up through GetItemView and pass the request on, with a neutral answer when there is no view.
 * Opening runs in a fixed order: the view gets its host, the window is opened and placed, and
 * Setup then gives the view its mode, ids and record. For a run inside a dialog, SetDialogSetup
 * keeps those values until OpenInDialog can deliver them.
 */
#include "client/windows/items/item_dlg_base.h"

#include <utility>

#include <QApplication>

#include "client/shell/hv_doc.h"
#include "client/shell/manager/window_manager.h"
#include "common/adv_dynamic_array.h"
#include "model/links/link.h"
#include "model/links/link_manager.h"

CItemDlgBase::CItemDlgBase(CHVDoc& document) : m_document(document) {}

// Ids still kept here were never passed on by OpenInDialog, so they are freed now if owned. A view
// that is a member of the concrete window is already destroyed at this point, so nothing here may
// ask for it.
CItemDlgBase::~CItemDlgBase() {
    if (m_dialogSetup.bOwnsIds) {
        delete m_dialogSetup.pIds;
    }
    if (CWindowManager* manager = m_document.GetWindowManager()) {
        manager->RemoveWindow(this);
    }
}

bool CItemDlgBase::Open() {
    // The view learns its host before it initialises.
    if (CItemDlgView* view = GetItemView()) {
        view->SetHost(this);
    }
    return TWindow::Open();
}

// Focus is set last, once the window has its place. Without a view or a first control it stays
// where it is.
void CItemDlgBase::PlaceWindow() {
    LoadWindowPosition(false, QSize(0, 0), QPoint(kNoLimit, kNoLimit), QPoint(kNoLimit, kNoLimit));
    TWindow::PlaceWindow();
    if (CItemDlgView* view = GetItemView()) {
        if (QWidget* first = view->GetFirstFocusControl()) {
            first->setFocus(Qt::OtherFocusReason);
        }
    }
}

void CItemDlgBase::Close() {
    // The position is kept even when the person then keeps the window.
    SaveWindowPosition();
    if (!CanClose()) {
        return;
    }
    TWindow::Close();
}

void CItemDlgBase::ShowFrame() {
    show();
}

// A view without a record gets no lookup changes; they are dropped here, not kept for later.
// OnRecordsChanged follows the same rule.
void CItemDlgBase::OnLookupsChanged(int32_t flags) {
    CItemDlgView* view = GetItemView();
    if (view != nullptr && view->GetRecord() != nullptr) {
        view->OnLookupsChanged(flags);
    }
}

void CItemDlgBase::OnRecordsChanged(const CChangeNotificationList& changes) {
    CItemDlgView* view = GetItemView();
    if (view != nullptr && view->GetRecord() != nullptr) {
        view->OnRecordChanged(changes);
    }
}

void CItemDlgBase::FocusView(bool focus) {
    if (CItemDlgView* view = GetItemView()) {
        if (focus) {
            view->setFocus(Qt::ActiveWindowFocusReason);
        } else {
            view->RememberFocus();
        }
    }
}

// The cast gives null both for a missing view and for one that is no item view, so callers have to
// test the result.
CItemDlgView* CItemDlgBase::GetItemView() {
    return dynamic_cast<CItemDlgView*>(GetView());
}

const CItemDlgView* CItemDlgBase::GetItemView() const {
    // GetView is not const, so the const is cast away for the lookup only; the caller gets a const
    // view back.
    return const_cast<CItemDlgBase*>(this)->GetItemView();
}

int32_t CItemDlgBase::GetRecordKind() const {
    const CItemDlgView* view = GetItemView();
    return view != nullptr ? view->GetRecordKind() : 0;
}

bool CItemDlgBase::HoldsLockFor(int32_t kind, int32_t id) const {
    const CItemDlgView* view = GetItemView();
    return view != nullptr && view->HoldsLockFor(kind, id);
}

bool CItemDlgBase::IsEditingRecord(int32_t kind, int32_t id) const {
    const CItemDlgView* view = GetItemView();
    return view != nullptr && view->IsEditingRecord(kind, id);
}

// The content is moved out of the caller's object into a shared one, and the object itself is not
// deleted here. Null clears the view's extra data. Without a view the caller's object stays
// untouched.
void CItemDlgBase::SetExtraData(CNBRetrieveExtra* extra) {
    CItemDlgView* view = GetItemView();
    if (view == nullptr) {
        return;
    }
    // What the fetch handed over goes with the view.
    view->SetExtraData(extra != nullptr
                           ? CNBItemExtra(std::make_shared<CNBRetrieveExtra>(std::move(*extra)))
                           : CNBItemExtra());
}

void CItemDlgBase::Setup(CHVDoc& document, int32_t mode, const CAdvDynamicArray* ids,
                         int32_t position, bool ownsIds, CItemToZaziz* record) {
    CItemDlgView* view = GetItemView();
    if (view == nullptr) {
        // No view will take the ids, so a list handed over with ownership has to be freed here.
        if (ownsIds) {
            delete ids;
        }
        return;
    }
    // A position below 1 becomes 0: -1 cast straight to unsigned would turn into 4294967295, while
    // 3 stays 3.
    view->Setup(&document, static_cast<int16_t>(mode), ids,
                position > 0 ? static_cast<uint32_t>(position) : 0, ownsIds, record);
}

void CItemDlgBase::SetDialogSetup(int32_t mode, const CAdvDynamicArray* ids, int32_t position,
                                  bool ownsIds, CItemToZaziz* record) {
    // A second call replaces the first, so owned ids from before are freed first.
    if (m_dialogSetup.bOwnsIds) {
        delete m_dialogSetup.pIds;
    }
    m_dialogSetup = DialogSetup{mode, ids, position, ownsIds, record};
}

bool CItemDlgBase::OpenInDialog(CHVDoc* document) {
    Open();
    PlaceWindow();
    // The ids pass to the view now, with their ownership.
    const DialogSetup setup = std::exchange(m_dialogSetup, DialogSetup{});
    Setup(document != nullptr ? *document : m_document, setup.nMode, setup.pIds, setup.nPosition,
          setup.bOwnsIds, setup.pRecord);
    return true;
}

bool CItemDlgBase::CanClose() {
    CItemDlgView* view = GetItemView();
    // With no view there is nothing to ask, and the window may close.
    return view == nullptr || view->CanClose();
}

void CItemDlgBase::KeepTypedText(bool connectionLost) {
    if (CItemDlgView* view = GetItemView()) {
        view->KeepTypedText(connectionLost);
    }
}

void CItemDlgBase::ClearModified() {
    if (CItemDlgView* view = GetItemView()) {
        view->SetModified(false);
    }
}

int32_t CItemDlgBase::GetRecordId() const {
    const CItemDlgView* view = GetItemView();
    return view != nullptr ? view->GetRecordId() : 0;
}

bool CItemDlgBase::IsRecordLoaded() const {
    const CItemDlgView* view = GetItemView();
    return view != nullptr && view->GetRecord() != nullptr;
}

int32_t CItemDlgBase::GetMode() const {
    const CItemDlgView* view = GetItemView();
    return view != nullptr ? view->GetMode() : static_cast<int32_t>(kItemModeView);
}

void CItemDlgBase::RefreshSourceCodeTab() {
    if (CItemDlgView* view = GetItemView()) {
        view->RefreshSourceCodeTab();
    }
}

void CItemDlgBase::OnMdiActivate(bool active) {
    TWindow::OnMdiActivate(active);
    if (CItemDlgView* view = GetItemView()) {
        view->OnActivateView(active);
    }
}
