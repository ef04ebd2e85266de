/*
 * Returns both lookup messages to their defaults before they are reused.
 */
#include "messages/lookup/lookup_messages.h"

bool CNBRequestGetLookupObject::Init() {
    m_bChangesOnly = false;
    return true;
}

bool CNBRequestGetLookupObjectResp::Init() {
    m_lookup.Reset();
    return true;
}
