#pragma once
// CItemDlgView: the view of every record window (issue, customer, user,
// group, test configuration, task, filter, report). It holds the shown
// record and its snapshot, the four modes with their buttons, Next and
// Previous through a list of ids, the edit lock, saving, the question on
// closing a changed record, the pages of tab 1036, the layout on resize,
// the remembered focus and the Edit commands on the focused field. The
// MDI frame (CItemDlgBase) and the modal frame host the same view through
// CNBItemHost; a concrete view supplies the record's own controls:
//
//     class CSystemView : public CItemDlgView {
//         void DisplayRecord() override { ...; TakeSnapshot(); UpdateControlStates(); }
//         bool IsRecordChanged() override { return DiffersFromSnapshot(); }
//         ...
//     };
//
// Every template of an item view carries 1046 (Cancel/Close), 1047
// (Save/Add), 1037 (Previous), 1038 (Next), 1039 (Locked By?) and, with
// pages, the tab control 1036.

#include <cstdint>
#include <memory>
#include <variant>

#include <QPointer>
#include <QRect>

#include "client/shell/bases/view.h"
#include "client/widgets/edited_texts.h"
#include "client/widgets/layout/nb_location.h"
#include "common/nb_string.h"
#include "common/req_buffer.h"

class CChangeNotificationList;
class CCustomTabCtrl;
class CHVDoc;
class CItemToZaziz;
class CNBButton;
class LList;
class TViewFrame;
struct CNBRetrieveExtra;

// Control ids every item template has.
enum : int32_t {
    kIdItemTabs = 1036,
    kIdItemPrevious = 1037,
    kIdItemNext = 1038,
    kIdItemLockedBy = 1039,
    kIdItemCancel = 1046,
    kIdItemSave = 1047,
};

// Icons of the three small buttons.
enum : int32_t {
    kIconItemLockedBy = 166,
    kIconItemNext = 167,
    kIconItemPrevious = 168,
};

// Commands the view answers.
enum : int32_t {
    kIdItemEditUndo = 57643,
    kIdItemEditCut = 57635,
    kIdItemEditCopy = 57634,
    kIdItemEditPaste = 57637,
    kIdItemEditClear = 32785,
    kIdItemEditSelectAll = 32786,
    kIdItemSpellCheck = 494,
    kIdItemRefresh = 32816,
    kIdItemPrint = 57607,
};

// The command right that allows spell checking.
constexpr int32_t kItemSpellCheckRight = 134;

constexpr char kItemSaveQuestion[] =
    "Changes have been made.\nDo you want the changes to be saved?";
// The close after a forced logoff: %1 is the window's title.
constexpr char kKeepTypedAfterLostConnection[] =
    "The connection to the server was lost, so \"%1\" could not be saved.\n\n"
    "Do you want to keep the text you typed?\n"
    "Yes copies it to the clipboard, No saves it in a text file, Cancel discards it.";
constexpr char kKeepTypedAfterLogoff[] =
    "You were logged off, so \"%1\" could not be saved.\n\n"
    "Do you want to keep the text you typed?\n"
    "Yes copies it to the clipboard, No saves it in a text file, Cancel discards it.";
constexpr char kItemNoLockInfo[] = "Lock information could not be found";
constexpr char kItemGoToEditWindow[] =
    "You are editing this item in another window. Do you want to go there?";
constexpr char kItemNoEditWindow[] = "The edit window could not be found";

// What came with a record beside it: the fetch's extra object (shared, as
// Next hands a new one to a view that may still read the old), or the
// report type of a report add window, or nothing.
class CNBItemExtra {
public:
    CNBItemExtra() = default;
    explicit CNBItemExtra(std::shared_ptr<CNBRetrieveExtra> retrieved)
        : m_value(std::move(retrieved)) {}
    static CNBItemExtra ReportType(int32_t type) {
        CNBItemExtra extra;
        extra.m_value = type;
        return extra;
    }

    bool IsEmpty() const { return std::holds_alternative<std::monostate>(m_value); }
    // Null unless the extra is a fetch's.
    const CNBRetrieveExtra* GetRetrieved() const;
    CNBRetrieveExtra* GetRetrieved();
    // 0 unless the extra is a report type.
    int32_t GetReportType() const;

private:
    std::variant<std::monostate, std::shared_ptr<CNBRetrieveExtra>, int32_t> m_value;
};

// What the view needs of whichever frame hosts it.
class CNBItemHost {
public:
    virtual ~CNBItemHost() = default;
    // The frame's close guard: while set, the buttons do not close it.
    virtual int32_t GetHostCloseGuard() const = 0;
    // The frame's Close (which asks the view's CanClose).
    virtual void CloseHost() = 0;
    virtual void SetHostTitle(const char* title) = 0;
    // Whether the frame is the active window.
    virtual bool IsHostActive() const = 0;
    // The modal frame: navigation leaves no record behind (no
    // OnLeaveRecord), Locked By? does nothing and tabs are not themed.
    virtual bool IsModalHost() const = 0;
    // The frame as a view frame (stored position, help), or null.
    virtual TViewFrame* GetHostFrame() = 0;
};

class CItemDlgView : public TView {
public:
    CItemDlgView();
    ~CItemDlgView() override;

    // The frame hands itself over after creating the view.
    void AttachToFrame(TViewFrame* frame) override;
    void SetHost(CNBItemHost* host) { m_pHost = host; }
    CNBItemHost* GetHost() const { return m_pHost; }

    // ---- Virtual operations, in their order ----
    // The concrete view's own anchors.
    virtual void AttachControlAnchors() = 0;
    // Drops the edit lock of the record; true.
    virtual bool UnlockRecord();
    // The control that gets the focus when the window is placed; none.
    virtual QWidget* GetFirstFocusControl() { return nullptr; }
    // Concrete views run their own steps first. The list is deleted with the
    // view when owned; a list not owned is copied, so the caller's stays as
    // it is. The record stays the caller's (the view shows a clone).
    virtual void Setup(CHVDoc* document, int16_t mode, const LList* navigation, uint32_t position,
                       bool ownsNavigation, const CItemToZaziz* record);
    // "Add ", "Edit ", "View ", empty for any other mode.
    virtual void GetModeText(int16_t mode, CNBString& text) const;
    // Fills the controls, takes the snapshot, applies UpdateControlStates.
    virtual void DisplayRecord() = 0;
    virtual CItemToZaziz* CollectRecord(CItemToZaziz* record) = 0;
    virtual void ResetControls() = 0;
    virtual void ClearControls() = 0;
    // Tells the user what is wrong; the base adds no message.
    virtual bool ValidateRecord() = 0;
    virtual bool IsRecordChanged() = 0;
    virtual void OnRecordAdded() {}
    virtual void OnLeaveRecord() {}
    virtual void FillDropdowns() = 0;
    // Read-only in view mode and while another holds the lock.
    virtual void UpdateControlStates() = 0;
    virtual bool SaveRecord();
    virtual void CreateNewRecord() = 0;
    virtual void OnRecordChanged(const CChangeNotificationList& changes);
    virtual void OnLookupsChanged(int32_t flags) { (void)flags; }
    // The source-files tab, where the view has one, shows the provider's
    // status anew.
    virtual void RefreshSourceCodeTab() {}
    virtual void ReloadViewedRecord();
    virtual bool QueryFlag(int32_t value) const { return (void)value, false; }
    virtual void RemoveFromNavigationList(int32_t id);
    virtual void OnRecordShown() {}
    // Events of a tab page; the result may be null.
    virtual void OnPageNotify(int32_t code, int32_t* result) { (void)code, (void)result; }
    virtual void SetExtraData(const CNBItemExtra& extra) { m_extra = extra; }
    virtual void PrintRecord() = 0;
    virtual void PrintPreviewRecord() = 0;

    // ---- Initialisation, tabs, buttons ----
    void InitializeView() override;
    void OnFrameActivate(bool active) override;
    void SelectTab(int32_t index);
    // The tab control's two notices: the page left hides and is disabled,
    // the page chosen shows and is enabled.
    void OnTabSelChanging(int32_t index);
    void OnTabSelChange(int32_t index);
    void HideCurrentPage();
    void ShowCurrentPage();
    void OnCancelButton();
    void OnSaveButton();
    void OnPreviousRecord();
    void OnNextRecord();
    void OnLockedBy();

    // ---- State ----
    // Asked by the frame's Close; false keeps the window open.
    bool CanClose();
    // The close that cannot save (a forced logoff): with texts typed since
    // the record was shown, asks whether to keep them (clipboard or file).
    void KeepTypedText(bool connectionLost);
    // Reads the controls into the record, then IsRecordChanged.
    bool CollectAndCompare();
    void UpdateLockState();
    bool IsReadOnly() const;
    void SetModified(bool modified);
    // False when there is no list or the position is outside it.
    bool LoadCurrentRecordId();
    bool HoldsLockFor(int32_t kind, int32_t id) const;
    bool IsEditingRecord(int32_t kind, int32_t id) const;
    // Activation focuses the view; deactivation remembers the focused child.
    void OnActivateView(bool active);
    bool RememberFocus();
    void RecordInitialLayout();
    void ApplyTabTheme();

    bool OnCommand(int32_t id) override;
    bool OnUpdateCommand(int32_t id, CNBCommandRule& rule) override;

    CHVDoc* GetDocument() const { return m_pDocument; }
    CItemToZaziz* GetRecord() const { return m_pRecord.get(); }
    // Replaces the record (the old copy is deleted).
    void SetRecord(std::unique_ptr<CItemToZaziz> record);
    const LList* GetNavigationList() const { return m_pNavigation.get(); }
    uint32_t GetPosition() const { return m_nPosition; }
    int32_t GetRecordKind() const { return m_nRecordKind; }
    int32_t GetRecordId() const { return m_nRecordId; }
    int16_t GetMode() const { return m_nMode; }
    const CNBItemExtra& GetExtraData() const { return m_extra; }
    bool IsHoldingLock() const { return m_bHoldsLock; }
    bool IsLockedByOther() const { return m_bLockedByOther; }
    bool IsSaved() const { return m_bSaved; }
    bool IsModified() const { return m_bModified; }
    CCustomTabCtrl* GetTabCtrl() const { return m_pTabs; }

protected:
    void SetRecordKind(int32_t kind) { m_nRecordKind = kind; }
    void SetRecordId(int32_t id) { m_nRecordId = id; }
    // Concrete views may set the mode in their Setup before the base's.
    void SetMode(int16_t mode) { m_nMode = mode; }
    // A concrete view's Setup that fills its controls before the base's
    // needs the document first.
    void SetDocument(CHVDoc* document) { m_pDocument = document; }
    // For a concrete view that saves without the base's SaveRecord.
    void SetSaved(bool saved) { m_bSaved = saved; }
    void SetHoldsLock(bool holds) { m_bHoldsLock = holds; }
    // The record's bytes as the snapshot, and the compare against it.
    void TakeSnapshot();
    bool DiffersFromSnapshot() const;
    // For a view that compares its record with the snapshot in place
    // (common/archive_compare.h), the compare buffer as its scratch.
    const CNBReqBuffer& GetSnapshot() const { return m_snapshot; }
    CNBReqBuffer& GetCompareBuffer() const { return m_compare; }
    // What the controls show, against which the typed texts are found; the
    // snapshot takes it too.
    void NoteShownTexts() { m_shownTexts.Take(*this); }

    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    // Escape in a modal window is the dialog's (its Close asks first).
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Next and Previous: leave the shown record, fetch the one at the
    // position; false, on the old record, when that fails.
    bool MoveToPosition(uint32_t target);
    // After a failed move in edit mode: the old record again with its
    // lock, else read-only.
    void RetakeOldRecord();
    // The record of the id fetched in the mode (the cache's), the extra
    // handed on whatever came; null when none came. The caller checks that
    // the view outlived the request.
    CItemToZaziz* FetchShownRecord(int32_t mode);

    CHVDoc* m_pDocument = nullptr;
    TViewFrame* m_pFrame = nullptr;
    CNBItemHost* m_pHost = nullptr;
    std::unique_ptr<LList> m_pNavigation;
    std::unique_ptr<CItemToZaziz> m_pRecord;
    uint32_t m_nPosition = 1;
    int32_t m_nRecordKind = 0;
    int32_t m_nRecordId = 0;
    CNBReqBuffer m_snapshot;
    // Reused by every compare: a fresh buffer allocates and wipes its block.
    mutable CNBReqBuffer m_compare;
    CNBEditedTexts m_shownTexts;
    CNBItemExtra m_extra;
    int16_t m_nMode = 2;
    bool m_bOwnsNavigation = false;
    int32_t m_nInitialWidth = 0;
    int32_t m_nInitialHeight = 0;
    bool m_bHoldsLock = false;
    bool m_bLockedByOther = false;
    bool m_bSaved = false;
    bool m_bModified = false;
    // The shown record left the list: Next opens the entry now at the
    // position, Previous the one before.
    bool m_bShownRecordGone = false;
    // The lock could not be taken back after a failed move.
    bool m_bLostLock = false;
    QRect m_initialRect;
    CNBButton* m_pCancel = nullptr;
    CNBButton* m_pSave = nullptr;
    CNBButton* m_pNext = nullptr;
    CNBButton* m_pPrevious = nullptr;
    CNBButton* m_pLockedBy = nullptr;
    CNBLocation m_cancelAnchor;
    CNBLocation m_saveAnchor;
    CNBLocation m_nextAnchor;
    CNBLocation m_previousAnchor;
    CNBLocation m_lockedByAnchor;
    CCustomTabCtrl* m_pTabs = nullptr;
    CNBLocation m_tabsAnchor;
    QPointer<QWidget> m_pRememberedFocus;
};
