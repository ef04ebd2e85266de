/*
 * Clones an event by a wire round trip, passing a null result straight through.
 */
#include "model/items/audit_event.h"

#include "model/items/wire_copy.h"

std::unique_ptr<CAuditEvent> CAuditEvent::Clone() const {
    std::unique_ptr<CAuditEvent> copy = NBCopyThroughWire(*this);
    if (copy) {
        copy->m_strAutoReason = m_strAutoReason;
    }
    return copy;
}
