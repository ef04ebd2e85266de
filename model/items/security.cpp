/*
 * Keeps one user's permissions as byte tables indexed by right number, plus an optional list of
 * denied workflow events. The setters take lists of denied numbers and store the resulting grants;
 * the right queries refuse numbers outside their tables before indexing. CanEditEvent and
 * CanDeleteEvent build on IsCommandEnabled, so a change to the command table shows in them at
 * once. Filling has an order: SetDeniedCommands rewrites entries 1 to 142, so
 * RestrictToBuiltInCommandSet must follow it or its denials are lost. The static s_pCurrent points
 * to the registered table and does not own it.
 */
#include "model/items/security.h"

#include <cstring>

#include "common/adv_dynamic_array.h"
#include "common/nb_string.h"
#include "model/fields/hv_lookup.h"

namespace {

// The names of a new project (labels 24900 + number), by number.
const char* const kDefaultCommandNames[CSecurity::kCommandCount + 1] = {
    "No Restrictions",
    "Add %DFUP_L%",                                   // 1
    "View %DFUP_L%",                                  // 2
    "Edit %DFUP_L%",                                  // 3
    "Delete %DFUP_L%",                                // 4
    "Add Users",                                      // 5
    "View Users",                                     // 6
    "Edit Users",                                     // 7
    "Delete Users",                                   // 8
    "Add Security Groups",                            // 9
    "View Security Groups",                           // 10
    "Edit Security Groups",                           // 11
    "Delete Security Groups",                         // 12
    "See Security Tabs",                              // 13
    "Add Test Configs",                               // 14
    "View Test Configs",                              // 15
    "Edit Test Configs",                              // 16
    "Delete Test Configs",                            // 17
    "Add Filters",                                    // 18
    "View Shared Filters",                            // 19
    "Edit Shared Filters",                            // 20
    "Delete Shared Filters",                          // 21
    "Add Reports",                                    // 22
    "View Shared Reports",                            // 23
    "Edit Shared Reports",                            // 24
    "Delete Shared Reports",                          // 25
    "Run Shared Reports",                             // 26
    nullptr,                                          // 27
    "Edit Project Options",                           // 28
    "Setup Project Fields",                           // 29
    "Show Logged In Users",                           // 30
    "Assign %DFUP_L%",                                // 31
    "Fix %DFUP_L%",                                   // 32
    "Verify %DFUP_L%",                                // 33
    "Close %DFUP_L%",                                 // 34
    "Re-Open %DFUP_L%",                               // 35
    nullptr,                                          // 36
    nullptr,                                          // 37
    "View User Login",                                // 38
    "Edit Closed %DFUP_L%",                           // 39
    "Estimate Resolution",                            // 40
    "Add a Comment",                                  // 41
    "Add Tasks",                                      // 42
    "View Tasks",                                     // 43
    "Edit Tasks",                                     // 44
    "Delete Tasks",                                   // 45
    "Add/Edit Release Notes",                         // 46
    "Merge %DFUP_L%",                                 // 47
    nullptr,                                          // 48
    "Duplicate %DFUP_L%",                             // 49
    "Duplicate Users",                                // 50
    "Duplicate Security Groups",                      // 51
    "Duplicate Test Configs",                         // 52
    "Duplicate Shared Filters",                       // 53
    "Duplicate Shared Reports",                       // 54
    "Duplicate Customers",                            // 55
    "Add Customers",                                  // 56
    "View Customers",                                 // 57
    "Edit Customers",                                 // 58
    "Delete Customers",                               // 59
    nullptr,                                          // 60
    nullptr,                                          // 61
    "Assign %DFUS_L% Numbers",                        // 62
    "Renumber %DFUP_L%",                              // 63
    nullptr,                                          // 64
    "Make User a Customer",                           // 65
    "Make Customer a User",                           // 66
    nullptr,                                          // 67
    "Release to Testing",                             // 68
    "Customer Verify %DFUP_L%",                       // 69
    "Release to Customer Testing",                    // 70
    "Import From Text File",                          // 71
    "Export To Text File",                            // 72
    "Activate/Inactivate User",                       // 73
    "Activate/Inactivate Customer",                   // 74
    "Logout Other Users",                             // 75
    "Edit Own Historical Actions",                    // 76
    "Edit Other's Historical Actions",                // 77
    "Delete Historical Actions",                      // 78
    "See Notify Tab",                                 // 79
    "See Workflow Tab",                               // 80
    "Edit Own Notifications",                         // 81
    "Mark Own Filters As Shared",                     // 82
    "View Own Filters",                               // 83
    "Edit Own Filters",                               // 84
    "Delete Own Filters",                             // 85
    "Duplicate Own Filters",                          // 86
    "Mark Reports As Shared",                         // 87
    "View Own Reports",                               // 88
    "Edit Own Reports",                               // 89
    "Delete Own Reports",                             // 90
    "Run Own Reports",                                // 91
    "Duplicate Own Reports",                          // 92
    "Setup %VERS_L% Field",                           // 93
    "Add Attachments",                                // 94
    "Remove Attachments",                             // 95
    "View/Extract Attachments",                       // 96
    "Add Notify User",                                // 97
    "Remove Notify User",                             // 98
    "Add Reported by Record",                         // 99
    "Remove Reported by Record",                      // 100
    "See History Tab",                                // 101
    "See SCC Tab",                                    // 102
    "Configure SCC DB Options",                       // 103
    "Perform SCC Actions",                            // 104
    "Configure Field Relationships",                  // 105
    "Import From XML File",                           // 106
    "Export To XML File",                             // 107
    "Delete Historical %DFUS_L% Info",                // 108
    nullptr,                                          // 109
    nullptr,                                          // 110
    "Modify Own General User Settings",               // 111
    "Allow Login Via Windows Client",                 // 112
    "Allow Login Via Web Client",                     // 113
    "Allow Login Via Add-In DLL",                     // 114
    "Allow Login Via SOAP",                           // 115
    "Change Own List Columns",                        // 116
    "Edit %DFUP_L% Assigned to Anyone",               // 117
    "Rename Field Labels",                            // 118
    "Configure Req. Fields & Default Values",         // 119
    "Configure Email Templates",                      // 120
    "Create Release Notes Output",                    // 121
    "Edit Security Group Setting",                    // 122
    "Configure Auto-Assign Rules",                    // 123
    "Mark Shared Filters As Shared",                  // 124
    "Configure Workflow Rules",                       // 125
    "Configure Auto-Notify Rules",                    // 126
    "Add Attachments",                                // 127
    "Remove Attachments",                             // 128
    "View/Extract Attachments",                       // 129
    "Bulk Change %DFUP_L%",                           // 130
    "Override Workflow",                              // 131
    "Allow Access Via Email Notification Hyperlink",  // 132
    nullptr,                                          // 133
    "Allow Spell Checking",                           // 134
    "Allow User Dictionary Editing",                  // 135
    "Configure Link Definitions",                     // 136
    "View Link Definitions",                          // 137
    "Add Links",                                      // 138
    "View Links",                                     // 139
    "Edit Links",                                     // 140
    "Delete Links",                                   // 141
    "See Links Tab",                                  // 142
};

}  // namespace

// Non-owning: whoever created the registered table still has to destroy it, and doing so clears
// this pointer. The atomic covers the pointer only, not the rights inside the table.
std::atomic<CSecurity*> CSecurity::s_pCurrent{nullptr};

// No denied-event list is created here, so IsEventAllowed answers false for every id until
// SetDeniedEvents has supplied one.
CSecurity::CSecurity() {
    // Entries are single bytes, so filling with the byte value 1 sets each of the 143 entries to
    // exactly 1. With a wider entry type the same call would store a different number.
    std::memset(m_commandRights, 1, sizeof(m_commandRights));
    // The table knows nothing about these until told, so they start denied.
    std::memset(m_globalUserRights, 0, sizeof(m_globalUserRights));
}

// Withdraws the registration only if it still points to this object. If table A was registered and
// then table B, destroying A leaves B current.
CSecurity::~CSecurity() {
    // The exchange needs a modifiable variable for the expected value, because it overwrites it
    // with the pointer found when the two differ; this cannot be passed directly.
    CSecurity* self = this;
    s_pCurrent.compare_exchange_strong(self, nullptr);
}

// Returns the stored byte for 1 to 142. The result reflects the last setter that touched the
// entry, whether a denied list or the restriction to the built-in set.
uint8_t CSecurity::IsCommandEnabled(int32_t number) const {
    // Answered without reading the table, so 0 stays granted even after SetDeniedCommands(nullptr)
    // has denied every command.
    if (number == 0) {
        return 1;
    }
    // Must precede the array access: 142 is the last valid index, and 143 or -1 would read outside
    // the table.
    if (number < 0 || number > kCommandCount) {
        return 0;
    }
    return m_commandRights[number];
}

// Unlike GetDefaultCommandName, this asks the project's labels, so a renamed command shows its
// current name. For command 4 the lookup receives base 24900 and number 4, that is label 24904.
bool CSecurity::GetCommandName(int32_t number, CNBString& text, const CHVLookup* lookup) const {
    // Clearing first means that an early return cannot leave the caller's previous text in place.
    text.Empty();
    if (number < 1 || number > kCommandCount || lookup == nullptr) {
        return false;
    }
    if (!lookup->GetFieldLabel(text, kCommandNameBaseId, number)) {
        // Cleared again so that a failed lookup ends with an empty text whatever it may have put
        // there.
        text.Empty();
        return false;
    }
    // Runs only on a label that was found, since a project's label may hold macros such as
    // %DFUP_L%.
    lookup->ReplaceLabelMacros(text);
    return true;
}

// The returned pointer refers to a string literal, so it stays valid for the whole run and must
// not be freed. A null result has two meanings: the number is outside the table, or it has an
// entry without a name. RestrictToBuiltInCommandSet relies on the second.
const char* CSecurity::GetDefaultCommandName(int32_t number) {
    if (number < 0 || number > kCommandCount) {
        return nullptr;
    }
    return kDefaultCommandNames[number];
}

// Rebuilds entries 1 to 142 from scratch, so nothing from an earlier call survives. An empty list
// and a null one are opposites: empty grants all commands, null grants none.
void CSecurity::SetDeniedCommands(const CAdvDynamicArray* denied) {
    for (int32_t number = 1; number <= kCommandCount; ++number) {
        // FindValue gives 0 when the number is absent. The condition groups as (denied && not
        // found) ? 1 : 0, so a null list takes the 0 branch without being dereferenced. With a
        // list of 4 and 8, command 4 gets 0 and command 5 gets 1.
        m_commandRights[number] = denied && denied->FindValue(number) == 0 ? 1 : 0;
    }
}

// Only takes rights away: a named command that the group denies stays denied.
void CSecurity::RestrictToBuiltInCommandSet() {
    for (int32_t number = 1; number <= kCommandCount; ++number) {
        // The null entries of the name table mark what lies outside the set, for example 27, 36
        // and 133. Giving one of them a default name would therefore also stop this method from
        // denying it.
        if (GetDefaultCommandName(number) == nullptr) {
            m_commandRights[number] = 0;
        }
    }
}

// Holds a copy of its own, so the caller may change or free its list afterwards.
void CSecurity::SetDeniedEvents(const CAdvDynamicArray* denied) {
    // Dropping the list does not lift the denials. Without a list IsEventAllowed refuses every
    // event; to allow them all, pass an empty list.
    if (!denied) {
        m_pDeniedEvents.reset();
        return;
    }
    // The array is created on first use and reused later, with elements sized for the 32-bit event
    // ids that IsEventAllowed searches for.
    if (!m_pDeniedEvents) {
        m_pDeniedEvents = std::make_unique<CAdvDynamicArray>(sizeof(int32_t));
    }
    m_pDeniedEvents->CopyFrom(*denied);
}

// The null test comes first, both to protect the search and to make a missing list mean refusal.
// With a held list of 7, event 7 is refused and event 8 allowed.
bool CSecurity::IsEventAllowed(int32_t eventDefinitionId) const {
    return m_pDeniedEvents && m_pDeniedEvents->FindValue(eventDefinitionId) == 0;
}

namespace {
// These numbers are indexes into the command table and must stay in step with
// kDefaultCommandNames, where 39, 76, 77 and 78 are the matching entries.
constexpr int32_t kSecurityRightEditClosed = 39;
constexpr int32_t kSecurityRightEditOwnEvents = 76;
constexpr int32_t kSecurityRightEditOthersEvents = 77;
constexpr int32_t kSecurityRightDeleteEvents = 78;
}  // namespace

// The checks run from the most general to the most specific, and the first that settles the matter
// returns. For another user's event on a closed issue, rights 39 and 77 are both needed; on an
// open issue 77 is enough.
bool CSecurity::CanEditEvent(bool issueClosed, int32_t eventUserId, int32_t currentUserId,
                             int32_t eventRecordId) const {
    // Comes before any right is looked at, so an event still being entered can be edited even on a
    // closed issue by a user without right 39.
    if (eventRecordId == -1) {
        return true;
    }
    if (issueClosed && !IsCommandEnabled(kSecurityRightEditClosed)) {
        return false;
    }
    // Exactly one of the two rights is consulted, and neither implies the other: a user with 77
    // but not 76 may edit the events of others but not their own.
    return IsCommandEnabled(eventUserId == currentUserId ? kSecurityRightEditOwnEvents
                                                         : kSecurityRightEditOthersEvents) != 0;
}

// Follows the same order as CanEditEvent but takes no user ids, because right 78 covers one's own
// events and those of others alike.
bool CSecurity::CanDeleteEvent(bool issueClosed, int32_t eventRecordId) const {
    if (eventRecordId == -1) {
        return true;
    }
    // Right 39 is an extra condition here, not a substitute: on a closed issue right 78 is still
    // required below.
    if (issueClosed && !IsCommandEnabled(kSecurityRightEditClosed)) {
        return false;
    }
    return IsCommandEnabled(kSecurityRightDeleteEvents) != 0;
}

// Uses the same rule as SetDeniedCommands: an empty list grants both rights, null denies both. The
// loop starts at 1, so the unused entry 0 keeps the 0 from the constructor.
void CSecurity::SetDeniedGlobalUserRights(const CAdvDynamicArray* denied) {
    for (int32_t right = 1; right <= kGlobalUserRightCount; ++right) {
        m_globalUserRights[right] = denied && denied->FindValue(right) == 0 ? 1 : 0;
    }
}

// The inverse of SetDeniedGlobalUserRights. On a newly constructed table it yields 1 and 2, as
// both rights start denied; passing its result back to the setter gives the same grants.
void CSecurity::GetDeniedGlobalUserRights(CAdvDynamicArray& denied) const {
    // Without this, entries already in the caller's list would be taken for denied rights.
    denied.RemoveAllItems();
    for (int32_t right = 1; right <= kGlobalUserRightCount; ++right) {
        if (!m_globalUserRights[right]) {
            denied.AppendItem(static_cast<uint32_t>(right));
        }
    }
}

// Here 0 is refused, whereas IsCommandEnabled grants it, so the two queries are not
// interchangeable for an id that may be 0.
uint8_t CSecurity::HasGlobalUserRight(int32_t right) const {
    if (right < 1 || right > kGlobalUserRightCount) {
        return 0;
    }
    return m_globalUserRights[right];
}

// Names both ids explicitly, so raising kGlobalUserRightCount would not extend this test by
// itself.
bool CSecurity::HasAnyGlobalUserRight() const {
    return HasGlobalUserRight(1) || HasGlobalUserRight(2);
}

// Replaces an earlier registration without touching the table that held it. The object must stay
// at its address while registered, which the deleted copy operations help to ensure.
void CSecurity::RegisterAsCurrent() {
    s_pCurrent.store(this);
}

// Hands out a plain pointer that does not keep the table alive, so callers must test it for null
// and not use it beyond the table's lifetime.
CSecurity* CSecurity::GetCurrent() {
    return s_pCurrent.load();
}
