/*
 * Runs the dialog that adds, edits or views one link. A caller hands over the link through SetLink
 * or SetData and then calls DoModal; the first show event runs OnInitDialog, which settles the
 * lock state and fills the pages and controls. Edits go into the link held here, and IsLinkChanged
 * compares it with the snapshot taken at the start. Closing runs through accept or reject, which
 * save, ask, or give the record lock back. The mode and m_bEditable together decide what the user
 * may change.
 */
#include "client/views/links/link_view_dlg.h"

#include <QKeySequence>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>

#include "client/shell/base/app_base.h"
#include "client/shell/client_cache.h"
#include "client/shell/db_doc.h"
#include "client/shell/locked_dlg.h"
#include "client/views/links/edit_link_definition_dlg.h"
#include "client/views/links/link_view_pages.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/controls/warn_static.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/message_box.h"
#include "client/widgets/tabs/custom_tab_ctrl.h"
#include "common/archive_compare.h"
#include "common/dropdown_data.h"
#include "model/items/record_lock.h"
#include "model/items/security.h"
#include "model/links/link.h"
#include "model/links/link_definition.h"
#include "model/lookup/nb_lookup.h"

namespace {

// Template 512 in dialog units.
constexpr int kLinkDlgWidth = 340;
constexpr int kLinkDlgHeight = 246;
constexpr int kLinkDlgLabelW = 58;
constexpr int kLinkDlgFieldX = 68;
constexpr int kLinkDlgButtonW = 50;
constexpr int kLinkDlgButtonH = 14;

// Both arrays are indexed by the mode, so their order has to follow the values of kLinkDlgAdd,
// kLinkDlgEdit and kLinkDlgView.
constexpr const char* kLinkDlgCaptions[] = {"Add Link", "Edit Link", "View Link"};
constexpr const char* kLinkDlgHelpTopics[] = {"LinksAdd.html", "LinksEdit.html", "ViewLink.html"};

QLabel* LinkDlgLabel(QWidget* parent, const char* text, const QRect& rect) {
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setGeometry(rect);
    return label;
}

}  // namespace

// The pages are made here and not at the first show because SetLink already passes data to them.
// The caption is provisional; OnInitDialog sets the one for the mode.
CLinkViewDlg::CLinkViewDlg(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(QString::fromLatin1(kLinkDlgCaptions[kLinkDlgView]));
    BuildControls();
    m_pItemPage = std::make_unique<CLinkedItemPage>();
    m_pHistoryPage = std::make_unique<CLinkHistoryPage>();
}

// The pages hold bare pointers to the link and to this dialog, so they are reset in the body,
// while all members still exist.
CLinkViewDlg::~CLinkViewDlg() {
    // The tab control lets its pages go; the pages go before the link.
    m_pItemPage.reset();
    m_pHistoryPage.reset();
}

void CLinkViewDlg::BuildControls() {
    // Positions are written in dialog units and converted with the dialog's font, so the layout
    // grows with the font.
    const CNBDialogUnits units(font());
    setFixedSize(units.ToPixelsX(kLinkDlgWidth), units.ToPixelsY(kLinkDlgHeight));
    const int fieldW = kLinkDlgWidth - kLinkDlgFieldX - 7;

    LinkDlgLabel(this, "Link Definition:", units.ToPixels(QRect(7, 9, kLinkDlgLabelW, 9)));
    m_pDefinition = new CNBDropdownDataMenu(this);
    NBSetControlId(m_pDefinition, kIdDefinition);
    // The field width is 340 - 68 - 7 = 265. Taking 72 off leaves 193, so the dropdown ends at
    // 261, four units before the button that starts at 265.
    m_pDefinition->setGeometry(units.ToPixels(QRect(kLinkDlgFieldX, 7, fieldW - 72, 13)));
    m_pViewDefinition = new QPushButton(QStringLiteral("View Definition"), this);
    NBSetControlId(m_pViewDefinition, kIdViewDefinition);
    m_pViewDefinition->setGeometry(
        units.ToPixels(QRect(kLinkDlgWidth - 7 - 68, 6, 68, kLinkDlgButtonH)));

    LinkDlgLabel(this, "Comment:", units.ToPixels(QRect(7, 27, kLinkDlgLabelW, 9)));
    m_pComment = new CNBEdit(this);
    NBSetControlId(m_pComment, kIdComment);
    m_pComment->setGeometry(units.ToPixels(QRect(kLinkDlgFieldX, 25, fieldW, 13)));
    NBLimitTextBytes(m_pComment, kCommentChars);

    m_pTabs = new CCustomTabCtrl(this);
    NBSetControlId(m_pTabs, kIdTabs);
    m_pTabs->setGeometry(units.ToPixels(QRect(7, 44, kLinkDlgWidth - 14, 158)));

    m_pNote = new QLabel(QString::fromLatin1(kNoteText), this);
    NBSetControlId(m_pNote, kIdNote);
    m_pNote->setGeometry(units.ToPixels(QRect(7, 205, kLinkDlgWidth - 14, 9)));
    m_pNote->hide();
    m_pWarning = new CNBWarnStatic(this);
    NBSetControlId(m_pWarning, kIdWarning);
    m_pWarning->setTextFormat(Qt::PlainText);
    m_pWarning->setGeometry(units.ToPixels(QRect(7, 215, kLinkDlgWidth - 14, 9)));
    m_pWarning->hide();

    const int buttonsY = kLinkDlgHeight - 7 - kLinkDlgButtonH;
    m_pLock = new CNBButton(this);
    NBSetControlId(m_pLock, kIdLock);
    m_pLock->setGeometry(units.ToPixels(QRect(7, buttonsY, 16, kLinkDlgButtonH)));
    m_pLock->setToolTip(QStringLiteral("Locked by another user"));
    m_pLock->hide();
    m_pOk = new QPushButton(QStringLiteral("OK"), this);
    NBSetControlId(m_pOk, kIdOk);
    // OK spans 229 to 279 and Cancel 283 to 333, which leaves a gap of 4 and a right margin of 7.
    m_pOk->setGeometry(units.ToPixels(QRect(kLinkDlgWidth - 7 - 2 * kLinkDlgButtonW - 4, buttonsY,
                                            kLinkDlgButtonW, kLinkDlgButtonH)));
    m_pOk->setDefault(true);
    m_pCancel = new QPushButton(QStringLiteral("Cancel"), this);
    NBSetControlId(m_pCancel, kIdCancel);
    m_pCancel->setGeometry(units.ToPixels(
        QRect(kLinkDlgWidth - 7 - kLinkDlgButtonW, buttonsY, kLinkDlgButtonW, kLinkDlgButtonH)));

    connect(m_pOk, &QPushButton::clicked, this, [this] { accept(); });
    // Escape and the window's close button reach the same reject override through QDialog, so
    // every one of these ways out asks about unsaved changes.
    connect(m_pCancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_pViewDefinition, &QPushButton::clicked, this, [this] { OnViewDefinition(); });
    connect(m_pLock, &QPushButton::clicked, this, [this] { OnLockButton(); });
    // The activated signal comes only from a choice by the user, so filling the dropdown in
    // OnInitDialog does not run OnDefinitionChanged and alter the link.
    connect(m_pDefinition, QOverload<int>::of(&QComboBox::activated), this,
            [this] { OnDefinitionChanged(); });
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [this] { NBWinHelp(GetHelpTopic()); });
}

// A mode outside the known range falls back to the view topic, which keeps the array index in
// bounds.
const char* CLinkViewDlg::GetHelpTopic() const {
    return kLinkDlgHelpTopics[m_nMode >= kLinkDlgAdd && m_nMode <= kLinkDlgView ? m_nMode
                                                                                : kLinkDlgView];
}

void CLinkViewDlg::SetLink(CDBDoc* document, std::unique_ptr<CLinkedItemInfoList> index,
                           bool showNote) {
    m_pDocument = document;
    m_nMode = kLinkDlgAdd;
    // The link is built over the index, so a missing index is replaced by an empty one before it
    // is dereferenced.
    m_pIndex = index != nullptr ? std::move(index) : std::make_unique<CLinkedItemInfoList>();
    m_pLink = std::make_unique<CLink>(*m_pIndex);
    m_bShowNote = showNote;
    m_pItemPage->SetData(document, kLinkDlgAdd, m_pLink.get(), m_pIndex.get(), this);
    m_pHistoryPage->SetData(document, kLinkDlgAdd, m_pLink.get(), this);
    // Taken last, so that whatever the pages may have put into the link counts as its starting
    // state and not as a change by the user.
    Snapshot();
}

// Takes over the link and the index but does not pass them to the pages: their mode depends on the
// lock, which OnInitDialog looks up. The call therefore has to come before the first show.
void CLinkViewDlg::SetData(CDBDoc* document, int32_t mode, std::unique_ptr<CLink> link,
                           std::unique_ptr<CLinkedItemInfoList> index, bool showNote) {
    m_pDocument = document;
    m_nMode = mode;
    m_pLink = std::move(link);
    m_pIndex = std::move(index);
    m_bShowNote = showNote;
    Snapshot();
}

// Writes the link's members into a buffer that IsLinkChanged later compares with the live link.
// Without a link the buffer stays empty.
void CLinkViewDlg::Snapshot() {
    m_snapshot.Reset();
    if (m_pLink != nullptr) {
        m_pLink->WriteMembersToReqBuffer(m_snapshot);
    }
}

int32_t CLinkViewDlg::DoModal() {
    return NBRunModal(*this);
}

void CLinkViewDlg::showEvent(QShowEvent* event) {
    // A dialog can be shown more than once; the flag keeps a second show from adding the tabs
    // again and resetting the comment.
    if (!m_bInitialised) {
        m_bInitialised = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

// Adding is always editable and viewing never is. Editing needs a stored link, one whose record ID
// is not -1, that no other session has locked. Without a cache no other holder can be found, and
// the link counts as free.
void CLinkViewDlg::ComputeLockState() {
    m_bEditable = false;
    m_bLockedByOther = false;
    if (m_nMode == kLinkDlgAdd) {
        m_bEditable = true;
    } else if (m_nMode == kLinkDlgEdit && m_pDocument != nullptr && m_pLink != nullptr &&
               m_pLink->GetRecordID() != -1) {
        const CNBCache* cache = m_pDocument->GetCache();
        m_bLockedByOther =
            cache != nullptr && cache->IsLockedByOther(kItemKindLink, m_pLink->GetRecordID(),
                                                       m_pDocument->GetSessionID()) != nullptr;
        m_bEditable = !m_bLockedByOther;
    }
    m_pLock->setVisible(m_bLockedByOther);
    m_pOk->setEnabled(m_bEditable);
}

void CLinkViewDlg::OnInitDialog() {
    setWindowTitle(QString::fromLatin1(
        kLinkDlgCaptions[m_nMode >= kLinkDlgAdd && m_nMode <= kLinkDlgView ? m_nMode
                                                                           : kLinkDlgView]));
    ComputeLockState();
    // With the link locked elsewhere only the pages switch to view mode. m_nMode stays at edit, so
    // the caption still reads "Edit Link" and the OK button is disabled, not hidden.
    const int32_t pageMode = m_bLockedByOther ? kLinkDlgView : m_nMode;
    m_pItemPage->SetData(m_pDocument, pageMode, m_pLink.get(), m_pIndex.get(), this);
    m_pHistoryPage->SetData(m_pDocument, pageMode, m_pLink.get(), this);
    m_pTabs->AddPage(CLinkedItemPage::kTemplateId, "Linked Items", m_pItemPage.get());
    // A link being added has no history yet, so it gets the first tab alone.
    if (m_nMode != kLinkDlgAdd) {
        m_pTabs->AddPage(CLinkHistoryPage::kTemplateId, "Link History", m_pHistoryPage.get());
    }
    m_pLock->SetIcon(kLockIconId);

    m_pComment->setText(m_pLink != nullptr ? NBToQString(m_pLink->GetComment()) : QString());
    if (const CNBLookup* lookup = m_pDocument != nullptr ? m_pDocument->GetLookup() : nullptr) {
        CNBDropdownData definitions;
        lookup->FillLinkDefinitionDropdown(definitions,
                                           m_pLink != nullptr ? m_pLink->GetDefinitionID() : -1);
        m_pDefinition->LoadDropdownData(&definitions);
    }
    EnableViewDefinition();
    m_pNote->setVisible(m_bShowNote);
    if (m_nMode == kLinkDlgView) {
        // Nothing to save: one button closes.
        m_pOk->hide();
        // Only the caption changes: the button still calls reject, which closes at once in view
        // mode.
        m_pCancel->setText(QStringLiteral("OK"));
        m_pCancel->setDefault(true);
    }
    m_pWarning->AttachControl(m_pWarning);
    // Has to follow ComputeLockState, because it enables OK from m_bEditable, and the loading of
    // the link, because it validates it.
    UpdateOkState();

    const bool commentEditable = m_nMode == kLinkDlgAdd || (m_nMode == kLinkDlgEdit && m_bEditable);
    m_pComment->setEnabled(commentEditable);
    // The definition can be chosen only until the link is first stored. An edited link with the
    // record ID -1 is not editable either, so this leaves add mode alone.
    m_pDefinition->setEnabled(commentEditable && m_pLink != nullptr &&
                              m_pLink->GetRecordID() == -1);
}

// Null stands for a missing document, lookup or link as well as for an ID the lookup does not
// find.
const CLinkDefinition* CLinkViewDlg::FindDefinition() const {
    const CNBLookup* lookup = m_pDocument != nullptr ? m_pDocument->GetLookup() : nullptr;
    return lookup != nullptr && m_pLink != nullptr
               ? lookup->FindLinkDefinition(m_pLink->GetDefinitionID())
               : nullptr;
}

void CLinkViewDlg::EnableViewDefinition() {
    const CSecurity* security = m_pDocument != nullptr ? m_pDocument->GetSecurity() : nullptr;
    // The right to view definitions is needed as well as a chosen one; without a security object
    // the button stays off.
    m_pViewDefinition->setEnabled(security != nullptr && m_pLink != nullptr &&
                                  m_pLink->GetDefinitionID() != -1 &&
                                  security->IsCommandEnabled(kRightViewDefinitions) != 0);
}

// FindDefinition returns null when there is no link, so *m_pLink is reached only with one. If the
// definition or the index is missing the answer is false and the reason stays as the caller passed
// it.
bool CLinkViewDlg::ValidateLink(CNBString& reason) const {
    const CLinkDefinition* definition = FindDefinition();
    return definition != nullptr && m_pIndex != nullptr &&
           definition->ValidateLink(*m_pLink, *m_pIndex, reason);
}

void CLinkViewDlg::UpdateOkState() {
    CNBString reason;
    if (ValidateLink(reason)) {
        m_pWarning->hide();
        // A valid link is not enough: one locked by another user passes validation and still must
        // not be saved.
        m_pOk->setEnabled(m_bEditable);
        return;
    }
    m_pOk->setEnabled(false);
    m_pWarning->setText(NBToQString(reason));
    m_pWarning->show();
    repaint();
}

void CLinkViewDlg::OnDefinitionChanged() {
    if (m_pLink == nullptr) {
        return;
    }
    // An ID such as 7 is stored as it is, while 0 turns into -1, the value EnableViewDefinition
    // tests for. The link has to be updated first, because the calls that follow read the
    // definition from it.
    const int32_t id = m_pDefinition->GetSelectedId();
    // "<not set>" carries 0.
    m_pLink->SetDefinitionID(id > 0 ? id : -1);
    EnableViewDefinition();
    m_pItemPage->ApplyDefinition();
    UpdateOkState();
}

void CLinkViewDlg::OnViewDefinition() {
    const CNBLookup* lookup = m_pDocument != nullptr ? m_pDocument->GetLookup() : nullptr;
    // Takes the ID from the dropdown and not from the link. An ID without a definition ends here
    // with nothing opened.
    const int32_t id = m_pDefinition->GetSelectedId();
    CLinkDefinition* definition = lookup != nullptr ? lookup->FindLinkDefinition(id) : nullptr;
    if (definition == nullptr) {
        return;
    }
    CEditLinkDefinitionDlg dialog(this);
    dialog.SetViewData(CEditLinkDefinitionDlg::kModeView, definition, m_pDocument);
    dialog.DoModal();
}

// Asks the cache again, as the other user may have let go since the dialog opened; the user then
// gets a message in place of the lock details. The dialog stays read-only even so, since
// m_bEditable is not worked out anew. A lock that was found also proves that m_pDocument is set.
void CLinkViewDlg::OnLockButton() {
    const CNBCache* cache = m_pDocument != nullptr ? m_pDocument->GetCache() : nullptr;
    const CRecordLock* lock = cache != nullptr && m_pLink != nullptr
                                  ? cache->IsLockedByOther(kItemKindLink, m_pLink->GetRecordID(),
                                                           m_pDocument->GetSessionID())
                                  : nullptr;
    if (lock == nullptr) {
        NBMessageBox(kNoLockInfo, kMbOk | kMbIconExclamation);
        return;
    }
    CLockedDlg dialog(m_pDocument, lock, m_pDocument->GetUserID(), this);
    NBRunModal(dialog);
}

// More than a test: it first copies the comment field into the link, so both the comparison and a
// save that follows see the typed text. The definition needs no such step, as OnDefinitionChanged
// has already stored it. A disabled field is skipped, which leaves a read-only link untouched.
bool CLinkViewDlg::IsLinkChanged() {
    if (m_pLink == nullptr) {
        return false;
    }
    if (m_pComment->isEnabled()) {
        m_pLink->SetComment(NBFromQString(m_pComment->text()).GetText());
    }
    // Compared where it lies: a large link is mostly its children.
    return !NBMembersMatch(*m_pLink, m_snapshot, m_compare);
}

// Only an editable, stored link in edit mode is unlocked. Add mode has no record to unlock, and a
// forced logoff skips the call.
void CLinkViewDlg::ReleaseLock() {
    // A link another user holds came without the lock: there is none to give.
    if (m_nMode == kLinkDlgEdit && m_bEditable && m_pDocument != nullptr && m_pLink != nullptr &&
        m_pLink->GetRecordID() != -1 && !NBIsLogoffForced()) {
        m_pDocument->UnlockItem(kItemKindLink, m_pLink->GetRecordID());
    }
}

void CLinkViewDlg::CloseWithoutSaving() {
    ReleaseLock();
    // Calls the base class directly, since this class's own reject would compare the link and ask
    // the question again.
    QDialog::reject();
}

// The dialog ends as accepted only after a save that succeeded; a read-only or unchanged link
// closes as rejected, so a caller can tell from the result whether anything was stored.
void CLinkViewDlg::accept() {
    if (m_nMode == kLinkDlgView || !m_bEditable || m_pLink == nullptr) {
        QDialog::reject();
        return;
    }
    // This also moves the comment into the link, so it has to run before SaveItem.
    if (!IsLinkChanged()) {
        CloseWithoutSaving();
        return;
    }
    // When the save fails nothing closes, and the user's edits remain in the dialog.
    if (m_pDocument != nullptr &&
        m_pDocument->SaveItem(kItemKindLink, m_pLink.get(), false, false, nullptr)) {
        QDialog::accept();
    }
}

void CLinkViewDlg::reject() {
    // A forced logoff must not wait for an answer, so it closes without the question and drops the
    // changes.
    if (m_nMode == kLinkDlgView || m_pLink == nullptr || NBIsLogoffForced()) {
        QDialog::reject();
        return;
    }
    if (!IsLinkChanged()) {
        CloseWithoutSaving();
        return;
    }
    const int32_t answer =
        NBMessageBox(kSaveQuestion, kMbYesNoCancel | kMbIconQuestion | kMbDefButton3);
    if (answer == kIdYes) {
        CNBString reason;
        // accept does not validate; it relies on the OK button being disabled for an invalid link.
        // This path does not go through that button, so the check is made here and its reason
        // shown.
        if (!ValidateLink(reason)) {
            NBMessageBox(reason, kMbOk | kMbIconExclamation);
            return;
        }
        // accept compares again, finds the same difference and saves. If that fails, the dialog
        // stays open.
        accept();
        return;
    }
    // Any answer other than Yes or No falls through, and the dialog stays open with its changes.
    if (answer == kIdNo) {
        CloseWithoutSaving();
    }
}
