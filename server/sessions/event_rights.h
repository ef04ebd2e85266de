#pragma once
// The event rule every session shares: the user's rights allow the event,
// its definition is active and not deleted, and the workflow allows it in
// the issue's state (for an assigned user where the state asks for one).
// Who else may add it (assigned users, anyone by the issue's flag, a right)
// is the session's own rule on top.

#include <cstdint>

class CDefect;
class CSecurity;
class CWorkflow;

bool NBIsEventAllowedForUser(const CSecurity& rights, const CWorkflow& workflow, int32_t userId,
                             int32_t eventId, const CDefect& issue);
