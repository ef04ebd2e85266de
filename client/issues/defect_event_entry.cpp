// Entering one event on many issues.

#include "client/issues/defect_event_entry.h"

int32_t NBLinkRestrictionCode(bool openAllowed, bool closeAllowed) {
    if (openAllowed && closeAllowed) {
        return 0;
    }
    if (closeAllowed) {
        return 1;
    }
    if (openAllowed) {
        return 2;
    }
    return 3;
}

bool NBEnterEventOnIssues(CDBDoc& document, QWidget* parent, const CAdvDynamicArray& ids,
                          int32_t command, int32_t linkState) {
    (void)document;
    (void)parent;
    (void)ids;
    (void)command;
    (void)linkState;
    return false;
}
