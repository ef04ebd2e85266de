/*
 * Answers by three gates in turn, each able to refuse at once: the user's rights, the event's
 * definition, and last the workflow's rule for the issue's current state.
 */
#include "server/sessions/event_rights.h"

#include "model/defects/defect.h"
#include "model/items/security.h"
#include "model/workflow/workflow.h"
#include "model/workflow/workflow_records.h"

bool NBIsEventAllowedForUser(const CSecurity& rights, const CWorkflow& workflow, int32_t userId,
                             int32_t eventId, const CDefect& issue) {
    if (!rights.IsEventAllowed(eventId)) {
        return false;
    }
    // The workflow's check ignores the definition's own marks.
    const CEventDefinition* definition = workflow.FindEventDefinition(eventId);
    // An id with no definition is refused here, before the null pointer is read.
    if (definition == nullptr || !definition->IsActive() || definition->IsDeleted()) {
        return false;
    }
    return workflow.IsEventAllowedInState(eventId, issue.GetCurrentState(),
                                          issue.IsAssignedToUser(userId));
}
