/*
 * Runs an item view inside a modal dialog. The caller stores its parameters first; the dialog's
 * initialisation then opens and places the window, sets up the view and signs the window on with
 * the window manager. While the loop runs, change lists and lookup changes are passed to the view
 * if it has a record. The paths that end the dialog meet in done, which signs off and fixes the
 * result code before the base class ends the dialog.
 */
#include "client/windows/items/item_dlg_dialog.h"

#include <QKeyEvent>
#include <QPointer>

#include "client/shell/base/app_base.h"
#include "client/shell/hv_doc.h"
#include "client/shell/manager/window_manager.h"
#include "client/widgets/message_box.h"
#include "common/adv_dynamic_array.h"
#include "model/items/tracked_item.h"

// The open document starts as the window's own, so a dialog run without SetOpenParameters still
// has one to give the view.
CItemDlgDialogBase::CItemDlgDialogBase(CHVDoc& document, QWidget* parent)
    : TDialogWindow(parent), m_document(document), m_pOpenDocument(&document) {}

CItemDlgDialogBase::~CItemDlgDialogBase() {
    // Covers a window destroyed without passing through done; after done this call does nothing.
    LeaveWindowManager();
}

void CItemDlgDialogBase::SetOpenParameters(CHVDoc* document, int32_t kind, int16_t mode,
                                           const LList* navigation, uint32_t position,
                                           bool ownsNavigation, const CItemToZaziz* record) {
    (void)kind;
    // These values are only stored. InitializeWindow reads them, so they have to be set before the
    // dialog runs.
    m_pOpenDocument = document;
    m_nOpenMode = mode;
    m_pOpenNavigation = navigation;
    m_nOpenPosition = position;
    m_bOpenOwnsNavigation = ownsNavigation;
    m_pOpenRecord = record;
}

bool CItemDlgDialogBase::OnInitDialog() {
    if (CItemDlgView* view = GetItemView()) {
        // The host is set before the base class goes on, so that the view can already ask
        // IsModalHost while it initialises.
        view->SetHost(this);
    }
    return TDialogWindow::OnInitDialog();
}

int32_t CItemDlgDialogBase::ReservedHook(int32_t value) {
    (void)value;
    return InitializeWindow() ? 1 : 0;
}

bool CItemDlgDialogBase::InitializeWindow() {
    // The base class is named because this class's own Open only returns true.
    TDialogWindow::Open();
    PlaceWindow();
    // Only a CItemDlgDialogView gets its Setup here, although the other calls accept any
    // CItemDlgView. It comes before the sign-on below, so no change list can reach a view that is
    // not set up.
    if (auto* view = dynamic_cast<CItemDlgDialogView*>(GetView())) {
        view->Setup(m_pOpenDocument, m_nOpenMode, m_pOpenNavigation, m_nOpenPosition,
                    m_bOpenOwnsNavigation, m_pOpenRecord);
    }
    // Change lists and lookup changes reach the window while its loop runs.
    if (CWindowManager* manager = m_document.GetWindowManager()) {
        manager->AddModalWindow(this);
        // The manager is remembered so that the sign-off goes to the one that was joined. Without
        // a manager the pointer stays null and the window hears no changes.
        m_pListeningTo = manager;
    }
    return true;
}

void CItemDlgDialogBase::PlaceWindow() {
    LoadWindowPosition(false, QSize(0, 0), QPoint(kNoLimit, kNoLimit), QPoint(kNoLimit, kNoLimit));
    TDialogWindow::PlaceWindow();
    if (CItemDlgView* view = GetItemView()) {
        if (QWidget* first = view->GetFirstFocusControl()) {
            first->setFocus(Qt::OtherFocusReason);
        }
    }
}

void CItemDlgDialogBase::Close() {
    // Written even when the view keeps the window open.
    SaveWindowPosition();
    // CanClose may ask a question or save, and the window can be destroyed before it returns. The
    // guarded pointer tells, and it must be tested before any member is used again.
    const QPointer<CItemDlgDialogBase> self(this);
    CItemDlgView* view = GetItemView();
    if (view != nullptr && !view->CanClose()) {
        return;
    }
    // A save inside CanClose can meet a forced logoff, which has ended the
    // dialog already.
    if (!self || (NBIsLogoffForced() && !isVisible())) {
        return;
    }
    TDialogWindow::Close();
}

void CItemDlgDialogBase::ShowFrame() {
    show();
}

void CItemDlgDialogBase::OnLookupsChanged(int32_t flags) {
    CItemDlgView* view = GetItemView();
    if (view != nullptr && view->GetRecord() != nullptr) {
        view->OnLookupsChanged(flags);
    }
}

void CItemDlgDialogBase::OnRecordsChanged(const CChangeNotificationList& changes) {
    CItemDlgView* view = GetItemView();
    if (view != nullptr && view->GetRecord() != nullptr) {
        view->OnRecordChanged(changes);
    }
}

void CItemDlgDialogBase::FocusView(bool focus) {
    CItemDlgView* view = GetItemView();
    if (view == nullptr) {
        return;
    }
    if (focus) {
        view->setFocus(Qt::OtherFocusReason);
    } else {
        view->RememberFocus();
    }
}

void CItemDlgDialogBase::OnMDIActivate(bool active) {
    if (CItemDlgView* view = GetItemView()) {
        view->OnActivateView(active);
    }
}

void CItemDlgDialogBase::EndWithResult(int32_t code, std::unique_ptr<CItemToZaziz> object) {
    // The object is stored before done, because the caller reads it as soon as the loop has ended.
    m_pResultObject = std::move(object);
    done(code);
}

void CItemDlgDialogBase::done(int code) {
    // Signing off comes first, so that no change list arrives at a dialog that is ending.
    LeaveWindowManager();
    // Qt's Rejected is 0 and becomes kIdCancel; other codes are kept, so Accepted, which is 1,
    // stays 1.
    m_nResultCode = code == QDialog::Rejected ? kIdCancel : code;
    TDialogWindow::done(code);
}

CItemDlgView* CItemDlgDialogBase::GetItemView() {
    return dynamic_cast<CItemDlgView*>(GetView());
}

const CItemDlgView* CItemDlgDialogBase::GetItemView() const {
    return const_cast<CItemDlgDialogBase*>(this)->GetItemView();
}

void CItemDlgDialogBase::Setup(CHVDoc& document, int32_t mode, const CAdvDynamicArray* ids,
                               int32_t position, bool ownsIds, CItemToZaziz* record) {
    // Unlike the MDI window's Setup, this one only keeps the values; the view receives them in
    // InitializeWindow.
    SetOpenParameters(&document, GetRecordKind(), static_cast<int16_t>(mode), ids,
                      static_cast<uint32_t>(position), ownsIds, record);
}

bool CItemDlgDialogBase::CanClose() {
    CItemDlgView* view = GetItemView();
    return view == nullptr || view->CanClose();
}

void CItemDlgDialogBase::KeepTypedText(bool connectionLost) {
    if (CItemDlgView* view = GetItemView()) {
        view->KeepTypedText(connectionLost);
    }
}

void CItemDlgDialogBase::ClearModified() {
    if (CItemDlgView* view = GetItemView()) {
        view->SetModified(false);
    }
}

int32_t CItemDlgDialogBase::GetRecordKind() const {
    const CItemDlgView* view = GetItemView();
    return view != nullptr ? view->GetRecordKind() : 0;
}

int32_t CItemDlgDialogBase::GetRecordId() const {
    const CItemDlgView* view = GetItemView();
    return view != nullptr ? view->GetRecordId() : 0;
}

bool CItemDlgDialogBase::IsRecordLoaded() const {
    const CItemDlgView* view = GetItemView();
    return view != nullptr && view->GetRecord() != nullptr;
}

int32_t CItemDlgDialogBase::GetMode() const {
    const CItemDlgView* view = GetItemView();
    return view != nullptr ? view->GetMode() : 2;
}

void CItemDlgDialogBase::keyPressEvent(QKeyEvent* event) {
    // Escape would reject the dialog past the save question.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Accepting the event keeps it from travelling on to a parent widget. Escape with a
        // modifier is left to the base class.
        event->accept();
        Close();
        return;
    }
    TDialogWindow::keyPressEvent(event);
}

void CItemDlgDialogBase::LeaveWindowManager() {
    // The pointer is cleared after signing off, so done and the destructor can both call this and
    // the manager is told once.
    if (m_pListeningTo != nullptr) {
        m_pListeningTo->RemoveModalWindow(this);
        m_pListeningTo = nullptr;
    }
}
