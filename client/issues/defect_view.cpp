// The issue view's life: modes, opening, title, saving, closing and the edit
// lock, change detection, the reset after an add, Next/Previous and the
// change lists from the server.

#include "client/issues/defect_view.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include <QPointer>

#include "client/issues/defect_detail_wnd.h"
#include "client/issues/defect_pages.h"
#include "client/issues/defect_tables.h"
#include "client/shell/base/app_base.h"
#include "client/shell/base/field_labels.h"
#include "client/shell/base/string_table.h"
#include "client/shell/base/tab_ctrl.h"
#include "client/shell/bases/view_frame.h"
#include "client/shell/client_cache.h"
#include "client/shell/db_doc.h"
#include "client/shell/manager/operation_signature.h"
#include "client/shell/manager/window_manager.h"
#include "client/widgets/control_id.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/edits/spell_edit.h"
#include "client/widgets/message_box.h"
#include "client/widgets/resources.h"
#include "client/windows/items/custom_field_tab.h"
#include "common/l_array.h"
#include "model/defects/defect.h"
#include "model/events/defect_event.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_security.h"
#include "model/items/change_notification.h"
#include "model/items/electronic_signature.h"
#include "model/items/file_attachment.h"
#include "model/items/reported_by.h"
#include "model/items/scc_file_record.h"
#include "model/items/security.h"
#include "model/links/link_manager.h"
#include "model/users/display_settings.h"

// One value shared by every issue view, not one per window.
bool CDefectView::s_bShowingReportedBy = false;

namespace {

// The title's label word (string 23703).
constexpr char kDefectTitleLabel[] = "%DFUS_L%";
// The issue number's field, hidden for some users.
constexpr int32_t kDefectNumberField = 1;
// The after-add option that keeps the six pop-up values.
constexpr int16_t kDefectAfterAddKeepPopups = 1;
// An issue's save names no operation in its signature.
constexpr int32_t kDefectSaveOperation = 0;

// Not yet on the server: a path that still has to go up.
bool IsDefectAttachmentToUpload(const CFileAttachment& attachment) {
    // An empty archive file name marks a file that has not gone up. Deleted entries are left out,
    // so nothing is sent for a file the user has already taken off the issue.
    return !attachment.IsDeleted() && attachment.GetArchiveFile().IsEmpty();
}

bool DefectBuffersDiffer(const CNBReqBuffer& a, const CNBReqBuffer& b) {
    // The lengths are compared first, so memcmp runs only on buffers of equal size and never reads
    // past the end of the shorter one.
    return a.GetLength() != b.GetLength() ||
           std::memcmp(a.GetData(), b.GetData(), static_cast<size_t>(a.GetLength())) != 0;
}

// Archives the owner's files still to upload, last to first; a file the
// document could not archive is dropped (the document has told why), one
// it did keeps only its name as local path. False
// when the view went meanwhile.
template <class Owner, class Drop>
bool UploadAttachmentsOf(CHVDoc& document, const QPointer<CDefectView>& alive, Owner& owner,
                         Drop drop) {
    // Counts down because drop removes the entry at this index, which moves only entries already
    // visited. With three files and the second dropped, the third moves to place 2 and the loop
    // goes on to 1.
    for (int32_t at = owner.GetFileAttachmentCount(); at >= 1; --at) {
        CFileAttachment* attachment = owner.GetFileAttachment(at);
        if (attachment == nullptr || !IsDefectAttachmentToUpload(*attachment)) {
            continue;
        }
        // The view can be destroyed during this call, and the owner and its attachment go with the
        // view's issue. The result is held in a local so that the check of alive comes before
        // either is touched again.
        const bool uploaded = document.ArchiveFile(*attachment);
        if (alive.isNull()) {
            return false;
        }
        if (!uploaded) {
            drop(at, attachment);
        } else {
            // No folder of this computer goes with the issue.
            const CNBString name = attachment->GetFileName();
            attachment->SetLocalPath(name.GetText());
        }
    }
    // True even when files were dropped: the result tells whether the view is still there, not
    // whether each file was archived.
    return true;
}

// The wire form a copy goes through leaves out the files' local paths; a
// prepared issue's files still to upload keep theirs.
template <class Owner>
void KeepLocalPaths(const Owner& from, const Owner& to) {
    // Files are paired by position, which holds because the copy was just cloned from the same
    // source. The smaller count keeps both lookups in range if the lists differ in length.
    const int32_t count = std::min(from.GetFileAttachmentCount(), to.GetFileAttachmentCount());
    for (int32_t at = 1; at <= count; ++at) {
        const CFileAttachment* source = from.GetFileAttachment(at);
        CFileAttachment* copy = to.GetFileAttachment(at);
        // A source without a local path leaves the copy's path as it is rather than blanking it.
        if (source != nullptr && copy != nullptr && !source->GetLocalPathString().IsEmpty()) {
            copy->SetLocalPath(source->GetLocalPathString().GetText());
        }
    }
}

// Walks both places where an issue holds files, its reported-by records and its events, pairing
// the records by position as KeepLocalPaths pairs the files.
void KeepPreparedLocalPaths(const CDefect& from, CDefect& to) {
    for (int32_t r = 1; r <= std::min(from.GetReportedByCount(), to.GetReportedByCount()); ++r) {
        if (from.GetReportedByRecord(r) != nullptr && to.GetReportedByRecord(r) != nullptr) {
            KeepLocalPaths(*from.GetReportedByRecord(r), *to.GetReportedByRecord(r));
        }
    }
    for (int32_t e = 1; e <= std::min(from.GetEventCount(), to.GetEventCount()); ++e) {
        if (from.GetEvent(e) != nullptr && to.GetEvent(e) != nullptr) {
            KeepLocalPaths(*from.GetEvent(e), *to.GetEvent(e));
        }
    }
}

}  // namespace

CDefectView::CDefectView() {
    SetRecordKind(kItemKindDefect);
}

CDefectView::~CDefectView() = default;

CDefect* CDefectView::GetDefect() const {
    // Null when there is no record or when it is not an issue, so callers test the result before
    // using it.
    return dynamic_cast<CDefect*>(GetRecord());
}

CDBDoc* CDefectView::GetDBDoc() const {
    // Null when no document is set or when it is of another class. Code that needs only the CHVDoc
    // part calls GetDocument instead.
    return dynamic_cast<CDBDoc*>(GetDocument());
}

QWidget* CDefectView::GetFirstFocusControl() {
    return m_pSummary;
}

// ---------------------------------------------------------------- opening

void CDefectView::Setup(CHVDoc* document, int16_t mode, const LList* navigation, uint32_t position,
                        bool ownsNavigation, const CItemToZaziz* record) {
    // The order below matters. Document, mode, setting kind and record come first because the
    // later steps read them: SetUpTables hands on m_nSettingKind, and SetUpCustomFieldsPage needs
    // the lookup, the mode and the issue.
    ExpandLabels();
    if (document != nullptr) {
        SetDocument(document);
    }
    SetMode(mode);
    const bool adding = mode == kItemModeAdd || mode == kItemModeAddOnce;
    // Field security knows only two kinds here: both add modes use the add setting, while edit and
    // view share the edit setting. The title, the event table and the custom fields all take their
    // access from this value.
    m_nSettingKind = adding ? kFieldSecurityAdd : kFieldSecurityEdit;
    if (!adding) {
        if (record != nullptr) {
            // The view works on its own copy, so edits that are later cancelled never reach the
            // caller's record.
            SetRecord(record->Clone());
        }
    } else if (record == nullptr) {
        CreateNewRecord();
    } else {
        // A prepared issue handed to an add window is a new one.
        SetRecord(record->Clone());
        // The clone may carry the id of a stored issue. -1 is the id this view uses for an issue
        // that is not stored yet.
        GetRecord()->SetRecordID(-1);
        const auto* prepared = dynamic_cast<const CDefect*>(record);
        if (prepared != nullptr && GetDefect() != nullptr) {
            KeepPreparedLocalPaths(*prepared, *GetDefect());
        }
        // A prepared issue opens at position 1, whatever position the caller passed.
        position = 1;
    }
    m_strHelpTopic =
        adding ? kDefectHelpAdd : (mode == kItemModeEdit ? kDefectHelpEdit : kDefectHelpView);
    if (GetHost() != nullptr && GetHost()->GetHostFrame() != nullptr) {
        GetHost()->GetHostFrame()->SetHelpTopic(m_strHelpTopic.GetText());
    }
    FillDropdowns();
    SetUpTables();
    ResetControls();
    SetUpHistoryTable();
    SetUpCustomFieldsPage();
    RemoveHiddenPages();
    // The record is passed as null because the view has already set its own copy above.
    CItemDlgView::Setup(document, mode, navigation, position, ownsNavigation, nullptr);
    if (mode == kItemModeView) {
        if (auto* cancel = qobject_cast<CNBButton*>(NBFindControl(this, kIdItemCancel))) {
            cancel->setToolTip(QStringLiteral("Close"));
        }
    }
    if (m_pConfigureVersion != nullptr && !ShowsVersionNamesButton()) {
        m_pConfigureVersion->hide();
    }
}

// Builds the title from the base class's mode text, the project's word for an issue and, in edit
// and view mode only, the number. Issue 42 ends in " #42"; the add modes stop after the label.
void CDefectView::GetModeText(int16_t mode, CNBString& text) const {
    CItemDlgView::GetModeText(mode, text);
    CNBString label(kDefectTitleLabel);
    ExpandLabelMacros(label);
    text.Append(label.GetText());
    if (mode != kItemModeEdit && mode != kItemModeView) {
        return;
    }
    const CDefect* defect = GetDefect();
    const CFieldSecurityList* security =
        GetDocument() != nullptr ? GetDocument()->GetFieldSecurity() : nullptr;
    // Without a security list the number is shown. With one, it is left out when the field is
    // hidden for the setting kind chosen in Setup.
    if (defect == nullptr ||
        (security != nullptr &&
         security->GetAccessLevel(kDefectNumberField, m_nSettingKind) == kFieldAccessHidden)) {
        return;
    }
    text.Append(" #");
    // Zero stands for an issue without a number, shown as " #---".
    if (defect->GetDefectNum() == 0) {
        text.Append("---");
    } else {
        text.Append(std::to_string(defect->GetDefectNum()).c_str());
    }
}

// Takes over the link manager that came with a fetched issue. It is moved out through a local copy
// because the argument is const. If none came, the present manager and the leaving flag stay as
// they are, and OnRecordShown decides.
void CDefectView::SetExtraData(const CNBItemExtra& extra) {
    CItemDlgView::SetExtraData(extra);
    CNBItemExtra held = extra;
    if (CNBRetrieveExtra* retrieved = held.GetRetrieved()) {
        if (retrieved->m_pLinkManager != nullptr) {
            // The rows go before the assignment destroys the old manager, as the two must stay
            // alive together. Clearing the flag afterwards keeps OnRecordShown from throwing away
            // the manager just received.
            EmptyLinksPage(false);
            m_pLinkManager = std::move(retrieved->m_pLinkManager);
            m_bLeavingLinks = false;
        }
    }
}

void CDefectView::OnLeaveRecord() {
    // Rows and manager stay alive together while the next issue is fetched.
    m_bLeavingLinks = true;
}

void CDefectView::OnRecordShown() {
    // Another issue came without links of its own: the left one's go.
    if (m_bLeavingLinks) {
        // The flag is still set, so SetExtraData brought no manager since OnLeaveRecord. Rows go
        // first here too, then the manager they were filled from.
        EmptyLinksPage(false);
        m_pLinkManager.reset();
        m_bLeavingLinks = false;
    }
    CItemDlgView::OnRecordShown();
}

void CDefectView::CreateNewRecord() {
    CDBDoc* document = GetDBDoc();
    std::unique_ptr<CItemToZaziz> made =
        document != nullptr ? document->CreateNewItem(kItemKindDefect) : nullptr;
    // Covers a missing document as well as one that returned nothing or another kind of record.
    // After this, made surely holds a CDefect, which is what allows the static_cast below.
    if (dynamic_cast<CDefect*>(made.get()) == nullptr) {
        made = std::make_unique<CDefect>();
    }
    static_cast<CDefect*>(made.get())->SetCreationMethod(kDefectAddedByWindow);
    SetRecord(std::move(made));
    // The view keeps an id of its own beside the record's. At -1, UnlockRecord finds no lock to
    // return and OnRecordChanged matches no link change to this issue.
    SetRecordId(-1);
}

// ---------------------------------------------------------------- change detection

void CDefectView::WriteChangeForm(CNBReqBuffer& buffer) const {
    // Emptied before the test for an issue, so a view without one gets an empty form and not the
    // bytes of an earlier call.
    buffer.Reset();
    CDefect* defect = GetDefect();
    if (defect == nullptr) {
        return;
    }
    // Neither the history the server keeps nor a signature is the user's
    // change.
    const bool history = defect->GetSendHistory();
    // Both flags live on the issue itself, and the real save uses the same object. They are
    // therefore put back after writing, so that comparing leaves no trace on what is sent later.
    const bool signature = defect->GetWriteSignature();
    defect->SetSendHistory(false);
    defect->SetWriteSignature(false);
    defect->WriteMembersToReqBuffer(buffer);
    defect->SetSendHistory(history);
    defect->SetWriteSignature(signature);
}

// Sets the baseline for IsRecordChanged. Whatever the issue holds at this moment counts as
// unchanged from then on.
void CDefectView::TakeDefectSnapshot() {
    NoteShownTexts();
    WriteChangeForm(m_defectSnapshot);
}

// Compares the written form of the issue with the snapshot, so a value changed and then set back
// counts as unchanged. Text still only in the controls is not seen until CollectRecord has moved
// it into the issue, which RunAfterButton does first.
bool CDefectView::IsRecordChanged() {
    // During a forced logoff the answer is no, whatever was edited.
    if (GetDocument() == nullptr || NBIsLogoffForced()) {
        return false;
    }
    CNBReqBuffer fresh;
    WriteChangeForm(fresh);
    return DefectBuffersDiffer(fresh, m_defectSnapshot);
}

// ---------------------------------------------------------------- saving

bool CDefectView::ValidateRecord() {
    CDefect* defect = GetDefect();
    CHVDoc* document = GetDocument();
    if (defect == nullptr || document == nullptr) {
        return false;
    }
    CNBString message;
    // The message may hold label macros, so it is expanded with this project's field names before
    // it is shown. The box appears only when validation fails.
    if (defect->Validate(message, document->GetLookup(), GetMode(), document->GetFieldSecurity())) {
        return true;
    }
    ExpandLabelMacros(message);
    NBMessageBox(message, kMbOk | kMbIconExclamation);
    return false;
}

// The ordinary save takes the values from the controls first. KeepSourceFileChanges passes false
// instead, because it has just rebuilt the issue itself.
bool CDefectView::SaveRecord() {
    return SaveDefect(true);
}

// Runs in a fixed order: collect, validate, sign, settle missing files, upload, send. Each early
// return comes before SaveItem, so nothing of the issue is sent by then. Collected values and
// dropped attachments stay in the issue even when the send fails.
bool CDefectView::SaveDefect(bool collect) {
    CDefect* defect = GetDefect();
    CDBDoc* document = GetDBDoc();
    if (defect == nullptr || document == nullptr) {
        return false;
    }
    // Several steps below can end with this view destroyed, and the issue with it. After each of
    // those steps alive is tested before any member or the issue is used again.
    QPointer<CDefectView> alive(this);
    if (collect) {
        CollectRecord(nullptr);
    }
    if (!ValidateRecord()) {
        return false;
    }
    CElectronicSignature signature;
    const NBSignatureAnswer answer = NBSignForOperation(*document, signature, kDefectSaveOperation);
    if (alive.isNull() || answer == NBSignatureAnswer::kRefused) {
        return false;
    }
    if (answer == NBSignatureAnswer::kLoggedOff) {
        // The logoff is queued: the lock goes back before it runs.
        if (IsHoldingLock() && GetRecordId() != -1) {
            document->UnlockItem(kItemKindDefect, GetRecordId());
            if (!alive.isNull()) {
                SetHoldsLock(false);
            }
        }
        return false;
    }
    defect->SetElectronicSignature(std::make_unique<CElectronicSignature>(signature));
    // Without the attachments page neither the question about missing files nor the upload for the
    // reported-by records takes place. Event attachments go up in either case.
    if (HasAttachmentsPage()) {
        if (!AskAboutMissingFiles()) {
            return false;
        }
        UploadReportedByAttachments();
        if (alive.isNull()) {
            return false;
        }
    }
    UploadEventAttachments();
    if (alive.isNull()) {
        return false;
    }
    const bool saved = document->SaveItem(kItemKindDefect, defect, false, false, nullptr);
    if (alive.isNull()) {
        return false;
    }
    if (saved) {
        if (GetMode() == kItemModeEdit) {
            // The server let the lock go with the save.
            SetHoldsLock(false);
        }
        // Only the repeating add mode goes on to a fresh issue; add-once keeps the saved one.
        // OnRecordAdded replaces the record, so the local defect pointer must not be used after
        // this point.
        if (GetMode() == kItemModeAdd) {
            OnRecordAdded();
        }
        SetModified(false);
    }
    SetSaved(saved);
    return saved;
}

bool CDefectView::HasAttachmentsPage() const {
    return m_pDetailPage != nullptr && m_nInnerAttachments != kDefectNoInnerPage;
}

// Stops at the first sign that the view has gone. Nothing is returned, so SaveDefect makes its own
// check after the call.
void CDefectView::UploadReportedByAttachments() {
    CDefect* defect = GetDefect();
    QPointer<CDefectView> alive(this);
    for (int32_t r = 1; defect != nullptr && r <= defect->GetReportedByCount(); ++r) {
        CReportedByRecord* record = defect->GetReportedByRecord(r);
        if (record != nullptr && !UploadAttachmentsOf(*GetDocument(), alive, *record,
                                                      [&](int32_t at, CFileAttachment* attachment) {
                                                          // The table finds its row by the attachment's
                                                          // pointer, so the row is deleted while that
                                                          // attachment still exists.
                                                          DropAttachmentRow(attachment);
                                                          record->RemoveFileAttachment(at);
                                                      })) {
            return;
        }
    }
}

void CDefectView::UploadEventAttachments() {
    CDefect* defect = GetDefect();
    QPointer<CDefectView> alive(this);
    for (int32_t e = 1; defect != nullptr && e <= defect->GetEventCount(); ++e) {
        CDefectEvent* event = defect->GetEvent(e);
        // Works as for the reported-by records, except that a dropped file is removed from its
        // event alone and no attachment row is touched.
        if (event != nullptr &&
            !UploadAttachmentsOf(*GetDocument(), alive, *event, [&](int32_t at, CFileAttachment*) {
                event->RemoveFileAttachmentAt(at);
            })) {
            return;
        }
    }
}

// Readies the window for the next issue after a save in add mode. With the keep-pop-ups option,
// the six menu choices of the saved issue replace the defaults of the fresh one.
void CDefectView::OnRecordAdded() {
    // What the menus hold now, before the fresh issue replaces the saved one.
    const CNBDropdownDataMenu* menus[] = {m_pDisposition, m_pType,      m_pPriority,
                                          m_pProduct,     m_pComponent, m_pSeverity};
    int32_t kept[6] = {-1, -1, -1, -1, -1, -1};
    for (int32_t i = 0; i < 6; ++i) {
        // A menu that is absent gives -1, the same value as no selection, so both fall back to the
        // fresh issue's own value below.
        kept[i] = menus[i] != nullptr ? menus[i]->GetSelectedId() : -1;
    }
    // The rows refer to attachments of the saved issue, so they go before CreateNewRecord replaces
    // it.
    ClearAttachmentRows();
    ResetSourceCodePage();
    CreateNewRecord();
    const CUserDisplaySettings* settings =
        GetDocument() != nullptr ? GetDocument()->GetUserDisplaySettings() : nullptr;
    CDefect* fresh = GetDefect();
    if (settings == nullptr || fresh == nullptr ||
        settings->GetAfterAdd() != kDefectAfterAddKeepPopups) {
        return;
    }
    // Picks the kept id unless it is -1. A kept component 12 over a default of 3 gives 12; a kept
    // -1 leaves the 3.
    const auto value = [](int32_t id, int32_t otherwise) { return id != -1 ? id : otherwise; };
    fresh->SetDispositionID(value(kept[0], fresh->GetDispositionID()));
    fresh->SetTypeID(value(kept[1], fresh->GetTypeID()));
    fresh->SetPriorityID(value(kept[2], fresh->GetPriorityID()));
    fresh->SetProductID(value(kept[3], fresh->GetProductID()));
    fresh->SetComponentID(value(kept[4], fresh->GetComponentID()));
    fresh->SetSeverityID(value(kept[5], fresh->GetSeverityID()));
    SetAttachmentsIcon(false);
}

// ---------------------------------------------------------------- the lock

bool CDefectView::UnlockRecord() {
    // Only a window holding the lock of a stored issue has one to give back.
    if (!IsHoldingLock() || GetRecordId() == -1) {
        // True means there is nothing left to release, not that a lock was released.
        return true;
    }
    // Only edit mode can hold source file changes worth a save. When that save succeeds the server
    // drops the lock with it, so the base class has nothing more to unlock.
    if (GetMode() == kItemModeEdit && HaveSourceFilesChanged()) {
        QPointer<CDefectView> alive(this);
        if (KeepSourceFileChanges()) {
            return true;
        }
        // The save failed: the lock must not stay behind with the window.
        if (alive.isNull() || !IsHoldingLock()) {
            // With the view gone or the lock already returned, as after a logoff during signing,
            // the base class must not be called.
            return false;
        }
    }
    return CItemDlgView::UnlockRecord();
}

// Compares the written source file list with that of the cached issue. Without a cache or a cached
// copy there is nothing to compare with, and the answer is no.
bool CDefectView::HaveSourceFilesChanged() const {
    const CDefect* defect = GetDefect();
    CHVDoc* document = GetDocument();
    if (defect == nullptr || document == nullptr || document->GetCache() == nullptr) {
        return false;
    }
    const auto* cached = dynamic_cast<const CDefect*>(
        document->GetCache()->FindItem(kItemKindDefect, GetRecordId()));
    if (cached == nullptr) {
        return false;
    }
    CNBReqBuffer mine;
    CNBReqBuffer theirs;
    defect->GetSCCFileList().WriteToReqBuffer(mine);
    cached->GetSCCFileList().WriteToReqBuffer(theirs);
    return DefectBuffersDiffer(mine, theirs);
}

// Saves the source file list and drops the rest of the edit. The list is trimmed and set aside,
// the issue is refilled from the cache, the list is put back, and the result is saved without
// collecting the controls.
bool CDefectView::KeepSourceFileChanges() {
    CDefect* defect = GetDefect();
    CHVDoc* document = GetDocument();
    if (defect == nullptr || document == nullptr || document->GetCache() == nullptr) {
        return false;
    }
    const auto* cached = dynamic_cast<const CDefect*>(
        document->GetCache()->FindItem(kItemKindDefect, GetRecordId()));
    if (cached == nullptr) {
        return false;
    }
    SCCFileList& files = defect->GetSCCFileList();
    // Keeps only files whose key the cached issue also has. With cached keys 5, 6 and 7 and own
    // keys 5, 7 and 9, entry 9 is deleted and 5 and 7 stay. Counting down keeps the remaining
    // indexes valid after a delete.
    for (ArrayIndexT i = files.GetCount(); i >= 1; --i) {
        SCCFileRecord* file = files.GetAt(i);
        if (file == nullptr ||
            cached->GetSCCFileList().FindFileByRecordID(file->GetKey()) == nullptr) {
            files.Delete(i);
        } else {
            file->SetModified(false);
        }
    }
    SCCFileList kept;
    // Moved out now because the read below fills the issue, its file list included, with the
    // cached content.
    kept.TakeAll(files);
    CNBReqBuffer copy;
    cached->WriteMembersToReqBuffer(copy);
    // The tables point into the events, history and reported-by records the
    // read replaces; the save's boxes would repaint them.
    ClearControls();
    ClearAttachmentRows();
    // The cached values are read into the existing object, so the defect pointer stays valid. The
    // file list that comes along is then emptied to make room for the kept one.
    defect->ReadMembersFromReqBuffer(copy);
    defect->GetSCCFileList().EmptyListAndDeleteContents();
    defect->GetSCCFileList().TakeAll(kept);
    // Fills the controls again from the records just read, before the save can show a box.
    DisplayRecord();
    // The fields of the edit are dropped: the save sends the issue as the
    // cache had it, which also lets the lock go.
    return SaveDefect(false);
}

// ---------------------------------------------------------------- buttons

void CDefectView::RunAfterButton(const std::function<void()>& base) {
    // Collecting first lets the base class's action judge changes by what is in the controls now.
    QPointer<CDefectView> alive(this);
    CollectRecord(nullptr);
    base();
    // The action may have closed this view, so from here on only application-wide functions are
    // used and no member is touched.
    if (NBIsLogoffForced() && NBGetAppBase() != nullptr) {
        NBGetAppBase()->ForceLogoff();
    }
    (void)alive;
}

void CDefectView::OnDefectCancelButton() {
    RunAfterButton([this] { CItemDlgView::OnCancelButton(); });
}

void CDefectView::OnDefectSaveButton() {
    RunAfterButton([this] { CItemDlgView::OnSaveButton(); });
}

void CDefectView::OnDefectPreviousRecord() {
    RunAfterButton([this] { CItemDlgView::OnPreviousRecord(); });
}

void CDefectView::OnDefectNextRecord() {
    QPointer<CDefectView> alive(this);
    RunAfterButton([this] { CItemDlgView::OnNextRecord(); });
    // The base class's move to the next record can close the view, so the pointer is tested before
    // the page is repainted.
    if (!alive.isNull() && m_pDetailPage != nullptr) {
        m_pDetailPage->update();
    }
}

// ---------------------------------------------------------------- change lists

void CDefectView::OnRecordChanged(const CChangeNotificationList& changes) {
    QPointer<CDefectView> alive(this);
    bool linksChanged = false;
    for (int32_t i = 1; i <= changes.GetEntryCount(); ++i) {
        const CChangeNotification* change = changes.GetAt(i);
        // Only notes that the links changed. Several link entries for this issue thus cause one
        // refetch after the loop, and an unstored issue with id -1 matches none.
        if (change != nullptr && change->GetRecordKind() == kItemKindDefect &&
            change->GetRecordId() == GetRecordId() && GetRecordId() != -1 &&
            change->GetChangeType() == kChangeLinkState) {
            linksChanged = true;
        }
        // This entry concerns the project, not the issue, so no record id is compared. Windows
        // with their own event buttons skip the refresh.
        if (change != nullptr && change->GetRecordKind() == NBKindCode("dbop") &&
            change->GetChangeType() == kChangeProjectOptionsToo && !HasOwnEventButtons()) {
            RefreshActivitiesMenu();
        }
    }
    // Done after the loop, since the fetch can end with the view gone and the base class must then
    // not be called.
    if (linksChanged) {
        RefetchLinks();
        if (alive.isNull()) {
            return;
        }
    }
    // Deleted ids leave the navigation list; a lock that went away is taken.
    CItemDlgView::OnRecordChanged(changes);
}

void CDefectView::RefetchLinks() {
    // The rows are emptied before their manager is destroyed, the same order as in SetExtraData.
    EmptyLinksPage(true);
    m_pLinkManager.reset();
    CDBDoc* document = GetDBDoc();
    if (document == nullptr) {
        return;
    }
    // Any one of the four rights is enough to fetch. Without them the manager stays empty and the
    // page is refilled without one.
    if (HasRight(138) || HasRight(139) || HasRight(140) || HasRight(141)) {
        QPointer<CDefectView> alive(this);
        std::unique_ptr<CLinkManager> manager =
            document->RetrieveLinkManager(kItemKindDefect, GetRecordId());
        // The result waits in a local so that the member is assigned only if the view outlived the
        // call.
        if (alive.isNull()) {
            return;
        }
        m_pLinkManager = std::move(manager);
    }
    RefillLinksPage();
}

void CDefectView::ExpandLabelMacros(CNBString& text) const {
    // The window's own project names the fields, also before the
    // application knows it.
    ExpandDocFieldLabels(GetDocument(), text);
}

// Without a document or its security data a right counts as not granted, so the parts that depend
// on it stay off.
bool CDefectView::HasRight(int32_t right) const {
    CDBDoc* document = GetDBDoc();
    return document != nullptr && document->GetSecurity() != nullptr &&
           document->GetSecurity()->IsCommandEnabled(right) != 0;
}

// ---------------------------------------------------------------- pages the save touches

bool CDefectView::AskAboutMissingFiles() {
    CDefect* defect = GetDefect();
    if (defect == nullptr) {
        return false;
    }
    CNBString question;
    CMissingAttachmentFileList missing;
    // True means that no file is missing and the save can go on without a question. Otherwise the
    // same call has filled both the question and the list.
    if (defect->ListMissingAttachmentFiles(question, &missing)) {
        return true;
    }
    // The second button is the default, so pressing Enter does not drop files. Any answer but Yes
    // ends the save with all attachments still in place.
    if (NBMessageBox(question, kMbYesNo | kMbIconExclamation | kMbDefButton2) != kIdYes) {
        return false;
    }
    // The list names each owner's attachments from the last to the first,
    // so removing in its order leaves the later entries' indexes right.
    for (const CMissingAttachmentFile& entry : missing) {
        // The owner kind decides what ownerIndex counts: reported-by records for the issue kind,
        // events otherwise. If files 1 and 3 of one record are missing, 3 is removed first and 1
        // is still in its place.
        if (entry.ownerKind == kItemKindDefect) {
            CReportedByRecord* record = defect->GetReportedByRecord(entry.ownerIndex);
            if (record == nullptr) {
                continue;
            }
            DropAttachmentRow(record->GetFileAttachment(entry.attachmentIndex));
            record->RemoveFileAttachment(entry.attachmentIndex);
        } else if (CDefectEvent* event = defect->GetEvent(entry.ownerIndex)) {
            event->RemoveFileAttachmentAt(entry.attachmentIndex);
        }
    }
    return true;
}

// Accepts null, so callers can pass the result of a lookup straight on.
void CDefectView::DropAttachmentRow(const CFileAttachment* attachment) {
    if (m_pAttachmentTable != nullptr && attachment != nullptr) {
        m_pAttachmentTable->DeleteRowByData(attachment);
    }
}

void CDefectView::ClearAttachmentRows() {
    if (m_pAttachmentTable != nullptr) {
        m_pAttachmentTable->Clear();
    }
}

void CDefectView::SetAttachmentsIcon(bool withAttachments) {
    // A negative index means that the attachments page is not among the inner tabs. The detail
    // page is repainted either way.
    if (m_pDetailTabs != nullptr && m_nInnerAttachments >= 0) {
        m_pDetailTabs->SetPageIcon(
            m_nInnerAttachments,
            NBLoadIcon(withAttachments ? kIconDefectAttachments : kIconDefectNoAttachments));
    }
    if (m_pDetailPage != nullptr) {
        m_pDetailPage->update();
    }
}

void CDefectView::ResetSourceCodePage() {
    // The cast gives null for a missing page as well as for one of another class, and then nothing
    // is done.
    if (auto* page = dynamic_cast<CDefectSourceCodePage*>(m_pSourceCodePage)) {
        page->ClearList();
    }
}

void CDefectView::RefreshSourceCodeTab() {
    if (auto* page = dynamic_cast<CDefectSourceCodePage*>(m_pSourceCodePage)) {
        page->RefreshStatus();
    }
}

void CDefectView::SetUpTables() {
    CDBDoc* document = GetDBDoc();
    // Without right 80 the event table gets neither columns nor a setting kind, even if the
    // control exists.
    if (m_pEventTable != nullptr && m_pWorkflowPage != nullptr && HasRight(80)) {
        m_pEventTable->InitColumns(document);
        m_pEventTable->SetSettingKind(m_nSettingKind);
    }
    if (m_pAttachmentTable != nullptr) {
        m_pAttachmentTable->InitColumns(document);
    }
    SetUpLinkTables();
}

// Kept apart from SetUpTables because Setup calls it only after ResetControls. Right 101 decides
// whether the log gets columns.
void CDefectView::SetUpHistoryTable() {
    if (m_pLogTable != nullptr && HasRight(101)) {
        m_pLogTable->InitColumns(GetDBDoc());
    }
}

void CDefectView::SetUpCustomFieldsPage() {
    CHVDoc* document = GetDocument();
    CDefect* defect = GetDefect();
    if (m_pCustomFieldsPage == nullptr || document == nullptr || document->GetLookup() == nullptr ||
        defect == nullptr) {
        return;
    }
    // Fetched from the lookup once and then kept by the view, so a later call reuses the same
    // list. The setup below carries only a plain pointer to it.
    if (m_pCustomDefinitions == nullptr) {
        m_pCustomDefinitions = std::make_unique<CNBFieldDefinitionList>();
        document->GetLookup()->GetFieldDefinitionsOfOwner(*m_pCustomDefinitions, kItemKindDefect,
                                                          0);
    }
    CCustomFieldSetup setup;
    setup.nMode = GetMode();
    setup.pDefinitions = m_pCustomDefinitions.get();
    setup.pSecurity = document->GetFieldSecurity();
    // Points into the present issue and is not a copy, so it is valid only as long as that issue
    // is the view's record.
    setup.pValues = defect->GetCustomValueList();
    setup.pLookup = document->GetLookup();
    setup.nListContext = m_nSettingKind;
    setup.bReadOnly = IsWindowReadOnly();
    setup.nSkipCount = m_nMainCustomFields;
    // The page learns which record it serves before the controls are created from the setup.
    m_pCustomFieldsPage->SetRelationalRecord(defect, KeepsInvalidChildValue());
    m_pCustomFieldsPage->CreateFieldControls(setup);
}
