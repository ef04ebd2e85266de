// The issue window's attachments: attaching a file to the reported-by record
// on display, removing, viewing, extracting and opening one, the attachment
// case of the item commands. The steps the event dialog's tab shares are in
// attachment_operations.cpp.

#include <memory>

#include <QPointer>

#include "client/issues/attachment_operations.h"
#include "client/issues/defect_detail_wnd.h"
#include "client/issues/defect_tables.h"
#include "client/issues/defect_view.h"
#include "client/shell/hv_doc.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/desktop_services.h"
#include "model/defects/defect.h"
#include "model/items/file_attachment.h"
#include "model/items/reported_by.h"

namespace {

// Carries a chosen file into the reported-by record on display and its table, and from there to
// viewing, extracting, opening or removal. A record ID of -1 marks an attachment that is not
// stored yet, and several steps turn on it: removal takes such a one out of the record at once but
// only marks a stored one as deleted. Record and table point at the same objects, so a row leaves
// the table before its object may go. Buttons and item commands work out their enabled states
// separately, and a command checks its own again before it acts.
constexpr char kAttachTitle[] = "Attach File";
constexpr char kAttachFilter[] = "All Files (*)";
constexpr char kAttachmentNotFound[] = "File was not found on the server.";

}  // namespace

CReportedByRecord* CDefectView::GetShownReportedBy() const {
    CDefect* defect = GetDefect();
    return defect != nullptr ? defect->GetReportedByRecord(m_nCurrentReportedBy) : nullptr;
}

// Null also when the page or its table does not exist, so a caller that gets an attachment may use
// m_pAttachmentTable without another test.
CFileAttachment* CDefectView::GetSelectedAttachment() const {
    return HasAttachmentsPage() && m_pAttachmentTable != nullptr
               ? m_pAttachmentTable->GetSelectedAttachment()
               : nullptr;
}

void CDefectView::OnAttachFile() {
    if (!HasAttachmentsPage() || !HasRight(kRightAddAttachments) || IsWindowReadOnly()) {
        return;
    }
    // The file dialog runs an event loop in which this window can be destroyed; the pointer is
    // then null and has to be tested before any member is used.
    QPointer<CDefectView> alive(this);
    const QString path = NBDesktop().GetOpenFileName(window(), QString::fromLatin1(kAttachTitle),
                                                     QString(), QString::fromLatin1(kAttachFilter));
    // A cancelled dialog gives an empty path, which passes the name check without a message and
    // stops at the last test.
    if (alive.isNull() || !NBCheckAttachmentPath(this, path) || path.isEmpty()) {
        return;
    }
    if (!AddAttachment(NBFromQString(path).GetText())) {
        return;
    }
    SetAttachmentsIcon(true);
    if (m_pDetailPage != nullptr) {
        m_pDetailPage->update();
    }
    SetModified(true);
}

// Changes the record and the table only; the page icon and the modified mark are left to
// OnAttachFile, so a direct caller sets them itself.
bool CDefectView::AddAttachment(const char* path) {
    CReportedByRecord* record = GetShownReportedBy();
    if (record == nullptr || path == nullptr) {
        return false;
    }
    std::unique_ptr<CFileAttachment> attachment = NBNewAttachment(path);
    // Taken before the move, which leaves the unique_ptr null; the table needs the same object
    // that the record now owns.
    CFileAttachment* added = attachment.get();
    if (!record->AddFileAttachment(std::move(attachment))) {
        return false;
    }
    if (m_pAttachmentTable != nullptr) {
        m_pAttachmentTable->AppendAttachment(added);
    }
    return true;
}

void CDefectView::OnRemoveAttachment() {
    CReportedByRecord* record = GetShownReportedBy();
    CFileAttachment* attachment = GetSelectedAttachment();
    if (record == nullptr || attachment == nullptr || !CanRemoveAttachment()) {
        return;
    }
    // Read before the row is deleted, because the new selection is worked out from the old
    // position.
    const int32_t row = m_pAttachmentTable->GetSelectedIndex();
    m_pAttachmentTable->DeleteRowByData(attachment);
    // An unsaved attachment has nothing on the server to delete, so it leaves the record here.
    // Removal goes by position, counted from 1, hence the search, and the pointer is not used
    // after it.
    if (attachment->GetRecordID() == -1) {
        for (int32_t at = 1; at <= record->GetFileAttachmentCount(); ++at) {
            if (record->GetFileAttachment(at) == attachment) {
                record->RemoveFileAttachment(at);
                break;
            }
        }
    } else {
        // The server removes it with the next save.
        attachment->SetDeleted(true);
    }
    SetModified(true);
    const int32_t left = m_pAttachmentTable->GetItemCount();
    // The row that moved up is selected, or the new last one: removing row 2 of 3 leaves 2 rows
    // and selects min(2, 1) = 1. With none left the result is -1, no selection.
    m_pAttachmentTable->SelectRow(std::min(row, left - 1));
    m_pAttachmentTable->viewport()->update();
    if (left == 0) {
        UpdateAttachmentButtons();
        SetAttachmentsIcon(false);
    }
}

void CDefectView::ViewAttachment() {
    CFileAttachment* attachment = GetSelectedAttachment();
    if (attachment == nullptr || !HasRight(kRightViewAttachments) || GetDocument() == nullptr) {
        return;
    }
    NBViewAttachment(*GetDocument(), *attachment, ENBAttachmentViewer::kWindow,
                     QString::fromLatin1(kAttachmentNotFound), window());
}

// Empties written before any check, so a caller that ignores the result does not mistake an old
// path for a new file. Both pointers may be null.
bool CDefectView::ExtractAttachment(const char* title, CNBString* written) {
    if (written != nullptr) {
        written->Empty();
    }
    CFileAttachment* attachment = GetSelectedAttachment();
    if (attachment == nullptr || !HasRight(kRightViewAttachments) || GetDocument() == nullptr) {
        return false;
    }
    std::string path;
    if (!NBExtractAttachment(*GetDocument(), *attachment,
                             title != nullptr ? NBToQString(title) : QString(), &path,
                             QString::fromLatin1(kAttachmentNotFound), window())) {
        return false;
    }
    if (written != nullptr) {
        written->Assign(path.c_str());
    }
    return true;
}

void CDefectView::OpenAttachment() {
    CFileAttachment* attachment = GetSelectedAttachment();
    if (attachment == nullptr || !HasRight(kRightViewAttachments) || GetDocument() == nullptr) {
        return;
    }
    NBOpenAttachment(*GetDocument(), *attachment, QString::fromLatin1(kAttachmentNotFound),
                     window());
}

// Shared by OnRemoveAttachment, the Remove button and the delete command, so the three agree on
// who may remove.
bool CDefectView::CanRemoveAttachment() const {
    return GetMode() != kItemModeView && !IsLockedByOther() && HasRight(kRightRemoveAttachments) &&
           !IsWindowReadOnly();
}

void CDefectView::UpdateAttachmentButtons() {
    if (!HasAttachmentsPage() || m_pAttachmentTable == nullptr) {
        return;
    }
    const CFileAttachment* attachment = m_pAttachmentTable->GetSelectedAttachment();
    const auto enable = [](QWidget* button, bool on) {
        if (button != nullptr) {
            button->setEnabled(on);
        }
    };
    const bool viewRight = attachment != nullptr && HasRight(kRightViewAttachments);
    // Extract and Open need a stored attachment, while View also takes a new one: a freshly
    // attached build.txt has View on and the other two off.
    const bool stored = attachment != nullptr && attachment->GetRecordID() != -1;
    enable(m_pAttachmentView,
           viewRight && NBCanViewAttachmentFile(attachment->GetFileName().GetText()));
    enable(m_pAttachmentExtract, viewRight && stored);
    enable(m_pAttachmentOpen, viewRight && stored);
    enable(m_pAttachmentRemove, attachment != nullptr && CanRemoveAttachment());
}

// Decides for the menu command only and is narrower than the button's check: page.html can be
// viewed with the button but not from the menu. Lower-casing lets Notes.TXT pass.
bool CDefectView::IsViewableAttachment(const CFileAttachment& attachment) {
    const QString name = NBToQString(attachment.GetFileName()).toLower();
    return name.endsWith(QStringLiteral(".bmp")) || name.endsWith(QStringLiteral(".txt"));
}

// ---------------------------------------------------------------- item commands

bool CDefectView::IsAttachmentCommandEnabled(int32_t id) const {
    const CFileAttachment* attachment = GetSelectedAttachment();
    if (attachment == nullptr) {
        return false;
    }
    // The edit command extracts, yet unlike the Extract button it is off in view mode and under
    // another user's lock.
    const bool editable = GetMode() != kItemModeView && !IsLockedByOther();
    switch (id) {
        case kIdDefectViewItem:
            return HasRight(kRightViewAttachments) && IsViewableAttachment(*attachment);
        case kIdDefectEditItem:
            return editable && HasRight(kRightViewAttachments);
        case kIdDefectDeleteItem:
            return CanRemoveAttachment();
        default:
            return false;
    }
}

bool CDefectView::OnAttachmentCommand(int32_t id) {
    if (!IsInnerAttachmentsCurrent() ||
        (id != kIdDefectViewItem && id != kIdDefectEditItem && id != kIdDefectDeleteItem)) {
        return false;
    }
    // A disabled command still counts as handled, so OnCommand looks no further for it.
    if (!IsAttachmentCommandEnabled(id)) {
        return true;
    }
    if (id == kIdDefectViewItem) {
        ViewAttachment();
    } else if (id == kIdDefectEditItem) {
        ExtractAttachment(nullptr, nullptr);
    } else {
        OnRemoveAttachment();
    }
    return true;
}

// Returns false with the rule untouched when another page is current or the command is not one of
// the three; OnUpdateCommand then fills in its own texts.
bool CDefectView::OnUpdateAttachmentCommand(int32_t id, CNBCommandRule& rule) {
    if (!IsInnerAttachmentsCurrent()) {
        return false;
    }
    const char* text = nullptr;
    switch (id) {
        case kIdDefectViewItem:
            text = "View Attachment\tAlt+Enter";
            break;
        case kIdDefectEditItem:
            text = "Extract Attachment\tCtrl+E";
            break;
        case kIdDefectDeleteItem:
            text = "Delete Attachment\tAlt+Del";
            break;
        default:
            return false;
    }
    CNBString label(text);
    ExpandLabelMacros(label);
    rule.strText = label.GetText();
    rule.bEnabled = IsAttachmentCommandEnabled(id);
    return true;
}
