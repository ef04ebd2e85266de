/*
 * Keeps one process-wide pointer that it never deletes; registering another context replaces the
 * first.
 */
#include "client/widgets/control_context.h"

namespace {

CNBControlContext* g_pControlContext = nullptr;

}  // namespace

CNBControlContext* NBGetControlContext() {
    return g_pControlContext;
}

void NBSetControlContext(CNBControlContext* context) {
    g_pControlContext = context;
}
