/*
 * Puts reused messages back to their constructed defaults, emptying the id array in place.
 */
#include "messages/lists/record_maintenance_messages.h"

bool CNBRequestChangeActivation::Init() {
    m_nKind = 0;
    m_ids.RemoveAllItems();
    m_nActivation = 0;
    return true;
}

bool CNBRequestClearFilterRestrictions::Init() {
    m_bAdvancedSearch = false;
    m_bLinkedItems = false;
    m_nFilterId = 0;
    return true;
}
