/*
 * Maps a provider kind to a controller class and hands the result to the document through a table
 * of functions. NBMakeSCCControllerForDocument builds on NBMakeSCCController and then prepares the
 * configuration, and two local functions adapt this to the raw pointers the table uses.
 * NBInstallSCCControllerFactory has to run before a document can get its controller this way.
 */
#include "client/scc/scc_factory.h"

#include "client/scc/provider/hv_scc_controller.h"
#include "client/scc/provider/scc_api_controller.h"
#include "client/scc/scc_cmdline_controller.h"
#include "client/scc/scc_comapi_controller.h"
#include "client/scc/scc_configuration.h"
#include "client/scc/scc_controller_base.h"
#include "client/shell/db_doc.h"
#include "client/shell/scc_controller_table.h"

namespace {

// Ownership passes to the caller as a raw pointer, null for a kind without a controller;
// DestroyDocumentSCCController is its counterpart.
CSCCIControllerBase* CreateDocumentSCCController(CDBDoc& document, int32_t kind) {
    return NBMakeSCCControllerForDocument(document, kind).release();
}

void DestroyDocumentSCCController(CSCCIControllerBase* controller) {
    delete controller;
}

}  // namespace

std::unique_ptr<CSCCIControllerBase> NBMakeSCCController(int32_t kind) {
    switch (kind) {
        case kSCCProviderSourceSafe:
            return std::make_unique<CSCCIMasterController_COMAPI>();
        case kSCCProviderSourceOffSite:
        case kSCCProviderCVS:
            return std::make_unique<CSCCIMasterController_CmdLineApi>();
        case kSCCProviderPerforce:
        case kSCCProviderPVCS:
        case kSCCProviderRCS:
        case kSCCProviderStarTeam:
        case kSCCProviderClearCase:
            return std::make_unique<CSCCIMasterController_SCCAPI>();
        case kSCCProviderBrasswick:
            return std::make_unique<CSCCIMasterController_HVSccApi>();
        default:
            // Reached by -1 and by unknown numbers such as 9, so callers must test for null.
            return nullptr;
    }
}

std::unique_ptr<CSCCIControllerBase> NBMakeSCCControllerForDocument(CDBDoc& document,
                                                                    int32_t kind) {
    std::unique_ptr<CSCCIControllerBase> controller = NBMakeSCCController(kind);
    if (controller == nullptr) {
        return nullptr;
    }
    // A controller without a configuration is still returned, with neither the kind nor the
    // document set.
    if (CSCCIConfiguration* configuration = controller->GetConfigurationController()) {
        // The hive's local part (for CVS the working folder) first: once the
        // kind is set, a reload no longer reads it.
        configuration->ReadLocalSettings(true);
        configuration->SetProviderKind(kind, true);
        configuration->SetDocument(&document);
    }
    return controller;
}

int32_t NBLocalSCCProviderKind() {
    // The name alone decides: a missing library path or project name still
    // names the kind.
    CSCCIConfiguration local;
    // Read into a temporary configuration, so the kind can be asked for before a controller
    // exists.
    local.ReadLocalSettings(true);
    return local.GetProviderKind();
}

void NBInstallSCCControllerFactory() {
    NBSetSCCControllerFactory(
        {CreateDocumentSCCController, DestroyDocumentSCCController, NBLocalSCCProviderKind});
}
