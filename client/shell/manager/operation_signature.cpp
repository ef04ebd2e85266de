/*
 * Gets a signature through the document's window manager, puts the operation code into it and
 * reduces the outcome to one of three answers.
 */
#include "client/shell/manager/operation_signature.h"

#include "client/shell/base/app_base.h"
#include "client/shell/db_doc.h"
#include "client/shell/manager/window_manager.h"
#include "model/items/electronic_signature.h"

NBSignatureAnswer NBSignForOperation(CDBDoc& document, CElectronicSignature& signature,
                                     int32_t operation) {
    CWindowManager* manager = document.GetWindowManager();
    if (manager == nullptr || !manager->RequestElectronicSignature(signature)) {
        return NBSignatureAnswer::kRefused;
    }
    signature.SetReservedB(operation);
    // A request that returned true is not yet kSigned: a forced logoff is tested afterwards and
    // overrides it.
    if (NBIsLogoffForced()) {
        // Rejects the open dialogs; the logoff itself runs from the main loop.
        if (CHVWinAppBase* app = NBGetAppBase()) {
            app->ForceLogoff();
        }
        return NBSignatureAnswer::kLoggedOff;
    }
    return NBSignatureAnswer::kSigned;
}
