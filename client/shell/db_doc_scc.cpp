// The project's source-control configuration: its project paths and the
// options that the source-control integration reads.

#include <utility>

#include "client/shell/client_cache.h"
#include "client/shell/db_doc.h"
#include "client/shell/manager/window_manager.h"
#include "client/shell/scc_controller_table.h"
#include "messages/scc/scc_messages.h"
#include "model/items/record_lock.h"
#include "model/items/scc_file_record.h"
#include "model/options/db_options.h"
#include "model/users/display_settings.h"

namespace {

// A fetch brings the fix-event choice as well; a save keeps the held one.
void SccIntoProjectOptions(std::unique_ptr<CNBDbOptions>& options,
                           const CNBSccSpecificDbOptions& scc, bool withFixEvent) {
    if (options == nullptr) {
        options = std::make_unique<CNBDbOptions>();
    }
    options->SetText(kOptSccCommentsTemplate, scc.m_strCheckInCommentsTemplate.GetText());
    options->SetFlag(kOptSccGetAllDirs, scc.m_bGetAllDirsAtOnce);
    if (withFixEvent) {
        options->SetFlag(kOptIncludeFixEvent, scc.m_bIncludeFixEventOption);
        options->SetNumber(kOptFixEventId, scc.m_nFixEventId);
    }
}

}  // namespace

bool CDBDoc::GetSCCIConfiguration(bool forEdit, std::unique_ptr<CRecordLock>* lock) {
    if (lock != nullptr) {
        lock->reset();
    }
    CNBRequestGetSCCIConfigurationData request;
    request.m_bLock = forEdit;
    std::unique_ptr<CNBRequest> response;
    if (!SendRequest(&request, response)) {
        return false;
    }
    auto* answer = dynamic_cast<CNBRequestGetSCCIConfigurationDataResp*>(response.get());
    if (answer == nullptr) {
        return false;
    }
    m_pSCCProjectPaths = answer->m_sccPaths.Release();
    if (const CNBSccSpecificDbOptions* scc = answer->m_sccOptions.Get()) {
        SccIntoProjectOptions(m_pProjectOptions, *scc, true);
    }
    // The logon's settings carry only the placeholder for the password; the
    // person's own stored texts come with this answer.
    if (const CUserDisplaySettings* sent = answer->m_displaySettings.Get();
        sent != nullptr && m_pUserSettings != nullptr) {
        m_pUserSettings->SetSccUserName(sent->GetSccUserName().GetText());
        m_pUserSettings->SetSccPassword(sent->GetSccPassword().GetText());
        m_pUserSettings->SetSccProjectName(sent->GetSccProjectName().GetText());
        m_pUserSettings->SetSccDatabasePath(sent->GetSccDatabasePath().GetText());
    }
    if (forEdit) {
        if (std::unique_ptr<CRecordLock> held = answer->m_recordLock.Release()) {
            // The cache keeps the lock; the caller gets its own copy.
            if (lock != nullptr) {
                *lock = std::make_unique<CRecordLock>(*held);
            }
            ForgetLock(held->GetRecordId(), held->GetRecordType());
            m_pCache->GetRecordLockList().Append(std::move(held));
        }
    }
    return true;
}

SCCIProjectPathRecordList* CDBDoc::EditSCCProjectPaths() {
    if (m_pSCCProjectPaths == nullptr) {
        m_pSCCProjectPaths = std::make_unique<SCCIProjectPathRecordList>();
    }
    return m_pSCCProjectPaths.get();
}

bool CDBDoc::SaveSCCIConfiguration(const SCCIProjectPathRecordList* paths,
                                   const CNBSccSpecificDbOptions* configuration,
                                   const CUserDisplaySettings* settings) {
    CNBRequestSaveSCCIConfigurationData request;
    request.m_sccPaths.Lend(paths);
    request.m_sccOptions.Lend(configuration);
    request.m_displaySettings.Lend(settings);
    std::unique_ptr<CNBRequest> response;
    if (!SendRequest(&request, response)) {
        return false;
    }
    if (paths != nullptr) {
        if (m_pSCCProjectPaths == nullptr) {
            m_pSCCProjectPaths = std::make_unique<SCCIProjectPathRecordList>();
        }
        m_pSCCProjectPaths->CopyFrom(paths);
    }
    if (configuration != nullptr) {
        SccIntoProjectOptions(m_pProjectOptions, *configuration, false);
    }
    return true;
}

void CDBDoc::DestroySCCController() {
    CSCCIControllerBase* controller = std::exchange(m_pSCCController, nullptr);
    auto destroy = std::exchange(m_pDestroySCCController, nullptr);
    if (controller != nullptr && destroy != nullptr) {
        destroy(controller);
    }
}

void CDBDoc::CreateSCCController(int32_t kind) {
    DestroySCCController();
    const CNBSCCControllerFactory& factory = NBGetSCCControllerFactory();
    if (factory.create == nullptr) {
        return;
    }
    m_pSCCController = factory.create(*this, kind);
    if (m_pSCCController != nullptr) {
        m_pDestroySCCController = factory.destroy;
    }
}

void CDBDoc::CreateLocalSCCController() {
    const CNBSCCControllerFactory& factory = NBGetSCCControllerFactory();
    if (factory.create == nullptr || factory.localProviderKind == nullptr) {
        return;
    }
    const int32_t kind = factory.localProviderKind();
    if (kind < 0) {
        return;
    }
    // A refused fetch leaves the logon's texts; the controller still comes.
    GetSCCIConfiguration(false, nullptr);
    CreateSCCController(kind);
}

void CDBDoc::RefreshSourceCodeTabs() {
    if (CWindowManager* windows = GetWindowManager()) {
        windows->RefreshSourceCodeTabs();
    }
}
