/*
 * Runs the options dialog over a single CNBDbOptions that the pages edit in place. DoModal fetches
 * it, SetOptions hands it to the pages and takes the byte snapshot, and the base sheet then runs.
 * Both OnCancel and the save step decide through IsChanged, which writes the options again and
 * compares them with that snapshot, so SetOptions has to come before any page can write. OK closes
 * the sheet only when ValidateOptions passes.
 */
#include "client/config/options/db_options_sheet.h"

#include <QPointer>
#include <QPushButton>

#include "client/config/config_session.h"
#include "client/shell/config_edit_support.h"
#include "client/shell/db_doc.h"
#include "client/widgets/message_box.h"
#include "model/items/record_lock.h"
#include "model/lookup/nb_lookup.h"
#include "model/mail/email_template.h"
#include "model/options/db_options.h"

namespace {

// Used for the snapshot and for the comparison alike, so the two byte runs can differ only where
// the options do.
void DbOptionsWriteTo(const CNBDbOptions& options, CNBReqBuffer& buffer) {
    options.WriteMembersToReqBuffer(buffer);
}

}  // namespace

CDBOptionsSheet::CDBOptionsSheet(CDBDoc* document, QWidget* parent)
    : CNBConfigSheet(kCaption, parent), m_pDocument(document) {
    for (CDBOptionsPage* page : PagesInTabOrder()) {
        AddPage(page);
    }
    // Added apart from the loop because this page gets its options through a call of its own,
    // SetProjectOptions.
    AddPage(&m_dictionaryPage);
    SetShowHelp(true);
    SetHelpTopic(kHelpTopic);
}

CDBOptionsSheet::~CDBOptionsSheet() = default;

std::vector<CDBOptionsPage*> CDBOptionsSheet::PagesInTabOrder() {
    // General, the plural issue label, Send Mail, Relationships, Import
    // Mail, Fenlark, Postrill, Reports, Compliance.
    return {&m_projInfoPage, &m_defectsPage,   &m_emailPage,   &m_workflowPage,  &m_importMailPage,
            &m_fenlarkPage,  &m_reportBugPage, &m_reportsPage, &m_compliancePage};
}

void CDBOptionsSheet::SetOptions(CNBDbOptions* options, bool relationalDatabase, int32_t mode) {
    m_pOptions = options;
    m_bRelationalDatabase = relationalDatabase;
    // Anything but view mode counts as edit mode.
    m_nMode = mode == kConfigModeView ? kConfigModeView : kConfigModeEdit;
    // Taken before the pages receive the options, so whatever a page writes later counts as a
    // change.
    if (m_nMode == kConfigModeEdit && options != nullptr) {
        NBTakeConfigSnapshot(m_snapshot, [&](CNBReqBuffer& b) { DbOptionsWriteTo(*options, b); });
    }
    CNBLookup* lookup = m_pDocument != nullptr ? m_pDocument->GetLookup() : nullptr;
    for (CDBOptionsPage* page : PagesInTabOrder()) {
        page->SetOptions(options, lookup, m_pDocument, m_nMode);
    }
    m_dictionaryPage.SetProjectOptions(m_pDocument, options, m_nMode);
    m_projInfoPage.SetRelationalDatabase(relationalDatabase);
    m_compliancePage.SetRelationalDatabase(relationalDatabase);
}

// Sees only what the pages have written back; input on the active page counts after its
// DoDataExchange.
bool CDBOptionsSheet::IsChanged() const {
    return m_nMode == kConfigModeEdit && m_pOptions != nullptr &&
           NBConfigDiffers(m_snapshot, [&](CNBReqBuffer& b) { DbOptionsWriteTo(*m_pOptions, b); });
}

int32_t CDBOptionsSheet::DoModal() {
    if (m_pDocument == nullptr || m_pDocument->GetLookup() == nullptr) {
        return kConfigNotShown;
    }
    std::unique_ptr<CRecordLock> lock;
    bool relational = false;
    // A lock that comes back filled belongs to another user; an empty one means this run now holds
    // the lock.
    m_pOwnedOptions = m_pDocument->GetProjectOptions(1, &lock, &relational);
    if (m_pOwnedOptions == nullptr) {
        NBMessageBox(kNoOptionsText, kMbOk | kMbIconExclamation);
        return kConfigNotShown;
    }
    // Read before the move below empties the pointer.
    const bool locked = lock != nullptr;
    if (locked) {
        NBShowConfigLock(*m_pDocument, std::move(lock));
    }
    // Only a run that holds the lock gives it back: by the save, or by the
    // unlock when the guard goes.
    std::unique_ptr<CNBConfigSession> session;
    if (!locked) {
        session = std::make_unique<CNBConfigSession>(*m_pDocument, kLockKind, 0);
    }
    SetOptions(m_pOwnedOptions.get(), relational, locked ? kConfigModeView : kConfigModeEdit);

    // The sheet can be destroyed while its event loop runs. After that no member may be touched,
    // and only locals are used to return.
    QPointer<CDBOptionsSheet> self(this);
    const int32_t result = CNBConfigSheet::DoModal();
    if (self == nullptr || locked) {
        return result;
    }
    if (result == kIdOk && IsChanged()) {
        // A refused save leaves the options locked on the server.
        session->Save([&] { return m_pDocument->SaveProjectOptions(*m_pOptions, true); }, true);
    }
    return result;
}

void CDBOptionsSheet::OnInitDialog() {
    GetCancelButton()->setText(QStringLiteral("Cancel"));
    GetHelpButton()->setText(QStringLiteral("Help"));
    for (int32_t i = 0; i < GetPageCount(); ++i) {
        CNBPropertyPage* page = GetPage(i);
        page->SetCaption(NBConfigText(m_pDocument, page->GetCaption().GetText()).GetText());
    }
    if (m_nMode == kConfigModeView) {
        GetOkButton()->setEnabled(false);
        NBShowConfigViewButtons(GetOkButton(), GetCancelButton());
    }
}

bool CDBOptionsSheet::ValidateOptions() {
    if (m_pOptions == nullptr) {
        return true;
    }
    const CNBLookup* lookup = m_pDocument != nullptr ? m_pDocument->GetLookup() : nullptr;
    CNBString problems;
    // Without a document or lookup the check runs with no templates.
    if (m_pOptions->Validate(problems, lookup != nullptr ? lookup->GetEmailTemplates() : nullptr)) {
        return true;
    }
    NBMessageBox(problems.GetText(), kMbOk);
    return false;
}

void CDBOptionsSheet::OnOK() {
    // The active page has written its values; the others did when left.
    if (ValidateOptions()) {
        CNBConfigSheet::OnOK();
    }
}

void CDBOptionsSheet::OnCancel() {
    if (m_nMode == kConfigModeView) {
        CNBConfigSheet::OnCancel();
        return;
    }
    // Only the active page can still hold input that is not in the options; without this step
    // IsChanged would miss it.
    if (CNBPropertyPage* active = GetActivePage(); active != nullptr && active->IsCreated()) {
        active->DoDataExchange(true);
    }
    if (!IsChanged()) {
        CNBConfigSheet::OnCancel();
        return;
    }
    switch (NBAskSaveConfigChanges()) {
        case kIdYes:
            // OK with all its checks: the active page's, then the options'.
            PressOk();
            break;
        case kIdNo:
            CNBConfigSheet::OnCancel();
            break;
        // Any other answer leaves the sheet open with its input.
        default:
            break;
    }
}
