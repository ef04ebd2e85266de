/*
 * Shows one stored record in a tabbed form and carries it through adding, editing, viewing,
 * saving, locking and stepping to neighbouring records. InitializeView finds the controls and
 * wires their signals; Setup then fixes the mode, the record and the 1-based place in a list of
 * record ids, so it needs the controls to have been found if its button changes are to show. Typed
 * values go from the controls into m_pRecord through CollectRecord before anything is compared,
 * validated or saved, and UpdateLockState brings the record back to the screen. In edit mode the
 * lock flags decide whether the view may save, and they are worked out again after a fetch.
 * Several calls can outlive the view, so the code holds a QPointer to itself and tests it before
 * touching members again.
 */
#include "client/windows/items/item_dlg_view.h"

#include <cstring>

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QResizeEvent>
#include <QTabBar>

#include "client/shell/base/string_table.h"
#include "client/shell/bases/edit_commands.h"
#include "client/shell/bases/view_frame.h"
#include "client/shell/client_cache.h"
#include "client/shell/hv_doc.h"
#include "client/shell/locked_dlg.h"
#include "client/shell/manager/window_manager.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/controls/windows_theme.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/edits/spell_edit.h"
#include "client/widgets/message_box.h"
#include "client/widgets/resources.h"
#include "client/widgets/tabs/custom_tab_ctrl.h"
#include "client/windows/items/item_tab_ctrl.h"
#include "common/l_array.h"
#include "model/items/change_notification.h"
#include "model/items/record_lock.h"
#include "model/items/security.h"
#include "model/items/tracked_item.h"
#include "model/links/link.h"
#include "model/links/link_manager.h"

namespace {

// The record kind's change type of a deletion.
constexpr int16_t kItemViewChangeDeleted = 3;

// Freezes the view's drawing for the length of a move to another record.
class CItemViewUpdatesOff {
public:
    explicit CItemViewUpdatesOff(QWidget* view) : m_pView(view) {
        // The earlier state is kept instead of assuming true, so a view that was already frozen
        // stays frozen when this object ends.
        m_bWas = view->updatesEnabled();
        view->setUpdatesEnabled(false);
    }
    ~CItemViewUpdatesOff() {
        // The QPointer turns null if the view is deleted during the move, and then there is
        // nothing left to restore.
        if (m_pView != nullptr) {
            m_pView->setUpdatesEnabled(m_bWas);
        }
    }
    CItemViewUpdatesOff(const CItemViewUpdatesOff&) = delete;
    CItemViewUpdatesOff& operator=(const CItemViewUpdatesOff&) = delete;

private:
    QPointer<QWidget> m_pView;
    bool m_bWas = true;
};

// A null tip leaves the button's present tooltip alone, and a null button is accepted because a
// form need not have every control.
void SetItemButtonText(CNBButton* button, const char* text, const char* tip) {
    if (button == nullptr) {
        return;
    }
    button->setText(NBToQString(text));
    if (tip != nullptr) {
        button->setToolTip(NBToQString(tip));
    }
}

void ShowItemButton(QWidget* button, bool shown) {
    if (button != nullptr) {
        button->setVisible(shown);
    }
}

void EnableItemButton(QWidget* button, bool enabled) {
    if (button != nullptr) {
        button->setEnabled(enabled);
    }
}

// The fetch's extra object handed on as the view's extra data.
CNBItemExtra ItemExtraOf(CNBRetrieveExtra& fetched) {
    // The contents are moved out, so the caller must not read its fetched object afterwards.
    return CNBItemExtra(std::make_shared<CNBRetrieveExtra>(std::move(fetched)));
}

}  // namespace

// Gives a borrowed pointer: the shared_ptr inside the variant stays the owner. The result is null
// when the variant holds another kind of value.
const CNBRetrieveExtra* CNBItemExtra::GetRetrieved() const {
    const auto* held = std::get_if<std::shared_ptr<CNBRetrieveExtra>>(&m_value);
    return held != nullptr ? held->get() : nullptr;
}

CNBRetrieveExtra* CNBItemExtra::GetRetrieved() {
    auto* held = std::get_if<std::shared_ptr<CNBRetrieveExtra>>(&m_value);
    return held != nullptr ? held->get() : nullptr;
}

// A result of 0 can mean either that no report type is held or that the held type is 0.
int32_t CNBItemExtra::GetReportType() const {
    const auto* type = std::get_if<int32_t>(&m_value);
    return type != nullptr ? *type : 0;
}

CItemDlgView::CItemDlgView() = default;

CItemDlgView::~CItemDlgView() {
    // The pages go with the view; nothing unlocks from here.
    m_bHoldsLock = false;
    if (m_pTabs != nullptr) {
        // Counting down keeps the indexes still to be visited valid even if a deleted page drops
        // out of the tab control.
        for (int32_t i = m_pTabs->GetItemCount() - 1; i >= 0; --i) {
            delete m_pTabs->GetPage(i);
        }
    }
}

void CItemDlgView::AttachToFrame(TViewFrame* frame) {
    m_pFrame = frame;
}

// Clears the flag even without a document and reports true in every case, so the result says
// nothing about whether a lock was given back. Callers that care test m_bHoldsLock first.
bool CItemDlgView::UnlockRecord() {
    if (m_pDocument != nullptr) {
        m_pDocument->UnlockItem(m_nRecordKind, m_nRecordId);
    }
    m_bHoldsLock = false;
    return true;
}

// With ownsNavigation set, the view takes over the list and the caller must not delete it;
// otherwise the ids are copied. The record stays the caller's, because a clone is stored, and it
// is ignored if the view already has one. A null document keeps the one set earlier.
void CItemDlgView::Setup(CHVDoc* document, int16_t mode, const LList* navigation, uint32_t position,
                         bool ownsNavigation, const CItemToZaziz* record) {
    if (document != nullptr) {
        m_pDocument = document;
    }
    m_nMode = mode;
    m_bOwnsNavigation = ownsNavigation;
    m_nPosition = position;
    m_pNavigation.reset();
    if (navigation != nullptr) {
        if (ownsNavigation) {
            // Handed over: the view deletes it.
            m_pNavigation.reset(const_cast<LList*>(navigation));
        } else {
            // The caller's list stays as it is when records leave the view's.
            const uint32_t count = navigation->GetCount();
            m_pNavigation = std::make_unique<LList>(4, count);
            for (uint32_t i = 1; i <= count; ++i) {
                m_pNavigation->AppendItem(navigation->ValueAt(i));
            }
        }
    }
    // Cloning matters because CollectRecord later writes the typed values straight into m_pRecord.
    if (record != nullptr && m_pRecord == nullptr) {
        SetRecord(record->Clone());
    }
    // Without a usable position the handed record names itself.
    if (!LoadCurrentRecordId() && m_pRecord != nullptr) {
        m_nRecordId = m_pRecord->GetRecordID();
    }

    const uint32_t count = m_pNavigation != nullptr ? m_pNavigation->GetCount() : 0;
    // Stepping needs at least two entries. With three entries and position 1, both buttons show,
    // Previous is disabled and Next is enabled.
    const bool navigate = count >= 2;
    ShowItemButton(m_pNext, navigate);
    ShowItemButton(m_pPrevious, navigate);
    if (navigate) {
        EnableItemButton(m_pPrevious, m_nPosition != 1);
        EnableItemButton(m_pNext, m_nPosition != count);
    }

    switch (m_nMode) {
        case kItemModeAdd:
            SetItemButtonText(m_pCancel, "Close", "Close (no save)");
            SetItemButtonText(m_pSave, "Add", "Add & Reset");
            ShowItemButton(m_pLockedBy, false);
            break;
        case kItemModeEdit:
            SetItemButtonText(m_pCancel, "Cancel", "Cancel Edit");
            SetItemButtonText(m_pSave, "OK", "Save & Close");
            break;
        case kItemModeView:
            SetItemButtonText(m_pCancel, "OK", nullptr);
            ShowItemButton(m_pSave, false);
            ShowItemButton(m_pLockedBy, false);
            break;
        case kItemModeAddOnce:
            SetItemButtonText(m_pCancel, "Cancel", "Cancel Add");
            SetItemButtonText(m_pSave, "Add", "Add & Close");
            ShowItemButton(m_pLockedBy, false);
            break;
        default:
            break;
    }
    // Comes after the record, id and mode are set, since it looks the lock up by id and then
    // displays the record. In edit mode it also decides whether the Locked By button shows.
    UpdateLockState();
    CNBString title;
    GetModeText(m_nMode, title);
    if (m_pHost != nullptr) {
        m_pHost->SetHostTitle(title.GetText());
    }
}

void CItemDlgView::GetModeText(int16_t mode, CNBString& text) const {
    // Emptied first so that an unknown mode yields an empty title instead of whatever the caller
    // passed in.
    text.Empty();
    switch (mode) {
        case kItemModeAdd:
        case kItemModeAddOnce:
            NBLoadStringResource(kStringModeAdd, text);
            break;
        case kItemModeEdit:
            NBLoadStringResource(kStringModeEdit, text);
            break;
        case kItemModeView:
            NBLoadStringResource(kStringModeView, text);
            break;
        default:
            break;
    }
}

// Reads the controls into m_pRecord, validates, then sends the record through the document. When
// validation or the save fails, the record already holds the typed values, but the snapshot is not
// touched here and the controls are not cleared.
bool CItemDlgView::SaveRecord() {
    if (m_pRecord == nullptr || m_pDocument == nullptr) {
        return false;
    }
    CollectRecord(m_pRecord.get());
    if (!ValidateRecord()) {
        return false;
    }
    // No display-settings value: only the user and customer views have one.
    const bool saved = m_pDocument->SaveItem(m_nRecordKind, m_pRecord.get(), false, false, nullptr);
    // Runs before SetModified(false) clears and redraws the controls, so anything the hook puts
    // into m_pRecord is what appears next.
    if (saved && m_nMode == kItemModeAdd) {
        OnRecordAdded();
    }
    if (saved) {
        // The server let the lock go with the save.
        if (m_nMode == kItemModeEdit) {
            m_bHoldsLock = false;
        }
        SetModified(false);
    }
    // CanClose reads this to avoid unlocking after a save, and MoveToPosition reads it to know
    // that the old lock may need to be taken again.
    m_bSaved = saved;
    return saved;
}

// Does two jobs: drops deleted records of this kind from the navigation list, then, if this edit
// view was waiting on another lock, tries to take the record over once that lock has left the
// cache.
void CItemDlgView::OnRecordChanged(const CChangeNotificationList& changes) {
    if (changes.GetEntryCount() == 0) {
        return;
    }
    for (int32_t i = 1; i <= changes.GetEntryCount(); ++i) {
        const CChangeNotification* change = changes.GetAt(i);
        if (change != nullptr && change->GetRecordKind() == m_nRecordKind &&
            change->GetChangeType() == kItemViewChangeDeleted) {
            RemoveFromNavigationList(change->GetRecordId());
        }
    }
    if (m_nMode != kItemModeEdit || !m_bLockedByOther || m_pDocument == nullptr) {
        return;
    }
    CNBCache* cache = m_pDocument->GetCache();
    if (cache == nullptr || cache->FindRecordLock(m_nRecordKind, m_nRecordId) != nullptr) {
        return;
    }
    // The view may be destroyed while the fetch runs, so no member may be used after it until this
    // pointer has been tested.
    QPointer<CItemDlgView> alive(this);
    CItemToZaziz* record = FetchShownRecord(kItemModeEdit);
    if (alive.isNull()) {
        return;
    }
    // The lock is looked up a second time because a new one may have entered the cache during the
    // fetch; the view then stays read-only.
    if (record == nullptr || cache->FindRecordLock(m_nRecordKind, m_nRecordId) != nullptr) {
        return;
    }
    m_bHoldsLock = true;
    m_bLockedByOther = false;
    ShowItemButton(m_pLockedBy, false);
    EnableItemButton(m_pSave, true);
    SetRecord(record->Clone());
    UpdateLockState();
}

// Limited to view mode, since replacing m_pRecord in another mode would throw away what the user
// typed. A failed fetch leaves the shown record as it was.
void CItemDlgView::ReloadViewedRecord() {
    if (m_nMode != kItemModeView || m_pDocument == nullptr) {
        return;
    }
    QPointer<CItemDlgView> alive(this);
    CItemToZaziz* record = FetchShownRecord(kItemModeView);
    if (alive.isNull()) {
        return;
    }
    if (record != nullptr) {
        SetRecord(record->Clone());
        UpdateLockState();
    }
}

// Keeps m_nPosition pointing at the right entry as ids disappear. With ids 10, 20, 30 and position
// 2, removing 10 moves the position to 1, still on 20. Removing 20 instead leaves the position at
// 2, which now names 30, and sets m_bShownRecordGone.
void CItemDlgView::RemoveFromNavigationList(int32_t id) {
    if (m_pNavigation == nullptr) {
        return;
    }
    const int32_t key = id;
    const ArrayIndexT index = m_pNavigation->IndexOf(&key, sizeof(key));
    // Indexes start at 1, so 0 means the id is not in the list.
    if (index == 0) {
        return;
    }
    m_pNavigation->RemoveItems(1, index);
    const uint32_t count = m_pNavigation->GetCount();
    // With the list gone, LoadCurrentRecordId returns false and m_nRecordId keeps naming the
    // record on screen.
    if (count == 0) {
        m_pNavigation.reset();
        ShowItemButton(m_pNext, false);
        ShowItemButton(m_pPrevious, false);
        return;
    }
    if (index == m_nPosition) {
        // The shown record left (or, once it had, the entry ahead of it): the
        // entry now at the position is the next one, the one before it the
        // previous.
        m_bShownRecordGone = true;
    } else if (index < m_nPosition) {
        --m_nPosition;
    }
    EnableItemButton(m_pPrevious, m_nPosition > 1);
    // Once the shown record is gone, the entry at the position counts as the next one, hence the
    // <= test. With ids 10 and 20 at position 2, removing 20 leaves count 1: Next is disabled
    // because 2 <= 1 fails, and Previous stays enabled.
    EnableItemButton(m_pNext, m_bShownRecordGone ? m_nPosition <= count : m_nPosition < count);
}

// ---------------------------------------------------------------- initialisation

void CItemDlgView::InitializeView() {
    // A control that is missing or of another class becomes null through qobject_cast, and the
    // rest of the view checks for that.
    m_pCancel = qobject_cast<CNBButton*>(NBFindControl(this, kIdItemCancel));
    m_pSave = qobject_cast<CNBButton*>(NBFindControl(this, kIdItemSave));
    m_pNext = qobject_cast<CNBButton*>(NBFindControl(this, kIdItemNext));
    m_pPrevious = qobject_cast<CNBButton*>(NBFindControl(this, kIdItemPrevious));
    m_pLockedBy = qobject_cast<CNBButton*>(NBFindControl(this, kIdItemLockedBy));
    m_pTabs = qobject_cast<CCustomTabCtrl*>(NBFindControl(this, kIdItemTabs));
    if (m_pNext != nullptr) {
        m_pNext->SetIcon(kIconItemNext);
        m_pNext->setToolTip(QStringLiteral("Next Record"));
        connect(m_pNext, &QAbstractButton::clicked, this, [this] { OnNextRecord(); });
    }
    if (m_pPrevious != nullptr) {
        m_pPrevious->SetIcon(kIconItemPrevious);
        m_pPrevious->setToolTip(QStringLiteral("Previous Record"));
        connect(m_pPrevious, &QAbstractButton::clicked, this, [this] { OnPreviousRecord(); });
    }
    if (m_pLockedBy != nullptr) {
        m_pLockedBy->SetIcon(kIconItemLockedBy);
        m_pLockedBy->setToolTip(QStringLiteral("Locked By?"));
        connect(m_pLockedBy, &QAbstractButton::clicked, this, [this] { OnLockedBy(); });
    }
    if (auto* tabs = qobject_cast<CNBTabCtrl*>(m_pTabs)) {
        connect(tabs, &CNBTabCtrl::SelChanging, this,
                [this](int32_t index) { OnTabSelChanging(index); });
        connect(tabs, &CNBTabCtrl::SelChange, this,
                [this](int32_t index) { OnTabSelChange(index); });
    }
    // The child with the focus is known when the MDI client takes it away
    // before the deactivation arrives.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // Focus moving to the view itself or outside it is ignored, so the last focused child
        // stays remembered while another window is active.
        if (now != nullptr && now != this && isAncestorOf(now)) {
            m_pRememberedFocus = now;
        }
    });
    if (m_pCancel != nullptr) {
        connect(m_pCancel, &QAbstractButton::clicked, this, [this] { OnCancelButton(); });
    }
    if (m_pSave != nullptr) {
        connect(m_pSave, &QAbstractButton::clicked, this, [this] { OnSaveButton(); });
    }
    TView::InitializeView();
    RecordInitialLayout();
    ApplyTabTheme();
}

// Records the size that resizeEvent measures from. Until m_nInitialWidth is nonzero, resizeEvent
// moves nothing, so the controls must be in their starting places when this runs.
void CItemDlgView::RecordInitialLayout() {
    m_initialRect = geometry();
    m_nInitialWidth = width();
    m_nInitialHeight = height();
    if (m_pTabs != nullptr) {
        m_tabsAnchor.AttachControl(m_pTabs);
    }
    m_cancelAnchor.AttachControl(m_pCancel);
    m_saveAnchor.AttachControl(m_pSave);
    m_nextAnchor.AttachControl(m_pNext);
    m_previousAnchor.AttachControl(m_pPrevious);
    m_lockedByAnchor.AttachControl(m_pLockedBy);
}

// Skipped for modal hosts and when the application is not themed; the tab control then keeps its
// plain background.
void CItemDlgView::ApplyTabTheme() {
    const CHVWindowsTheme theme;
    if (m_pTabs == nullptr || (m_pHost != nullptr && m_pHost->IsModalHost()) ||
        !theme.IsAppThemed()) {
        return;
    }
    // Pages draw over the tab's own themed background.
    theme.EnableThemeDialogTexture(m_pTabs, kNBDialogTextureTab);
}

void CItemDlgView::OnFrameActivate(bool active) {
    // Tips show by themselves in Qt; the focus follows the MDI activation.
    TView::OnFrameActivate(active);
}

void CItemDlgView::SelectTab(int32_t index) {
    if (m_pTabs == nullptr || index < 0 || index >= m_pTabs->GetItemCount() ||
        index == m_pTabs->GetCurSel()) {
        return;
    }
    // The old page must be hidden before the index changes, because both page helpers ask the tab
    // control for its current selection.
    HideCurrentPage();
    m_pTabs->GetTabBar()->setCurrentIndex(index);
    ShowCurrentPage();
}

// The index names the page being left, while OnTabSelChange gets the page being entered.
void CItemDlgView::OnTabSelChanging(int32_t index) {
    if (QWidget* page = m_pTabs != nullptr ? m_pTabs->GetPage(index) : nullptr) {
        page->hide();
        page->setEnabled(false);
    }
}

void CItemDlgView::OnTabSelChange(int32_t index) {
    if (QWidget* page = m_pTabs != nullptr ? m_pTabs->GetPage(index) : nullptr) {
        page->show();
        page->setEnabled(true);
    }
}

void CItemDlgView::HideCurrentPage() {
    if (m_pTabs != nullptr) {
        OnTabSelChanging(m_pTabs->GetCurSel());
    }
}

void CItemDlgView::ShowCurrentPage() {
    if (m_pTabs != nullptr) {
        OnTabSelChange(m_pTabs->GetCurSel());
    }
}

// ---------------------------------------------------------------- buttons

void CItemDlgView::OnCancelButton() {
    // A nonzero close guard makes the button do nothing, which keeps the host from closing while
    // something still depends on it.
    if (m_pHost != nullptr && m_pHost->GetHostCloseGuard() == 0) {
        m_pHost->CloseHost();
    }
}

void CItemDlgView::OnSaveButton() {
    if (m_pHost == nullptr) {
        return;
    }
    QPointer<CItemDlgView> alive(this);
    // The view is tested before m_pHost is read, because saving may have destroyed the view and
    // its members with it.
    const auto closeUnlessGuarded = [this, &alive] {
        if (!alive.isNull() && m_pHost->GetHostCloseGuard() == 0) {
            m_pHost->CloseHost();
        }
    };
    switch (m_nMode) {
        case kItemModeAdd:
            // Add mode leaves the window open whether or not the save succeeds, ready for another
            // record or a correction.
            SaveRecord();
            break;
        case kItemModeAddOnce:
            if (SaveRecord()) {
                closeUnlessGuarded();
            }
            break;
        case kItemModeEdit:
            // An unchanged record is not sent to the server: its lock is given back and the window
            // closes. A changed one closes the window only if the save succeeds, so rejected input
            // stays on screen.
            if (CollectAndCompare()) {
                if (SaveRecord()) {
                    closeUnlessGuarded();
                }
            } else {
                if (m_bHoldsLock) {
                    UnlockRecord();
                }
                closeUnlessGuarded();
            }
            break;
        case kItemModeView:
            closeUnlessGuarded();
            break;
        default:
            break;
    }
}

void CItemDlgView::OnNextRecord() {
    if (m_pNavigation == nullptr) {
        return;
    }
    const uint32_t count = m_pNavigation->GetCount();
    // With the shown record gone the entry at the position is the next one.
    const uint32_t target = m_bShownRecordGone ? m_nPosition : m_nPosition + 1;
    // At position 3 of 3 the target would be 4, so nothing happens. The lower bound covers a
    // position of 0, which is not a valid entry.
    if (target > count || target < 1) {
        return;
    }
    CItemViewUpdatesOff frozen(this);
    MoveToPosition(target);
}

void CItemDlgView::OnPreviousRecord() {
    if (m_pNavigation == nullptr || m_nPosition <= 1) {
        return;
    }
    // The entry before the position is the previous one whether or not the shown record has gone,
    // so no special case is needed here.
    MoveToPosition(m_nPosition - 1);
}

// Settles the old record first, then fetches the target, and swaps the view over only once the
// fetch has succeeded. It returns false with the old record still shown if saving or fetching
// fails, and also if the view was destroyed on the way.
bool CItemDlgView::MoveToPosition(uint32_t target) {
    if (m_pDocument == nullptr) {
        return false;
    }
    QPointer<CItemDlgView> alive(this);
    const bool wasGone = m_bShownRecordGone;
    const int32_t oldId = m_nRecordId;
    const uint32_t oldPosition = m_nPosition;
    bool droppedLock = false;
    // Changes to a locked record are saved without a question, and a failed save cancels the move.
    // A record that has been deleted is skipped, as there is nothing left to save or unlock.
    if (m_nMode == kItemModeEdit && m_bHoldsLock && !wasGone) {
        if (CollectAndCompare()) {
            if (!SaveRecord()) {
                return false;
            }
        } else {
            UnlockRecord();
            droppedLock = true;
        }
        if (alive.isNull()) {
            return false;
        }
    }
    if (m_pHost == nullptr || !m_pHost->IsModalHost()) {
        OnLeaveRecord();
    }
    // Position and id must change before the fetch, because FetchShownRecord asks for m_nRecordId.
    m_nPosition = target;
    LoadCurrentRecordId();
    CItemToZaziz* record = FetchShownRecord(m_nMode);
    if (alive.isNull()) {
        return false;
    }
    if (record == nullptr) {
        m_nPosition = oldPosition;
        m_nRecordId = oldId;
        // If the old record was already gone, its former position names the following entry, so
        // reading the id from the list would name the wrong record; oldId is kept instead.
        if (!wasGone) {
            LoadCurrentRecordId();
        }
        // By now the old lock may have been released by UnlockRecord or by the save, so the record
        // on screen has to be claimed again before it can be edited.
        if (m_nMode == kItemModeEdit && (droppedLock || m_bSaved)) {
            RetakeOldRecord();
        }
        return false;
    }
    SetRecord(record->Clone());
    // A leftover true value would make CanClose skip unlocking the new record.
    m_bSaved = false;
    m_bShownRecordGone = false;
    ClearControls();
    OnRecordShown();
    const uint32_t count = m_pNavigation != nullptr ? m_pNavigation->GetCount() : 0;
    EnableItemButton(m_pNext, m_nPosition < count);
    EnableItemButton(m_pPrevious, count > 1 && m_nPosition > 1);
    UpdateLockState();
    CNBString title;
    GetModeText(m_nMode, title);
    if (m_pHost != nullptr) {
        m_pHost->SetHostTitle(title.GetText());
    }
    return true;
}

void CItemDlgView::RetakeOldRecord() {
    // The old lock has gone with the move: without it again the window
    // cannot save.
    QPointer<CItemDlgView> alive(this);
    // A successful fetch in edit mode counts as having the lock back unless UpdateLockState finds
    // a lock entry in the cache.
    CItemToZaziz* record = FetchShownRecord(kItemModeEdit);
    if (alive.isNull()) {
        return;
    }
    if (record != nullptr) {
        SetRecord(record->Clone());
        m_bSaved = false;
        UpdateLockState();
        return;
    }
    // The old record stays on screen, but m_bLostLock makes IsReadOnly true, so CanClose will not
    // offer to save it.
    m_bHoldsLock = false;
    m_bLostLock = true;
    EnableItemButton(m_pSave, false);
    UpdateControlStates();
}

// Expects m_pDocument to be set; callers check that. Null means either that no record came back or
// that the view was destroyed, so callers test their own QPointer before the result. They clone
// the returned record and do not delete it.
CItemToZaziz* CItemDlgView::FetchShownRecord(int32_t mode) {
    QPointer<CItemDlgView> alive(this);
    CNBRetrieveExtra fetched;
    CItemToZaziz* record = m_pDocument->GetItem(m_nRecordKind, m_nRecordId, mode, &fetched);
    if (alive.isNull()) {
        return nullptr;
    }
    // The extra data is replaced even when no record was returned.
    SetExtraData(ItemExtraOf(fetched));
    return record;
}

// Has three outcomes: no lock entry gives a plain message, a lock of this very session leads to
// the window that is editing the record, and any other lock opens the details dialog.
void CItemDlgView::OnLockedBy() {
    if (m_pDocument == nullptr || (m_pHost != nullptr && m_pHost->IsModalHost())) {
        return;
    }
    CNBCache* cache = m_pDocument->GetCache();
    const CRecordLock* lock =
        cache != nullptr ? cache->FindRecordLock(m_nRecordKind, m_nRecordId) : nullptr;
    if (lock == nullptr) {
        NBMessageBox(kItemNoLockInfo, kMbOk);
        return;
    }
    // Both ids must match: the same user logged on in another session has no window here to switch
    // to, so that case goes to the dialog.
    if (lock->GetUserId() == m_pDocument->GetUserID() &&
        lock->GetSessionId() == m_pDocument->GetSessionID()) {
        CWindowManager* manager = m_pDocument->GetWindowManager();
        TWindow* other =
            manager != nullptr ? manager->FindItemWindow(m_nRecordKind, m_nRecordId) : nullptr;
        TViewFrame* own = m_pHost != nullptr ? m_pHost->GetHostFrame() : nullptr;
        // The search may find this view's own frame, which is waiting for the lock and not holding
        // it, so it does not count as the other window.
        if (other != nullptr && static_cast<TViewFrame*>(other) == own) {
            other = nullptr;
        }
        if (other == nullptr) {
            NBMessageBox(kItemNoEditWindow, kMbOk);
            return;
        }
        // The other window may close while the question is on screen; the QPointer notices that
        // before the window is raised.
        QPointer<TWindow> target(other);
        if (NBMessageBox(kItemGoToEditWindow, kMbOkCancel | kMbIconQuestion) == kIdOk &&
            !target.isNull()) {
            target->show();
            target->raise();
            target->setEnabled(true);
            if (target->mdiArea() != nullptr) {
                target->mdiArea()->setActiveSubWindow(target);
            }
        }
        return;
    }
    CLockedDlg dialog(m_pDocument, lock, m_pDocument->GetUserID(), window());
    NBRunModal(dialog);
}

// ---------------------------------------------------------------- state

// The views compare the record with the snapshot; the controls must be read
// into it first, or an edit would go unseen.
bool CItemDlgView::CollectAndCompare() {
    // As a side effect, m_pRecord holds the control values afterwards, even when the answer is
    // that nothing changed.
    if (m_pRecord != nullptr) {
        CollectRecord(m_pRecord.get());
    }
    return IsRecordChanged();
}

// Returning false keeps the window open. A writable record with changes brings up the save
// question; a lock still held is given back on the paths that close without saving.
bool CItemDlgView::CanClose() {
    if (m_nMode == kItemModeView) {
        return true;
    }
    QPointer<CItemDlgView> alive(this);
    if (m_pRecord != nullptr && !IsReadOnly() && !m_bLostLock) {
        if (CollectAndCompare()) {
            switch (NBMessageBox(kItemSaveQuestion, kMbYesNoCancel | kMbIconQuestion)) {
                case kIdYes:
                    // A failed save, for instance one stopped by ValidateRecord, also keeps the
                    // window open.
                    return SaveRecord() && !alive.isNull();
                case kIdNo:
                    // Only an edit holding its lock has one to give back.
                    if (m_nMode == kItemModeEdit && m_bHoldsLock) {
                        UnlockRecord();
                    }
                    return true;
                default:
                    return false;
            }
        }
    }
    // Reached when nothing was changed. After a save the server has already released the lock, so
    // there is none to return.
    if (m_nMode == kItemModeEdit && !m_bSaved && m_bHoldsLock) {
        UnlockRecord();
        return true;
    }
    if (m_nMode == kItemModeEdit && m_bLockedByOther && m_pDocument != nullptr) {
        CWindowManager* manager = m_pDocument->GetWindowManager();
        // A count of 1 means this is the last edit window on the record; with more open, the
        // others still rely on the lock entry.
        if (manager != nullptr && manager->CountEditWindows(m_nRecordKind, m_nRecordId) == 1) {
            m_pDocument->ForgetLock(m_nRecordId, m_nRecordKind);
        }
    }
    return true;
}

// Offers the user the texts that differ from those last noted by TakeSnapshot, for when the
// session ends and they can no longer be saved. Without such differences no question appears.
void CItemDlgView::KeepTypedText(bool connectionLost) {
    if (m_nMode == kItemModeView || IsReadOnly()) {
        return;
    }
    const std::vector<NBEditedText> typed = m_shownTexts.Changed();
    if (typed.empty()) {
        return;
    }
    const QWidget* frame = this;
    // Climbs to the widget that carries the title. An MDI child is not a window in Qt's sense, so
    // isWindow alone would climb past it to the main window.
    while (frame->parentWidget() != nullptr && !frame->isWindow() &&
           qobject_cast<const QMdiSubWindow*>(frame) == nullptr) {
        frame = frame->parentWidget();
    }
    const QString title = frame->windowTitle();
    const QString question =
        QString::fromLatin1(connectionLost ? kKeepTypedAfterLostConnection : kKeepTypedAfterLogoff)
            .arg(title);
    NBOfferToKeepTexts(this, NBFromQString(question).GetText(), title, typed);
}

// In edit mode any lock entry in the cache counts as someone else's, even one from this session,
// which OnLockedBy tells apart later. The other modes leave the flags alone, and every mode ends
// by displaying the record.
void CItemDlgView::UpdateLockState() {
    if (m_nMode == kItemModeEdit && m_pDocument != nullptr) {
        CNBCache* cache = m_pDocument->GetCache();
        const bool locked =
            cache != nullptr && cache->FindRecordLock(m_nRecordKind, m_nRecordId) != nullptr;
        m_bLockedByOther = locked;
        m_bHoldsLock = !locked;
        m_bLostLock = false;
        ShowItemButton(m_pLockedBy, locked);
        EnableItemButton(m_pSave, !locked);
    }
    DisplayRecord();
}

// The two add modes are never read-only, since a new record has no lock to lose.
bool CItemDlgView::IsReadOnly() const {
    return m_nMode == kItemModeView ||
           (m_nMode == kItemModeEdit && (m_bLockedByOther || m_bLostLock));
}

void CItemDlgView::SetModified(bool modified) {
    m_bModified = modified;
    // Clearing the flag also empties the controls and fills them again from m_pRecord, so typed
    // text that has not been collected is lost. Setting it changes nothing on screen.
    if (!modified) {
        ClearControls();
        DisplayRecord();
    }
}

// Returns false and leaves m_nRecordId untouched when there is no list or the position is outside
// it, such as position 3 in a list of two.
bool CItemDlgView::LoadCurrentRecordId() {
    if (m_pNavigation != nullptr && m_nPosition >= 1 && m_nPosition <= m_pNavigation->GetCount()) {
        m_nRecordId = static_cast<int32_t>(m_pNavigation->ValueAt(m_nPosition));
        return true;
    }
    return false;
}

bool CItemDlgView::HoldsLockFor(int32_t kind, int32_t id) const {
    return kind == m_nRecordKind && id == m_nRecordId && m_bHoldsLock;
}

// Unlike HoldsLockFor, this is also true for an edit window that is waiting for another lock.
bool CItemDlgView::IsEditingRecord(int32_t kind, int32_t id) const {
    return m_nMode == kItemModeEdit && kind == m_nRecordKind && id == m_nRecordId;
}

void CItemDlgView::OnActivateView(bool active) {
    if (active) {
        // The view takes the focus itself, and focusInEvent passes it on to the remembered child.
        setFocus(Qt::ActiveWindowFocusReason);
    } else {
        RememberFocus();
    }
}

bool CItemDlgView::RememberFocus() {
    QWidget* focused = QApplication::focusWidget();
    if (focused != nullptr && focused != this && isAncestorOf(focused)) {
        m_pRememberedFocus = focused;
        return true;
    }
    return false;
}

void CItemDlgView::keyPressEvent(QKeyEvent* event) {
    // Ignoring the event lets a plain Escape travel up to the modal dialog around the view, which
    // can then close itself.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier &&
        m_pHost != nullptr && m_pHost->IsModalHost()) {
        event->ignore();
        return;
    }
    TView::keyPressEvent(event);
}

void CItemDlgView::focusInEvent(QFocusEvent* event) {
    // The remembered child may have been deleted, which makes the pointer null, or moved out of
    // this view; in both cases the view keeps the focus.
    if (!m_pRememberedFocus.isNull() && isAncestorOf(m_pRememberedFocus)) {
        m_pRememberedFocus->setFocus(event->reason());
        return;
    }
    m_pRememberedFocus = nullptr;
    TView::focusInEvent(event);
}

void CItemDlgView::resizeEvent(QResizeEvent* event) {
    TView::resizeEvent(event);
    if (m_pSave == nullptr || m_nInitialWidth == 0) {
        return;
    }
    // Offsets are measured from the initial size, not from the previous event, so they do not add
    // up. From an initial width of 400, a resize to 500 gives 100 and a later one to 450 gives 50.
    const int32_t dx = event->size().width() - m_nInitialWidth;
    const int32_t dy = event->size().height() - m_nInitialHeight;
    m_tabsAnchor.ResizeBy(dx, dy, true, true);
    m_cancelAnchor.MoveBy(dx, dy, true, true);
    m_saveAnchor.MoveBy(dx, dy, true, true);
    m_lockedByAnchor.MoveBy(dx, dy, true, true);
    // The navigation buttons get no horizontal offset, so they keep their distance from the left
    // edge and follow the height alone.
    m_previousAnchor.MoveBy(0, dy, false, true);
    m_nextAnchor.MoveBy(0, dy, false, true);
}

// ---------------------------------------------------------------- commands

bool CItemDlgView::OnCommand(int32_t id) {
    QWidget* focused = QApplication::focusWidget();
    switch (id) {
        case kIdItemSpellCheck:
            // The command counts as handled even when the focus is not in a spell-checking edit,
            // so it does not reach the base class.
            if (auto* spell = qobject_cast<CNBSpellEdit*>(focused)) {
                spell->CheckSpelling();
            }
            return true;
        case kIdItemRefresh:
            ReloadViewedRecord();
            return true;
        case kIdItemPrint:
            return true;
        default:
            break;
    }
    // The focused field gets the first chance at edit commands; the base class sees what is left.
    return NBDoEditCommand(id, focused) || TView::OnCommand(id);
}

bool CItemDlgView::OnUpdateCommand(int32_t id, CNBCommandRule& rule) {
    const QWidget* focused = QApplication::focusWidget();
    switch (id) {
        case kIdItemSpellCheck: {
            const auto* spell = qobject_cast<const CNBSpellEdit*>(focused);
            const CSecurity* security = CSecurity::GetCurrent();
            // Needs the user's right, a mode that allows typing, and a writable, non-empty spell
            // edit with the focus. The pointer tests come before the calls that use them.
            rule.bEnabled = security != nullptr &&
                            security->IsCommandEnabled(kItemSpellCheckRight) != 0 &&
                            m_nMode != kItemModeView && spell != nullptr && !spell->isReadOnly() &&
                            !spell->document()->isEmpty();
            return true;
        }
        case kIdItemRefresh:
            // Matches the mode test in ReloadViewedRecord, so the command is not offered where it
            // would do nothing.
            rule.bEnabled = m_nMode == kItemModeView;
            return true;
        case kIdItemPrint:
            rule.bEnabled = false;
            return true;
        default:
            break;
    }
    return NBUpdateFieldEditCommand(id, focused, rule) || TView::OnUpdateCommand(id, rule);
}

// Destroys the previous record, so pointers to it become invalid. It neither redraws nor takes a
// snapshot; callers follow it with UpdateLockState to show the new values.
void CItemDlgView::SetRecord(std::unique_ptr<CItemToZaziz> record) {
    m_pRecord = std::move(record);
}

// Sets the baseline for two later checks: the noted texts serve KeepTypedText, and the serialised
// record serves DiffersFromSnapshot. Without a record the snapshot is empty.
void CItemDlgView::TakeSnapshot() {
    NoteShownTexts();
    m_snapshot.Reset();
    if (m_pRecord != nullptr) {
        m_pRecord->WriteMembersToReqBuffer(m_snapshot);
    }
}

// Serialises m_pRecord again and compares bytes, so a difference counts only if
// WriteMembersToReqBuffer writes it. Without a record there is nothing to differ.
bool CItemDlgView::DiffersFromSnapshot() const {
    if (m_pRecord == nullptr) {
        return false;
    }
    m_compare.Reset();
    m_pRecord->WriteMembersToReqBuffer(m_compare);
    // Lengths are compared first, so memcmp never reads past the shorter buffer: 40 bytes against
    // 42 is already a difference.
    return m_compare.GetLength() != m_snapshot.GetLength() ||
           std::memcmp(m_compare.GetData(), m_snapshot.GetData(),
                       static_cast<size_t>(m_compare.GetLength())) != 0;
}
