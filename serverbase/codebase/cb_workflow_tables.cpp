/*
 * Answers the LkDefID column of the current row, or -1 when reading it throws.
 */
#include "serverbase/codebase/cb_workflow_tables.h"

// LINKWRKFLW

int32_t CCbDbTblLinkWorkflow::GetLinkDefID() {
    try {
        return Column(D::LkDefID).GetLong();
    } catch (...) {
        return -1;
    }
}
