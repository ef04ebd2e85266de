#pragma once
// CSecurity: what one logged-in user may do. A session fills it from the
// user's security group, then asks it about command rights (1 to 142),
// workflow events and the two global-user rights.
//
// A server keeps one table per session and never registers any. The desktop
// client, which has one session, registers its table once with
// RegisterAsCurrent() and reads it through GetCurrent(); nothing registers
// itself on construction, so tables built on session threads never race.
//
//     CSecurity rights;
//     rights.SetDeniedCommands(&deniedCommands);   // the group's CommDenied
//     if (!rights.IsCommandEnabled(4)) ...           // "Delete %DFUP_L%"

#include <atomic>
#include <cstdint>
#include <memory>

class CAdvDynamicArray;
class CHVLookup;
class CNBString;

class CSecurity {
public:
    static constexpr int32_t kCommandCount = 142;
    // Display name 24900 + number is a command's name; 24900 itself "No Restrictions".
    static constexpr int32_t kCommandNameBaseId = 24900;
    static constexpr int32_t kGlobalUserRightCount = 2;

    // Every command granted, both global-user rights denied, no denied-event list.
    CSecurity();
    virtual ~CSecurity();
    CSecurity(const CSecurity&) = delete;
    CSecurity& operator=(const CSecurity&) = delete;

    // 1 granted, 0 denied. Number 0 is granted; numbers the table has no
    // entry for (negative, above 142) are denied.
    uint8_t IsCommandEnabled(int32_t number) const;
    // The whole table, kCommandCount + 1 entries, index 0 unused.
    const uint8_t* GetCommandRights() const { return m_commandRights; }
    // The project's name of the command (label 24900 + number) with its field
    // label macros expanded by the lookup. False with an empty text outside
    // 1..142, without a lookup, or when the project has no such label.
    bool GetCommandName(int32_t number, CNBString& text, const CHVLookup* lookup) const;
    // The name a new project gives the command (macros unexpanded); 0 gives
    // "No Restrictions". Null for numbers without a name (27, 36, ...) and
    // outside 0..142.
    static const char* GetDefaultCommandName(int32_t number);
    // Each command is granted exactly when its number is not in the list;
    // null denies every command.
    void SetDeniedCommands(const CAdvDynamicArray* denied);

    // Denies every command outside the built-in set (those with a default name).
    void RestrictToBuiltInCommandSet();
    // Keeps a copy; null drops the held list.
    void SetDeniedEvents(const CAdvDynamicArray* denied);
    // True only while a denied-event list is held and the id is not in it.
    bool IsEventAllowed(int32_t eventDefinitionId) const;
    const CAdvDynamicArray* GetDeniedEvents() const { return m_pDeniedEvents.get(); }

    // Client-side rules for a workflow event of an issue: an event not yet
    // stored (record id -1) always; on a closed issue only with right 39;
    // then right 76 for one's own event, 77 for another user's (edit) or
    // right 78 (delete).
    bool CanEditEvent(bool issueClosed, int32_t eventUserId, int32_t currentUserId,
                      int32_t eventRecordId) const;
    bool CanDeleteEvent(bool issueClosed, int32_t eventRecordId) const;

    // Rights 1 and 2 are granted exactly when their id is not in the list;
    // null denies both.
    void SetDeniedGlobalUserRights(const CAdvDynamicArray* denied);
    // Empties the list and appends the denied ones, 1 before 2.
    void GetDeniedGlobalUserRights(CAdvDynamicArray& denied) const;
    // 1 granted, 0 denied; any id other than 1 and 2 is denied.
    uint8_t HasGlobalUserRight(int32_t right) const;
    bool HasAnyGlobalUserRight() const;

    // The client's table, read through GetCurrent() until it is destroyed.
    void RegisterAsCurrent();
    // Null when no table is registered.
    static CSecurity* GetCurrent();

private:
    // Index 0 unused, so a command number is its index.
    uint8_t m_commandRights[kCommandCount + 1];
    uint8_t m_globalUserRights[kGlobalUserRightCount + 1];
    std::unique_ptr<CAdvDynamicArray> m_pDeniedEvents;

    static std::atomic<CSecurity*> s_pCurrent;
};
