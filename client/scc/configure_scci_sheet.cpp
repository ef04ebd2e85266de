/*
 * Runs the source-control settings dialog on a working copy of the document's configuration.
 * BuildPages makes the copy, asks for the project data and its lock, and ends in
 * OnProviderChanged, which creates the sheet's controller and adds or removes pages by rights,
 * lock and provider. Pages and controller hold plain pointers to the copy, so they must be
 * detached or re-pointed when it is replaced or freed. OnOK writes the pages back, saves and moves
 * the copy into the document's controller; reject offers to save and otherwise restores the
 * document's configuration. Both close through Finish.
 */
#include "client/scc/configure_scci_sheet.h"

#include <QPushButton>

#include "client/config/config_session.h"
#include "client/scc/configure_scci_checkin_page.h"
#include "client/scc/configure_scci_local_page.h"
#include "client/scc/configure_scci_options_page.h"
#include "client/scc/configure_scci_paths_page.h"
#include "client/scc/configure_scci_user_page.h"
#include "client/scc/scc_configuration.h"
#include "client/scc/scc_controller_base.h"
#include "client/scc/scc_factory.h"
#include "client/shell/base/app_base.h"
#include "client/shell/base/wait_cursor.h"
#include "client/shell/db_doc.h"
#include "client/widgets/message_box.h"
#include "model/items/record_lock.h"
#include "model/items/security.h"
#include "model/users/display_settings.h"

CConfigureSCCISheet::CConfigureSCCISheet(CDBDoc* document, QWidget* parent)
    : CNBPropertySheet(kCaption, parent), m_pDocument(document) {
    SetShowHelp(true);
    SetHelpTopic(kHelpTopic);
}

CConfigureSCCISheet::~CConfigureSCCISheet() {
    // The tabs let the pages go before the pages die.
    DeletePages();
    m_pController.reset();
}

bool CConfigureSCCISheet::HasRight(int32_t right) const {
    const CSecurity* security = m_pDocument != nullptr ? m_pDocument->GetSecurity() : nullptr;
    return security != nullptr && security->IsCommandEnabled(right) != 0;
}

bool CConfigureSCCISheet::HoldsEditLock() const {
    return m_pSession != nullptr && !m_pSession->IsEnded();
}

void CConfigureSCCISheet::AddPageOf(CConfigureSCCIPageBase* page) {
    page->SetConfiguration(m_pConfiguration.get());
    AddPage(page);
}

void CConfigureSCCISheet::RemovePageOf(CConfigureSCCIPageBase* page) {
    RemovePage(page);
}

void CConfigureSCCISheet::DeletePages() {
    for (CConfigureSCCIPageBase* page : std::initializer_list<CConfigureSCCIPageBase*>{
             m_pCheckinPage.get(), m_pPathsPage.get(), m_pTemplatePage.get(), m_pUserPage.get(),
             m_pLocalPage.get()}) {
        if (page != nullptr) {
            RemovePageOf(page);
        }
    }
    m_pCheckinPage.reset();
    m_pPathsPage.reset();
    m_pTemplatePage.reset();
    m_pUserPage.reset();
    m_pLocalPage.reset();
}

// Needs no lock, because SaveConfiguration can send the user's login without it.
bool CConfigureSCCISheet::UserPageWanted() const {
    return HasRight(kSCCIRightOwnSettings) && m_pConfiguration != nullptr &&
           m_pConfiguration->GetProviderKind() != kSCCProviderNone;
}

// The right alone is not enough: without the lock SaveConfiguration does not send the project
// part.
bool CConfigureSCCISheet::ProjectPagesWanted() const {
    return HasRight(kSCCIRightConfigure) && HoldsEditLock();
}

// Acts only when the page's presence differs from what is wanted, so a page that stays keeps its
// controls and edits. On removal, release empties the pointer at once, while Qt deletes the page
// later from the event loop.
template <class TPage>
void CConfigureSCCISheet::KeepPage(std::unique_ptr<TPage>& page, bool wanted) {
    if (wanted && page == nullptr) {
        page = std::make_unique<TPage>();
        AddPageOf(page.get());
    } else if (!wanted && page != nullptr) {
        RemovePageOf(page.get());
        // A page may be removed from within its own handler.
        page.release()->deleteLater();
    }
}

// Callers first remove the other four pages, because those would keep pointers to the
// configuration replaced here; the local page is remade below.
void CConfigureSCCISheet::BuildWorkingConfiguration() {
    m_bHasSnapshot = false;
    m_snapshot.Reset();
    CSCCIControllerBase* controller =
        m_pDocument != nullptr ? m_pDocument->GetSCCController() : nullptr;
    CSCCIConfiguration* current =
        controller != nullptr ? controller->GetConfigurationController() : nullptr;
    if (current != nullptr) {
        current->SetDocument(m_pDocument);
        current->Reload(true);
        // The baseline for two later uses: HasChanges compares against it, and reject reads it
        // back into the document's configuration.
        current->WriteToBuffer(m_snapshot);
        m_bHasSnapshot = true;
        m_pConfiguration = std::make_unique<CSCCIConfiguration>(*current);
    } else {
        m_pConfiguration = std::make_unique<CSCCIConfiguration>();
        m_pConfiguration->SetDocument(m_pDocument);
    }
    if (m_pLocalPage != nullptr) {
        RemovePageOf(m_pLocalPage.get());
        m_pLocalPage.release()->deleteLater();
    }
    m_pLocalPage = std::make_unique<CConfigureSCCILocalPage>();
    AddPageOf(m_pLocalPage.get());
}

void CConfigureSCCISheet::AskForProjectData() {
    bool fetched = false;
    if (m_pDocument == nullptr) {
        return;
    }
    if (HoldsEditLock()) {
        // Already ours: a second session would give it back when it ends.
        fetched = true;
    } else if (HasRight(kSCCIRightConfigure)) {
        std::unique_ptr<CRecordLock> other;
        fetched = m_pDocument->GetSCCIConfiguration(true, &other);
        // If the data came but another lock was reported, no session starts; HoldsEditLock stays
        // false and the project pages are left out.
        if (fetched && other == nullptr) {
            m_pSession =
                std::make_unique<CNBConfigSession>(*m_pDocument, kSCCILockKind, kSCCILockRecord);
        }
    } else {
        // The server refuses the lock without the right: only the data.
        m_pDocument->GetSCCIConfiguration(false, nullptr);
    }
    // The copy was made before the project data was asked for, so it has to pick that data up now.
    if (m_pConfiguration != nullptr) {
        m_pConfiguration->Reload(true);
    }
    if (fetched) {
        KeepPage(m_pTemplatePage, ProjectPagesWanted() && m_pConfiguration != nullptr &&
                                      m_pConfiguration->GetProviderKind() != kSCCProviderNone);
    }
}

// The order matters: pages go before the configuration they point to is replaced, and
// OnProviderChanged comes last because it depends on both the provider kind and the lock. Its last
// argument is false, since a rebuild would repeat the two steps just done.
void CConfigureSCCISheet::BuildPages() {
    CNBWaitCursor wait;
    DeletePages();
    BuildWorkingConfiguration();
    KeepPage(m_pUserPage, UserPageWanted());
    AskForProjectData();
    OnProviderChanged(m_pConfiguration->GetProviderKind(), false, false);
    m_bBuilt = true;
}

int32_t CConfigureSCCISheet::DoModal() {
    if (!m_bBuilt) {
        BuildPages();
    }
    return CNBPropertySheet::DoModal();
}

// With no provider, the pages other than the local one are removed. With a controller, it is
// attached to the copy and pages are added or removed to suit. A kind other than none for which no
// controller could be made leaves the pages as they are and the sheet without a controller.
void CConfigureSCCISheet::OnProviderChanged(int32_t kind, bool disableCancel, bool rebuildIfNone) {
    CNBWaitCursor wait;
    m_pController = NBMakeSCCController(kind);
    if (m_pController == nullptr && kind == kSCCProviderNone) {
        if (m_pTemplatePage != nullptr && m_pConfiguration != nullptr) {
            m_pConfiguration->ClearCheckinTemplate();
        }
        KeepPage(m_pTemplatePage, false);
        KeepPage(m_pPathsPage, false);
        KeepPage(m_pCheckinPage, false);
        KeepPage(m_pUserPage, false);
        if (rebuildIfNone) {
            BuildWorkingConfiguration();
            AskForProjectData();
        }
    } else if (m_pController != nullptr) {
        m_pController->SetConfigurationController(m_pConfiguration.get(), false);
        if (m_pUserPage == nullptr) {
            KeepPage(m_pUserPage, UserPageWanted());
        }
        if (HasRight(kSCCIRightConfigure)) {
            const bool project = ProjectPagesWanted();
            const bool withProvider = m_pConfiguration != nullptr &&
                                      m_pConfiguration->GetProviderKind() != kSCCProviderNone;
            if (m_pTemplatePage != nullptr && !(project && withProvider) &&
                m_pConfiguration != nullptr) {
                m_pConfiguration->ClearCheckinTemplate();
            }
            KeepPage(m_pTemplatePage, project && withProvider);
            KeepPage(m_pPathsPage, project);
            KeepPage(m_pCheckinPage, project);
        }
        if (m_pPathsPage != nullptr) {
            // The next OnSetActive of that page then reloads the tree through the new controller.
            m_pPathsPage->ForgetFill();
        }
        m_bProviderChanged = true;
        // Pages that stayed get the pointer again here; AddPageOf sets it only for new ones.
        for (CConfigureSCCIPageBase* page : std::initializer_list<CConfigureSCCIPageBase*>{
                 m_pLocalPage.get(), m_pUserPage.get(), m_pTemplatePage.get(), m_pPathsPage.get(),
                 m_pCheckinPage.get()}) {
            if (page != nullptr) {
                page->SetConfiguration(m_pConfiguration.get());
            }
        }
        // The visible tab does not change, so the page is activated by hand to show the new
        // provider. A page without controls has nothing to refresh yet.
        if (auto* active = dynamic_cast<CConfigureSCCIPageBase*>(GetActivePage());
            active != nullptr && active->IsCreated()) {
            active->OnSetActive();
        }
    }
    if (disableCancel) {
        GetCancelButton()->setEnabled(false);
    }
}

// Every borrowed pointer is cleared before the configuration is deleted. Afterwards HasChanges and
// SaveConfiguration return false, and OnOK creates no controller for the document.
void CConfigureSCCISheet::ForgetConfiguration() {
    for (CConfigureSCCIPageBase* page : std::initializer_list<CConfigureSCCIPageBase*>{
             m_pLocalPage.get(), m_pUserPage.get(), m_pTemplatePage.get(), m_pPathsPage.get(),
             m_pCheckinPage.get()}) {
        if (page != nullptr) {
            page->SetConfiguration(nullptr);
        }
    }
    if (m_pController != nullptr) {
        m_pController->SetConfigurationController(nullptr, false);
    }
    m_pConfiguration.reset();
}

void CConfigureSCCISheet::SaveEveryPage() {
    CNBWaitCursor wait;
    for (CConfigureSCCIPageBase* page : std::initializer_list<CConfigureSCCIPageBase*>{
             m_pLocalPage.get(), m_pUserPage.get(), m_pTemplatePage.get(), m_pPathsPage.get(),
             m_pCheckinPage.get()}) {
        // A page that was not created has no controls to read, so its part of the configuration
        // stays as loaded.
        if (page != nullptr && page->IsCreated()) {
            page->SaveToConfiguration();
        }
    }
}

// Compares the serialized forms, so changing a value and changing it back counts as no change.
// Without a snapshot any configuration counts as changed: for a document without a controller, OK
// passes false and saves, while Cancel passes true and closes without asking.
bool CConfigureSCCISheet::HasChanges(bool noneWithoutDocumentController) const {
    if (noneWithoutDocumentController &&
        (m_pDocument == nullptr || m_pDocument->GetSCCController() == nullptr)) {
        return false;
    }
    if (m_pConfiguration == nullptr) {
        return false;
    }
    CNBReqBuffer now;
    m_pConfiguration->WriteToBuffer(now);
    return !m_bHasSnapshot || !now.IsEqual(m_snapshot);
}

bool CConfigureSCCISheet::SaveConfiguration() {
    if (m_pConfiguration == nullptr) {
        return false;
    }
    if (!HoldsEditLock()) {
        // Without the lock the project part is not ours to send: only the
        // user's own login, with the user's display settings.
        return m_pConfiguration->Save(false);
    }
    // A refused save leaves the lock with us: the guard gives it back.
    return m_pSession->Save([&] { return m_pConfiguration->Save(true); }, true);
}

// OnOK calls this after saving too, because a refused save still holds the lock.
void CConfigureSCCISheet::ReleaseLock() {
    if (m_pSession != nullptr) {
        m_pSession->Unlock();
    }
}

void CConfigureSCCISheet::RefreshDocumentTabs() {
    if (m_pDocument != nullptr) {
        m_pDocument->RefreshSourceCodeTabs();
    }
}

// The controller goes before the configuration it borrows, and done comes last because it closes
// the dialog.
void CConfigureSCCISheet::Finish(int32_t code) {
    m_pController.reset();
    ForgetConfiguration();
    done(code);
}

void CConfigureSCCISheet::OnOK() {
    SaveEveryPage();
    const bool changes = HasChanges(false);
    if (changes) {
        NBSetSCCProviderReachable(true);
        SaveConfiguration();
    }
    ReleaseLock();
    if (m_pDocument != nullptr && m_pConfiguration != nullptr) {
        m_pDocument->CreateSCCController(m_pConfiguration->GetProviderKind());
        m_pConfiguration->Reload(true);
        if (CSCCIControllerBase* controller = m_pDocument->GetSCCController()) {
            // Ownership moves to the document's controller, so the sheet's own must let go first.
            // After release m_pConfiguration is null and Finish has nothing to delete; if the
            // document got no controller, the copy stays here and Finish frees it.
            if (m_pController != nullptr) {
                m_pController->SetConfigurationController(nullptr, false);
            }
            controller->SetConfigurationController(m_pConfiguration.release(), true);
        }
    }
    RefreshDocumentTabs();
    Finish(kIdOk);
}

void CConfigureSCCISheet::reject() {
    if (!GetCancelButton()->isEnabled()) {
        // Cancel is off once Disable saved; Esc and the close box follow it.
        return;
    }
    // Edits on the visible page are still in its controls; without this step HasChanges would miss
    // them.
    SaveEveryPage();
    const bool changes = HasChanges(true);
    if (changes) {
        // Button 3 is Cancel, so pressing Enter at once keeps the sheet open.
        const int32_t answer =
            NBMessageBox(kChangesText, kMbYesNoCancel | kMbIconExclamation | kMbDefButton3);
        if (answer == kIdYes) {
            PressOk();
            return;
        }
        // Any answer but Yes or No returns to the sheet with the edits and the lock intact.
        if (answer != kIdNo) {
            return;
        }
    }
    ReleaseLock();
    CSCCIControllerBase* controller =
        m_pDocument != nullptr ? m_pDocument->GetSCCController() : nullptr;
    CSCCIConfiguration* current =
        controller != nullptr ? controller->GetConfigurationController() : nullptr;
    if (current != nullptr) {
        current->Reload(true);
        if (changes && m_bHasSnapshot) {
            // The pages edited the document's paths and login in place.
            m_snapshot.RewindToBody();
            current->ReadFromBuffer(m_snapshot);
        } else if (!changes) {
            RefreshDocumentTabs();
        }
    }
    Finish(kIdCancel);
}

void CConfigureSCCISheet::ShowHelpTopic(const char* topic) {
    NBWinHelp(topic);
}

// The sheet lives on the stack, so its pages, controller and lock session end once DoModal has
// returned. Without an application object it opens with no parent.
void NBRunConfigureSCCISheet(CDBDoc& document) {
    CHVWinAppBase* app = NBGetAppBase();
    CConfigureSCCISheet sheet(&document, app != nullptr ? app->GetMDIClientArea() : nullptr);
    sheet.DoModal();
}
