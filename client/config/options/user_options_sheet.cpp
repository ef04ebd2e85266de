/*
 * Lets the logged-on user edit their own options in a sheet of four pages and saves the result.
 * DoModal copies the user record, checks for a lock held elsewhere and hands the copy to the pages
 * through SetUser, which must happen before they build their controls because they read the mode
 * then. The General page writes its controls into that copy, and the sheet compares the copy with
 * a snapshot taken in SetUser to decide whether there is anything to save. Under a foreign lock
 * the same sheet runs in view mode and writes nothing.
 */
#include "client/config/options/user_options_sheet.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include "client/config/config_session.h"
#include "client/shell/client_cache.h"
#include "client/shell/commands/dialog_entries.h"
#include "client/shell/db_doc.h"
#include "client/shell/locked_dlg.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/warn_static.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/message_box.h"
#include "client/widgets/template_placer.h"
#include "model/fields/field_security.h"
#include "model/items/record_lock.h"
#include "model/items/security.h"
#include "model/items/tracked_item.h"
#include "model/lookup/nb_lookup.h"
#include "model/options/db_options.h"
#include "model/users/display_settings.h"
#include "model/users/user.h"

namespace {

constexpr int32_t kUserGeneralTemplate = 1500;
constexpr int32_t kUserEmailTemplate = 1530;
// The pages share the sheet's size, in dialog units; the spelling pages
// keep theirs.
constexpr QSize kUserPageSize(300, 270);

// A missing document or missing security counts as a refusal, so the controls that ask here become
// read-only.
bool UserOptionsGrants(const CDBDoc* document, int32_t right) {
    const CSecurity* security = document != nullptr ? document->GetSecurity() : nullptr;
    return security != nullptr && security->IsCommandEnabled(right) != 0;
}

// The snapshot and the later comparison both go through this function, so only members that the
// user writes to the buffer can count as a change.
void UserOptionsWriteTo(const CUser& user, CNBReqBuffer& buffer) {
    user.WriteMembersToReqBuffer(buffer);
}

}  // namespace

// ---- General ------------------------------------------------------------------

CGeneralUserOptionsPage::CGeneralUserOptionsPage()
    : CNBConfigPage(kUserGeneralTemplate, "General", kUserPageSize, kHelpTopic) {}

// The settings stay owned by the user record, which must outlive the page's use of them. Null is
// allowed and turns the data exchange into a no-op.
void CGeneralUserOptionsPage::SetSettings(CDBDoc* document, CUserDisplaySettings* settings,
                                          int32_t mode) {
    SetConfigContext(document, mode);
    m_pSettings = settings;
}

// Only the hidden level counts; a state field that is merely read-only still offers the assignment
// choice. Without a document or security list nothing is hidden.
bool CGeneralUserOptionsPage::IsStateAssignmentHidden() const {
    const CDBDoc* document = GetDocument();
    const CFieldSecurityList* security =
        document != nullptr ? document->GetFieldSecurity() : nullptr;
    return security != nullptr &&
           security->GetAccessLevel(kStateFieldId, kFieldSecurityEdit) == kFieldAccessHidden;
}

// With a state label of "Status", "Display %STAT_LL% only (Open)" becomes "Display status only
// (Open)". The lower-case token is replaced here first, and the remaining tokens are left to
// NBConfigQText.
QString CGeneralUserOptionsPage::StateText(const char* text) const {
    // "%STAT_LL%" stands for the state field's label in lower case here.
    CNBString label = NBConfigText(GetDocument(), "%STAT_L%");
    label.MakeLower();
    CNBString expanded(text);
    expanded.Replace("%STAT_LL%", label.GetText());
    return NBConfigQText(GetDocument(), expanded.GetText());
}

void CGeneralUserOptionsPage::OnInitDialog() {
    CNBTemplatePlacer t(*this);
    const auto frame = [&](const char* title, QRect rect) {
        t.Place(new QGroupBox(StateText(title), this), 0, rect);
    };
    // The label is placed empty and filled afterwards so that its words go through StateText,
    // which also handles the lower-case token.
    const auto text = [&](const char* words, QRect rect) {
        QLabel* label = t.Label(0, "", rect);
        label->setText(StateText(words));
        label->setWordWrap(true);
    };
    const auto radio = [&](int32_t id, const char* label, QRect rect) {
        return t.Place(new QRadioButton(StateText(label), this), id, rect);
    };
    const auto check = [&](int32_t id, const char* label, QRect rect) {
        QCheckBox* box = t.Check(id, "", rect);
        box->setText(StateText(label));
        return box;
    };

    frame("Notification Options", QRect(7, 7, 286, 48));
    text(
        "The following options control how you are notified of %DFLS_L% assignments when "
        "Nimbra Pro is hidden or in the background:",
        QRect(14, 18, 272, 18));
    m_pPlaySound = check(kIdPlaySound, "Play a sound", QRect(14, 39, 110, 10));
    m_pShowDialog = check(kIdShowDialog, "Display a dialog box", QRect(130, 39, 140, 10));

    frame("Double-clicking on items...", QRect(7, 58, 120, 40));
    // All radio buttons on this page share one parent, and the frames are only siblings drawn
    // around them. Without a button group for each question, Qt would treat them as one exclusive
    // set, and a choice in one frame would clear the others.
    auto* clicks = new QButtonGroup(this);
    m_pOpensEdit = radio(kIdOpensEdit, "Opens edit dialog box", QRect(14, 70, 108, 10));
    m_pOpensView = radio(kIdOpensView, "Opens view dialog box", QRect(14, 83, 108, 10));
    clicks->addButton(m_pOpensEdit);
    clicks->addButton(m_pOpensView);

    frame("Display names as...", QRect(133, 58, 160, 40));
    auto* names = new QButtonGroup(this);
    // The array index is the stored name order: 1 is last name first, and 0 is first name first.
    m_pNameOrder[0] =
        radio(kIdFirstNameFirst, "First name first (Anna Berg)", QRect(140, 70, 148, 10));
    m_pNameOrder[1] =
        radio(kIdLastNameFirst, "Last name first (Berg, Anna)", QRect(140, 83, 148, 10));
    names->addButton(m_pNameOrder[0]);
    names->addButton(m_pNameOrder[1]);

    frame("%STAT_L% Options", QRect(7, 101, 286, 58));
    text(
        "The following option controls whether the assignment information is displayed in the "
        "%STAT_LL% field:",
        QRect(14, 112, 272, 18));
    auto* state = new QButtonGroup(this);
    m_pStateOption[0] =
        radio(kIdStateOnly, "Display %STAT_LL% only (Open)", QRect(14, 132, 272, 10));
    m_pStateOption[1] =
        radio(kIdStateAndAssignment, "Display %STAT_LL% and assignment (Open (Anna Berg))",
              QRect(14, 145, 272, 10));
    state->addButton(m_pStateOption[0]);
    state->addButton(m_pStateOption[1]);

    frame("Display Options", QRect(7, 162, 286, 38));
    m_pGreyClosed = check(kIdGreyClosed, "Grey out closed %DFLP_L%", QRect(14, 173, 272, 10));
    m_pWarnRelations =
        check(kIdWarnRelations, "Warn me when values are changed due to field relationship rules",
              QRect(14, 186, 272, 10));

    frame("Adding Multiple %DFUP_L%", QRect(7, 203, 286, 62));
    text("After adding a %DFLS_L%, take the following action on the Add %DFUS_L% window:",
         QRect(14, 214, 272, 10));
    auto* afterAdd = new QButtonGroup(this);
    // The position in this array is the value saved as the after-add setting, 0 to 2. Reordering
    // the buttons would change the meaning of settings already stored.
    m_pAfterAdd[0] = radio(kIdAfterAddDefaults, "Set all fields to their default values",
                           QRect(14, 226, 272, 10));
    m_pAfterAdd[1] = radio(kIdAfterAddKeepPopups,
                           "Retain pop-up menu values but set other fields to their default values",
                           QRect(14, 239, 272, 10));
    m_pAfterAdd[2] =
        radio(kIdAfterAddClose, "Close the Add %DFUS_L% window", QRect(14, 252, 272, 10));
    for (QRadioButton* button : m_pAfterAdd) {
        afterAdd->addButton(button);
    }

    // Editing needs both edit mode and the right to change general options; either one missing
    // makes the page read-only.
    const bool editable =
        IsEditMode() && UserOptionsGrants(GetDocument(), kUserOptionsGeneralRight);
    if (!editable) {
        for (QWidget* child : findChildren<QWidget*>()) {
            // Check boxes and radio buttons are the abstract buttons here, so labels and frames
            // keep their normal look while the choices are greyed.
            if (qobject_cast<QAbstractButton*>(child) != nullptr) {
                child->setEnabled(false);
            }
        }
    }
    // This applies in edit mode too. The first radio stays available, and loading selects it
    // whenever the assignment is hidden.
    if (IsStateAssignmentHidden()) {
        m_pStateOption[1]->setEnabled(false);
    }
}

// False loads the controls from the settings and true writes them back. Loading works in either
// mode, while writing is skipped in view mode.
void CGeneralUserOptionsPage::DoDataExchange(bool saveAndValidate) {
    if (m_pSettings == nullptr) {
        return;
    }
    const bool hidden = IsStateAssignmentHidden();
    if (!saveAndValidate) {
        m_pPlaySound->setChecked(m_pSettings->GetPlaySound());
        m_pShowDialog->setChecked(m_pSettings->GetShowDialog());
        (m_pSettings->GetDoubleClickEdits() ? m_pOpensEdit : m_pOpensView)->setChecked(true);
        m_pNameOrder[m_pSettings->GetNameOrder() == 1 ? 1 : 0]->setChecked(true);
        m_pStateOption[!hidden && m_pSettings->GetAssignmentInStatus() ? 1 : 0]->setChecked(true);
        m_pGreyClosed->setChecked(m_pSettings->GetGreyClosed());
        m_pWarnRelations->setChecked(m_pSettings->GetWarnFieldRelation());
        const int16_t afterAdd = m_pSettings->GetAfterAdd();
        // A stored value outside 0 to 2, such as 7, shows as the first choice, which keeps the
        // array index in range.
        m_pAfterAdd[afterAdd >= 0 && afterAdd <= 2 ? afterAdd : 0]->setChecked(true);
        return;
    }
    if (!IsEditMode()) {
        return;
    }
    m_pSettings->SetPlaySound(m_pPlaySound->isChecked());
    m_pSettings->SetShowDialog(m_pShowDialog->isChecked());
    m_pSettings->SetDoubleClickEdits(m_pOpensEdit->isChecked());
    // A radio the person left as loaded keeps the stored value, known or not.
    if (m_pNameOrder[1]->isChecked() != (m_pSettings->GetNameOrder() == 1)) {
        // A stored 5 loads as first name first and survives while that radio stays selected;
        // picking last name first replaces it with 1.
        m_pSettings->SetNameOrder(m_pNameOrder[1]->isChecked() ? 1 : 0);
    }
    // A hidden assignment is stored as false, matching the radio that loading selects in that
    // case.
    m_pSettings->SetAssignmentInStatus(!hidden && m_pStateOption[1]->isChecked());
    m_pSettings->SetGreyClosed(m_pGreyClosed->isChecked());
    m_pSettings->SetWarnFieldRelation(m_pWarnRelations->isChecked());
    const int16_t stored = m_pSettings->GetAfterAdd();
    // Works out again which radio loading selected, so that an untouched choice can be told from a
    // new one. A stored 7 gives 0 here: leaving radio 0 checked keeps the 7, while choosing radio
    // 2 stores 2.
    const int16_t loaded = stored >= 0 && stored <= 2 ? stored : 0;
    for (int16_t i = 0; i < 3; ++i) {
        if (m_pAfterAdd[i]->isChecked() && i != loaded) {
            m_pSettings->SetAfterAdd(i);
        }
    }
}

// ---- Email --------------------------------------------------------------------

CUserOptionsEmailPage::CUserOptionsEmailPage()
    : CNBConfigPage(kUserEmailTemplate, "Email", kUserPageSize, kHelpTopic) {}

void CUserOptionsEmailPage::SetUser(CDBDoc* document, CUser* user, int32_t mode) {
    SetConfigContext(document, mode);
    m_pUser = user;
}

// Someone without the notification right gets the selector in view mode even when the rest of the
// sheet can be edited.
int32_t CUserOptionsEmailPage::GetSelectorMode() const {
    return !IsEditMode() || !UserOptionsGrants(GetDocument(), kUserOptionsNotifyRight)
               ? kConfigModeView
               : GetMode();
}

void CUserOptionsEmailPage::OnInitDialog() {
    CNBTemplatePlacer t(*this);
    auto* placeholder = t.Place(new QWidget(this), kIdPlaceholder, QRect(7, 7, 286, 232));
    // The warning label is made before the early return below, so OnSetActive can fill it even
    // when no selector can be built.
    m_pMailWarning = t.Place(new CNBWarnStatic(this), kIdMailWarning, QRect(7, 244, 286, 18));
    m_pMailWarning->setWordWrap(true);
    // Plain text keeps Qt from reading characters such as "<" in the reason as markup.
    m_pMailWarning->setTextFormat(Qt::PlainText);
    CDBDoc* document = GetDocument();
    const auto& creator = NBGetDialogEntries().m_ruleEventSelector;
    if (document == nullptr || m_pUser == nullptr || !creator) {
        return;
    }
    // The trigger selection of the user's own rules, made by the rules
    // library over the placeholder.
    m_pSelector = creator(*document, placeholder, m_pUser->GetNotifyRules(), m_pUser->GetRecordID(),
                          m_pUser->GetGroupId(), static_cast<int16_t>(GetSelectorMode()));
    // The creator may return null, which leaves the placeholder empty. Qt keeps a child hidden if
    // it is added to a parent already on screen, hence the explicit show.
    if (m_pSelector != nullptr) {
        m_pSelector->show();
    }
}

// The reason is worked out again at each activation rather than once at creation. The label is
// null until the page has been built.
void CUserOptionsEmailPage::OnSetActive() {
    if (m_pMailWarning == nullptr) {
        return;
    }
    CNBString reason;
    const CDBDoc* document = GetDocument();
    const CNBLookup* lookup = document != nullptr ? document->GetLookup() : nullptr;
    if (lookup != nullptr && m_pUser != nullptr) {
        const CNBDbOptions* options = document->GetProjectOptions();
        // Missing project options count as mail being switched off.
        const bool sendsMail = options != nullptr && options->GetFlag(kOptMailEnabled);
        lookup->GetCannotMailReason(m_pUser, true, sendsMail, reason);
    }
    // Without a lookup or user the reason is still empty, which clears any earlier warning.
    m_pMailWarning->setText(NBToQString(reason));
}

// ---- the sheet ----------------------------------------------------------------

CUserOptionsSheet::CUserOptionsSheet(CDBDoc* document, QWidget* parent)
    : CNBConfigSheet(kCaption, parent), m_pDocument(document) {
    AddPage(&m_generalPage);
    AddPage(&m_emailPage);
    AddPage(&m_dictionaryPage);
    AddPage(&m_spellCheckPage);
    SetShowHelp(true);
    SetHelpTopic(kHelpTopic);
}

CUserOptionsSheet::~CUserOptionsSheet() = default;

void CUserOptionsSheet::SetUser(CUser* user, int32_t mode) {
    m_pUser = user;
    // Any mode other than view is treated as edit.
    m_nMode = mode == kConfigModeView ? kConfigModeView : kConfigModeEdit;
    if (m_nMode == kConfigModeEdit && user != nullptr) {
        // Taken before the pages receive the user, so it holds the state before any edit. View
        // mode needs no snapshot because IsChanged answers false there.
        NBTakeConfigSnapshot(m_snapshot, [&](CNBReqBuffer& b) { UserOptionsWriteTo(*user, b); });
    }
    m_generalPage.SetSettings(m_pDocument, user != nullptr ? &user->GetDisplaySettings() : nullptr,
                              m_nMode);
    m_emailPage.SetUser(m_pDocument, user, m_nMode);
    m_dictionaryPage.SetUser(m_pDocument, user, m_nMode);
    m_spellCheckPage.SetUser(m_pDocument, user, m_nMode);
}

// Sees only what has reached the user record. Input still sitting in a page's controls must be
// exchanged first, as OnCancel does.
bool CUserOptionsSheet::IsChanged() const {
    return m_nMode == kConfigModeEdit && m_pUser != nullptr &&
           NBConfigDiffers(m_snapshot, [&](CNBReqBuffer& b) { UserOptionsWriteTo(*m_pUser, b); });
}

// Returns kConfigNotShown when there is no document or no user record, and otherwise the result of
// the sheet itself.
int32_t CUserOptionsSheet::DoModal() {
    if (m_pDocument == nullptr) {
        return kConfigNotShown;
    }
    const int32_t userId = m_pDocument->GetUserID();
    const auto* fetched = dynamic_cast<const CUser*>(
        m_pDocument->GetItem(kItemKindUser, userId, kItemModeEdit, nullptr));
    if (fetched != nullptr) {
        // The pages edit this copy, so cancelling leaves the fetched record as it was.
        m_pOwnedUser = fetched->CreateCopy();
    }
    if (m_pOwnedUser == nullptr) {
        NBMessageBox(kNoUserText, kMbOk | kMbIconExclamation);
        return kConfigNotShown;
    }
    // Another session's lock: the fetch handed the record without it.
    const CNBCache* cache = m_pDocument->GetCache();
    const CRecordLock* lock =
        cache != nullptr ? cache->FindRecordLock(kItemKindUser, userId) : nullptr;
    // A lock counts as foreign unless both user and session match. If user 7 holds it from session
    // 3 and runs this in session 4, the sheet is locked even though the user is the same.
    const bool locked = lock != nullptr && !(lock->GetUserId() == userId &&
                                             lock->GetSessionId() == m_pDocument->GetSessionID());
    // Stays null when the record is locked, so the code after the sheet closes must return before
    // using it in that case.
    std::unique_ptr<CNBConfigSession> session;
    if (locked) {
        CLockedDlg dialog(m_pDocument, lock, userId, parentWidget());
        NBRunModal(dialog);
    } else {
        session = std::make_unique<CNBConfigSession>(*m_pDocument, kItemKindUser, userId);
    }
    SetUser(m_pOwnedUser.get(), locked ? kConfigModeView : kConfigModeEdit);

    // The sheet may be deleted while its modal loop runs. The guarded pointer then turns null, and
    // no member may be touched after that.
    QPointer<CUserOptionsSheet> self(this);
    const int32_t result = CNBConfigSheet::DoModal();
    if (self == nullptr || locked) {
        return result;
    }
    // Closing with OK and no changes sends nothing to be saved.
    if (result == kIdOk && IsChanged()) {
        CDBDoc& document = *m_pDocument;
        CUser& user = *m_pOwnedUser;
        if (session->Save(
                [&] { return document.SaveItem(kItemKindUser, &user, false, true, nullptr); })) {
            // The running program takes over the new display settings only after the save
            // succeeded, so it does not show settings that were not stored.
            document.ApplyUserDisplaySettings(user.GetDisplaySettings());
            if (user.IsLexiconChanged()) {
                document.ApplyUserLexiconSettings(user.GetLexiconInfo());
            }
        }
    }
    // This is how the sheet was closed, not whether a save took place: kIdOk also comes back when
    // nothing had changed.
    return result;
}

void CUserOptionsSheet::OnInitDialog() {
    GetCancelButton()->setText(QStringLiteral("Cancel"));
    GetHelpButton()->setText(QStringLiteral("Help"));
    if (m_nMode == kConfigModeView) {
        GetOkButton()->setEnabled(false);
        NBShowConfigViewButtons(GetOkButton(), GetCancelButton());
    }
}

// View mode closes at once, as there is nothing to lose. In edit mode, unsaved changes bring up a
// question first.
void CUserOptionsSheet::OnCancel() {
    if (m_nMode == kConfigModeView) {
        CNBConfigSheet::OnCancel();
        return;
    }
    // Brings the visible page's input into the user record so that IsChanged can see it. A page
    // that was not created has no controls to read.
    if (CNBPropertyPage* active = GetActivePage(); active != nullptr && active->IsCreated()) {
        active->DoDataExchange(true);
    }
    if (!IsChanged()) {
        CNBConfigSheet::OnCancel();
        return;
    }
    switch (NBAskSaveConfigChanges()) {
        case kIdYes:
            // Ends the sheet as if OK had been pressed, so DoModal goes on to its save step.
            done(kIdOk);
            break;
        case kIdNo:
            CNBConfigSheet::OnCancel();
            break;
        // Any other answer leaves the sheet open with the edits intact.
        default:
            break;
    }
}
